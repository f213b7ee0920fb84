#include "tools/wall/wall_text.h"

#include "platform/dos/cp437.h"
#include "platform/screen/display_renderer.h"

namespace wall_tool {

std::string PlainLine(const PictureLine& line) {
    std::string text;
    for (const platform::screen::Cell& cell : line) {
        platform::dos::AppendUtf8(text, platform::dos::Cp437Glyph(cell.character));
    }
    return text;
}

std::string ColouredLine(const PictureLine& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == 0 || line[i].attribute != line[i - 1].attribute) {
            text += "\x1b[" +
                    platform::screen::AttributeParameters(line[i].attribute, false, true) + "m";
        }
        platform::dos::AppendUtf8(text, platform::dos::Cp437Glyph(line[i].character));
    }
    return text + "\x1b[0m";
}

}  // namespace wall_tool
