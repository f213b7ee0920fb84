#include "tools/wall/wall_picture.h"

#include <utility>

#include "kit/output/colour_sequences.h"
#include "wall/wall_dialog.h"
#include "wall/wall_screen.h"

namespace wall_tool {
namespace {

class LineDrawer {
  public:
    void Draw(const Text& piece) {
        const std::string_view text = piece.view();
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '@' && i + 1 < text.size() &&
                (text[i + 1] == 'X' || text[i + 1] == 'x')) {
                attribute_ = ColourCodeAttribute(ByteAt(text, i + 2), ByteAt(text, i + 3));
                i += 4;  // whatever the two characters are
            } else {
                line_.push_back({static_cast<std::uint8_t>(text[i]), attribute_});
                ++i;
            }
        }
    }

    PictureLine TakeLine() { return std::exchange(line_, {}); }

  private:
    static int ByteAt(std::string_view text, std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
    }

    std::uint8_t attribute_ = 0x07;
    PictureLine line_;
};

}  // namespace

std::vector<PictureLine> DrawLines(std::span<const std::vector<Text>> lines) {
    LineDrawer drawer;
    std::vector<PictureLine> picture;
    for (const std::vector<Text>& pieces : lines) {
        for (const Text& piece : pieces) {
            drawer.Draw(piece);
        }
        picture.push_back(drawer.TakeLine());
    }
    return picture;
}

std::vector<PictureLine> RowLines(WallDialog& wall, std::span<const WallRecordBytes> records) {
    std::vector<std::vector<Text>> lines;
    std::int16_t row = 0;
    for (const WallRecordBytes& record : records) {
        row = NextRowCount(row);
        lines.push_back(WallRowPieces(wall, DecodeWallEntry(record), row));
    }
    return DrawLines(lines);
}

std::vector<PictureLine> ScreenLines(WallDialog& wall, std::span<const WallRecordBytes> records) {
    return DrawLines(WallScreenPieces(wall, records, records.empty()));
}

}  // namespace wall_tool
