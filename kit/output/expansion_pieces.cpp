#include "kit/output/expansion_pieces.h"

#include <algorithm>

namespace kit::output {

void ExpansionPieces::Append(std::size_t piece, std::string_view text) {
    const std::size_t taken = std::min(text.size(), Text::capacity - sizes_[piece]);
    std::copy_n(text.begin(), taken, chars_[piece].begin() + sizes_[piece]);
    sizes_[piece] = static_cast<std::uint8_t>(sizes_[piece] + taken);
}

void ExpansionPieces::Place(std::string_view head, std::size_t length, std::size_t limit) {
    // Only the piece receiving output and those after it (empty) can take it.
    while (current_ + 1 < kPieces && sizes_[current_] + length > limit) {
        ++current_;
    }
    Append(current_, head.substr(0, std::min(head.size(), length)));
}

void ExpansionPieces::PlaceEach(std::string_view run) {
    // One character at a time fills each piece but the last up to the limit
    // and the last up to its capacity.
    while (!run.empty()) {
        if (current_ + 1 < kPieces && sizes_[current_] >= kTextLimit) {
            ++current_;
            continue;
        }
        const std::size_t room =
            (current_ + 1 < kPieces ? kTextLimit : Text::capacity) - sizes_[current_];
        if (room == 0) {
            return;  // the last piece is full: the rest is dropped
        }
        const std::size_t taken = std::min(room, run.size());
        Append(current_, run.substr(0, taken));
        run.remove_prefix(taken);
    }
}

void ExpansionPieces::RemoveLast(std::size_t n) {
    sizes_[current_] =
        static_cast<std::uint8_t>(sizes_[current_] - std::min<std::size_t>(n, sizes_[current_]));
}

ExpandedPieces ExpansionPieces::pieces() const {
    ExpandedPieces pieces;
    for (std::size_t i = 0; i < kPieces; ++i) {
        pieces[i] = Piece(i);
    }
    return pieces;
}

}  // namespace kit::output
