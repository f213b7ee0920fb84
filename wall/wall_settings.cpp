#include "wall/wall_settings.h"

#include <optional>
#include <string>

#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"

namespace wall {

namespace {

// The white-on-black code every colour setting starts with.
constexpr std::string_view kColourLead = "@X0F";
// A title whose text colour equals its background would be invisible.
constexpr std::string_view kVisibleTitle = "@X16";

ColourSetting WithLead(const ColourSetting& line) {
    kit::Text text(kColourLead);
    text += line;
    return ColourSetting(text);
}

// The title line's colour, unless it shows text on a background of the same colour.
ColourSetting CheckedTitle(const ColourSetting& line) {
    if (line.size() >= 4 && line[2] == line[3]) {
        return ColourSetting(kVisibleTitle);
    }
    return line;
}

// A file name from a settings line: blanks and tabs an editor left behind it
// are no part of the name.
kit::Text FileNameOf(const kit::Text& line) {
    const std::string_view view = line.view();
    const std::size_t end = view.find_last_not_of(" \t");
    return kit::Text(end == std::string_view::npos ? std::string_view() : view.substr(0, end + 1));
}

}  // namespace

WallColourSet DefaultWallColours() {
    return {"@X0F@X01", "@X0F@X05", "@X0F@X04", "@X0F@X16", "@X0F@X07",
            "@X0F@X02", "@X0F@X06", "@X0F@X09", "@X0F@X03"};
}

WallSettings ReadWallSettings(std::string_view settingsFile) {
    WallSettings settings;
    if (!CanOpenFile(kit::Text(settingsFile))) {
        return settings;
    }
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(settingsFile, error);
    if (!file) {
        platform::dos::RunTimeError(error, settingsFile);
    }
    // Lines missing at the end read as empty values.
    auto next_line = [&file]() { return kit::Text(file->ReadLine().value_or(std::string())); };

    const kit::Text wallName = FileNameOf(next_line());
    if (!wallName.empty()) {
        settings.wallFileName = wallName;
    }
    settings.textCopyName = FileNameOf(next_line());
    settings.textCopyOn = !settings.textCopyName.empty();

    for (std::size_t k = 0; k < kWallColourCount; ++k) {
        ColourSetting line(next_line());  // only the first 8 characters are read
        if (k == static_cast<std::size_t>(WallColour::title)) {
            line = CheckedTitle(line);
        }
        settings.colours[k] = WithLead(line);
    }
    return settings;
}

bool CanOpenFile(const kit::Text& name) {
    if (name.empty()) {
        return false;
    }
    platform::dos::DosError error = platform::dos::DosError::none;
    return platform::dos::TextFileReader::Open(name.view(), error).has_value();
}

kit::Text UpperText(const kit::Text& text) {
    return kit::text::UpperCase(text);
}

}  // namespace wall
