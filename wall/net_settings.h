#pragma once

// SKRIBLET.NET in the door's directory: how the wall is shared with other
// boards through an echomail area, in "key = value" lines as CONFIG.TXT:
//   area    = the area's base: a JAM base path without extension, or a *.msg directory
//   format  = jam | msg
//   board   = the board's name, written as the Source: of its lines
//   address = the board's FTN address (zone:net/node[.point]), for MSGID and origin
//   share   = both (the default) | in | out | off
// Without the file the wall is not shared.

#include <optional>
#include <string>
#include <string_view>

namespace wall {

inline constexpr std::string_view kNetSettingsFile = "SKRIBLET.NET";

enum class BaseFormat { jam, msg };
enum class ShareMode { both, in, out, off };

struct NetSettings {
    std::string area;
    BaseFormat format = BaseFormat::jam;
    std::string board;
    std::string address;
    ShareMode share = ShareMode::both;

    [[nodiscard]] bool takesIn() const {
        return share == ShareMode::both || share == ShareMode::in;
    }
    [[nodiscard]] bool sendsOut() const {
        return share == ShareMode::both || share == ShareMode::out;
    }
};

struct NetSettingsReading {
    std::optional<NetSettings> settings;  // nothing: the wall is not shared
    std::optional<std::string> problem;   // "SKRIBLET.NET line 3: format: ..."
};

// The settings in text (the file named name).
NetSettingsReading ParseNetSettings(std::string_view name, std::string_view text);

// The settings of the file name, nothing when there is no such file.
NetSettingsReading ReadNetSettings(std::string_view name = kNetSettingsFile);

// True for an FTN address "zone:net/node" or "zone:net/node.point".
bool IsFtnAddress(std::string_view address);

}  // namespace wall
