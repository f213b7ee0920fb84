#include "tools/wall/wall_picture.h"

#include <utility>

#include "kit/output/colour_sequences.h"
#include "wall/wall_screen.h"

namespace wall_tool {
namespace {

class LineDrawer {
  public:
    void Draw(const kit::Text& piece) {
        const std::string_view text = piece.view();
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] == '@' && i + 1 < text.size() &&
                (text[i + 1] == 'X' || text[i + 1] == 'x')) {
                attribute_ =
                    kit::output::ColourCodeAttribute(ByteAt(text, i + 2), ByteAt(text, i + 3));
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

std::vector<PictureLine> DrawLines(std::span<const std::vector<kit::Text>> lines) {
    LineDrawer drawer;
    std::vector<PictureLine> picture;
    for (const std::vector<kit::Text>& pieces : lines) {
        for (const kit::Text& piece : pieces) {
            drawer.Draw(piece);
        }
        picture.push_back(drawer.TakeLine());
    }
    return picture;
}

std::vector<PictureLine> RowLines(const wall::WallSettings& settings,
                                  std::span<const wall::WallRecordBytes> records) {
    std::vector<std::vector<kit::Text>> lines;
    std::int16_t row = 0;
    for (const wall::WallRecordBytes& record : records) {
        row = wall::NextRowCount(row);
        lines.push_back(wall::WallRowPieces(settings, wall::DecodeWallEntry(record), row));
    }
    return DrawLines(lines);
}

std::vector<PictureLine> ScreenLines(const wall::WallSettings& settings,
                                     std::span<const wall::WallRecordBytes> records) {
    return DrawLines(wall::WallScreenPieces(settings, records, records.empty()));
}

}  // namespace wall_tool
