#include "wall/text_copy.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos/file_lock.h"
#include "platform/dos/file_replace.h"
#include "platform/dos/run_time_error.h"

namespace wall {

namespace {

constexpr std::size_t kCopyLines = 15;
constexpr char kCtrlZ = 0x1A;
// As long as a door's store waits for the wall's lock.
constexpr std::chrono::seconds kCopyLockPatience{30};

}  // namespace

std::vector<kit::Text> TextLines(std::string_view bytes) {
    if (const std::size_t end = bytes.find(kCtrlZ); end != std::string_view::npos) {
        bytes = bytes.substr(0, end);
    }
    std::vector<kit::Text> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

void AppendTextCopy(std::string_view fileName, const kit::Text& line) {
    std::string reason;
    const std::optional<platform::dos::FileLock> lock = platform::dos::FileLock::TryFor(
        platform::dos::SharedFilePath(fileName), kCopyLockPatience, reason);
    if (!lock) {
        platform::dos::RunTimeError(platform::dos::DosError::accessDenied, fileName);
    }
    AppendTextCopyHoldingLock(fileName, line);
}

void AppendTextCopyHoldingLock(std::string_view fileName, const kit::Text& line) {
    const std::string path = platform::dos::SharedFilePath(fileName);
    platform::dos::RequireDirectoryOf(path, fileName);
    platform::dos::RefuseWriteProtected(path, fileName);
    std::vector<kit::Text> lines;
    if (const std::optional<std::vector<std::uint8_t>> bytes = platform::dos::ReadWholeFile(path)) {
        lines = TextLines(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }
    const std::size_t kept = lines.size() >= kCopyLines ? kCopyLines - 1 : lines.size();
    std::string text;
    for (std::size_t k = lines.size() - kept; k < lines.size(); ++k) {
        text += lines[k].view();
        text += "\r\n";
    }
    text += line.view();
    text += "\r\n";
    platform::dos::ReplaceFile(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
}

}  // namespace wall
