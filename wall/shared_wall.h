#pragma once

// The wall shared with other boards through an echomail area: a stored line
// goes out as an InterBBS oneliner, and the oneliners that came in since the
// last look are added to the wall as contributions are, under the wall's lock.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/file_lock.h"
#include "wall/msgbase/oneliner.h"
#include "wall/net_settings.h"
#include "wall/wall_entry.h"
#include "wall/wall_settings.h"
#include "wall/wall_store.h"

namespace wall {

struct WallDialog;

// The row a oneliner from another board becomes: the author cut as a
// caller's handle, the text's first colour as the comment colour, every
// code, "@" and control byte taken out, UTF-8 turned into code page 437, cut
// to the comment's width at a blank where it can, then the advertisement
// filter. Nothing when no text is left.
std::optional<WallEntry> EntryOfOneliner(const wall::msgbase::Oneliner& oneliner,
                                         const WallSettings& settings);

struct ImportOutcome {
    std::size_t added = 0;  // rows added to the wall
    bool damaged = false;   // the base had messages that could not be read
    bool locked = false;    // the wall's lock could not be had: nothing was done
};

// Takes the wall's lock for the path, waiting as its caller may; nothing
// when someone else keeps it.
using WallLockTaker =
    std::function<std::optional<platform::dos::FileLock>(const std::string& wallPath)>;

// How long an import waits for another node's store or import.
inline constexpr std::chrono::seconds kImportLockPatience{5};

// Adds the oneliners that arrived since the high-water mark, oldest first,
// each MSGID once, this board's own left out, under the lock takeLock takes.
ImportOutcome ImportSharedLines(const NetSettings& net, const WallSettings& settings,
                                const WallLockTaker& takeLock);

// The door's hook before the wall is drawn: the import, when the wall is shared.
void TakeSharedLines(WallDialog& wall);

// Writes the stored entry into the area as this board's oneliner; called
// under the wall's lock right after the store. handle: as stored. Nothing
// when it went out, else why not.
std::optional<std::string> SendSharedLine(const NetSettings& net, const std::string& wallPath,
                                          const WallEntry& entry);

// The hook a store runs under the wall's lock: the stored line goes out,
// unless the wall is not shared that way or the filter rewrote it (an
// advertisement's rebuke is this board's business alone).
AfterStore ShareAfterStore(WallDialog& wall, bool rewritten);

// The "|NN" codes of a colour field's last "@X" code: its text colour, and
// its background when that is not black.
std::string PipeColourOf(std::string_view colourCodes);

}  // namespace wall
