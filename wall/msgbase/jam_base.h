#pragma once

// A JAM message base: <base>.jhr (a 1024-byte header, then per message a
// 76-byte header and its subfields), <base>.jdt (the texts), <base>.jdx
// (8 bytes per message number: receiver CRC, header offset) and <base>.jlr
// (last-read records). All numbers little-endian. Writers hold a record lock
// on the first byte of the .jhr while they change the base, as tossers do.
//
// Every length and offset read is checked against the file it points into;
// whatever does not add up is left out and the scan says the base is damaged.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "wall/msgbase/message.h"

namespace wall::msgbase {

// Message attributes of the JAM header this code sets or reads.
inline constexpr std::uint32_t kJamLocal = 0x00000001;
inline constexpr std::uint32_t kJamSent = 0x00000010;
inline constexpr std::uint32_t kJamTypeEcho = 0x01000000;
inline constexpr std::uint32_t kJamDeleted = 0x80000000;

inline constexpr std::size_t kJamFixedHeaderSize = 1024;
inline constexpr std::size_t kJamMessageHeaderSize = 76;
inline constexpr std::size_t kJamIndexRecordSize = 8;

// JAM's CRC-32 (no final inversion) of text with A to Z lowered, as the
// index and the MSGID field keep it.
std::uint32_t JamCrc(std::string_view text);

// The fixed part of a message header.
struct JamMessageHeader {
    std::uint32_t subfieldLength = 0;
    std::uint32_t attribute = 0;
    std::uint32_t textOffset = 0;
    std::uint32_t textLength = 0;
    std::uint32_t messageNumber = 0;
};

// The header in 76 bytes; nothing without its signature.
std::optional<JamMessageHeader> ParseJamMessageHeader(std::span<const std::uint8_t> bytes);

// The subfields' fields into message (from, to, subject, MSGID, kludges);
// false when a subfield runs past the bytes.
bool ParseJamSubfields(std::span<const std::uint8_t> bytes, Message& message);

// Decides from a message's header fields (no text yet) whether its text is read.
using HeaderFilter = std::function<bool(const Message&)>;

// The messages numbered above after, oldest first, at most kMostMessagesPerScan
// of the newest. A missing base is an empty one; highest is below after when
// the base now ends below it (made anew, or cut back).
ScanResult ScanJam(const std::string& base, std::uint32_t after, const HeaderFilter& wanted);

// The highest message number of the base; nothing when it has none.
std::optional<std::uint32_t> JamHighest(const std::string& base);

// Adds message at the end of the base (made when missing), flagged local
// echomail for the tosser's scan, under the base's lock held at most patience.
// The failure's reason, or nothing when the message is written and flushed.
std::optional<std::string> AppendJam(const std::string& base, const NewMessage& message,
                                     std::chrono::milliseconds patience);

}  // namespace wall::msgbase
