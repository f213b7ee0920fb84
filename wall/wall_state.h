#pragma once

// The wall program's state: one instance for the whole run, shared by the
// dialog, the colour chooser and the filter.

#include "kit/text/counted_string.h"
#include "wall/wall_entry.h"

// Answers of one character to the dialog's questions.
extern CountedString<1> AddAnswer;
extern CountedString<1> AnonymousAnswer;
extern CountedString<1> ChoiceAnswer;
// The caller's handle, read afresh from the drop file at every pass and
// cleaned of "@" and control bytes; "Anonymous" for an anonymous contribution.
extern CountedString<30> CallerHandle;
// The handle exactly as the drop file holds it, for the exclusion check.
extern CountedString<30> CallerHandleAsRead;
// The contribution being built.
extern WallEntry NewEntry;
// The caller's real handle and ": ", opening the text copy's line and the rebuke.
extern Text CopyPrefix;
