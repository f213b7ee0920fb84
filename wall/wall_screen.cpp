#include "wall/wall_screen.h"

#include <cstdint>

#include "kit/output/print_routines.h"
#include "kit/text/text_functions.h"
#include "wall/caller_text.h"
#include "wall/wall_dialog.h"
#include "wall/wall_random.h"
#include "wall/wall_settings.h"
#include "wall/wall_store.h"

namespace wall {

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
kit::Text AccentGroup(const WallSettings& settings) {
    kit::Text group;
    group += FrameAccentColour(settings);
    group += "=";
    group += FrameColour(settings);
    group += "-";
    group += FrameAccentColour(settings);
    group += "=";
    group += FrameMarkColour(settings);
    group += "#";
    group += FrameAccentColour(settings);
    group += "=";
    group += FrameColour(settings);
    group += "-";
    group += FrameAccentColour(settings);
    group += "=";
    return group;
}

void PrintLine(WallDialog& wall, const std::vector<kit::Text>& pieces) {
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        DoorWrite(wall.door, pieces[i]);
    }
    if (!pieces.empty()) {
        DoorWriteLn(wall.door, pieces.back());
    }
}

char BorderOfRow(std::int16_t row) {
    return row % 2 != 0 ? kBorderOdd : kBorderEven;
}

}  // namespace

std::vector<kit::Text> FrameLinePieces(const WallSettings& settings, char left,
                                       std::string_view middle, char right) {
    // Each end or run of dashes with the accent group after it: five
    // pieces, each far under a text's 255 characters.
    const kit::Text group = AccentGroup(settings);
    return {
        FrameColour(settings) + left + group,
        FrameColour(settings) + middle + group,
        FrameColour(settings) + kSixteenDashes + group,
        FrameColour(settings) + kSixteenDashes + group,
        FrameColour(settings) + right,
    };
}

kit::Text TitleLine(const WallSettings& settings) {
    kit::Text line(TitleColour(settings));
    line += kShadeBlock;
    line += kit::text::FitText(kit::Text(kTitle), kTitleWidth, true);
    line += kShadeBlock;
    return line;
}

std::vector<kit::Text> SeedRowPieces(const WallSettings& settings) {
    return {
        FrameColour(settings) + "!@X0F",
        kit::text::FitText(kit::Text(kSeedHandle), WallEntry::handleWidth, true) +
            FrameColour(settings),
        kit::Text(":@X0A"),
        kit::text::FitText(kit::Text(kMotto), WallEntry::commentWidth, true) +
            FrameColour(settings),
        kit::Text("!"),
    };
}

std::vector<kit::Text> WallRowPieces(const WallSettings& settings, const WallEntry& entry,
                                     std::int16_t row) {
    const char border = BorderOfRow(row);
    const kit::Text handle = CleanCallerText(entry.Handle);
    kit::Text padded(handle);
    while (padded.size() < WallEntry::handleWidth) {
        padded += ' ';
    }
    return {
        FrameColour(settings) + border + ColourCodesOnly(entry.HandleColour.view()),
        padded + FrameColour(settings),
        kit::Text(":"),
        ColourCodesOnly(entry.CommentColour.view()) + CleanCallerText(entry.Comment) +
            FrameColour(settings),
        kit::Text(std::string_view(&border, 1)),
    };
}

bool ShowsSeedRow(WallDialog& wall, bool wallExisted, std::size_t records) {
    if (!wallExisted || records == 0) {
        return true;
    }
    return WallRandom(wall, kSeedDraws) == kSeedDrawShown;
}

void ForEachHeaderLine(const WallSettings& settings, ScreenVariant variant, const TakeLine& take) {
    take(FrameLinePieces(settings, '.', kSeventeenDashes, '.'));
    take({TitleLine(settings)});
    take(FrameLinePieces(settings, ':',
                         variant == ScreenVariant::wall ? kWallUnderTitle : kSeventeenDashes, ':'));
}

std::vector<kit::Text> FooterLinePieces(const WallSettings& settings, ScreenVariant variant) {
    return FrameLinePieces(settings, '`',
                           variant == ScreenVariant::wall ? kWallBottom : kSeventeenDashes, '\'');
}

std::int16_t NextRowCount(std::int16_t count) {
    // A wall file from outside may hold more rows than the count can: it
    // then stays at its limit, keeping the parity the input row goes by.
    return count < INT16_MAX ? static_cast<std::int16_t>(count + 1)
                             : static_cast<std::int16_t>(count - 1);
}

void ForEachWallScreenLine(const WallSettings& settings, std::span<const WallRecordBytes> records,
                           bool seedRow, const TakeLine& take) {
    ForEachHeaderLine(settings, ScreenVariant::wall, take);
    if (seedRow) {
        take(SeedRowPieces(settings));
    }
    std::int16_t row = 0;
    for (const WallRecordBytes& record : records) {
        row = NextRowCount(row);
        take(WallRowPieces(settings, DecodeWallEntry(record), row));
    }
    take(FooterLinePieces(settings, ScreenVariant::wall));
}

std::vector<std::vector<kit::Text>> WallScreenPieces(const WallSettings& settings,
                                                     std::span<const WallRecordBytes> records,
                                                     bool seedRow) {
    std::vector<std::vector<kit::Text>> lines;
    ForEachWallScreenLine(settings, records, seedRow,
                          [&lines](const std::vector<kit::Text>& line) { lines.push_back(line); });
    return lines;
}

void DrawScreenHeader(WallDialog& wall, ScreenVariant variant) {
    DoorWrite(wall.door, "@CLS@");
    ForEachHeaderLine(wall.settings, variant,
                      [&wall](const std::vector<kit::Text>& line) { PrintLine(wall, line); });
}

void DrawWallFooter(WallDialog& wall, ScreenVariant variant) {
    PrintLine(wall, FooterLinePieces(wall.settings, variant));
}

void ShowWall(WallDialog& wall, std::string_view wallFileName) {
    const std::vector<WallRecordBytes> records = OpenWall(wall, wallFileName);
    const bool seedRow = ShowsSeedRow(wall, wall.wallExisted, records.size());
    DoorWrite(wall.door, "@CLS@");
    ForEachWallScreenLine(wall.settings, records, seedRow,
                          [&wall](const std::vector<kit::Text>& line) { PrintLine(wall, line); });
    wall.rowCount = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        wall.rowCount = NextRowCount(wall.rowCount);
    }
}

}  // namespace wall
