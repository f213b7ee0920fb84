#pragma once

// The board's fixed records (node configuration, the caller's drop record,
// the node status record) and the string table's entries.
//
// Each file record lists its fields, with their offsets, in VisitFields;
// record_codec decodes and encodes through that list. Runs of bytes the kit
// does not use are only gaps between offsets and have no member.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kit/session/record_codec.h"
#include "kit/text/counted_string.h"

namespace kit::session {

// One scheduled event: its HH:MM, its type and switches, and its argument.
struct EventRecord {
    CountedString<5> time;
    std::uint8_t flags = 0;
    CountedString<30> argument;
};

// The node's configuration, file CONFIG.<node>.
struct BoardConfig {
    static constexpr std::size_t recordSize = 10000;
    static constexpr std::size_t sysopMacroCount = 20;
    static constexpr std::size_t protocolNameCount = 19;
    static constexpr std::size_t textDirCount = 11;

    CountedString<30> boardName;
    CountedString<30> sysopName;
    CountedString<50> boardLocation;
    CountedString<60> systemDir;
    CountedString<255> nodeDir;
    CountedString<121> accessDir;
    CountedString<121> logDir;
    std::uint8_t uartIrq = 0;
    CountedString<3> uartVector;
    CountedString<5> uartBase;
    std::uint8_t portDriver = 0;
    std::uint8_t portNumber = 0;
    std::int32_t baudRate = 0;
    char parity = '\0';
    std::uint8_t dataBits = 0;
    std::uint8_t stopBits = 0;
    CountedString<143> hangupCommand;
    CountedString<255> offhookCommand;
    Flag callFlashLeds = 0;
    Flag callSound = 0;
    Flag sxDoorEnabled = 0;
    Flag blankerOn = 0;
    std::int16_t blankerDelay = 0;
    std::uint8_t statusColourText = 0;
    std::uint8_t statusColourBack = 0;
    std::uint8_t statusColourName = 0;
    Flag monochrome = 0;
    Flag confNumberMapped = 0;
    std::array<CountedString<65>, sysopMacroCount> sysopMacros{};
    std::array<CountedString<30>, protocolNameCount> protocolNames{};
    std::array<CountedString<60>, textDirCount> textDirs{};
    Flag screen25 = 0;
    Flag screen30 = 0;
    Flag screen34 = 0;
    Flag screen43 = 0;
    Flag screen50 = 0;
    Flag screen60 = 0;
    Flag callAlarm = 0;
};

// The caller's drop record, file DESDOOR.<node> (or SXDOOR.<node>).
struct DropRecord {
    static constexpr std::size_t recordSize = 1453;

    CountedString<30> userName;
    CountedString<30> userLocation;
    CountedString<30> realName;
    CountedString<30> netName;
    CountedString<15> userPassword;
    CountedString<30> phone;
    CountedString<30> computer;
    CountedString<3> confAccess;
    std::int32_t conferenceNumber = 0;
    std::uint8_t screenLines = 0;
    std::uint8_t ratio = 0;
    std::uint8_t ratioType = 0;
    std::uint8_t securityLevel = 0;
    std::int32_t calls = 0;
    std::int32_t uploadFiles = 0;
    std::int32_t downloadFiles = 0;
    double uploadBytes = 0.0;
    double downloadBytes = 0.0;
    std::int32_t bytesUsed = 0;
    std::int32_t bytesAllowed = 0;
    std::int32_t msgLeft = 0;
    std::int32_t msgRead = 0;
    std::int32_t cpsUp = 0;
    std::int32_t cpsDown = 0;
    CountedString<44> lastDateOn;
    std::int32_t timeLeft = 0;
    std::int32_t nodeStatusValue = 0;
    std::uint8_t language = 0;
    std::uint8_t protocol = 0;
    Flag hidden = 0;
    CountedString<99> sentBy;
    Flag forceFlag = 0;
    Flag whoListed = 0;
    CountedString<8> logonTime;
    CountedString<6> onlineBaud;
    CountedString<45> baudText;
    Flag statusFlagS = 0;
    Flag statusFlagC = 0;
    Flag statusLineOn = 0;
    Flag captureOn = 0;
    Flag statusFlagF = 0;
    Flag chatRequest = 0;
    CountedString<3> emulation;
    Flag localMode = 0;
    std::int32_t nodeInfoValue = 0;
    std::uint8_t nodeNumber = 0;
    std::uint8_t nodeFlagValue = 0;
};

// The node status record the kit leaves behind, file NODE.<node>.
struct NodeRecord {
    static constexpr std::size_t recordSize = 106;

    CountedString<30> userName;
    CountedString<30> userLocation;
    std::int32_t nodeInfoValue = 0;
    std::int32_t baudRate = 0;
    std::uint8_t whoListed = 0;
    std::uint8_t statusCode = 0;
    CountedString<20> activity;
    std::int32_t timeLeft = 0;
    std::int32_t nodeStatusValue = 0;
    std::int32_t conferenceNumber = 0;
    std::uint8_t nodeFlagValue = 0;
};

// One entry of the string table as the session keeps it: as long as its
// text. Its record is 256 bytes, a length byte and 255 characters, but most
// entries are far shorter, and a table kept as records would be mostly zeros.
class StringTableEntry {
  public:
    static constexpr std::size_t recordSize = Text::recordSize;

    StringTableEntry() = default;
    StringTableEntry(const Text& text) : text_(text.view()) {}  // NOLINT: entries convert freely

    [[nodiscard]] static StringTableEntry FromRecord(std::span<const std::uint8_t> record) {
        return Text::FromRecord(record);
    }

    operator Text() const { return Text(text_); }  // NOLINT: entries convert freely
    [[nodiscard]] std::string_view view() const { return text_; }

  private:
    std::string text_;
};
template <std::size_t Entries>
using StringTableBlock = std::array<StringTableEntry, Entries>;

namespace board_records_detail {

// Entry k of a table at base + stride * k.
template <class Table, class V>
constexpr void VisitTable(V& visit, std::string_view name, std::size_t base, std::size_t stride,
                          Table& table) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        visit(FieldName{name, static_cast<int>(k)}, base + stride * k, table[k]);
    }
}

}  // namespace board_records_detail

template <class R, class V>
requires std::same_as<std::remove_const_t<R>, BoardConfig>
constexpr void VisitFields(R& r, V&& visit) {
    visit(FieldName{"boardName"}, 0, r.boardName);
    visit(FieldName{"sysopName"}, 31, r.sysopName);
    visit(FieldName{"boardLocation"}, 62, r.boardLocation);
    visit(FieldName{"systemDir"}, 113, r.systemDir);
    visit(FieldName{"nodeDir"}, 174, r.nodeDir);
    visit(FieldName{"accessDir"}, 601, r.accessDir);
    visit(FieldName{"logDir"}, 723, r.logDir);
    visit(FieldName{"uartIrq"}, 845, r.uartIrq);
    visit(FieldName{"uartVector"}, 846, r.uartVector);
    visit(FieldName{"uartBase"}, 850, r.uartBase);
    visit(FieldName{"portDriver"}, 856, r.portDriver);
    visit(FieldName{"portNumber"}, 857, r.portNumber);
    visit(FieldName{"baudRate"}, 858, r.baudRate);
    visit(FieldName{"parity"}, 862, r.parity);
    visit(FieldName{"dataBits"}, 863, r.dataBits);
    visit(FieldName{"stopBits"}, 864, r.stopBits);
    visit(FieldName{"hangupCommand"}, 938, r.hangupCommand);
    visit(FieldName{"offhookCommand"}, 1082, r.offhookCommand);
    visit(FieldName{"callFlashLeds"}, 1532, r.callFlashLeds);
    visit(FieldName{"callSound"}, 1533, r.callSound);
    visit(FieldName{"sxDoorEnabled"}, 1538, r.sxDoorEnabled);
    visit(FieldName{"blankerOn"}, 1541, r.blankerOn);
    visit(FieldName{"blankerDelay"}, 1542, r.blankerDelay);
    visit(FieldName{"statusColourText"}, 1546, r.statusColourText);
    visit(FieldName{"statusColourBack"}, 1547, r.statusColourBack);
    visit(FieldName{"statusColourName"}, 1548, r.statusColourName);
    visit(FieldName{"monochrome"}, 1553, r.monochrome);
    visit(FieldName{"confNumberMapped"}, 1556, r.confNumberMapped);
    board_records_detail::VisitTable(visit, "sysopMacros", 2313, 66, r.sysopMacros);
    board_records_detail::VisitTable(visit, "protocolNames", 4028, 31, r.protocolNames);
    board_records_detail::VisitTable(visit, "textDirs", 4643, 61, r.textDirs);
    visit(FieldName{"screen25"}, 5317, r.screen25);
    visit(FieldName{"screen30"}, 5318, r.screen30);
    visit(FieldName{"screen34"}, 5319, r.screen34);
    visit(FieldName{"screen43"}, 5320, r.screen43);
    visit(FieldName{"screen50"}, 5321, r.screen50);
    visit(FieldName{"screen60"}, 5322, r.screen60);
    visit(FieldName{"callAlarm"}, 5330, r.callAlarm);
}

template <class R, class V>
requires std::same_as<std::remove_const_t<R>, DropRecord>
constexpr void VisitFields(R& r, V&& visit) {
    visit(FieldName{"userName"}, 0, r.userName);
    visit(FieldName{"userLocation"}, 31, r.userLocation);
    visit(FieldName{"realName"}, 62, r.realName);
    visit(FieldName{"netName"}, 93, r.netName);
    visit(FieldName{"userPassword"}, 124, r.userPassword);
    visit(FieldName{"phone"}, 140, r.phone);
    visit(FieldName{"computer"}, 171, r.computer);
    visit(FieldName{"confAccess"}, 202, r.confAccess);
    visit(FieldName{"conferenceNumber"}, 206, r.conferenceNumber);
    visit(FieldName{"screenLines"}, 210, r.screenLines);
    visit(FieldName{"ratio"}, 212, r.ratio);
    visit(FieldName{"ratioType"}, 213, r.ratioType);
    visit(FieldName{"securityLevel"}, 214, r.securityLevel);
    visit(FieldName{"calls"}, 215, r.calls);
    visit(FieldName{"uploadFiles"}, 227, r.uploadFiles);
    visit(FieldName{"downloadFiles"}, 231, r.downloadFiles);
    visit(FieldName{"uploadBytes"}, 235, r.uploadBytes);
    visit(FieldName{"downloadBytes"}, 243, r.downloadBytes);
    visit(FieldName{"bytesUsed"}, 251, r.bytesUsed);
    visit(FieldName{"bytesAllowed"}, 255, r.bytesAllowed);
    visit(FieldName{"msgLeft"}, 259, r.msgLeft);
    visit(FieldName{"msgRead"}, 263, r.msgRead);
    visit(FieldName{"cpsUp"}, 267, r.cpsUp);
    visit(FieldName{"cpsDown"}, 271, r.cpsDown);
    visit(FieldName{"lastDateOn"}, 323, r.lastDateOn);
    visit(FieldName{"timeLeft"}, 368, r.timeLeft);
    visit(FieldName{"nodeStatusValue"}, 384, r.nodeStatusValue);
    visit(FieldName{"language"}, 400, r.language);
    visit(FieldName{"protocol"}, 401, r.protocol);
    visit(FieldName{"hidden"}, 403, r.hidden);
    visit(FieldName{"sentBy"}, 405, r.sentBy);
    visit(FieldName{"forceFlag"}, 506, r.forceFlag);
    visit(FieldName{"whoListed"}, 525, r.whoListed);
    visit(FieldName{"logonTime"}, 675, r.logonTime);
    visit(FieldName{"onlineBaud"}, 684, r.onlineBaud);
    visit(FieldName{"baudText"}, 691, r.baudText);
    visit(FieldName{"statusFlagS"}, 754, r.statusFlagS);
    visit(FieldName{"statusFlagC"}, 755, r.statusFlagC);
    visit(FieldName{"statusLineOn"}, 756, r.statusLineOn);
    visit(FieldName{"captureOn"}, 757, r.captureOn);
    visit(FieldName{"statusFlagF"}, 758, r.statusFlagF);
    visit(FieldName{"chatRequest"}, 760, r.chatRequest);
    visit(FieldName{"emulation"}, 761, r.emulation);
    visit(FieldName{"localMode"}, 765, r.localMode);
    visit(FieldName{"nodeInfoValue"}, 1114, r.nodeInfoValue);
    visit(FieldName{"nodeNumber"}, 1118, r.nodeNumber);
    visit(FieldName{"nodeFlagValue"}, 1119, r.nodeFlagValue);
}

template <class R, class V>
requires std::same_as<std::remove_const_t<R>, NodeRecord>
constexpr void VisitFields(R& r, V&& visit) {
    visit(FieldName{"userName"}, 0, r.userName);
    visit(FieldName{"userLocation"}, 31, r.userLocation);
    visit(FieldName{"nodeInfoValue"}, 62, r.nodeInfoValue);
    visit(FieldName{"baudRate"}, 66, r.baudRate);
    visit(FieldName{"whoListed"}, 70, r.whoListed);
    visit(FieldName{"statusCode"}, 71, r.statusCode);
    visit(FieldName{"activity"}, 72, r.activity);
    visit(FieldName{"timeLeft"}, 93, r.timeLeft);
    visit(FieldName{"nodeStatusValue"}, 97, r.nodeStatusValue);
    visit(FieldName{"conferenceNumber"}, 101, r.conferenceNumber);
    visit(FieldName{"nodeFlagValue"}, 105, r.nodeFlagValue);
}

namespace board_records_detail {

// True when every field lies inside the record and none overlaps the one before it.
template <class Record>
consteval bool FieldsLieInside() {
    const Record record{};
    std::size_t end = 0;
    bool inside = true;
    VisitFields(record, [&](FieldName, std::size_t offset, const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if (offset < end) {
            inside = false;
        }
        end = offset + record_codec::SizeOf<Field>();
        if (end > Record::recordSize) {
            inside = false;
        }
    });
    return inside;
}

static_assert(FieldsLieInside<BoardConfig>());
static_assert(FieldsLieInside<DropRecord>());
static_assert(FieldsLieInside<NodeRecord>());

}  // namespace board_records_detail

}  // namespace kit::session
