#include "kit/session/conferences.h"

#include <algorithm>
#include <optional>
#include <string>

#include "kit/session/board_files.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/run_time_error.h"

namespace kit::session {

namespace {

std::string ConferenceListName(Session& session) {
    // The list's name is appended to systemDir as it stands, without a separator.
    return session.config.systemDir.str() + "CONFCFG." + NodeExtension(session);
}

bool IsComment(const Text& line) {
    return line[0] == ';';
}

// Opens a text file the lookup cannot do without; a missing one ends the program.
platform::dos::TextFileReader OpenRequired(const std::string& name) {
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(name, error);
    if (!file) {
        platform::dos::RunTimeError(error, name);
    }
    return std::move(*file);
}

// The next line that is not a comment, at most 255 characters of it; nothing at the end.
std::optional<Text> NextLine(platform::dos::TextFileReader& file) {
    while (std::optional<std::string> line = file.ReadLine()) {
        Text text(*line);
        if (!IsComment(text)) {
            return text;
        }
    }
    return std::nullopt;
}

// The name from column 20: at most 20 characters, up to the first blank, "_" as a blank.
Text NameFrom(const Text& line) {
    const std::string_view view = line.view();
    std::string_view name = view.size() > 19 ? view.substr(19, 20) : std::string_view();
    name = name.substr(0, name.find(' '));
    std::string shown(name);
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return Text(shown);
}

// The number in columns 14-16; 0 when those columns hold no clean number.
std::int16_t NumberFrom(const Text& line) {
    const std::string_view view = line.view();
    return TextToInt(Text(view.size() > 13 ? view.substr(13, 3) : std::string_view()));
}

}  // namespace

Text ConferenceDir(Session& session, std::uint8_t conference) {
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(ConferenceListName(session), error);
    if (!file) {
        return Text();
    }
    const Text wanted = text::IntToText(conference, 0);
    while (std::optional<Text> line = NextLine(*file)) {
        if (line->empty()) {
            break;  // an empty line ends the list
        }
        // A text comparison: a second word of 01 is not conference 1.
        if (WordAt(*line, 2) == wanted) {
            return WordAt(*line, 4);
        }
    }
    return Text();
}

std::uint8_t ConfLastDir(Session& session, std::uint8_t conference) {
    platform::dos::TextFileReader file = OpenRequired(ConferenceDir(session, conference).str() +
                                                      "\\CONFDATA." + NodeExtension(session));
    int highest = 0;
    while (std::optional<Text> line = NextLine(file)) {
        if (UpperCase(WordAt(*line, 1)) == "CONF_FILEPATH") {
            highest = std::max<int>(highest, TextToInt(WordAt(*line, 2)));
        }
    }
    // The result is one byte wide; an area number beyond it stays at the largest.
    return static_cast<std::uint8_t>(std::min(highest, 255));
}

Text ConferenceName(Session& session, std::uint8_t conference) {
    platform::dos::TextFileReader file = OpenRequired(ConferenceListName(session));
    while (std::optional<Text> line = NextLine(file)) {
        if (line->empty()) {
            break;  // an empty line ends the list
        }
        if (FitText(*line, 10, true) == "CONFERENCE" && NumberFrom(*line) == conference) {
            return NameFrom(*line);
        }
    }
    return Text();
}

}  // namespace kit::session
