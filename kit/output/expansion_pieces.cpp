#include "kit/output/expansion_pieces.h"

#include <algorithm>

namespace kit::output {

void ExpansionPieces::Place(std::string_view head, std::size_t length, std::size_t limit) {
    // Only the piece receiving output and those after it (empty) can take it.
    while (current_ + 1 < pieces_.size() && pieces_[current_].size() + length > limit) {
        ++current_;
    }
    pieces_[current_].Append(head.substr(0, std::min(head.size(), length)));
}

void ExpansionPieces::RemoveLast(std::size_t n) {
    Text& piece = pieces_[current_];
    piece.Truncate(piece.size() - std::min(n, piece.size()));
}

}  // namespace kit::output
