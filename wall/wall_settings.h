#pragma once

// The wall's settings, read once at start from the optional SKRIBLET.INI in
// the door's current directory: the wall file, the text copy and the nine
// colours that dress the frame, the title, the prompts and new rows. Also the
// two small helpers the wall uses for files and names.

#include <array>
#include <cstddef>
#include <string_view>

#include "kit/text/counted_string.h"

namespace wall {

// Colour codes put before a piece of the wall, such as "@X0F@X01".
using ColourSetting = kit::CountedString<8>;

inline constexpr std::string_view kWallSettingsFile = "SKRIBLET.INI";
inline constexpr std::string_view kDefaultWallFile = "SKRIBLET.DAT";

// The nine colours in the order of the settings file (lines 3 to 11).
enum class WallColour : std::size_t {
    frame,
    frameAccent,
    frameMark,
    title,
    prompt,
    promptBracket,
    promptKey,
    defaultHandle,
    defaultComment,
};
inline constexpr std::size_t kWallColourCount = 9;
using WallColourSet = std::array<ColourSetting, kWallColourCount>;

// The colours without a settings file.
WallColourSet DefaultWallColours();

struct WallSettings {
    kit::Text wallFileName{kDefaultWallFile};
    kit::Text textCopyName;
    bool textCopyOn = false;
    WallColourSet colours = DefaultWallColours();
};

inline const ColourSetting& ColourOf(const WallSettings& settings, WallColour which) {
    return settings.colours[static_cast<std::size_t>(which)];
}
inline const ColourSetting& FrameColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::frame);
}
inline const ColourSetting& FrameAccentColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::frameAccent);
}
inline const ColourSetting& FrameMarkColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::frameMark);
}
inline const ColourSetting& TitleColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::title);
}
inline const ColourSetting& PromptColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::prompt);
}
inline const ColourSetting& PromptBracketColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::promptBracket);
}
inline const ColourSetting& PromptKeyColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::promptKey);
}
inline const ColourSetting& DefaultHandleColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::defaultHandle);
}
inline const ColourSetting& DefaultCommentColour(const WallSettings& settings) {
    return ColourOf(settings, WallColour::defaultComment);
}

// The settings from the named file (SKRIBLET.INI for the door), or the
// defaults when it cannot be opened. An empty first line keeps the default
// wall file name: the door always has a wall to store into.
WallSettings ReadWallSettings(std::string_view settingsFile = kWallSettingsFile);

// True when a file of that name opens for reading; the open is undone. An
// empty name, a directory or a missing file give false.
bool CanOpenFile(const kit::Text& name);

// a to z become A to Z; every other character stays.
kit::Text UpperText(const kit::Text& text);

}  // namespace wall
