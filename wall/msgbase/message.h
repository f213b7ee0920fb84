#pragma once

// A message of an echomail area as the door reads and writes it, whatever
// base holds it: the header fields, the kludge lines (without their leading
// Ctrl-A) and the text, lines ending in CR as FTN message text does.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wall::msgbase {

struct Message {
    std::uint32_t number = 0;  // its number in the base
    std::string from;
    std::string to;
    std::string subject;
    std::string msgid;                 // the MSGID kludge's value, empty without one
    std::vector<std::string> kludges;  // every other kludge, as "CHRS: UTF-8 4"
    std::string text;                  // the body; kludge, SEEN-BY and PATH lines taken out
};

// A message to write: fields as Message, and what the base stores beside them.
struct NewMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::string originAddress;  // "99:1/1", the board's FTN address
    std::string msgid;
    std::vector<std::string> kludges;
    std::string text;
    std::uint32_t writtenAt = 0;  // seconds since 1970, the board's local time
};

// What a scan of a base found: the messages after a number, oldest first.
struct ScanResult {
    std::vector<Message> messages;
    std::uint32_t highest = 0;  // the highest number looked at; after when there is nothing new
    bool damaged = false;       // something could not be read and was left out
};

// Limits every reader keeps, so that no base can make the door read without end.
inline constexpr std::size_t kLongestText = 64 * 1024;
inline constexpr std::size_t kMostMessagesPerScan = 5000;

// Splits FTN message text into lines at CR (a LF after it, or alone, too).
std::vector<std::string> TextLines(std::string_view text);

// Fills message.msgid, message.kludges and message.text from a body whose
// kludge lines start with Ctrl-A; SEEN-BY and PATH lines are dropped.
void TakeBody(std::string_view body, Message& message);

}  // namespace wall::msgbase
