#include "kit/session/closing_lines.h"

#include "platform/process/program_exit.h"
#include "platform/screen/text_screen.h"

namespace kit::session {

std::string RuleLine() {
    return std::string(76, '\xC4');
}

std::string BulletLine(std::string_view text) {
    std::string line = "\xFE ";
    line += text;
    return line;
}

void WriteClosingLine(platform::screen::TextScreen& screen, std::string_view line) {
    for (const char ch : line) {
        screen.ConsoleWrite(static_cast<std::uint8_t>(ch));
    }
    screen.ConsoleWrite('\r');
    screen.ConsoleWrite('\n');
    platform::process::AddClosingLine(line);
}

}  // namespace kit::session
