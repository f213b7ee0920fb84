// Clock and date texts, and the distance between two clock texts.

#include <cstddef>
#include <string>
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

namespace {

// Two digits of value (0 to 99) at place; other values as TwoDigits writes them.
void PutTwoDigits(std::string& text, int value) {
    if (value >= 0 && value <= 99) {
        text.push_back(static_cast<char>('0' + value / 10));
        text.push_back(static_cast<char>('0' + value % 10));
    } else {
        text += TwoDigits(value).view();
    }
}

}  // namespace

Text TimeText(const ClockReading& now) {
    // The key wait writes it every pass: one text, no chain of them.
    std::string text;
    text.reserve(kClockTextLength);
    PutTwoDigits(text, now.hour);
    text.push_back(':');
    PutTwoDigits(text, now.minute);
    text.push_back(':');
    PutTwoDigits(text, now.second);
    return Text(text);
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
    // line) means "no valid time" rather than some distance.
    if (!IsClockText(a) || !IsClockText(b)) {
        return kNoValidTime;
    }
    // Whole minutes forward from A's hour and minute to B's (the seconds of
    // both are ignored). Every minute after A's own is written with B's
    // separators, so A's minute itself is B only where they match; else B
    // is met a whole day on.
    const std::string_view from = a.view();
    const std::string_view to = b.view();
    const auto minuteOfDay = [](std::string_view clock) {
        return ((clock[0] - '0') * 10 + (clock[1] - '0')) * 60 + (clock[3] - '0') * 10 +
               (clock[4] - '0');
    };
    int minutes = (minuteOfDay(to) - minuteOfDay(from) + kMinutesPerDay) % kMinutesPerDay;
    if (minutes == 0 && (from[2] != to[2] || from[5] != to[5])) {
        minutes = kMinutesPerDay;
    }
    return minutes * 60;
}

}  // namespace kit::text
