#include "kit/session/event_schedule.h"

#include <array>
#include <optional>
#include <string_view>

#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/run_time_error.h"
#include "platform/process/clock.h"

namespace kit::session {

namespace {

using namespace event_flags;

// What a keyword does to the switches (bits 4 and 5) collected on its line.
enum class SwitchChange { keep, offlineOnly, onlineOnly };

struct Keyword {
    std::string_view word;
    SwitchChange switches;
    std::uint8_t added;  // added to the switches to give the flags
    bool takesArgument;
};

constexpr std::array<Keyword, 10> kKeywords{{
    {"RESET", SwitchChange::offlineOnly, 1, false},
    {"OFFHOOK", SwitchChange::keep, kOffHook, false},
    {"LOGOFF", SwitchChange::onlineOnly, 9, false},
    {"ONHOOK", SwitchChange::keep, kOnHook, false},
    {"RUNDOOR", SwitchChange::onlineOnly, 3, true},
    {"RUN", SwitchChange::offlineOnly, 7, true},
    {"TYPE", SwitchChange::onlineOnly, 6, true},
    {"CDPLAY", SwitchChange::keep, 4, true},
    {"CDSTOP", SwitchChange::keep, 5, false},
    {"BEEP", SwitchChange::keep, 8, true},
}};

const Keyword* FindKeyword(const Text& word) {
    const Text upper = UpperCase(word);
    for (const Keyword& keyword : kKeywords) {
        if (upper == keyword.word) {
            return &keyword;
        }
    }
    return nullptr;
}

std::uint8_t ChangeSwitches(std::uint8_t switches, SwitchChange change) {
    switch (change) {
        case SwitchChange::offlineOnly:
            return kOffline;
        case SwitchChange::onlineOnly:
            return kOnline;
        case SwitchChange::keep:
            break;
    }
    return switches;
}

text::ClockReading ReadClock(Session& session) {
    const platform::process::LocalTime now = session.clock->Now();
    return text::ClockReading{now.year, now.month, now.day, now.hour, now.minute, now.second};
}

platform::dos::TextFileReader OpenSchedule(const std::string& name) {
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(name, error);
    if (!file) {
        platform::dos::RunTimeError(error, name);
    }
    return std::move(*file);
}

bool IsComment(const Text& line) {
    return !line.empty() && line[0] == ';';
}

// The line number (from 1, comments counted) of the event due next; 0 for none.
int ChooseLine(Session& session, const std::string& name, const EventRecord& lastEvent) {
    const text::ClockReading now = ReadClock(session);
    const Text currentTime = text::TimeText(now);
    const Text currentMinute = text::ClockText(now);
    platform::dos::TextFileReader file = OpenSchedule(name);
    std::int32_t best = text::kNoValidTime;
    int bestLine = 0;
    int lineNumber = 0;
    while (const std::optional<std::string> read = file.ReadLine()) {
        ++lineNumber;
        const Text line(*read);
        if (IsComment(line)) {
            continue;
        }
        const Text first = WordAt(line, 1);
        const std::int32_t seconds = SecondsUntil(currentTime, first + ":59");
        // A first word that is no time (a keyword standing first, a blank line) is never
        // chosen, so it neither stops the search nor puts a time that never comes in view.
        if (seconds == text::kNoValidTime || seconds > best) {
            continue;
        }
        const CountedString<5> time(first);
        if (time == lastEvent.time || time == currentMinute) {
            continue;
        }
        best = seconds;
        bestLine = lineNumber;
    }
    return bestLine;
}

Text TypeText(const EventRecord& event) {
    const Text argument(event.argument);
    switch (event.flags & kTypeMask) {
        case 0:
            return Text(" No Event ");
        case 1:
            return Text(" BBS Reset ");
        case 2:
            return Text(" Exit BBS ");
        case 3:
            return " Online Door " + argument + " ";
        case 4:
            return " Cd Start Track:" + argument + " ";
        case 5:
            return Text(" Cd Stop");
        case 6:
            return " Type " + argument + " ";
        case 7:
            return " Offline Door " + argument + " ";
        case 8:
            return " Beep " + argument + " ";
        case 9:
            return Text(" Forced Logoff ");
        default:
            return Text();
    }
}

}  // namespace

std::string EventScheduleFileName(Session& session) {
    return session.config.nodeDir.str() + "\\EVENTS." +
           text::IntToText(static_cast<std::int16_t>(session.drop.nodeNumber), 0).str();
}

void ApplyEventLine(const Text& line, EventRecord& event) {
    const Text first = WordAt(line, 1);
    std::uint8_t switches = 0;
    // Word positions fit in 8 bits; a 255-character line holds at most 128 words.
    for (std::uint8_t n = 2; n != 0; ++n) {
        const Text word = WordAt(line, n);
        if (word.empty()) {
            break;
        }
        event.time = first;
        if (const Keyword* keyword = FindKeyword(word)) {
            switches = ChangeSwitches(switches, keyword->switches);
            event.flags = static_cast<std::uint8_t>(switches + keyword->added);
            if (keyword->takesArgument) {
                event.argument = WordAt(line, 3);
            }
        }
    }
}

void FindNextEvent(Session& session) {
    if (!session.record || !session.record->state) {
        return;
    }
    SessionState& state = *session.record->state;
    const std::string name = EventScheduleFileName(session);
    if (!platform::dos::FileExists(name)) {
        return;
    }
    const int chosen = ChooseLine(session, name, state.lastEvent);
    if (chosen == 0) {
        return;
    }
    platform::dos::TextFileReader file = OpenSchedule(name);
    for (int lineNumber = 1; lineNumber <= chosen; ++lineNumber) {
        const std::optional<std::string> read = file.ReadLine();
        if (!read) {
            return;  // the file got shorter since the first pass
        }
        if (lineNumber == chosen) {
            ApplyEventLine(Text(*read), state.nextEvent);
        }
    }
}

Text NextEventText(Session& session) {
    if (!session.record || !session.record->state) {
        return Text{};
    }
    const EventRecord& event = session.record->state->nextEvent;
    const std::uint8_t type = event.flags & kTypeMask;
    Text text = type <= 9 ? Text(event.time) + TypeText(event) : Text();
    text = FitText(text, 36, true);
    if ((event.flags & kOffHook) != 0) {
        text += "Offhook";
    } else if ((event.flags & kOnHook) != 0) {
        text += "Onhook ";
    } else {
        text += "  -    ";
    }
    text += ' ';
    if ((event.flags & kOnline) != 0) {
        text += " Yes  ";
    } else if ((event.flags & kOffline) != 0) {
        text += " No   ";
    } else {
        text += " Both ";
    }
    return text;
}

}  // namespace kit::session
