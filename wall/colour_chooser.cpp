#include "wall/colour_chooser.h"

#include <string_view>

#include "kit/input/line_input.h"
#include "kit/output/print_routines.h"
#include "wall/colour_codes.h"
#include "wall/wall_dialog.h"
#include "wall/wall_prompts.h"
#include "wall/wall_random.h"
#include "wall/wall_screen.h"
#include "wall/wall_settings.h"

namespace wall {

namespace {

constexpr std::string_view kAnonymousRow = "Anonymous      ";

constexpr std::string_view kPaletteLine1 =
    "!  @X011=blue       @X044=red         @X077=white        @X0Aa=lightgreen    "
    "@X0Dd=lightmagenta   ";
constexpr std::string_view kPaletteLine2 =
    "\xAD  @X022=green      @X055=magenta     @X088=gray         @X0Bb=lightcyan     "
    "@X0Ee=lightyellow    ";
constexpr std::string_view kPaletteLine3 =
    "!  @X033=cyan       @X066=yellow      @X099=lightblue    @X0Cc=lightred      @X0Ff=lightwhite "
    "    ";

bool IsYes(const kit::CountedString<1>& answer) {
    return answer == "y" || answer == "Y";
}
bool IsNo(const kit::CountedString<1>& answer) {
    return answer == "n" || answer == "N";
}

void DrawPalette(WallDialog& wall) {
    DrawScreenHeader(wall, ScreenVariant::plain);
    // The frame line before it leaves the frame colour active.
    DoorWriteLn(wall.door, kit::Text(kPaletteLine1) + FrameColour(wall.settings) + "!");
    DoorWriteLn(wall.door,
                FrameColour(wall.settings) + kPaletteLine2 + FrameColour(wall.settings) + "\xAD");
    DoorWriteLn(wall.door,
                FrameColour(wall.settings) + kPaletteLine3 + FrameColour(wall.settings) + "!");
    DrawWallFooter(wall, ScreenVariant::plain);
    DoorWriteLn(wall.door, PromptColour(wall.settings));
}

// The satisfaction question; true when the caller wants to start over.
bool AskSatisfied(WallDialog& wall, std::string_view question) {
    DoorWrite(wall.door, kit::Text(question) + PromptBracketColour(wall.settings));
    kit::Text keys("(");
    keys += PromptKeyColour(wall.settings);
    keys += "Y";
    keys += PromptBracketColour(wall.settings);
    keys += "/";
    keys += PromptKeyColour(wall.settings);
    keys += "n";
    keys += PromptBracketColour(wall.settings);
    keys += ")";
    keys += PromptColour(wall.settings);
    keys += "? ";
    keys += PromptKeyColour(wall.settings);
    DoorWrite(wall.door, keys);
    wall.choiceAnswer = kit::input::DoorReadLine(wall.door, 1);
    return IsNo(wall.choiceAnswer);
}

void RandomColours(WallDialog& wall) {
    const int handleNumber = RandomColourNumber(wall);
    const int commentNumber = RandomColourNumber(wall);
    wall.newEntry.HandleColour = MakeColourCodes(handleNumber);
    wall.newEntry.CommentColour = MakeColourCodes(commentNumber);
    DoorWrite(wall.door, PromptColour(wall.settings) + "Color of your handle: ");
    PrintNameLine(wall, kit::Text(wall.newEntry.HandleColour), handleNumber);
    DoorWrite(wall.door, PromptColour(wall.settings) + "Color of your comment: ");
    PrintNameLine(wall, kit::Text(wall.newEntry.CommentColour), commentNumber);
    DoorWriteLn(wall.door, "");
}

// Asks for one colour key and applies the colour rule to it.
ColourSetting ChosenColour(WallDialog& wall, std::string_view question,
                           const ColourSetting& defaultColour) {
    DoorWrite(wall.door,
              PromptColour(wall.settings) + question + PromptBracketColour(wall.settings));
    const kit::Text answer = kit::input::DoorReadLine(wall.door, 1);
    DoorWrite(wall.door, " ");
    const ColourChoice choice = ApplyColourRule(answer, defaultColour);
    if (choice.emptyAnswer) {
        EraseLeft(wall.door, 1);  // the echoed blank
        if (choice.nameLine) {
            PrintNameLine(wall, kit::Text(choice.code), *choice.nameLine);
        }
        EraseLeft(wall.door, 2);
    } else {
        EraseLeft(wall.door, 2);  // the typed key and the blank
        if (choice.nameLine) {
            PrintNameLine(wall, kit::Text(choice.code), *choice.nameLine);
        }
    }
    return choice.code;
}

}  // namespace

void PreviewEntry(WallDialog& wall) {
    if (IsYes(wall.anonymousAnswer)) {
        DoorWrite(wall.door,
                  wall.newEntry.HandleColour + kAnonymousRow + FrameColour(wall.settings) + ":");
    } else {
        DoorWrite(wall.door, wall.newEntry.HandleColour + wall.newEntry.Handle);
        for (std::size_t n = wall.newEntry.Handle.size(); n < WallEntry::handleWidth; ++n) {
            DoorWrite(wall.door, " ");
        }
        DoorWrite(wall.door, FrameColour(wall.settings) + ":");
    }
    DoorWriteLn(wall.door, wall.newEntry.CommentColour + wall.newEntry.Comment);
}

void ChooseColours(WallDialog& wall) {
    for (;;) {
        DrawPalette(wall);
        const bool random = AskYesNo(wall, "Do You Want To Use Random Colors ", PromptDefault::no,
                                     wall.choiceAnswer);
        EraseLeft(wall.door, 60);
        if (random) {
            RandomColours(wall);
            PreviewEntry(wall);
            DoorWriteLn(wall.door, PromptColour(wall.settings));
            if (!AskSatisfied(wall, "Are You Satisfied With These Colors? ")) {
                return;
            }
            continue;
        }
        wall.newEntry.HandleColour =
            ChosenColour(wall, "Choose color of your handle: ", DefaultHandleColour(wall.settings));
        wall.newEntry.CommentColour = ChosenColour(
            wall, "Choose color of your comment: ", DefaultCommentColour(wall.settings));
        DoorWriteLn(wall.door, "");
        PreviewEntry(wall);
        DoorWriteLn(wall.door, PromptColour(wall.settings));
        if (!AskSatisfied(wall, "Are You Satisfied With These Colors ")) {
            return;
        }
    }
}

}  // namespace wall
