#include "tools/wall/wall_shared.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wall_tool;

TEST(WithSource, NamesTheBoardBeforeTheLineEndAndOnlyForRowsFromElsewhere) {
    EXPECT_EQ(WithSource(" 1 !Zed :hi!\n", "Far Board"), " 1 !Zed :hi!  [from Far Board]\n");
    EXPECT_EQ(WithSource(" 1 !Zed :hi!\n", ""), " 1 !Zed :hi!\n");
    EXPECT_EQ(WithSource("no end", "B"), "no end  [from B]");
    // Code page 437 names come out as UTF-8, as the rows do.
    EXPECT_EQ(WithSource("x\n", "Caf\x82"), "x  [from Caf\xc3\xa9]\n");
}

TEST(WithSourceList, ListsRowsFromElsewhereBeforeThePagesEndEscaped) {
    const std::string page = "<html><body><div>wall</div>\n</body>\n</html>\n";
    EXPECT_EQ(WithSourceList(page, {"", ""}), page);
    const std::string listed = WithSourceList(page, {"", "<b>Far & Near</b>", ""});
    EXPECT_EQ(listed,
              "<html><body><div>wall</div>\n<ul class=\"sources\">\n"
              "<li>row 2: from &lt;b&gt;Far &amp; Near&lt;/b&gt;</li>\n</ul>\n</body>\n</html>\n");
}
