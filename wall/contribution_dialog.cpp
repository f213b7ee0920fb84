#include "wall/contribution_dialog.h"

#include <array>
#include <optional>
#include <string>

#include "kit/input/door_end.h"
#include "kit/input/line_input.h"
#include "kit/output/print_routines.h"
#include "kit/session/session_data.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/process/program_exit.h"
#include "wall/caller_text.h"
#include "wall/colour_chooser.h"
#include "wall/contribution_filter.h"
#include "wall/exclusion.h"
#include "wall/wall_prompts.h"
#include "wall/wall_screen.h"
#include "wall/wall_settings.h"
#include "wall/wall_state.h"
#include "wall/wall_store.h"

namespace {

constexpr std::string_view kAnonymous = "Anonymous";
constexpr std::string_view kAnonymousRow = "Anonymous      ";
constexpr std::uint8_t kWipeQuestion = 60;

[[noreturn]] void SayGoodbye() {
    if (!AddAnswer.empty()) {
        EraseLeft(1);
    }
    DoorWriteLn(PromptColour() + "No!");
    DoorWriteLn("@X0DTHANX FOR USiNG SKRIBLET BY MoRDaX");
    DoorWriteLn("");
    DoorShutdown();
    platform::EndProgram(0);
}

// Handle, prefix and the row's handle for this pass.
void TakeHandle(bool anonymous) {
    if (anonymous) {
        CopyPrefix = CallerHandle + ": ";
        CallerHandle = kAnonymous;
    } else {
        CallerHandle.Truncate(WallEntry::handleWidth);
        CopyPrefix = CallerHandle + ": ";
    }
    NewEntry.Handle = CallerHandle;
}

// Draws the input row under the wall and reads the comment into it.
void ReadComment(bool anonymous) {
    const char border = WallRowCount % 2 == 0 ? kBorderOdd : kBorderEven;
    if (anonymous) {
        DoorWrite(FrameColour() + border + DefaultHandleColour() + kAnonymousRow + FrameColour() +
                  ":");
    } else {
        DoorWrite(FrameColour() + border + DefaultHandleColour() + NewEntry.Handle);
        for (std::size_t n = NewEntry.Handle.size(); n < WallEntry::handleWidth; ++n) {
            DoorWrite(" ");
        }
        DoorWrite(FrameColour() + ":");
    }
    CursorRight(61);
    DoorWrite(Text(std::string_view(&border, 1)));  // closes the row in column 79
    CursorLeft(62);
    DoorWrite(DefaultCommentColour() + " ");
    EraseLeft(1);
    NewEntry.Comment = CleanCallerText(CountedString<61>(DoorReadLineLn(61)));
}

void StoreContribution() {
    // The copy keeps the comment as typed, before the filter and the blank fill.
    std::optional<TextCopyLine> copy;
    if (TextCopyOn) {
        copy = TextCopyOf();
    }
    FilterContribution(NewEntry, CopyPrefix);
    NewEntry.Comment = FitText(Text(NewEntry.Comment), WallEntry::commentWidth, true);
    DoorWrite("@CLS@");
    AppendEntry(WallFileName.view(), NewEntry, copy);
}

// Steps up to the satisfaction question; true when the caller is satisfied.
bool RunPass(std::string_view nodeArgument) {
    ReadCallerHandle(nodeArgument);
    ShowWall(WallFileName.view());
    if (!AskYesNo("Do You Want To Add Something Vital ", PromptDefault::no, AddAnswer)) {
        SayGoodbye();
    }
    CheckExcluded();
    EraseLeft(kWipeQuestion);
    const bool anonymous =
        AskYesNo("Do You Want To Be Anonymous ", PromptDefault::no, AnonymousAnswer);
    EraseLeft(kWipeQuestion);
    TakeHandle(anonymous);
    ReadComment(anonymous);
    DoorWriteLn("");
    if (AskYesNo("Do You Want To Change The Colors ", PromptDefault::no, ChoiceAnswer)) {
        ChooseColours();
    } else {
        NewEntry.HandleColour = DefaultHandleColour();
        NewEntry.CommentColour = DefaultCommentColour();
    }
    EraseLeft(kWipeQuestion);
    return AskYesNo("Are You Satisfied With Your Contribution ", PromptDefault::yes, ChoiceAnswer);
}

}  // namespace

std::string DropFileName(std::string_view nodeArgument) {
    return boardConfig.nodeDir.str() + "\\DesDoor." + std::string(nodeArgument);
}

void ReadCallerHandle(std::string_view nodeArgument) {
    if (StartedFromDropFile) {
        // Another board's drop file was read at start-up; it has no DesDoor record.
        CallerHandleAsRead = dropRecord.userName;
        CallerHandle = CleanCallerText(CallerHandleAsRead);
        return;
    }
    const std::string name = DropFileName(nodeArgument);
    platform::DosError error = platform::DosError::none;
    std::optional<platform::RecordFile> file =
        platform::RecordFile::Open(name, DropRecord::recordSize, platform::OpenMode::read, error);
    if (!file) {
        platform::RunTimeError(error, name);
    }
    std::array<std::uint8_t, DropRecord::recordSize> record{};
    file->Read(record);  // a drop file shorter than its record ends the door (100)
    CallerHandleAsRead = CountedString<30>::FromRecord(record);
    CallerHandle = CleanCallerText(CallerHandleAsRead);
}

TextCopyLine TextCopyOf() {
    return {TextCopyName.view(), CopyPrefix + NewEntry.Comment};
}

void ContributionDialog(std::string_view nodeArgument) {
    // A caller who is not satisfied sees the wall again and starts over, as
    // often as wanted, without the passes piling up.
    while (!RunPass(nodeArgument)) {
    }
    StoreContribution();
}

void RunWall(std::string_view nodeArgument) {
    ReadWallSettings();
    for (;;) {
        ContributionDialog(nodeArgument);
    }
}
