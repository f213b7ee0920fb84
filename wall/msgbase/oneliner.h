#pragma once

// The InterBBS oneliner as other boards' walls write and read it: an
// echomail message to "IBBS1LINE", subject "InterBBS Oneliner", whose body
// holds "Author:", "Source:" and up to ten "Oneliner:" lines. Texts may carry
// pipe colour codes: "|" and two digits, 00 to 15 text colours, 16 to 23
// backgrounds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wall/msgbase/message.h"

namespace wall::msgbase {

inline constexpr std::string_view kOnelinerTo = "IBBS1LINE";
inline constexpr std::string_view kOnelinerSubject = "InterBBS Oneliner";
inline constexpr std::size_t kMostOnelinerLines = 10;
inline constexpr std::size_t kOnelinerLineWidth = 60;

// A message is looked at as a oneliner by its subject alone, before its text is read.
bool HasOnelinerSubject(const Message& header);

struct Oneliner {
    std::string author;  // trimmed, pipe codes taken out
    std::string source;  // the same
    std::string text;    // the Oneliner: lines joined with a blank, codes kept
    bool utf8 = false;   // the message says its text is UTF-8 (CHRS)
};

// The oneliner a message carries; nothing without both Author: and Source:.
std::optional<Oneliner> ReadOneliner(const Message& message);

// The first text colour code of text (0 to 15), if it has one.
std::optional<std::uint8_t> FirstTextColour(std::string_view text);

// The text with every pipe code ("|" and two digits) taken out.
std::string WithoutPipeCodes(std::string_view text);

// The body of a oneliner from this board: Author:, Source:, the text in
// Oneliner: lines of at most 60 characters cut at blanks where it can (the
// first starting with colourCode), the tear line and the origin line.
std::string OnelinerText(std::string_view author, std::string_view source,
                         std::string_view colourCode, std::string_view text,
                         std::string_view tearLine, std::string_view originAddress);

}  // namespace wall::msgbase
