// Outside bytes as a stored *.msg message, as the body of a oneliner and as
// the door's sharing settings and sources beside the wall: nothing crashes,
// and a row made from a oneliner holds nothing the print routines act on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "wall/msgbase/oneliner.h"
#include "wall/msgbase/stored_msg.h"
#include "wall/net_settings.h"
#include "wall/shared_wall.h"
#include "wall/wall_sources.h"

using namespace wall;
namespace mb = wall::msgbase;

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckRow(const mb::Oneliner& oneliner) {
    const std::optional<WallEntry> entry = EntryOfOneliner(oneliner, WallSettings{});
    if (!entry) {
        return;
    }
    Check(entry->Comment.size() == WallEntry::commentWidth);
    Check(entry->Handle.size() <= WallEntry::handleWidth);
    for (const std::string_view text : {entry->Handle.view(), entry->Comment.view()}) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            Check(c != '@' && byte >= 32 && byte != 127);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<mb::Message> stored = mb::ParseStoredMessage(bytes)) {
        if (const std::optional<mb::Oneliner> oneliner = mb::ReadOneliner(*stored)) {
            CheckRow(*oneliner);
        }
    }
    mb::Message message;
    message.subject = "InterBBS Oneliner";
    mb::TakeBody(text, message);
    if (const std::optional<mb::Oneliner> oneliner = mb::ReadOneliner(message)) {
        CheckRow(*oneliner);
        CheckRow({oneliner->author, oneliner->source, oneliner->text, true});
    }
    const NetSettingsReading settings = ParseNetSettings("SKRIBLET.NET", text);
    Check(!(settings.problem && settings.settings));
    if (settings.problem) {
        Check(settings.problem->starts_with("SKRIBLET.NET"));
    }
    const WallSources sources = ParseWallSources(text);
    Check(sources.taken.size() <= kTakenRemembered);
    ParseWallSources(WallSourcesText(sources));
    return 0;
}
