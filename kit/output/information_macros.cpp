#include "kit/output/information_macros.h"

#include <optional>
#include <string>

#include "kit/output/door.h"
#include "kit/session/clock_text.h"
#include "kit/session/conferences.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/run_time_error.h"

namespace kit::output {

namespace {

constexpr std::uint8_t kRatiosDisabled = 4;
constexpr double kMostBytes = 2147483647.0;

std::uint8_t CurrentConference(Door& door) {
    return static_cast<std::uint8_t>(door.session.drop.conferenceNumber & 0xFF);
}

Text ConferenceNumberText(Door& door) {
    if (door.session.config.confNumberMapped != 0) {
        return text::IntToText(ConferencePosition(door, CurrentConference(door)), 0);
    }
    // The low 16 bits, read as a signed number.
    return text::IntToText(static_cast<std::int16_t>(door.session.drop.conferenceNumber & 0xFFFF),
                           0);
}

Text ProtocolText(Door& door) {
    const std::uint8_t protocol = door.session.drop.protocol;
    if (protocol == 0) {
        return "None";
    }
    // The configuration names protocols 0 to 18; a number beyond them has no name.
    if (protocol >= door.session.config.protocolNames.size()) {
        return Text();
    }
    return door.session.config.protocolNames[protocol];
}

Text RatioTypeText(Door& door) {
    switch (door.session.drop.ratioType) {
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

Text RatioText(Door& door) {
    if (door.session.drop.ratioType < kRatiosDisabled) {
        return text::IntToText(static_cast<std::int16_t>(door.session.drop.ratio), 0);
    }
    return "DISABLED";
}

// 32-bit arithmetic that wraps as the board's own does, without overflow.
std::int32_t WrappingDifference(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

}  // namespace

Text BytesAvailable(Door& door) {
    const session::DropRecord& drop = door.session.drop;
    if (drop.ratioType == kRatiosDisabled) {
        return text::LongToText(WrappingDifference(drop.bytesAllowed, drop.bytesUsed), 0);
    }
    const double available =
        static_cast<double>(drop.ratio) * drop.uploadBytes - drop.downloadBytes;
    if (available > static_cast<double>(drop.bytesAllowed)) {
        return text::LongToText(drop.bytesAllowed, 0);
    }
    if (available <= 0.0) {
        return "0";
    }
    if (available >= kMostBytes) {
        return "2147483647";
    }
    // FloatToText rounds to the nearest whole number; a figure that is no number
    // at all (from a damaged record) shows as 0.
    return text::FloatToText(available, 0);
}

std::optional<Text> MciEntry(Door& door, char digit) {
    if (digit < '1' || digit > '9' || !door.session.record) {
        return std::nullopt;
    }
    const auto entry = static_cast<std::size_t>(digit - '1');
    if (entry >= door.session.record->mciList.size()) {
        return std::nullopt;
    }
    return door.session.record->mciList[entry];
}

std::int16_t ConferencePosition(Door& door, std::uint8_t conference) {
    const std::string name = StripBackslash(door.session.config.accessDir).str() + "\\" +
                             door.session.drop.confAccess.str() + ".NFO";
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::TextFileReader> file =
        platform::dos::TextFileReader::Open(name, error);
    if (!file) {
        platform::dos::RunTimeError(error, name);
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

Text InformationMacroValue(Door& door, CodeName code) {
    const session::DropRecord& drop = door.session.drop;
    switch (code) {
        case CodeName::baudStr:
            return drop.baudText;
        case CodeName::boardName:
            return door.session.config.boardName;
        case CodeName::bytesAvail:
            return BytesAvailable(door);
        case CodeName::calls:
            return text::LongToText(drop.calls, 0);
        case CodeName::computer:
            return drop.computer;
        case CodeName::confNum:
            return ConferenceNumberText(door);
        case CodeName::confName:
            return ConferenceName(door.session, CurrentConference(door));
        case CodeName::cpsDown:
            return text::LongToText(drop.cpsDown, 0);
        case CodeName::cpsUp:
            return text::LongToText(drop.cpsUp, 0);
        case CodeName::realName:
            return drop.realName;
        case CodeName::location:
            return drop.userLocation;
        case CodeName::phone:
            return drop.phone;
        case CodeName::who1:
            return drop.whoListed != 0 ? "YES" : "NO ";
        case CodeName::lastDir:
            return text::IntToText(
                static_cast<std::int16_t>(ConfLastDir(door.session, CurrentConference(door))), 0);
        case CodeName::sysop:
            return door.session.config.sysopName;
        case CodeName::located:
            return door.session.config.boardLocation;
        case CodeName::userName:
        case CodeName::name:
            return drop.userName;
        case CodeName::sentBy:
            return drop.sentBy;
        case CodeName::onlineBaud:
            return drop.onlineBaud;
        case CodeName::node:
            return text::IntToText(static_cast<std::int16_t>(drop.nodeNumber), 0);
        case CodeName::netName:
            return drop.netName;
        case CodeName::timeLeft:
            return text::LongToText(drop.timeLeft / 60, 0);  // whole minutes, the rest dropped
        case CodeName::time:
            return session::TimeText(door.session);
        case CodeName::date:
            return session::DateText(door.session);
        case CodeName::protocol:
            return ProtocolText(door);
        case CodeName::dlBytes:
            return text::FloatToText(drop.downloadBytes, 0);
        case CodeName::ratioType:
            return RatioTypeText(door);
        case CodeName::ratio:
            return RatioText(door);
        case CodeName::msgLeft:
            return text::LongToText(drop.msgLeft, 0);
        case CodeName::msgRead:
            return text::LongToText(drop.msgRead, 0);
        case CodeName::lastDateOn:
            return drop.lastDateOn;
        case CodeName::security:
            return text::IntToText(static_cast<std::int16_t>(drop.securityLevel), 0);
        case CodeName::upBytes:
            return text::FloatToText(drop.uploadBytes, 0);
        case CodeName::dlFiles:
            return text::FloatToText(static_cast<double>(drop.downloadFiles), 0);
        case CodeName::upFiles:
            return text::FloatToText(static_cast<double>(drop.uploadFiles), 0);
        default:
            return Text();  // control codes and MCI are the scanner's own
    }
}

}  // namespace kit::output
