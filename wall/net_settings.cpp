#include "wall/net_settings.h"

#include <algorithm>
#include <cstdint>

#include "kit/session/field_text.h"
#include "platform/dos/byte_file.h"
#include "platform/dos/dos_file.h"

namespace wall {

namespace {

constexpr std::size_t kLongestSettingsFile = 64 * 1024;
constexpr std::size_t kLongestBoardName = 36;

std::string Problem(std::string_view name, int line, std::string_view what) {
    return std::string(name) + " line " + std::to_string(line) + ": " + std::string(what);
}

bool Numbers(std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool IsFtnAddress(std::string_view address) {
    const std::size_t colon = address.find(':');
    const std::size_t slash = address.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) {
        return false;
    }
    const std::string_view node = address.substr(slash + 1);
    const std::size_t dot = node.find('.');
    return Numbers(address.substr(0, colon)) &&
           Numbers(address.substr(colon + 1, slash - colon - 1)) && Numbers(node.substr(0, dot)) &&
           (dot == std::string_view::npos || Numbers(node.substr(dot + 1)));
}

NetSettingsReading ParseNetSettings(std::string_view name, std::string_view text) {
    const kit::session::field_text::SplitText split =
        kit::session::field_text::SplitFieldText(text);
    NetSettingsReading reading;
    if (!split.errors.empty()) {
        const auto& first = split.errors.front();
        reading.problem = Problem(name, first.line,
                                  (first.field.empty() ? "" : first.field + ": ") + first.message);
        return reading;
    }
    NetSettings settings;
    bool haveArea = false;
    bool haveFormat = false;
    bool haveBoard = false;
    bool haveAddress = false;
    int lastLine = 0;
    for (const auto& assignment : split.assignments) {
        lastLine = std::max(lastLine, assignment.line);
        const std::string& value = assignment.value;
        const auto bad = [&](std::string_view what) {
            reading.problem =
                Problem(name, assignment.line, assignment.field + ": " + std::string(what));
        };
        if (assignment.index >= 0) {
            bad("takes no index");
        } else if (assignment.name == "area") {
            settings.area = value;
            haveArea = !value.empty();
            if (!haveArea) {
                bad("is empty");
            }
        } else if (assignment.name == "format") {
            haveFormat = true;
            if (value == "jam") {
                settings.format = BaseFormat::jam;
            } else if (value == "msg") {
                settings.format = BaseFormat::msg;
            } else {
                bad("\"" + value + "\" is neither jam nor msg");
            }
        } else if (assignment.name == "board") {
            settings.board = value;
            haveBoard = !value.empty();
            if (!haveBoard) {
                bad("is empty");
            } else if (value.size() > kLongestBoardName) {
                bad("is longer than " + std::to_string(kLongestBoardName) + " characters");
            } else if (std::any_of(value.begin(), value.end(), [](char c) {
                           return static_cast<unsigned char>(c) < 32 || c == '@' || c == '|';
                       })) {
                bad("holds a control character, \"@\" or \"|\"");
            }
        } else if (assignment.name == "address") {
            settings.address = value;
            haveAddress = true;
            if (!IsFtnAddress(value)) {
                bad("\"" + value + "\" is no FTN address such as 99:1/1");
            }
        } else if (assignment.name == "share") {
            if (value == "both") {
                settings.share = ShareMode::both;
            } else if (value == "in") {
                settings.share = ShareMode::in;
            } else if (value == "out") {
                settings.share = ShareMode::out;
            } else if (value == "off") {
                settings.share = ShareMode::off;
            } else {
                bad("\"" + value + "\" is not both, in, out or off");
            }
        } else {
            bad("is no setting (area, format, board, address, share)");
        }
        if (reading.problem) {
            return reading;
        }
    }
    if (settings.share != ShareMode::off) {
        const int line = lastLine + 1;
        if (!haveArea) {
            reading.problem = Problem(name, line, "area is missing");
        } else if (!haveFormat) {
            reading.problem = Problem(name, line, "format is missing");
        } else if (!haveBoard) {
            reading.problem = Problem(name, line, "board is missing");
        } else if (!haveAddress) {
            reading.problem = Problem(name, line, "address is missing");
        }
        if (reading.problem) {
            return reading;
        }
    }
    reading.settings = settings;
    return reading;
}

NetSettingsReading ReadNetSettings(std::string_view name) {
    if (!platform::dos::FileExists(name)) {
        return {};
    }
    std::string error;
    const std::optional<std::string> text = platform::dos::ReadFileUpTo(
        platform::dos::ResolveDosPath(name), kLongestSettingsFile + 1, error);
    if (!text) {
        return {std::nullopt, std::string(name) + ": cannot be read (" + error + ")"};
    }
    if (text->size() > kLongestSettingsFile) {
        return {std::nullopt, std::string(name) + ": is longer than " +
                                  std::to_string(kLongestSettingsFile) + " bytes"};
    }
    return ParseNetSettings(name, *text);
}

}  // namespace wall
