#include "wall/shared_wall.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "kit/input/watched_wait.h"
#include "kit/text/text_functions.h"
#include "platform/dos/cp437.h"
#include "platform/dos/file_replace.h"
#include "platform/process/clock.h"
#include "version/program_version.h"
#include "wall/caller_text.h"
#include "wall/contribution_filter.h"
#include "wall/msgbase/jam_base.h"
#include "wall/msgbase/stored_msg.h"
#include "wall/wall_dialog.h"
#include "wall/wall_sources.h"
#include "wall/wall_store.h"

namespace wall {

namespace {

namespace mb = wall::msgbase;

// Messages looked at on the first import from an area: the newest, as many
// as could still be on a wall and some besides; the older ones are history.
constexpr std::uint32_t kFirstLook = 100;
constexpr std::chrono::milliseconds kBasePatience{3000};
constexpr std::string_view kAnonymous = "Anonymous";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string AreaKey(const NetSettings& net) {
    return (net.format == BaseFormat::jam ? "jam:" : "msg:") + net.area;
}

// The code point of the UTF-8 sequence at text[at] and its length; nothing
// for a byte that starts no valid sequence (overlong forms and surrogates too).
std::optional<std::pair<char32_t, std::size_t>> Utf8At(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        return std::pair(static_cast<char32_t>(lead), std::size_t{1});
    } else if ((lead & 0xE0U) == 0xC0U) {
        length = 2, c = lead & 0x1FU, least = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3, c = lead & 0x0FU, least = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4, c = lead & 0x07U, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        c = (c << 6) | (byte(k) & 0x3FU);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair(c, length);
}

// FTN text as code page 437: UTF-8 text converted character by character,
// "?" for what code page 437 lacks and for every byte of an invalid sequence.
std::string AsCp437(std::string_view text, bool utf8) {
    if (!utf8) {
        return std::string(text);
    }
    std::string bytes;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = Utf8At(text, at);
        if (!decoded) {
            bytes.push_back('?');
            ++at;
            continue;
        }
        const std::optional<std::uint8_t> cp437 = platform::dos::UnicodeToCp437(decoded->first);
        bytes.push_back(cp437 ? static_cast<char>(*cp437) : '?');
        at += decoded->second;
    }
    return bytes;
}

// What a caller could not type: "@", control bytes, 127.
std::string CallerCharacters(std::string_view text) {
    std::string clean;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '@' && byte >= 32 && byte != 127) {
            clean.push_back(c);
        }
    }
    return clean;
}

// The text cut to width at the last blank that leaves at least half of it.
std::string CutAtWord(std::string_view text, std::size_t width) {
    if (text.size() <= width) {
        return std::string(text);
    }
    const std::size_t blank = text.substr(0, width + 1).find_last_of(' ');
    const std::size_t cut = blank != std::string_view::npos && blank >= width / 2 ? blank : width;
    std::string_view kept = text.substr(0, cut);
    while (!kept.empty() && kept.back() == ' ') {
        kept.remove_suffix(1);
    }
    return std::string(kept);
}

// A key for a message in the taken list: its MSGID, or a hash of what it says.
std::string TakenKey(const mb::Message& message) {
    std::string key;
    if (!message.msgid.empty()) {
        for (const char c : message.msgid.substr(0, 120)) {
            key.push_back(static_cast<unsigned char>(c) < 33 ? '_' : c);
        }
        return key;
    }
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : message.from + "\r" + message.text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    key = "#";
    for (int k = 15; k >= 0; --k) {
        key.push_back(kHexDigits[(hash >> (4 * k)) & 0xF]);
    }
    return key;
}

bool IsOwn(const NetSettings& net, const mb::Message& message, const mb::Oneliner& oneliner) {
    const std::string ownMsgid = net.address + " ";
    return message.msgid.starts_with(ownMsgid) || oneliner.source == net.board;
}

mb::ScanResult Scan(const NetSettings& net, std::uint32_t after) {
    const mb::HeaderFilter wanted = mb::HasOnelinerSubject;
    return net.format == BaseFormat::jam ? mb::ScanJam(net.area, after, wanted)
                                         : mb::ScanStoredMessages(net.area, after, wanted);
}

std::uint32_t FirstMark(const NetSettings& net) {
    const std::optional<std::uint32_t> highest =
        net.format == BaseFormat::jam ? mb::JamHighest(net.area) : mb::StoredHighest(net.area);
    return highest && *highest > kFirstLook ? *highest - kFirstLook : 0;
}

std::uint32_t Now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return static_cast<std::uint32_t>(std::max<std::int64_t>(seconds, 0));
}

// The board's local time as seconds since 1970, the form message dates take.
std::uint32_t LocalNow() {
    const platform::process::LocalTime now = platform::process::SystemClock().Now();
    // Days from the civil date (Howard Hinnant's algorithm).
    const std::int64_t year = now.year - (now.month <= 2 ? 1 : 0);
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (now.month + (now.month > 2 ? -3 : 9)) + 2) / 5 + now.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    const std::int64_t seconds = days * 86400 + now.hour * 3600 + now.minute * 60 + now.second;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, 0xFFFFFFFF));
}

}  // namespace

std::string PipeColourOf(std::string_view colourCodes) {
    const kit::Text codes = ColourCodesOnly(colourCodes);
    const std::string_view view = codes.view();
    if (view.size() < 4) {
        return {};
    }
    const auto nibble = [](char c) {
        const std::size_t at = kHexDigits.find(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
        return at == std::string_view::npos ? 0 : static_cast<int>(at);
    };
    const int background = nibble(view[view.size() - 2]) & 7;
    const int text = nibble(view[view.size() - 1]);
    const auto code = [](int n) {
        return std::string("|") + static_cast<char>('0' + n / 10) + static_cast<char>('0' + n % 10);
    };
    return code(text) + (background != 0 ? code(16 + background) : std::string());
}

std::optional<WallEntry> EntryOfOneliner(const mb::Oneliner& oneliner,
                                         const WallSettings& settings) {
    const std::string text =
        CallerCharacters(AsCp437(mb::WithoutPipeCodes(oneliner.text), oneliner.utf8));
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') {
        trimmed.remove_prefix(1);
    }
    const std::string comment = CutAtWord(trimmed, WallEntry::commentWidth);
    if (comment.empty()) {
        return std::nullopt;
    }
    std::string handle = CallerCharacters(AsCp437(oneliner.author, oneliner.utf8));
    handle = handle.substr(0, WallEntry::handleWidth);
    if (handle.find_first_not_of(' ') == std::string::npos) {
        handle = kAnonymous;
    }
    WallEntry entry;
    entry.Handle = kit::CountedString<30>(handle);
    entry.Comment = kit::CountedString<61>(comment);
    entry.HandleColour = DefaultHandleColour(settings);
    if (const std::optional<std::uint8_t> colour = mb::FirstTextColour(oneliner.text)) {
        entry.CommentColour =
            kit::CountedString<8>(std::string("@X0F@X0") + kHexDigits[*colour & 0xF]);
    } else {
        entry.CommentColour = DefaultCommentColour(settings);
    }
    FilterContribution(entry, kit::Text(handle + ": "));
    entry.Comment = kit::text::FitText(kit::Text(entry.Comment), WallEntry::commentWidth, true);
    return entry;
}

ImportOutcome ImportSharedLines(const NetSettings& net, const WallSettings& settings,
                                const WallLockTaker& takeLock) {
    ImportOutcome outcome;
    if (!net.takesIn()) {
        return outcome;
    }
    const std::string_view wallName = settings.wallFileName.view();
    const std::string path = WallPath(wallName);
    const std::optional<platform::dos::FileLock> lock = takeLock(path);
    if (!lock) {
        outcome.locked = true;
        return outcome;
    }
    const std::string sourcesPath = SourcesPath(path);
    WallSources sources = ReadWallSources(sourcesPath);
    if (sources.area != AreaKey(net)) {
        sources.area = AreaKey(net);
        sources.high.reset();
    }
    const std::uint32_t after = sources.high ? *sources.high : FirstMark(net);
    const mb::ScanResult scan = Scan(net, after);
    outcome.damaged = scan.damaged;
    if (sources.high && scan.highest == *sources.high && scan.messages.empty()) {
        return outcome;  // nothing new: nothing to write
    }

    std::vector<std::pair<WallEntry, std::string>> arrived;
    for (const mb::Message& message : scan.messages) {
        const std::string key = TakenKey(message);
        if (sources.Took(key)) {
            continue;
        }
        sources.Take(key);
        const std::optional<mb::Oneliner> oneliner = mb::ReadOneliner(message);
        if (!oneliner || IsOwn(net, message, *oneliner)) {
            continue;
        }
        if (std::optional<WallEntry> entry = EntryOfOneliner(*oneliner, settings)) {
            const std::string source =
                CallerCharacters(AsCp437(oneliner->source, oneliner->utf8)).substr(0, 60);
            arrived.emplace_back(std::move(*entry), source.empty() ? "?" : source);
        }
    }
    sources.high = scan.highest;

    std::vector<WallRecordBytes> records;
    if (const std::optional<std::vector<std::uint8_t>> bytes = platform::dos::ReadWholeFile(path)) {
        records = WholeRecords(*bytes);
    }
    for (const auto& [entry, source] : arrived) {
        if (records.size() >= kWallRecords) {
            records.erase(records.begin(),
                          records.end() - static_cast<std::ptrdiff_t>(kWallRecords - 1));
        }
        records.push_back(EncodeWallEntry(entry));
        sources.rowSources[RowHash(records.back())] = source;
    }
    // Only the rows still on the wall keep a source.
    std::map<std::uint64_t, std::string> kept;
    for (const WallRecordBytes& record : records) {
        if (const auto found = sources.rowSources.find(RowHash(record));
            found != sources.rowSources.end()) {
            kept.insert(*found);
        }
    }
    sources.rowSources = std::move(kept);
    // The mark and the taken MSGIDs go first: a stop between the two files
    // can lose the new rows, never add them twice.
    if (!WriteWallSources(sourcesPath, sources)) {
        return outcome;
    }
    if (!arrived.empty()) {
        ReplaceWallLocked(path, wallName, records);
    }
    outcome.added = arrived.size();
    return outcome;
}

void TakeSharedLines(WallDialog& wall) {
    if (!wall.net) {
        return;
    }
    // Waited for as a prompt waits; a wall another node keeps locked is
    // shown without the new lines, which the next display takes.
    const std::string_view wallName = wall.settings.wallFileName.view();
    ImportSharedLines(*wall.net, wall.settings, [&wall, wallName](const std::string& path) {
        std::optional<platform::dos::FileLock> lock;
        kit::input::DoorWaitWatched(
            wall.door,
            [&] {
                lock = platform::dos::FileLock::TryNow(path, wallName);
                return lock.has_value();
            },
            kImportLockPatience);
        return lock;
    });
}

std::optional<std::string> SendSharedLine(const NetSettings& net, const std::string& wallPath,
                                          const WallEntry& entry) {
    if (!net.sendsOut()) {
        return std::nullopt;
    }
    const std::string sourcesPath = SourcesPath(wallPath);
    WallSources sources = ReadWallSources(sourcesPath);
    // A serial unique per board: the seconds of the clock, or one more than the last.
    sources.serial = std::max(sources.serial + 1, Now());
    if (!WriteWallSources(sourcesPath, sources)) {
        return sourcesPath + " cannot be written";
    }
    std::string handle(entry.Handle.view());
    std::string comment(entry.Comment.view());
    while (!comment.empty() && comment.back() == ' ') {
        comment.pop_back();
    }
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string serial;
    for (int k = 7; k >= 0; --k) {
        serial.push_back(kHex[(sources.serial >> (4 * k)) & 0xF]);
    }
    const std::string tearLine = "skriblet " + std::string(kProgramVersion);
    mb::NewMessage message;
    message.from = handle;
    message.to = mb::kOnelinerTo;
    message.subject = mb::kOnelinerSubject;
    message.originAddress = net.address;
    message.msgid = net.address + " " + serial;
    message.kludges = {"PID: " + tearLine, "CHRS: CP437 2"};
    message.text = mb::OnelinerText(handle, net.board, PipeColourOf(entry.CommentColour.view()),
                                    comment, tearLine, net.address);
    message.writtenAt = LocalNow();
    return net.format == BaseFormat::jam ? mb::AppendJam(net.area, message, kBasePatience)
                                         : mb::AppendStoredMessage(net.area, message);
}

AfterStore ShareAfterStore(WallDialog& wall, bool rewritten) {
    if (!wall.net || !wall.net->sendsOut() || rewritten) {
        return {};
    }
    const NetSettings net = *wall.net;
    const WallEntry entry = wall.newEntry;
    return [net, entry](const std::string& wallPath) { SendSharedLine(net, wallPath, entry); };
}

}  // namespace wall
