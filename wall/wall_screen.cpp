#include "wall/wall_screen.h"

#include <cstdint>

#include "kit/output/print_routines.h"
#include "kit/text/text_functions.h"
#include "wall/caller_text.h"
#include "wall/wall_random.h"
#include "wall/wall_settings.h"
#include "wall/wall_store.h"

std::int16_t WallRowCount = 0;

namespace {

constexpr std::size_t kTitleWidth = 77;
constexpr char kShadeBlock = static_cast<char>(0xB0);
constexpr std::string_view kTitle =
    "  skriblet  version 2.0   -   the wall of one-liners   -   written by MoRDaX";
constexpr std::string_view kSeedHandle = "MoRDaX";
constexpr std::string_view kMotto = "Leave your mark on the wall: one line, your colours, no ads.";
constexpr int kSeedDraws = 20;
constexpr int kSeedDrawShown = 5;

constexpr std::string_view kSeventeenDashes = "-----------------";
constexpr std::string_view kSixteenDashes = "----------------";
constexpr std::string_view kWallUnderTitle = "--------.--------";
constexpr std::string_view kWallBottom = "--------^--------";

// '=-=#=-=' in the accent, frame and mark colours.
Text AccentGroup() {
    Text group;
    group += FrameAccentColour();
    group += "=";
    group += FrameColour();
    group += "-";
    group += FrameAccentColour();
    group += "=";
    group += FrameMarkColour();
    group += "#";
    group += FrameAccentColour();
    group += "=";
    group += FrameColour();
    group += "-";
    group += FrameAccentColour();
    group += "=";
    return group;
}

void PrintLine(const std::vector<Text>& pieces) {
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        DoorWrite(pieces[i]);
    }
    if (!pieces.empty()) {
        DoorWriteLn(pieces.back());
    }
}

char BorderOfRow(std::int16_t row) {
    return row % 2 != 0 ? kBorderOdd : kBorderEven;
}

}  // namespace

std::vector<Text> FrameLinePieces(char left, std::string_view middle, char right) {
    const Text group = AccentGroup();
    return {
        FrameColour() + left,           group, FrameColour() + middle,         group,
        FrameColour() + kSixteenDashes, group, FrameColour() + kSixteenDashes, group,
        FrameColour() + right,
    };
}

Text TitleLine() {
    Text line(TitleColour());
    line += kShadeBlock;
    line += FitText(Text(kTitle), kTitleWidth, true);
    line += kShadeBlock;
    return line;
}

std::vector<Text> SeedRowPieces() {
    return {
        FrameColour() + "!@X0F",
        FitText(Text(kSeedHandle), WallEntry::handleWidth, true) + FrameColour(),
        Text(":@X0A"),
        FitText(Text(kMotto), WallEntry::commentWidth, true) + FrameColour(),
        Text("!"),
    };
}

std::vector<Text> WallRowPieces(const WallEntry& entry, std::int16_t row) {
    const char border = BorderOfRow(row);
    const Text handle = CleanCallerText(entry.Handle);
    Text padded(handle);
    while (padded.size() < WallEntry::handleWidth) {
        padded += ' ';
    }
    return {
        FrameColour() + border + ColourCodesOnly(entry.HandleColour.view()),
        padded + FrameColour(),
        Text(":"),
        ColourCodesOnly(entry.CommentColour.view()) + CleanCallerText(entry.Comment) +
            FrameColour(),
        Text(std::string_view(&border, 1)),
    };
}

bool ShowsSeedRow(bool wallExisted, std::size_t records) {
    if (!wallExisted || records == 0) {
        return true;
    }
    return WallRandom(kSeedDraws) == kSeedDrawShown;
}

std::vector<std::vector<Text>> HeaderLinePieces(ScreenVariant variant) {
    return {
        FrameLinePieces('.', kSeventeenDashes, '.'),
        {TitleLine()},
        FrameLinePieces(':', variant == ScreenVariant::wall ? kWallUnderTitle : kSeventeenDashes,
                        ':'),
    };
}

std::vector<Text> FooterLinePieces(ScreenVariant variant) {
    return FrameLinePieces('`', variant == ScreenVariant::wall ? kWallBottom : kSeventeenDashes,
                           '\'');
}

std::int16_t NextRowCount(std::int16_t count) {
    // A wall file from outside may hold more rows than the count can: it
    // then stays at its limit, keeping the parity the input row goes by.
    return count < INT16_MAX ? static_cast<std::int16_t>(count + 1)
                             : static_cast<std::int16_t>(count - 1);
}

std::vector<std::vector<Text>> WallScreenPieces(std::span<const WallRecordBytes> records,
                                                bool seedRow) {
    std::vector<std::vector<Text>> lines = HeaderLinePieces(ScreenVariant::wall);
    if (seedRow) {
        lines.push_back(SeedRowPieces());
    }
    std::int16_t row = 0;
    for (const WallRecordBytes& record : records) {
        row = NextRowCount(row);
        lines.push_back(WallRowPieces(DecodeWallEntry(record), row));
    }
    lines.push_back(FooterLinePieces(ScreenVariant::wall));
    return lines;
}

void DrawScreenHeader(ScreenVariant variant) {
    DoorWrite("@CLS@");
    for (const std::vector<Text>& line : HeaderLinePieces(variant)) {
        PrintLine(line);
    }
}

void DrawWallFooter(ScreenVariant variant) {
    PrintLine(FooterLinePieces(variant));
}

void ShowWall(std::string_view wallFileName) {
    const std::vector<WallRecordBytes> records = OpenWall(wallFileName);
    const bool seedRow = ShowsSeedRow(WallExisted, records.size());
    DoorWrite("@CLS@");
    for (const std::vector<Text>& line : WallScreenPieces(records, seedRow)) {
        PrintLine(line);
    }
    WallRowCount = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        WallRowCount = NextRowCount(WallRowCount);
    }
}
