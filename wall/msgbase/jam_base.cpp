#include "wall/msgbase/jam_base.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/dos/base_file.h"
#include "wall/msgbase/little_endian.h"

namespace wall::msgbase {

namespace {

using platform::dos::BaseFile;

constexpr std::array<std::uint8_t, 4> kSignature{'J', 'A', 'M', 0};
constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;
constexpr std::uint16_t kRevision = 1;
// A subfield area larger than this is taken for damage, not read.
constexpr std::uint32_t kLongestSubfields = 64 * 1024;
constexpr std::size_t kSubfieldHeaderSize = 8;
// The filler header's subfield: an ID no reader acts on.
constexpr std::uint16_t kFillerSubfield = 0xFFFF;
constexpr std::size_t kFillerHeaderSize = kJamMessageHeaderSize + kSubfieldHeaderSize;
constexpr std::size_t kLongestSubfield = 100;
constexpr std::uint64_t kLargestBase = 0x7F000000U;

enum Subfield : std::uint16_t {
    oAddress = 0,
    senderName = 2,
    receiverName = 3,
    msgId = 4,
    replyId = 5,
    subject = 6,
    pid = 7,
    ftsKludge = 2000,
    seenBy2d = 2001,
    path2d = 2002,
    flags = 2003,
    tzutcInfo = 2004,
};

struct FixedHeader {
    std::uint32_t modCounter = 0;
    std::uint32_t activeMessages = 0;
    std::uint32_t baseNumber = 1;
};

std::optional<FixedHeader> ParseFixedHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kJamFixedHeaderSize ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        return std::nullopt;
    }
    FixedHeader header;
    header.modCounter = Get32(bytes, 8);
    header.activeMessages = Get32(bytes, 12);
    // Numbers start at 1; a base that says 0 is read as if it said 1, so
    // that its first message still comes after a mark of 0.
    header.baseNumber = std::max<std::uint32_t>(Get32(bytes, 20), 1);
    return header;
}

std::vector<std::uint8_t> FixedHeaderBytes(std::uint32_t created, const FixedHeader& header) {
    std::vector<std::uint8_t> bytes(kJamFixedHeaderSize, 0);
    std::copy(kSignature.begin(), kSignature.end(), bytes.begin());
    Put32(bytes, 4, created);
    Put32(bytes, 8, header.modCounter);
    Put32(bytes, 12, header.activeMessages);
    Put32(bytes, 16, kNoOffset);  // no password
    Put32(bytes, 20, header.baseNumber);
    return bytes;
}

struct OpenBase {
    BaseFile headers;
    BaseFile texts;
    BaseFile index;
};

std::optional<std::vector<std::uint8_t>> ReadExactly(const BaseFile& file, std::uint64_t offset,
                                                     std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    if (file.ReadAt(offset, bytes) != size) {
        return std::nullopt;
    }
    return bytes;
}

void AppendSubfield(std::vector<std::uint8_t>& bytes, std::uint16_t id, std::string_view data) {
    const std::size_t at = bytes.size();
    bytes.resize(at + kSubfieldHeaderSize);
    Put16(bytes, at, id);
    Put16(bytes, at + 2, 0);
    Put32(bytes, at + 4, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One message's header, subfields and (when wanted) text; nothing when it
// is deleted, not wanted or does not add up (damaged set for the latter).
std::optional<Message> ReadMessage(const OpenBase& base, std::uint64_t headerSize,
                                   std::uint64_t textSize, std::uint32_t headerOffset,
                                   const HeaderFilter& wanted, bool& damaged) {
    if (headerOffset == kNoOffset) {
        return std::nullopt;  // a number without a message
    }
    if (headerOffset < kJamFixedHeaderSize ||
        std::uint64_t{headerOffset} + kJamMessageHeaderSize > headerSize) {
        damaged = true;
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> fixed =
        ReadExactly(base.headers, headerOffset, kJamMessageHeaderSize);
    const std::optional<JamMessageHeader> header =
        fixed ? ParseJamMessageHeader(*fixed) : std::nullopt;
    if (!header || header->subfieldLength > kLongestSubfields ||
        std::uint64_t{headerOffset} + kJamMessageHeaderSize + header->subfieldLength > headerSize) {
        damaged = true;
        return std::nullopt;
    }
    if ((header->attribute & kJamDeleted) != 0) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> subfields = ReadExactly(
        base.headers, std::uint64_t{headerOffset} + kJamMessageHeaderSize, header->subfieldLength);
    Message message;
    if (!subfields || !ParseJamSubfields(*subfields, message)) {
        damaged = true;
        return std::nullopt;
    }
    if (wanted && !wanted(message)) {
        return std::nullopt;
    }
    if (header->textLength > kLongestText ||
        std::uint64_t{header->textOffset} + header->textLength > textSize) {
        damaged = header->textLength <= kLongestText;
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> text =
        ReadExactly(base.texts, header->textOffset, header->textLength);
    if (!text) {
        damaged = true;
        return std::nullopt;
    }
    // Kludges found in the text (some tossers leave them there) join the subfields' ones.
    Message body;
    TakeBody(AsText(*text), body);
    if (message.msgid.empty()) {
        message.msgid = body.msgid;
    }
    message.kludges.insert(message.kludges.end(), body.kludges.begin(), body.kludges.end());
    message.text = std::move(body.text);
    return message;
}

// Some tossers read the base's 32-bit numbers a byte at a time as signed
// characters, so that a byte of 80h or more below the top one is read 256
// times its place too small: they cannot find a message whose header offset,
// text offset or lengths hold such a byte. So this writer only uses numbers
// whose bytes stay below 80h, which every reader reads the same.
bool ReadableBySignedReaders(std::uint64_t value) {
    return value < 0x80000000U && (value & 0x80U) == 0 && (value & 0x8000U) == 0 &&
           (value & 0x800000U) == 0;
}

// The first offset from at that such tossers read right; a gap before it
// must have room for filler (or be none).
std::uint64_t ReadableOffset(std::uint64_t at, std::uint64_t filler) {
    std::uint64_t candidate = at;
    while (!ReadableBySignedReaders(candidate) || (candidate != at && candidate - at < filler)) {
        if ((candidate & 0x80U) != 0) {
            candidate = (candidate | 0xFFU) + 1;
        } else if ((candidate & 0x8000U) != 0) {
            candidate = (candidate | 0xFFFFU) + 1;
        } else if ((candidate & 0x800000U) != 0) {
            candidate = (candidate | 0xFFFFFFU) + 1;
        } else {
            candidate = at + filler;
        }
    }
    return candidate;
}

// A deleted header with one subfield, filling a gap in the header file so
// that a reader walking the file header by header finds only headers.
std::vector<std::uint8_t> FillerHeader(std::uint64_t size) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), ' ');
    std::copy(kSignature.begin(), kSignature.end(), bytes.begin());
    std::fill(bytes.begin() + 4, bytes.begin() + kJamMessageHeaderSize, 0);
    Put16(bytes, 4, kRevision);
    Put32(bytes, 8, static_cast<std::uint32_t>(size - kJamMessageHeaderSize));
    Put32(bytes, 16, kNoOffset);
    Put32(bytes, 20, kNoOffset);
    Put32(bytes, 52, kJamDeleted);
    Put32(bytes, 68, kNoOffset);
    Put16(bytes, kJamMessageHeaderSize, kFillerSubfield);
    Put16(bytes, kJamMessageHeaderSize + 2, 0);
    Put32(bytes, kJamMessageHeaderSize + 4,
          static_cast<std::uint32_t>(size - kJamMessageHeaderSize - kSubfieldHeaderSize));
    return bytes;
}

// The header's subfields, each and all together of a length such tossers
// read (under 128 bytes): the origin address goes when there is no room for
// it. Kludges after the PID go at the head of text as Ctrl-A lines, where
// readers and tossers take them as kludges too.
std::vector<std::uint8_t> MessageSubfields(const NewMessage& message, std::string& text) {
    const auto cut = [](std::string_view field) { return field.substr(0, kLongestSubfield); };
    std::vector<std::uint8_t> subfields;
    AppendSubfield(subfields, senderName, cut(message.from));
    AppendSubfield(subfields, receiverName, cut(message.to));
    AppendSubfield(subfields, subject, cut(message.subject));
    AppendSubfield(subfields, msgId, cut(message.msgid));
    bool havePid = false;
    for (const std::string& kludge : message.kludges) {
        if (kludge.starts_with("PID: ") && !havePid) {
            AppendSubfield(subfields, pid, cut(std::string_view(kludge).substr(5)));
            havePid = true;
        } else {
            text += "\x01" + kludge + "\r";
        }
    }
    text += message.text;
    std::vector<std::uint8_t> withAddress;
    AppendSubfield(withAddress, oAddress, cut(message.originAddress));
    withAddress.insert(withAddress.end(), subfields.begin(), subfields.end());
    return ReadableBySignedReaders(withAddress.size()) ? withAddress : subfields;
}

// text with blanks added at the end of its tear line (or its last line),
// where no reader shows them, until its length reads right everywhere.
std::string PaddedText(std::string text) {
    std::size_t at = text.rfind("\r--- ");
    at = at == std::string::npos ? text.size() : text.find('\r', at + 1);
    if (at == std::string::npos) {
        at = text.size();
    }
    for (int blanks = 0; blanks < 256 && !ReadableBySignedReaders(text.size()); ++blanks) {
        text.insert(at, 1, ' ');
    }
    return text;
}

}  // namespace

std::uint32_t JamCrc(std::string_view text) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
        }
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1U) != 0 ? (crc >> 1) ^ 0xEDB88320U : crc >> 1;
        }
    }
    return crc;
}

std::optional<JamMessageHeader> ParseJamMessageHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kJamMessageHeaderSize ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        return std::nullopt;
    }
    JamMessageHeader header;
    header.subfieldLength = Get32(bytes, 8);
    header.messageNumber = Get32(bytes, 48);
    header.attribute = Get32(bytes, 52);
    header.textOffset = Get32(bytes, 60);
    header.textLength = Get32(bytes, 64);
    return header;
}

bool ParseJamSubfields(std::span<const std::uint8_t> bytes, Message& message) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kSubfieldHeaderSize) {
            return false;
        }
        const std::uint16_t id = Get16(bytes, at);
        const std::uint32_t length = Get32(bytes, at + 4);
        at += kSubfieldHeaderSize;
        if (length > bytes.size() - at) {
            return false;
        }
        const std::string_view data = AsText(bytes.subspan(at, length));
        at += length;
        switch (id) {
            case senderName:
                message.from = data;
                break;
            case receiverName:
                message.to = data;
                break;
            case subject:
                message.subject = data;
                break;
            case msgId:
                message.msgid = data;
                break;
            case pid:
                message.kludges.push_back("PID: " + std::string(data));
                break;
            case ftsKludge:
                message.kludges.emplace_back(data);
                break;
            default:
                break;
        }
    }
    return true;
}

std::optional<std::uint32_t> JamHighest(const std::string& base) {
    const std::optional<BaseFile> headers = BaseFile::Open(base + ".jhr", BaseFile::Access::read);
    const std::optional<BaseFile> index = BaseFile::Open(base + ".jdx", BaseFile::Access::read);
    if (!headers || !index) {
        return std::nullopt;
    }
    const std::optional<std::vector<std::uint8_t>> bytes =
        ReadExactly(*headers, 0, kJamFixedHeaderSize);
    const std::optional<FixedHeader> fixed = bytes ? ParseFixedHeader(*bytes) : std::nullopt;
    const std::optional<std::uint64_t> indexSize = index->Size();
    if (!fixed || !indexSize || *indexSize < kJamIndexRecordSize) {
        return std::nullopt;
    }
    const std::uint64_t count = *indexSize / kJamIndexRecordSize;
    const std::uint64_t highest = std::uint64_t{fixed->baseNumber} + count - 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(highest, 0xFFFFFFFEU));
}

ScanResult ScanJam(const std::string& base, std::uint32_t after, const HeaderFilter& wanted) {
    ScanResult result;
    result.highest = after;
    std::optional<BaseFile> headers = BaseFile::Open(base + ".jhr", BaseFile::Access::read);
    std::optional<BaseFile> texts = BaseFile::Open(base + ".jdt", BaseFile::Access::read);
    std::optional<BaseFile> index = BaseFile::Open(base + ".jdx", BaseFile::Access::read);
    if (!headers && !texts && !index) {
        return result;  // no base yet
    }
    if (!headers || !texts || !index) {
        result.damaged = true;
        return result;
    }
    const std::optional<std::vector<std::uint8_t>> fixedBytes =
        ReadExactly(*headers, 0, kJamFixedHeaderSize);
    const std::optional<FixedHeader> fixed =
        fixedBytes ? ParseFixedHeader(*fixedBytes) : std::nullopt;
    const std::optional<std::uint64_t> headerSize = headers->Size();
    const std::optional<std::uint64_t> textSize = texts->Size();
    const std::optional<std::uint64_t> indexSize = index->Size();
    if (!fixed || !headerSize || !textSize || !indexSize) {
        result.damaged = true;
        return result;
    }
    const std::uint64_t count = *indexSize / kJamIndexRecordSize;
    const std::uint64_t baseNumber = fixed->baseNumber;
    if (count == 0 || baseNumber + count - 1 > 0xFFFFFFFEU) {
        result.damaged = baseNumber + count - 1 > 0xFFFFFFFEU;
        return result;
    }
    const std::uint64_t highest = baseNumber + count - 1;
    if (highest <= after) {
        // A base made anew or cut back numbers below the mark: the mark comes down.
        result.highest = static_cast<std::uint32_t>(highest);
        return result;
    }
    std::uint64_t first = after < baseNumber ? 0 : std::uint64_t{after} + 1 - baseNumber;
    first = std::max(first, count > kMostMessagesPerScan ? count - kMostMessagesPerScan : 0);
    const std::size_t records = static_cast<std::size_t>(count - first);
    const std::optional<std::vector<std::uint8_t>> entries =
        ReadExactly(*index, first * kJamIndexRecordSize, records * kJamIndexRecordSize);
    if (!entries) {
        result.damaged = true;
        return result;
    }
    const OpenBase open{std::move(*headers), std::move(*texts), std::move(*index)};
    for (std::size_t k = 0; k < records; ++k) {
        const std::uint32_t offset = Get32(*entries, k * kJamIndexRecordSize + 4);
        std::optional<Message> message =
            ReadMessage(open, *headerSize, *textSize, offset, wanted, result.damaged);
        if (message) {
            message->number = static_cast<std::uint32_t>(baseNumber + first + k);
            result.messages.push_back(std::move(*message));
        }
    }
    result.highest = static_cast<std::uint32_t>(highest);
    return result;
}

std::optional<std::string> AppendJam(const std::string& base, const NewMessage& message,
                                     std::chrono::milliseconds patience) {
    std::optional<BaseFile> headers =
        BaseFile::Open(base + ".jhr", BaseFile::Access::createReadWrite);
    if (!headers) {
        return base + ".jhr cannot be opened";
    }
    // Whoever holds the first byte of the header file is changing the base.
    if (!headers->LockRange(0, 1, patience)) {
        return base + ".jhr stays locked";
    }
    struct Unlock {
        BaseFile& file;
        ~Unlock() { file.UnlockRange(0, 1); }
    } unlock{*headers};

    std::optional<BaseFile> texts =
        BaseFile::Open(base + ".jdt", BaseFile::Access::createReadWrite);
    std::optional<BaseFile> index =
        BaseFile::Open(base + ".jdx", BaseFile::Access::createReadWrite);
    std::optional<BaseFile> lastRead =
        BaseFile::Open(base + ".jlr", BaseFile::Access::createReadWrite);
    if (!texts || !index || !lastRead) {
        return base + ": a file of the base cannot be opened";
    }
    const std::optional<std::uint64_t> headerSize = headers->Size();
    const std::optional<std::uint64_t> textSize = texts->Size();
    const std::optional<std::uint64_t> indexSize = index->Size();
    if (!headerSize || !textSize || !indexSize) {
        return base + ": the base's size cannot be had";
    }
    FixedHeader fixed;
    std::uint32_t created = message.writtenAt;
    if (*headerSize == 0) {
        if (!headers->WriteAt(0, FixedHeaderBytes(created, fixed))) {
            return base + ".jhr cannot be written";
        }
    } else {
        const std::optional<std::vector<std::uint8_t>> bytes =
            ReadExactly(*headers, 0, kJamFixedHeaderSize);
        const std::optional<FixedHeader> read = bytes ? ParseFixedHeader(*bytes) : std::nullopt;
        if (!read) {
            return base + ".jhr is no JAM header";
        }
        fixed = *read;
        created = Get32(*bytes, 4);
    }
    const std::uint64_t headerEnd = std::max<std::uint64_t>(*headerSize, kJamFixedHeaderSize);
    const std::uint64_t count =
        *indexSize / kJamIndexRecordSize;  // a torn last record is overwritten
    if (headerEnd > kLargestBase || *textSize + message.text.size() > kLargestBase ||
        std::uint64_t{fixed.baseNumber} + count > 0xFFFFFFFEU) {
        return base + ": the base is full";
    }

    std::string text;
    const std::vector<std::uint8_t> subfields = MessageSubfields(message, text);
    text = PaddedText(std::move(text));
    const std::uint64_t headerAt = ReadableOffset(headerEnd, kFillerHeaderSize);
    const std::uint64_t textAt = ReadableOffset(*textSize, 0);
    std::vector<std::uint8_t> header(kJamMessageHeaderSize, 0);
    std::copy(kSignature.begin(), kSignature.end(), header.begin());
    Put16(header, 4, kRevision);
    Put32(header, 8, static_cast<std::uint32_t>(subfields.size()));
    Put32(header, 16, JamCrc(message.msgid));
    Put32(header, 20, kNoOffset);  // no REPLY
    Put32(header, 36, message.writtenAt);
    Put32(header, 48, static_cast<std::uint32_t>(fixed.baseNumber + count));
    Put32(header, 52, kJamLocal | kJamTypeEcho);
    Put32(header, 60, static_cast<std::uint32_t>(textAt));
    Put32(header, 64, static_cast<std::uint32_t>(text.size()));
    Put32(header, 68, kNoOffset);  // no password
    header.insert(header.end(), subfields.begin(), subfields.end());

    const std::span<const std::uint8_t> textBytes(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Text and header first, the index entry that makes them a message last:
    // a write cut short leaves bytes no index entry points at, never half a message.
    if (headerAt > headerEnd && !headers->WriteAt(headerEnd, FillerHeader(headerAt - headerEnd))) {
        return base + ".jhr cannot be written";
    }
    if (!texts->WriteAt(textAt, textBytes) || !headers->WriteAt(headerAt, header) ||
        !texts->Sync() || !headers->Sync()) {
        return base + ": the message cannot be written";
    }
    std::vector<std::uint8_t> entry(kJamIndexRecordSize);
    Put32(entry, 0, JamCrc(message.to));
    Put32(entry, 4, static_cast<std::uint32_t>(headerAt));
    if (!index->WriteAt(count * kJamIndexRecordSize, entry) || !index->Sync()) {
        return base + ".jdx cannot be written";
    }
    ++fixed.activeMessages;
    ++fixed.modCounter;
    if (!headers->WriteAt(0, FixedHeaderBytes(created, fixed)) || !headers->Sync()) {
        return base + ".jhr cannot be written";
    }
    return std::nullopt;
}

}  // namespace wall::msgbase
