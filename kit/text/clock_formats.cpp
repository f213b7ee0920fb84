// Clock and date texts, and the distance between two clock texts.

#include <cstddef>
#include <string_view>

#include "kit/text/text_functions.h"

namespace kit::text {

namespace {

constexpr std::size_t kClockTextLength = 8;  // HH:MM:SS
constexpr int kMinutesPerDay = 24 * 60;

}  // namespace

Text TwoDigits(int value) {
    Text digits = LongToText(value, 0);
    if (digits.size() == 1) {
        return "0" + digits;
    }
    return digits;
}

Text TimeText(const ClockReading& now) {
    return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

Text DateText(const ClockReading& now) {
    const int year = now.year < 2000 ? now.year - 1900 : now.year - 2000;
    return TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(year);
}

Text ClockText(const ClockReading& now) {
    return TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
}

namespace {

bool IsTwoDigitField(std::string_view text, std::size_t at, int highest) {
    const char tens = text[at];
    const char ones = text[at + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') {
        return false;
    }
    return (tens - '0') * 10 + (ones - '0') <= highest;
}

// HH?MM?SS with hours 00-23, minutes and seconds 00-59; the separators may be anything.
bool IsClockText(const Text& text) {
    const std::string_view view = text.view();
    return view.size() == kClockTextLength && IsTwoDigitField(view, 0, 23) &&
           IsTwoDigitField(view, 3, 59) && IsTwoDigitField(view, 6, 59);
}

}  // namespace

std::int32_t SecondsUntil(const Text& a, const Text& b) {
    // A text that is no clock time (a damaged logon time, a garbled schedule
    // line) means "no valid time" rather than some distance the stepping finds.
    if (!IsClockText(a) || !IsClockText(b)) {
        return kNoValidTime;
    }
    const std::string_view target = b.view();
    // A's hours and minutes with B's seconds: the seconds of both are ignored.
    Text current = Text(a.view().substr(0, 6)) + target.substr(6, 2);
    int steps = 0;
    // A day of minutes reaches every valid time; a text that is no valid time is never met
    // (or never left), so the stepping stops there.
    while (current != b && steps < kMinutesPerDay) {
        int hour = TextToInt(Text(current.view().substr(0, 2)));
        int minute = TextToInt(Text(current.view().substr(3, 2)));
        ++minute;
        if (minute == 60) {
            minute = 0;
            ++hour;
        }
        if (hour == 24) {
            hour = 0;
        }
        ++steps;
        current = TwoDigits(hour) + target.substr(2, 1) + TwoDigits(minute) + target.substr(5, 3);
    }
    if (current != b) {
        return kNoValidTime;
    }
    return steps * 60;
}

}  // namespace kit::text
