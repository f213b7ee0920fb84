#pragma once

// The wall door's dialog: one instance for the whole run, made by the entry
// point and shared by the dialog, the wall screen, the colour chooser and the
// filter. It holds the settings read at start, what the last showing of the
// wall found and the caller's answers and contribution.

#include <cstdint>
#include <optional>
#include <random>

#include "kit/output/door.h"
#include "kit/text/counted_string.h"
#include "wall/net_settings.h"
#include "wall/wall_entry.h"
#include "wall/wall_random.h"
#include "wall/wall_settings.h"

namespace wall {

struct WallDialog {
    explicit WallDialog(kit::output::Door& owner) : door(owner) {}
    WallDialog(const WallDialog&) = delete;
    WallDialog& operator=(const WallDialog&) = delete;

    kit::output::Door& door;

    // From SKRIBLET.INI: the wall file, the text copy and the nine colours.
    WallSettings settings;
    // From SKRIBLET.NET: the echomail area the wall is shared through, if any.
    std::optional<NetSettings> net;

    // The wall file was there when last opened (true) or has just been made empty.
    bool wallExisted = false;
    // Rows the last ShowWall printed, the seed row not counted.
    std::int16_t rowCount = 0;

    // Answers of one character to the dialog's questions.
    kit::CountedString<1> addAnswer;
    kit::CountedString<1> anonymousAnswer;
    kit::CountedString<1> choiceAnswer;
    // The caller's handle, read afresh from the drop file at every pass and
    // cleaned of "@" and control bytes; "Anonymous" for an anonymous contribution.
    kit::CountedString<30> callerHandle;
    // The handle exactly as the drop file holds it, for the exclusion check.
    kit::CountedString<30> callerHandleAsRead;
    // The contribution being built.
    WallEntry newEntry;
    // The caller's real handle and ": ", opening the text copy's line and the rebuke.
    kit::Text copyPrefix;

    // The door's one pseudo-random generator, seeded once a run from real randomness.
    WallGenerator random = SeededWallRandom();
};

}  // namespace wall
