#include "kit/session/clock_text.h"

#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/process/clock.h"

namespace kit::session {

namespace {

text::ClockReading ReadClock(Session& session) {
    const platform::process::LocalTime now = session.clock->Now();
    return text::ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

}  // namespace

Text TimeText(Session& session) {
    return TimeText(ReadClock(session));
}

Text DateText(Session& session) {
    return DateText(ReadClock(session));
}

Text ClockText(Session& session) {
    return ClockText(ReadClock(session));
}

}  // namespace kit::session
