#include "wall/wall_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "wall/wall_dialog.h"

using namespace kit::text;
using namespace kit::session;
using namespace kit::comm;
using namespace kit::output;
using namespace wall;

namespace {

// What the caller sees of printed pieces: the "@X" codes taken out.
std::string Visible(const std::vector<Text>& pieces) {
    std::string text;
    for (const Text& piece : pieces) {
        const std::string_view s = piece.view();
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '@' && i + 1 < s.size() && (s[i + 1] == 'X' || s[i + 1] == 'x')) {
                i += 3;
            } else {
                text += s[i];
            }
        }
    }
    return text;
}

class WallScreen : public ::testing::Test {
  protected:
    Door door;
    WallDialog wall{door};
};

TEST_F(WallScreen, FrameLinesAreSeventyNineCharacters) {
    EXPECT_EQ(Visible(FrameLinePieces(wall.settings, '.', "-----------------", '.')),
              ".=-=#=-=-----------------=-=#=-=----------------=-=#=-=----------------=-=#=-=.");
    EXPECT_EQ(Visible(FrameLinePieces(wall.settings, '`', "--------^--------", '\'')),
              "`=-=#=-=--------^--------=-=#=-=----------------=-=#=-=----------------=-=#=-='");
    for (const Text& piece : FrameLinePieces(wall.settings, ':', "--------.--------", ':')) {
        EXPECT_LE(piece.size(), 255U);
    }
}

TEST_F(WallScreen, TitleAndSeedRowFillTheWidth) {
    const std::string title = Visible({TitleLine(wall.settings)});
    ASSERT_EQ(title.size(), 79U);
    EXPECT_EQ(title.front(), '\xb0');
    EXPECT_EQ(title.back(), '\xb0');
    EXPECT_NE(title.find("skriblet"), std::string::npos);
    EXPECT_NE(title.find("version 2.0"), std::string::npos);

    const std::string seed = Visible(SeedRowPieces(wall.settings));
    ASSERT_EQ(seed.size(), 79U);
    EXPECT_EQ(seed.substr(0, 17), "!MoRDaX         :");
    EXPECT_EQ(seed.back(), '!');
}

TEST_F(WallScreen, RowsAlternateTheirBorders) {
    WallEntry entry;
    entry.HandleColour = "@X0F@X0C";
    entry.Handle = "Anonymous";
    entry.CommentColour = "@X0F@X03";
    entry.Comment = std::string(61, 'c');
    const std::string first = Visible(WallRowPieces(wall.settings, entry, 1));
    EXPECT_EQ(first, "!Anonymous      :" + std::string(61, 'c') + "!");
    const std::string second = Visible(WallRowPieces(wall.settings, entry, 2));
    EXPECT_EQ(second.front(), '\xad');
    EXPECT_EQ(second.back(), '\xad');
}

TEST_F(WallScreen, AHandleLongerThanFifteenIsShownWhole) {
    WallEntry entry;
    entry.Handle = std::string(20, 'h');
    entry.Comment = "x";
    EXPECT_EQ(Visible(WallRowPieces(wall.settings, entry, 1)), "!" + std::string(20, 'h') + ":x!");
}

TEST_F(WallScreen, ARowFromTheFileCanOnlyBeColoured) {
    WallEntry entry;
    entry.HandleColour = "@HANGUP@";
    entry.Handle = "@CLS@\x01me";
    entry.CommentColour = "@X0F@X0C";
    entry.Comment = "a\x0c@PAUSE@b";
    const std::vector<Text> pieces = WallRowPieces(wall.settings, entry, 1);
    for (const Text& piece : pieces) {
        for (const char c : piece.view()) {
            EXPECT_GE(static_cast<unsigned char>(c), 32) << piece.str();
        }
        const std::string text = piece.str();
        for (std::size_t at = text.find('@'); at != std::string::npos;
             at = text.find('@', at + 1)) {
            EXPECT_EQ(text[at + 1], 'X') << text;
        }
    }
    EXPECT_EQ(Visible(pieces), "!CLSme          :aPAUSEb!");
}

TEST_F(WallScreen, SeedRowAlwaysShowsOnANewOrEmptyWall) {
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(ShowsSeedRow(wall, false, 3));
        EXPECT_TRUE(ShowsSeedRow(wall, true, 0));
    }
    int shown = 0;
    for (int i = 0; i < 4000; ++i) {
        shown += ShowsSeedRow(wall, true, 5) ? 1 : 0;
    }
    // About one display in twenty.
    EXPECT_GT(shown, 120);
    EXPECT_LT(shown, 300);
}

}  // namespace
