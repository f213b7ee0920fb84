#pragma once

// A directory of stored messages, one file "<n>.msg" per message: a 190-byte
// header (from 36, to 36, subject 72, date 20 characters, each ended by NUL;
// thirteen 16-bit numbers, the attribute at offset 186), then the text up to
// a NUL. "1.msg" is the tosser's high-water mark, not a message the door reads.
//
// New messages get the number after the highest in the directory, so that the
// tosser's scan, which starts after its high-water mark, finds them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "wall/msgbase/jam_base.h"
#include "wall/msgbase/message.h"

namespace wall::msgbase {

inline constexpr std::size_t kStoredHeaderSize = 190;
inline constexpr std::uint16_t kMsgLocal = 0x0100;
inline constexpr std::uint16_t kMsgSent = 0x0008;
// The file the tosser keeps its high-water mark in.
inline constexpr std::uint32_t kHighWaterNumber = 1;

// One stored message's bytes; nothing when they are no stored message.
std::optional<Message> ParseStoredMessage(std::span<const std::uint8_t> bytes);

// The bytes of a stored message for message, flagged local for the scan.
std::vector<std::uint8_t> StoredMessageBytes(const NewMessage& message);

// "26 Dec 26  08:44:16", the date form of the header.
std::string FidoDate(std::uint32_t secondsSince1970);

// The messages numbered above after, oldest first. New messages are looked
// for by number from after up, so a scan with nothing new opens one name.
ScanResult ScanStoredMessages(const std::string& directory, std::uint32_t after,
                              const HeaderFilter& wanted);

// The highest message number in the directory; nothing when there is none.
std::optional<std::uint32_t> StoredHighest(const std::string& directory);

// Writes message as the number after the highest; the failure's reason or nothing.
std::optional<std::string> AppendStoredMessage(const std::string& directory,
                                               const NewMessage& message);

}  // namespace wall::msgbase
