#pragma once

// The three pieces that one code expansion fills. A piece holds at most 255
// characters; a placed text goes whole into the first piece with room for it
// under the limit and never back to an earlier one, and what does not fit
// into the last piece is dropped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::output {

using ExpandedPieces = std::array<Text, 3>;

class ExpansionPieces {
  public:
    static constexpr std::size_t kPieces = 3;
    // Colour sequences keep one character more in hand than other texts.
    static constexpr std::size_t kColourLimit = 253;
    static constexpr std::size_t kTextLimit = 254;

    // Places a text of length characters whose first ones are head. A text
    // too long for any piece can only land, cut, in the last one, so head
    // needs to hold no more than a piece does.
    void Place(std::string_view head, std::size_t length, std::size_t limit);
    void Place(std::string_view text, std::size_t limit) { Place(text, text.size(), limit); }
    void Place(char c) { Place(std::string_view(&c, 1), kTextLimit); }
    // Places each character of run in turn, as Place(c) would, in one go.
    void PlaceEach(std::string_view run);

    // Takes up to n characters off the end of the piece now receiving output.
    void RemoveLast(std::size_t n);

    [[nodiscard]] std::string_view Piece(std::size_t i) const {
        return i < kPieces ? std::string_view(chars_[i].data(), sizes_[i]) : std::string_view();
    }
    [[nodiscard]] ExpandedPieces pieces() const;

  private:
    void Append(std::size_t piece, std::string_view text);

    // A piece's characters past its size are never read, so the storage is
    // left as it comes: a print fills no blanks it does not use.
    std::array<std::array<char, Text::capacity>, kPieces> chars_;
    std::array<std::uint8_t, kPieces> sizes_{};
    std::size_t current_ = 0;  // index of the piece receiving output
};

}  // namespace kit::output
