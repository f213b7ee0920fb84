#include "kit/session/event_schedule.h"

#include "kit/session/session_data.h"

// For now the event's time and argument; the full description with its type
// and switches comes with the schedule reader.
Text NextEventText() {
    if (!Session || !Session->state) {
        return Text{};
    }
    const EventRecord& event = Session->state->nextEvent;
    Text text(event.time);
    text.Append(' ');
    text.Append(event.argument);
    return text;
}
