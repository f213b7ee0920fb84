#include "tools/wall/wall_html.h"

#include <array>

#include "platform/dos/cp437.h"

namespace wall_tool {
namespace {

// The PC's colours 0 to 15 as the VGA shows them.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

std::string StyleSheet() {
    std::string css =
        "body{margin:0;background:#000}"
        ".wall{padding:10px;font:16px/20px 'DejaVu Sans Mono','Liberation Mono',monospace}"
        ".l{display:flex;height:20px}"
        ".l span{display:block;flex:none;width:10px;height:20px;overflow:hidden;"
        "white-space:pre;text-align:center}"
        ".k{animation:blink 1s steps(1) infinite}"
        "@keyframes blink{50%{color:transparent}}";
    for (std::size_t k = 0; k < kPalette.size(); ++k) {
        css += ".f" + std::to_string(k) + "{color:" + std::string(kPalette[k]) + "}";
    }
    for (std::size_t k = 0; k < 8; ++k) {
        css += ".b" + std::to_string(k) + "{background:" + std::string(kPalette[k]) + "}";
    }
    return css;
}

void AppendEscaped(std::string& out, char32_t glyph) {
    switch (glyph) {
        case U'&':
            out += "&amp;";
            return;
        case U'<':
            out += "&lt;";
            return;
        case U'>':
            out += "&gt;";
            return;
        case U'"':
            out += "&quot;";
            return;
        case U'\'':
            out += "&#39;";
            return;
        default:
            platform::dos::AppendUtf8(out, glyph);
    }
}

void AppendCell(std::string& out, const platform::screen::Cell& cell) {
    const unsigned attribute = cell.attribute;
    out += "<span class=\"f" + std::to_string(attribute & 0x0Fu) + " b" +
           std::to_string((attribute >> 4) & 7u) + ((attribute & 0x80u) != 0 ? " k" : "") + "\">";
    AppendEscaped(out, platform::dos::Cp437Glyph(cell.character));
    out += "</span>";
}

}  // namespace

std::string WallPage(std::span<const PictureLine> lines) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>skriblet: the wall</title>\n<style>" +
        StyleSheet() + "</style>\n</head>\n<body>\n<div class=\"wall\">\n";
    for (const PictureLine& line : lines) {
        page += "<div class=\"l\">";
        for (const platform::screen::Cell& cell : line) {
            AppendCell(page, cell);
        }
        page += "</div>\n";
    }
    return page + "</div>\n</body>\n</html>\n";
}

}  // namespace wall_tool
