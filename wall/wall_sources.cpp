#include "wall/wall_sources.h"

#include <charconv>
#include <vector>

#include "platform/dos/byte_file.h"
#include "platform/dos/file_replace.h"

namespace wall {

namespace {

constexpr std::string_view kHeading = "skriblet-sources 1";
constexpr std::size_t kLongestSourcesFile = 4 * 1024 * 1024;

template <class Number>
std::optional<Number> NumberOf(std::string_view text, int base) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::string Hex(std::uint64_t value, int digits) {
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int k = digits - 1; k >= 0; --k) {
        text[static_cast<std::size_t>(k)] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    }
    return text;
}

}  // namespace

void WallSources::Take(const std::string& msgid) {
    if (takenSet.insert(msgid).second) {
        taken.push_back(msgid);
    }
    while (taken.size() > kTakenRemembered) {
        takenSet.erase(taken.front());
        taken.pop_front();
    }
}

std::string SourcesPath(const std::string& wallPath) {
    const std::size_t slash = wallPath.find_last_of('/');
    const std::size_t dot = wallPath.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? wallPath.substr(0, dot) : wallPath) + ".SRC";
}

std::uint64_t RowHash(const WallRecordBytes& record) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
    for (const std::uint8_t byte : record) {
        hash = (hash ^ byte) * 0x100000001b3ULL;
    }
    return hash;
}

WallSources ParseWallSources(std::string_view text) {
    WallSources sources;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, blank);
        const std::string_view value = line.substr(blank + 1);
        if (key == "area") {
            sources.area = value;
        } else if (key == "high") {
            sources.high = NumberOf<std::uint32_t>(value, 10);
        } else if (key == "serial") {
            sources.serial = NumberOf<std::uint32_t>(value, 16).value_or(sources.serial);
        } else if (key == "taken" && !value.empty()) {
            sources.Take(std::string(value));
        } else if (key == "row") {
            const std::size_t split = value.find(' ');
            const std::optional<std::uint64_t> hash =
                NumberOf<std::uint64_t>(value.substr(0, split), 16);
            if (hash && split != std::string_view::npos) {
                sources.rowSources[*hash] = std::string(value.substr(split + 1));
            }
        }
    }
    return sources;
}

std::string WallSourcesText(const WallSources& sources) {
    std::string text(kHeading);
    text += "\narea " + sources.area + "\n";
    if (sources.high) {
        text += "high " + std::to_string(*sources.high) + "\n";
    }
    text += "serial " + Hex(sources.serial, 8) + "\n";
    for (const auto& [hash, source] : sources.rowSources) {
        text += "row " + Hex(hash, 16) + " " + source + "\n";
    }
    for (const std::string& msgid : sources.taken) {
        text += "taken " + msgid + "\n";
    }
    return text;
}

WallSources ReadWallSources(const std::string& path) {
    std::string error;
    const std::optional<std::string> text =
        platform::dos::ReadFileUpTo(path, kLongestSourcesFile, error);
    return text ? ParseWallSources(*text) : WallSources{};
}

bool WriteWallSources(const std::string& path, const WallSources& sources) {
    const std::string text = WallSourcesText(sources);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return !platform::dos::TryReplaceFile(path, bytes).has_value();
}

}  // namespace wall
