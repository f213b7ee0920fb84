#include "kit/session/activity_log.h"

#include <optional>
#include <string>

#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/process/clock.h"

namespace kit::session {

std::string ActivityLogFileName(Session& session) {
    return session.config.logDir.str() + "\\LOG" +
           text::IntToText(static_cast<std::int16_t>(session.drop.nodeNumber), 0).str() + ".TXT";
}

void WriteLogLine(Session& session, const Text& text) {
    if (session.drop.localMode != 0) {
        return;
    }
    const std::string name = ActivityLogFileName(session);
    const platform::dos::OpenMode mode = platform::dos::FileExists(name)
                                             ? platform::dos::OpenMode::append
                                             : platform::dos::OpenMode::create;
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileWriter> log =
        platform::dos::TextFileWriter::Open(name, mode, error);
    if (!log) {
        return;
    }
    // One clock reading for the whole line, so date and time agree at midnight.
    const platform::process::LocalTime now = session.clock->Now();
    const text::ClockReading reading{now.year, now.month,  now.day,
                                     now.hour, now.minute, now.second};
    const std::string hyphens(29, '-');
    if (text.empty()) {
        log->WriteLine(hyphens + text::DateText(reading).str() + " " +
                       text::TimeText(reading).str() + hyphens);
    } else {
        log->WriteLine(text::TimeText(reading).str() + "  " + text.str());
    }
}

}  // namespace kit::session
