#include "kit/session/clock_text.h"

#include "kit/text/text_functions.h"
#include "platform/process/clock.h"

namespace kit::session {

namespace {

text::ClockReading ReadClock() {
    const platform::LocalTime now = platform::Now();
    return text::ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

}  // namespace

Text TimeText() {
    return TimeText(ReadClock());
}

Text DateText() {
    return DateText(ReadClock());
}

Text ClockText() {
    return ClockText(ReadClock());
}

}  // namespace kit::session
