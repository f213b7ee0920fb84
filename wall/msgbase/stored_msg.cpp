#include "wall/msgbase/stored_msg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "platform/dos/base_file.h"
#include "wall/msgbase/little_endian.h"

namespace wall::msgbase {

namespace {

using platform::dos::BaseFile;

constexpr std::size_t kFromAt = 0;
constexpr std::size_t kToAt = 36;
constexpr std::size_t kSubjectAt = 72;
constexpr std::size_t kDateAt = 144;
constexpr std::size_t kNameWidth = 36;
constexpr std::size_t kSubjectWidth = 72;
constexpr std::size_t kDateWidth = 20;
constexpr std::size_t kAttributeAt = 186;
// Misses in a row after which the numbers above are taken to be free.
constexpr std::uint32_t kProbeGap = 8;

std::string FieldText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    const auto field = bytes.subspan(at, width);
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return {field.begin(), end};
}

void PutField(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t width,
              std::string_view text) {
    const std::size_t length = std::min(text.size(), width - 1);  // room for the NUL
    std::copy_n(text.begin(), length, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string PathOf(const std::string& directory, std::uint32_t number) {
    return directory + "/" + std::to_string(number) + ".msg";
}

std::optional<std::uint32_t> NumberOfName(std::string_view name) {
    constexpr std::string_view kExtension = ".msg";
    if (name.size() <= kExtension.size()) {
        return std::nullopt;
    }
    std::string_view extension = name.substr(name.size() - kExtension.size());
    if (!std::equal(extension.begin(), extension.end(), kExtension.begin(),
                    [](char a, char b) { return (a | 0x20) == b; })) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(0, name.size() - kExtension.size());
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number == 0) {
        return std::nullopt;
    }
    return number;
}

// One message file read whole (at most its header and the longest text).
enum class Probe { missing, message, skipped };

Probe ReadNumber(const std::string& directory, std::uint32_t number, const HeaderFilter& wanted,
                 ScanResult& result) {
    const std::optional<BaseFile> file =
        BaseFile::Open(PathOf(directory, number), BaseFile::Access::read);
    if (!file) {
        return Probe::missing;
    }
    const std::uint64_t size = file->Size().value_or(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(
        std::min<std::uint64_t>(size, kStoredHeaderSize + kLongestText + 1)));
    bytes.resize(file->ReadAt(0, bytes));
    std::optional<Message> message;
    if (bytes.size() < kStoredHeaderSize) {
        result.damaged = true;
        return Probe::skipped;
    }
    Message header;
    header.from = FieldText(bytes, kFromAt, kNameWidth);
    header.to = FieldText(bytes, kToAt, kNameWidth);
    header.subject = FieldText(bytes, kSubjectAt, kSubjectWidth);
    if (wanted && !wanted(header)) {
        return Probe::skipped;
    }
    message = ParseStoredMessage(bytes);
    if (!message) {
        return Probe::skipped;  // a text longer than any the door reads
    }
    message->number = number;
    result.messages.push_back(std::move(*message));
    return Probe::message;
}

}  // namespace

std::optional<Message> ParseStoredMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kStoredHeaderSize) {
        return std::nullopt;
    }
    Message message;
    message.from = FieldText(bytes, kFromAt, kNameWidth);
    message.to = FieldText(bytes, kToAt, kNameWidth);
    message.subject = FieldText(bytes, kSubjectAt, kSubjectWidth);
    const std::span<const std::uint8_t> rest = bytes.subspan(kStoredHeaderSize);
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    const std::size_t length = static_cast<std::size_t>(end - rest.begin());
    if (length > kLongestText) {
        return std::nullopt;
    }
    TakeBody(std::string_view(reinterpret_cast<const char*>(rest.data()), length), message);
    return message;
}

std::string FidoDate(std::uint32_t secondsSince1970) {
    static constexpr std::array<std::string_view, 12> kMonths{
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Civil date from days since 1970 (Howard Hinnant's algorithm).
    const std::int64_t seconds = secondsSince1970;
    const std::int64_t days = seconds / 86400;
    const std::int64_t daySeconds = seconds % 86400;
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    auto two = [](std::int64_t n) {
        return std::string(1, static_cast<char>('0' + (n / 10) % 10)) +
               static_cast<char>('0' + n % 10);
    };
    return two(day) + " " + std::string(kMonths[static_cast<std::size_t>(month - 1)]) + " " +
           two(year % 100) + "  " + two(daySeconds / 3600) + ":" + two(daySeconds / 60 % 60) + ":" +
           two(daySeconds % 60);
}

std::vector<std::uint8_t> StoredMessageBytes(const NewMessage& message) {
    std::vector<std::uint8_t> bytes(kStoredHeaderSize, 0);
    PutField(bytes, kFromAt, kNameWidth, message.from);
    PutField(bytes, kToAt, kNameWidth, message.to);
    PutField(bytes, kSubjectAt, kSubjectWidth, message.subject);
    PutField(bytes, kDateAt, kDateWidth, FidoDate(message.writtenAt));
    Put16(bytes, kAttributeAt, kMsgLocal);
    std::string body = "\x01MSGID: " + message.msgid + "\r";
    for (const std::string& kludge : message.kludges) {
        body += "\x01" + kludge + "\r";
    }
    body += message.text;
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.push_back(0);
    return bytes;
}

std::optional<std::uint32_t> StoredHighest(const std::string& directory) {
    const std::optional<std::vector<std::string>> names = platform::dos::DirectoryNames(directory);
    if (!names) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> highest;
    for (const std::string& name : *names) {
        if (const std::optional<std::uint32_t> number = NumberOfName(name)) {
            highest = std::max(highest.value_or(0), *number);
        }
    }
    return highest;
}

ScanResult ScanStoredMessages(const std::string& directory, std::uint32_t after,
                              const HeaderFilter& wanted) {
    ScanResult result;
    result.highest = after;
    std::uint32_t misses = 0;
    std::size_t looked = 0;
    for (std::uint32_t number = after + 1; number != 0 && misses < kProbeGap; ++number) {
        if (number == kHighWaterNumber) {
            continue;
        }
        const Probe probe = ReadNumber(directory, number, wanted, result);
        if (probe == Probe::missing) {
            ++misses;
            continue;
        }
        misses = 0;
        result.highest = number;
        if (++looked == kMostMessagesPerScan) {
            break;  // the rest on the next scan
        }
    }
    return result;
}

std::optional<std::string> AppendStoredMessage(const std::string& directory,
                                               const NewMessage& message) {
    const std::optional<std::uint32_t> highest = StoredHighest(directory);
    if (!highest && !platform::dos::DirectoryNames(directory)) {
        return directory + " is no directory that can be read";
    }
    const std::vector<std::uint8_t> bytes = StoredMessageBytes(message);
    // Another writer may take the number at the same moment: the next is tried.
    std::uint32_t number = std::max(highest.value_or(0), kHighWaterNumber) + 1;
    for (int attempt = 0; attempt < 100 && number != 0; ++attempt, ++number) {
        if (platform::dos::CreateNewFile(PathOf(directory, number), bytes)) {
            return std::nullopt;
        }
    }
    return directory + ": no message number could be taken";
}

}  // namespace wall::msgbase
