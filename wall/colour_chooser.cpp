#include "wall/colour_chooser.h"

#include <string_view>

#include "kit/input/line_input.h"
#include "kit/output/print_routines.h"
#include "wall/colour_codes.h"
#include "wall/wall_prompts.h"
#include "wall/wall_random.h"
#include "wall/wall_screen.h"
#include "wall/wall_settings.h"
#include "wall/wall_state.h"

namespace {

constexpr std::string_view kAnonymousRow = "Anonymous      ";
constexpr int kRandomColours = 15;

constexpr std::string_view kPaletteLine1 =
    "!  @X011=blue       @X044=red         @X077=white        @X0Aa=lightgreen    "
    "@X0Dd=lightmagenta   ";
constexpr std::string_view kPaletteLine2 =
    "\xAD  @X022=green      @X055=magenta     @X088=gray         @X0Bb=lightcyan     "
    "@X0Ee=lightyellow    ";
constexpr std::string_view kPaletteLine3 =
    "!  @X033=cyan       @X066=yellow      @X099=lightblue    @X0Cc=lightred      @X0Ff=lightwhite "
    "    ";

bool IsYes(const CountedString<1>& answer) {
    return answer == "y" || answer == "Y";
}
bool IsNo(const CountedString<1>& answer) {
    return answer == "n" || answer == "N";
}

void DrawPalette() {
    DrawScreenHeader(ScreenVariant::plain);
    // The frame line before it leaves the frame colour active.
    DoorWriteLn(Text(kPaletteLine1) + FrameColour() + "!");
    DoorWriteLn(FrameColour() + kPaletteLine2 + FrameColour() + "\xAD");
    DoorWriteLn(FrameColour() + kPaletteLine3 + FrameColour() + "!");
    DrawWallFooter(ScreenVariant::plain);
    DoorWriteLn(PromptColour());
}

// The satisfaction question; true when the caller wants to start over.
bool AskSatisfied(std::string_view question) {
    DoorWrite(Text(question) + PromptBracketColour());
    Text keys("(");
    keys += PromptKeyColour();
    keys += "Y";
    keys += PromptBracketColour();
    keys += "/";
    keys += PromptKeyColour();
    keys += "n";
    keys += PromptBracketColour();
    keys += ")";
    keys += PromptColour();
    keys += "? ";
    keys += PromptKeyColour();
    DoorWrite(keys);
    ChoiceAnswer = DoorReadLine(1);
    return IsNo(ChoiceAnswer);
}

void RandomColours() {
    SeedWallRandomFromClock();
    const int handleNumber = WallRandom(kRandomColours) + 1;
    const int commentNumber = WallRandom(kRandomColours) + 1;
    NewEntry.HandleColour = MakeColourCodes(handleNumber);
    NewEntry.CommentColour = MakeColourCodes(commentNumber);
    DoorWrite(PromptColour() + "Color of your handle: ");
    PrintNameLine(Text(NewEntry.HandleColour), handleNumber);
    DoorWrite(PromptColour() + "Color of your comment: ");
    PrintNameLine(Text(NewEntry.CommentColour), commentNumber);
    DoorWriteLn("");
}

// Asks for one colour key and applies the colour rule to it.
ColourSetting ChosenColour(std::string_view question, const ColourSetting& defaultColour) {
    DoorWrite(PromptColour() + question + PromptBracketColour());
    const Text answer = DoorReadLine(1);
    DoorWrite(" ");
    const ColourChoice choice = ApplyColourRule(answer, defaultColour);
    if (choice.emptyAnswer) {
        EraseLeft(1);  // the echoed blank
        if (choice.nameLine) {
            PrintNameLine(Text(choice.code), *choice.nameLine);
        }
        EraseLeft(2);
    } else {
        EraseLeft(2);  // the typed key and the blank
        if (choice.nameLine) {
            PrintNameLine(Text(choice.code), *choice.nameLine);
        }
    }
    return choice.code;
}

}  // namespace

void PreviewEntry() {
    if (IsYes(AnonymousAnswer)) {
        DoorWrite(NewEntry.HandleColour + kAnonymousRow + FrameColour() + ":");
    } else {
        DoorWrite(NewEntry.HandleColour + NewEntry.Handle);
        for (std::size_t n = NewEntry.Handle.size(); n < WallEntry::handleWidth; ++n) {
            DoorWrite(" ");
        }
        DoorWrite(FrameColour() + ":");
    }
    DoorWriteLn(NewEntry.CommentColour + NewEntry.Comment);
}

void ChooseColours() {
    for (;;) {
        DrawPalette();
        const bool random =
            AskYesNo("Do You Want To Use Random Colors ", PromptDefault::no, ChoiceAnswer);
        EraseLeft(60);
        if (random) {
            RandomColours();
            PreviewEntry();
            DoorWriteLn(PromptColour());
            if (!AskSatisfied("Are You Satisfied With These Colors? ")) {
                return;
            }
            continue;
        }
        NewEntry.HandleColour =
            ChosenColour("Choose color of your handle: ", DefaultHandleColour());
        NewEntry.CommentColour =
            ChosenColour("Choose color of your comment: ", DefaultCommentColour());
        DoorWriteLn("");
        PreviewEntry();
        DoorWriteLn(PromptColour());
        if (!AskSatisfied("Are You Satisfied With These Colors ")) {
            return;
        }
    }
}
