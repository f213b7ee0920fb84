#include "kit/output/information_macros.h"

#include <optional>
#include <string>

#include "kit/session/clock_text.h"
#include "kit/session/conferences.h"
#include "kit/session/session_data.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/run_time_error.h"

namespace {

constexpr std::uint8_t kRatiosDisabled = 4;
constexpr double kMostBytes = 2147483647.0;

std::uint8_t CurrentConference() {
    return static_cast<std::uint8_t>(dropRecord.conferenceNumber & 0xFF);
}

Text ConferenceNumberText() {
    if (boardConfig.confNumberMapped != 0) {
        return IntToText(ConferencePosition(CurrentConference()), 0);
    }
    // The low 16 bits, read as a signed number.
    return IntToText(static_cast<std::int16_t>(dropRecord.conferenceNumber & 0xFFFF), 0);
}

Text ProtocolText() {
    const std::uint8_t protocol = dropRecord.protocol;
    if (protocol == 0) {
        return "None";
    }
    // The configuration names protocols 0 to 18; a number beyond them has no name.
    if (protocol >= boardConfig.protocolNames.size()) {
        return Text();
    }
    return boardConfig.protocolNames[protocol];
}

Text RatioTypeText() {
    switch (dropRecord.ratioType) {
        case 0:
            return "NONE";
        case 1:
            return "FILES&BYTES";
        case 2:
            return "FILES";
        case 3:
            return "BYTES";
        case 4:
            return "DISABLED";
        default:
            return Text();
    }
}

Text RatioText() {
    if (dropRecord.ratioType < kRatiosDisabled) {
        return IntToText(static_cast<std::int16_t>(dropRecord.ratio), 0);
    }
    return "DISABLED";
}

// 32-bit arithmetic that wraps as the board's own does, without overflow.
std::int32_t WrappingDifference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

}  // namespace

Text BytesAvailable() {
    const DropRecord& drop = dropRecord;
    if (drop.ratioType == kRatiosDisabled) {
        return LongToText(WrappingDifference(drop.bytesAllowed, drop.bytesUsed), 0);
    }
    const double available =
        static_cast<double>(drop.ratio) * drop.uploadBytes - drop.downloadBytes;
    if (available > static_cast<double>(drop.bytesAllowed)) {
        return LongToText(drop.bytesAllowed, 0);
    }
    if (available <= 0.0) {
        return "0";
    }
    if (available >= kMostBytes) {
        return "2147483647";
    }
    // FloatToText rounds to the nearest whole number; a figure that is no number
    // at all (from a damaged record) shows as 0.
    return FloatToText(available, 0);
}

std::optional<Text> MciEntry(char digit) {
    if (digit < '1' || digit > '9' || !Session) {
        return std::nullopt;
    }
    const auto entry = static_cast<std::size_t>(digit - '1');
    if (entry >= Session->mciList.size()) {
        return std::nullopt;
    }
    return Session->mciList[entry];
}

std::int16_t ConferencePosition(std::uint8_t conference) {
    const std::string name =
        StripBackslash(boardConfig.accessDir).str() + "\\" + dropRecord.confAccess.str() + ".NFO";
    platform::DosError error = platform::DosError::none;
    std::optional<platform::TextFileReader> file = platform::TextFileReader::Open(name, error);
    if (!file) {
        platform::RunTimeError(error, name);
    }
    if (conference == 0) {
        return 0;
    }
    std::int16_t position = -1;
    std::int16_t counter = 1;
    while (std::optional<std::string> read = file->ReadLine()) {
        const Text line(*read);
        if (UpperCase(WordAt(line, 1)) == "CONFERENCE") {
            const std::int16_t number = TextToInt(WordAt(line, 2));
            if (number == conference) {
                position = counter;  // the last line naming it wins
            }
            if (number != 0) {
                counter = static_cast<std::int16_t>(counter + 1);
            }
        }
        if (line.empty()) {
            break;
        }
    }
    return position;
}

Text InformationMacroValue(CodeName code) {
    const DropRecord& drop = dropRecord;
    switch (code) {
        case CodeName::baudStr:
            return drop.baudText;
        case CodeName::boardName:
            return boardConfig.boardName;
        case CodeName::bytesAvail:
            return BytesAvailable();
        case CodeName::calls:
            return LongToText(drop.calls, 0);
        case CodeName::computer:
            return drop.computer;
        case CodeName::confNum:
            return ConferenceNumberText();
        case CodeName::confName:
            return ConferenceName(CurrentConference());
        case CodeName::cpsDown:
            return LongToText(drop.cpsDown, 0);
        case CodeName::cpsUp:
            return LongToText(drop.cpsUp, 0);
        case CodeName::realName:
            return drop.realName;
        case CodeName::location:
            return drop.userLocation;
        case CodeName::phone:
            return drop.phone;
        case CodeName::who1:
            return drop.whoListed != 0 ? "YES" : "NO ";
        case CodeName::lastDir:
            return IntToText(static_cast<std::int16_t>(ConfLastDir(CurrentConference())), 0);
        case CodeName::sysop:
            return boardConfig.sysopName;
        case CodeName::located:
            return boardConfig.boardLocation;
        case CodeName::userName:
        case CodeName::name:
            return drop.userName;
        case CodeName::sentBy:
            return drop.sentBy;
        case CodeName::onlineBaud:
            return drop.onlineBaud;
        case CodeName::node:
            return IntToText(static_cast<std::int16_t>(drop.nodeNumber), 0);
        case CodeName::netName:
            return drop.netName;
        case CodeName::timeLeft:
            return LongToText(drop.timeLeft / 60, 0);  // whole minutes, the rest dropped
        case CodeName::time:
            return TimeText();
        case CodeName::date:
            return DateText();
        case CodeName::protocol:
            return ProtocolText();
        case CodeName::dlBytes:
            return FloatToText(drop.downloadBytes, 0);
        case CodeName::ratioType:
            return RatioTypeText();
        case CodeName::ratio:
            return RatioText();
        case CodeName::msgLeft:
            return LongToText(drop.msgLeft, 0);
        case CodeName::msgRead:
            return LongToText(drop.msgRead, 0);
        case CodeName::lastDateOn:
            return drop.lastDateOn;
        case CodeName::security:
            return IntToText(static_cast<std::int16_t>(drop.securityLevel), 0);
        case CodeName::upBytes:
            return FloatToText(drop.uploadBytes, 0);
        case CodeName::dlFiles:
            return FloatToText(static_cast<double>(drop.downloadFiles), 0);
        case CodeName::upFiles:
            return FloatToText(static_cast<double>(drop.uploadFiles), 0);
        default:
            return Text();  // control codes and MCI are the scanner's own
    }
}
