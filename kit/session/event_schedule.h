#pragma once

// The board's event schedule: the next event the kit keeps in view.

#include "kit/text/counted_string.h"

// A description of SessionState.nextEvent for the sysop's status row.
Text NextEventText();
