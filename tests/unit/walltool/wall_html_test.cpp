#include "tools/wall/wall_html.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tests/unit/walltool/wall_fixture.h"
#include "wall/wall_settings.h"

using namespace kit::text;
using namespace kit::session;
using namespace wall;

namespace {

std::vector<WallRecordBytes> Records(const std::vector<WallEntry>& entries) {
    std::vector<WallRecordBytes> records;
    for (const WallEntry& entry : entries) {
        records.push_back(EncodeWallEntry(entry));
    }
    return records;
}

// Rows full of what markup is made of never become markup: every tag in
// the page is one the page itself writes.
TEST(WallPage, NothingOfARowBecomesMarkup) {
    const WallSettings settings;
    const std::string hostile = "</span><script>alert('x')</script>&amp;\"<!--";
    const std::string page = wall_tool::WallPage(wall_tool::ScreenLines(
        settings, Records({wall_tool_test::Entry("<img src=x>", hostile.substr(0, 61)),
                           wall_tool_test::Entry("a&b", "<style>body{display:none}</style>")})));
    const std::set<std::string> ours = {"!DOCTYPE", "html",   "/html", "head",   "/head", "meta",
                                        "title",    "/title", "style", "/style", "body",  "/body",
                                        "div",      "/div",   "span",  "/span"};
    const std::regex tag("<(/?[!A-Za-z]*)");
    std::size_t styles = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), tag);
         it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE(ours.contains((*it)[1].str())) << (*it)[0].str();
        styles += (*it)[1].str() == "style" ? 1U : 0U;
    }
    EXPECT_EQ(styles, 1U);
    // What the page shows, its tags taken away: the rows' characters, escaped.
    const std::string shown = std::regex_replace(page, std::regex("<[^>]*>"), "");
    EXPECT_NE(shown.find("&lt;/span&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;amp;"
                         "&quot;&lt;!--"),
              std::string::npos);
    EXPECT_NE(shown.find("&lt;img src=x&gt;"), std::string::npos);
    EXPECT_NE(shown.find("a&amp;b"), std::string::npos);
}

TEST(WallPage, IsOneGridCellPerScreenCellInTheRowsColours) {
    const WallSettings settings;
    const std::string page = wall_tool::WallPage(wall_tool::ScreenLines(
        settings, Records({wall_tool_test::Entry("Ann", "\xDB\xB0 caf\x82", "@X4E", "@X1B")})));
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);  // self-contained: nothing fetched
    std::size_t lines = 0;
    for (std::size_t at = page.find("<div class=\"l\">"); at != std::string::npos;
         at = page.find("<div class=\"l\">", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 5U);  // top, title, under the title, the row, bottom
    std::size_t cells = 0;
    for (std::size_t at = page.find("<span "); at != std::string::npos;
         at = page.find("<span ", at + 1)) {
        ++cells;
    }
    EXPECT_EQ(cells, 5U * 79U);
    // Code page 437 as Unicode: the full block, the light shade, the e acute.
    EXPECT_NE(page.find("<span class=\"f11 b1\">\u2588</span><span class=\"f11 b1\">\u2591</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"f11 b1\">\u00E9</span>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"f14 b4\">A</span>"), std::string::npos);
    EXPECT_NE(page.find(".b4{background:#aa0000}"), std::string::npos);
    EXPECT_NE(page.find(".f14{color:#ffff55}"), std::string::npos);
}

}  // namespace
