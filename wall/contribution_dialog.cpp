#include "wall/contribution_dialog.h"

#include <array>
#include <optional>
#include <string>

#include "kit/input/door_end.h"
#include "kit/input/line_input.h"
#include "kit/output/door.h"
#include "kit/output/print_routines.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/process/program_exit.h"
#include "wall/caller_text.h"
#include "wall/colour_chooser.h"
#include "wall/contribution_filter.h"
#include "wall/exclusion.h"
#include "wall/shared_wall.h"
#include "wall/wall_dialog.h"
#include "wall/wall_prompts.h"
#include "wall/wall_screen.h"
#include "wall/wall_settings.h"
#include "wall/wall_store.h"

namespace wall {

namespace {

constexpr std::string_view kAnonymous = "Anonymous";
constexpr std::string_view kAnonymousRow = "Anonymous      ";
constexpr std::uint8_t kWipeQuestion = 60;

[[noreturn]] void SayGoodbye(WallDialog& wall) {
    if (!wall.addAnswer.empty()) {
        EraseLeft(wall.door, 1);
    }
    DoorWriteLn(wall.door, PromptColour(wall.settings) + "No!");
    DoorWriteLn(wall.door, "@X0DTHANX FOR USiNG SKRIBLET BY MoRDaX");
    DoorWriteLn(wall.door, "");
    kit::input::DoorShutdown(wall.door);
    platform::process::EndProgram(0);
}

// Handle, prefix and the row's handle for this pass.
void TakeHandle(WallDialog& wall, bool anonymous) {
    if (anonymous) {
        wall.copyPrefix = wall.callerHandle + ": ";
        wall.callerHandle = kAnonymous;
    } else {
        wall.callerHandle.Truncate(WallEntry::handleWidth);
        wall.copyPrefix = wall.callerHandle + ": ";
    }
    wall.newEntry.Handle = wall.callerHandle;
}

// Draws the input row under the wall and reads the comment into it.
void ReadComment(WallDialog& wall, bool anonymous) {
    const char border = wall.rowCount % 2 == 0 ? kBorderOdd : kBorderEven;
    if (anonymous) {
        DoorWrite(wall.door, FrameColour(wall.settings) + border +
                                 DefaultHandleColour(wall.settings) + kAnonymousRow +
                                 FrameColour(wall.settings) + ":");
    } else {
        DoorWrite(wall.door, FrameColour(wall.settings) + border +
                                 DefaultHandleColour(wall.settings) + wall.newEntry.Handle);
        for (std::size_t n = wall.newEntry.Handle.size(); n < WallEntry::handleWidth; ++n) {
            DoorWrite(wall.door, " ");
        }
        DoorWrite(wall.door, FrameColour(wall.settings) + ":");
    }
    CursorRight(wall.door, 61);
    DoorWrite(wall.door, kit::Text(std::string_view(&border, 1)));  // closes the row in column 79
    CursorLeft(wall.door, 62);
    DoorWrite(wall.door, DefaultCommentColour(wall.settings) + " ");
    EraseLeft(wall.door, 1);
    wall.newEntry.Comment =
        CleanCallerText(kit::CountedString<61>(kit::input::DoorReadLineLn(wall.door, 61)));
}

void StoreContribution(WallDialog& wall) {
    // The copy keeps the comment as typed, before the filter and the blank fill.
    std::optional<TextCopyLine> copy;
    if (wall.settings.textCopyOn) {
        copy = TextCopyOf(wall);
    }
    const bool advertisement = IsAdvertisement(wall.newEntry.Comment.view());
    FilterContribution(wall.newEntry, wall.copyPrefix);
    wall.newEntry.Comment =
        kit::text::FitText(kit::Text(wall.newEntry.Comment), WallEntry::commentWidth, true);
    DoorWrite(wall.door, "@CLS@");
    AppendEntry(wall, wall.settings.wallFileName.view(), wall.newEntry, copy,
                ShareAfterStore(wall, advertisement));
}

// Steps up to the satisfaction question; true when the caller is satisfied.
bool RunPass(WallDialog& wall, std::string_view nodeArgument) {
    ReadCallerHandle(wall, nodeArgument);
    TakeSharedLines(wall);
    ShowWall(wall, wall.settings.wallFileName.view());
    if (!AskYesNo(wall, "Do You Want To Add Something Vital ", PromptDefault::no, wall.addAnswer)) {
        SayGoodbye(wall);
    }
    CheckExcluded(wall);
    EraseLeft(wall.door, kWipeQuestion);
    const bool anonymous =
        AskYesNo(wall, "Do You Want To Be Anonymous ", PromptDefault::no, wall.anonymousAnswer);
    EraseLeft(wall.door, kWipeQuestion);
    TakeHandle(wall, anonymous);
    ReadComment(wall, anonymous);
    DoorWriteLn(wall.door, "");
    if (AskYesNo(wall, "Do You Want To Change The Colors ", PromptDefault::no, wall.choiceAnswer)) {
        ChooseColours(wall);
    } else {
        wall.newEntry.HandleColour = DefaultHandleColour(wall.settings);
        wall.newEntry.CommentColour = DefaultCommentColour(wall.settings);
    }
    EraseLeft(wall.door, kWipeQuestion);
    return AskYesNo(wall, "Are You Satisfied With Your Contribution ", PromptDefault::yes,
                    wall.choiceAnswer);
}

}  // namespace

std::string DropFileName(WallDialog& wall, std::string_view nodeArgument) {
    return wall.door.session.config.nodeDir.str() + "\\DesDoor." + std::string(nodeArgument);
}

void ReadCallerHandle(WallDialog& wall, std::string_view nodeArgument) {
    if (wall.door.session.startedFromDropFile) {
        // Another board's drop file was read at start-up; it has no DesDoor record.
        wall.callerHandleAsRead = wall.door.session.drop.userName;
        wall.callerHandle = CleanCallerText(wall.callerHandleAsRead);
        return;
    }
    const std::string name = DropFileName(wall, nodeArgument);
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::RecordFile> file = platform::dos::RecordFile::Open(
        name, kit::session::DropRecord::recordSize, platform::dos::OpenMode::read, error);
    if (!file) {
        platform::dos::RunTimeError(error, name);
    }
    std::array<std::uint8_t, kit::session::DropRecord::recordSize> record{};
    file->Read(record);  // a drop file shorter than its record ends the door (100)
    wall.callerHandleAsRead = kit::CountedString<30>::FromRecord(record);
    wall.callerHandle = CleanCallerText(wall.callerHandleAsRead);
}

TextCopyLine TextCopyOf(WallDialog& wall) {
    return {wall.settings.textCopyName.view(), wall.copyPrefix + wall.newEntry.Comment};
}

void ContributionDialog(WallDialog& wall, std::string_view nodeArgument) {
    // A caller who is not satisfied sees the wall again and starts over, as
    // often as wanted, without the passes piling up.
    while (!RunPass(wall, nodeArgument)) {
    }
    StoreContribution(wall);
}

void RunWall(WallDialog& wall, std::string_view nodeArgument) {
    wall.settings = ReadWallSettings();
    for (;;) {
        ContributionDialog(wall, nodeArgument);
    }
}

}  // namespace wall
