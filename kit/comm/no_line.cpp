#include "kit/comm/no_line.h"

#include <string>

#include "kit/session/closing_lines.h"
#include "platform/process/program_exit.h"
#include "platform/screen/text_screen.h"
#include "platform/serial/caller_wait.h"

namespace kit::comm {

namespace {

constexpr int kNoLineExitCode = 1;

std::string CreditLine() {
    std::string line = "dESiRE Bulletin Board System v1.0 - serial line";
    line.resize(76, ' ');
    return line;
}

}  // namespace

void EndForNoLine(platform::screen::TextScreen& screen, std::string_view driverLine,
                  std::string_view why) {
    screen.SetMode(25, false);
    session::WriteClosingLine(screen, CreditLine());
    session::WriteClosingLine(screen, session::RuleLine());
    // The sysop who stops the wait for a caller has broken nothing.
    if (why == platform::serial::kStoppedWaiting) {
        session::WriteClosingLine(screen, session::BulletLine(why));
        platform::process::EndProgram(kNoLineExitCode);
    }
    session::WriteClosingLine(screen, session::BulletLine("BBS closed with errors."));
    if (!driverLine.empty()) {
        session::WriteClosingLine(screen, session::BulletLine(driverLine));
    }
    if (!why.empty()) {
        session::WriteClosingLine(screen, why);
    }
    platform::process::EndProgram(kNoLineExitCode);
}

}  // namespace kit::comm
