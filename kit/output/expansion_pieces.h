#pragma once

// The three pieces that one code expansion fills. A piece holds at most 255
// characters; a placed text goes whole into the first piece with room for it
// under the limit and never back to an earlier one, and what does not fit
// into the last piece is dropped.

#include <array>
#include <cstddef>
#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::output {

using ExpandedPieces = std::array<Text, 3>;

class ExpansionPieces {
  public:
    // Colour sequences keep one character more in hand than other texts.
    static constexpr std::size_t kColourLimit = 253;
    static constexpr std::size_t kTextLimit = 254;

    // Places a text of length characters whose first ones are head. A text
    // too long for any piece can only land, cut, in the last one, so head
    // needs to hold no more than a piece does.
    void Place(std::string_view head, std::size_t length, std::size_t limit);
    void Place(std::string_view text, std::size_t limit) { Place(text, text.size(), limit); }
    void Place(char c) { Place(std::string_view(&c, 1), kTextLimit); }

    // Takes up to n characters off the end of the piece now receiving output.
    void RemoveLast(std::size_t n);

    [[nodiscard]] const ExpandedPieces& pieces() const { return pieces_; }
    [[nodiscard]] ExpandedPieces& pieces() { return pieces_; }

  private:
    ExpandedPieces pieces_{};
    std::size_t current_ = 0;  // index of the piece receiving output
};

}  // namespace kit::output
