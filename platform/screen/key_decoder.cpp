/*
 * Turns terminal bytes into a queue of PC key bytes. Feed first settles a sequence whose wait has
 * run out, then passes the byte on according to what is pending: nothing, a UTF-8 character or an
 * escape sequence. At most one unfinished sequence is held, and pendingUtf8_ tells its kind only
 * while pending_ is not empty. Finished keys pass through the Emit methods into output_, from
 * which TakeByte drains them. Without a call to Tick, a lone ESC stays pending until another byte
 * arrives.
 */
#include "platform/screen/key_decoder.h"

#include <array>

#include "platform/dos/cp437.h"
#include "platform/screen/pc_keys.h"

namespace platform::screen {
namespace {

constexpr std::uint8_t kEsc = 0x1b;
// An unknown escape sequence longer than this is dropped whole.
constexpr std::size_t kLongestSequence = 32;

bool IsContinuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// How many bytes a UTF-8 character starting with lead has; 0 for no valid lead.
std::size_t Utf8Length(std::uint8_t lead) {
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, and leads above 0xF4 would pass
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Expects two to four bytes, with the continuation bytes already checked by ProcessUtf8. C3 A9
// gives 3 from the lead, then 3 * 64 + 0x29 = 0xE9.
std::optional<char32_t> DecodeUtf8(const std::string& bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    char32_t value = 0;
    if (bytes.size() == 2) {
        value = lead & 0x1Fu;
    } else if (bytes.size() == 3) {
        value = lead & 0x0Fu;
    } else {
        value = lead & 0x07u;
    }
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        value = (value << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3Fu);
    }
    // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below the 0x800 that
    // three bytes must reach.
    constexpr std::array<char32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[bytes.size()] || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

KeyDecoder::KeyDecoder(std::span<const KeySequence> sequences, bool utf8) : utf8_(utf8) {
    for (const KeySequence& key : sequences) {
        // Only bytes that follow an ESC are ever looked up, so a key that starts otherwise, or is
        // a single byte, could not be matched.
        if (key.bytes.size() > 1 && key.bytes.size() <= kLongestSequence &&
            static_cast<std::uint8_t>(key.bytes[0]) == kEsc) {
            sequences_.emplace(key.bytes, key.scanCode);  // the first entry wins
        }
    }
}

std::optional<std::uint8_t> KeyDecoder::AltScanCode(std::uint8_t character) {
    if (character >= 'a' && character <= 'z') {
        return scan::kAltLetters[static_cast<std::size_t>(character - 'a')];
    }
    if (character >= 'A' && character <= 'Z') {
        return scan::kAltLetters[static_cast<std::size_t>(character - 'A')];
    }
    if (character >= '1' && character <= '9') {
        // Relies on the scan codes for 1 to 9 being consecutive: '3' gives kAlt1 + 2. Zero has its
        // own constant.
        return static_cast<std::uint8_t>(scan::kAlt1 + (character - '1'));
    }
    if (character == '0') {
        return static_cast<std::uint8_t>(scan::kAlt0);
    }
    if (character == '-') {
        return std::uint8_t{130};
    }
    if (character == '=') {
        return std::uint8_t{131};
    }
    return std::nullopt;
}

// In the sorted map, keys that begin with bytes come directly after bytes itself, so looking at
// one neighbour is enough to find a longer sequence.
KeyDecoder::Match KeyDecoder::Lookup(const std::string& bytes) const {
    auto it = sequences_.lower_bound(bytes);
    bool exact = false;
    if (it != sequences_.end() && it->first == bytes) {
        exact = true;
        ++it;
    }
    const bool prefix = it != sequences_.end() && it->first.size() > bytes.size() &&
                        it->first.compare(0, bytes.size(), bytes) == 0;
    if (exact) {
        return prefix ? Match::kExactAndPrefix : Match::kExact;
    }
    return prefix ? Match::kPrefix : Match::kNone;
}

void KeyDecoder::Feed(std::uint8_t byte, TimePoint at) {
    // Settling comes first so that a late byte does not join an old sequence. If no known sequence
    // begins with ESC a, an 'a' 5 ms after ESC is Alt-A; after 25 ms it is Escape and then 'a'.
    Tick(at);
    lastByte_ = at;
    Process(byte);
}

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, TimePoint at) {
    for (const std::uint8_t byte : bytes) {
        Feed(byte, at);
    }
}

void KeyDecoder::Tick(TimePoint now) {
    if (!pending_.empty() && now - lastByte_ >= kEscapeWait) {
        Settle();
    }
}

std::optional<KeyDecoder::TimePoint> KeyDecoder::Deadline() const {
    if (pending_.empty()) {
        return std::nullopt;
    }
    return lastByte_ + kEscapeWait;
}

std::uint8_t KeyDecoder::TakeByte() {
    const std::uint8_t byte = output_.front();
    output_.pop_front();
    return byte;
}

void KeyDecoder::Process(std::uint8_t byte) {
    if (pending_.empty()) {
        Start(byte);
    } else if (pendingUtf8_) {
        ProcessUtf8(byte);
    } else {
        ProcessEscape(byte);
    }
}

void KeyDecoder::Start(std::uint8_t byte) {
    if (byte == kEsc) {
        pending_.assign(1, static_cast<char>(byte));
        pendingUtf8_ = false;
    } else if (byte >= 0x80) {
        // Zero stands both for a terminal without UTF-8 and for a byte that cannot start a
        // character; either way the byte is taken as a meta key.
        utf8Length_ = utf8_ ? Utf8Length(byte) : 0;
        if (utf8Length_ == 0) {
            EmitMeta(byte);
        } else {
            pending_.assign(1, static_cast<char>(byte));
            pendingUtf8_ = true;
        }
    } else {
        EmitPlain(byte);
    }
}

// The order of the tests matters: a known or still possible sequence wins over a shorter key, that
// over Alt with a character, and only then is the sequence treated as unknown.
void KeyDecoder::ProcessEscape(std::uint8_t byte) {
    std::string candidate = pending_ + static_cast<char>(byte);
    switch (Lookup(candidate)) {
        case Match::kExact:
            pending_.clear();
            EmitScan(sequences_.at(candidate));
            return;
        case Match::kPrefix:
        case Match::kExactAndPrefix:
            pending_ = std::move(candidate);
            return;
        case Match::kNone:
            break;
    }
    if (const auto known = sequences_.find(pending_); known != sequences_.end()) {
        // A whole key that is also the start of a longer one, then something else.
        pending_.clear();
        EmitScan(known->second);
        Start(byte);
        return;
    }
    if (pending_.size() == 1) {
        // ESC and one byte that begins no sequence: Alt with that key.
        pending_.clear();
        if (byte == kEsc) {
            EmitPlain(kEsc);
            // The second ESC may begin a sequence of its own, so it waits instead of being sent.
            Start(byte);
        } else if (AltScanCode(byte)) {
            EmitAltOf(byte);
        } else {
            EmitPlain(kEsc);
            Start(byte);
        }
        return;
    }
    // At least two bytes are pending here, as the single ESC was handled above. After ESC [
    // parameters are collected up to a final byte from 0x40 on; any other unknown opening ends
    // with this byte.
    const bool controlSequence = pending_[1] == '[';
    if (byte < 0x20 || byte == 0x7f || byte >= 0x80) {
        // A control byte breaks off the unknown sequence; the byte itself counts.
        pending_.clear();
        Start(byte);
    } else if (controlSequence && byte < 0x40 && candidate.size() < kLongestSequence) {
        pending_ = std::move(candidate);  // parameters of a sequence we do not know
    } else {
        pending_.clear();  // the final byte of a key we do not know: dropped whole
    }
}

void KeyDecoder::ProcessUtf8(std::uint8_t byte) {
    if (!IsContinuation(byte)) {
        const std::uint8_t lead = static_cast<std::uint8_t>(pending_[0]);
        const bool single = pending_.size() == 1;
        pending_.clear();
        // A lone lead byte may have been a meta key; a character broken off later is dropped.
        // Settle keeps the same rule.
        if (single) {
            EmitMeta(lead);
        }
        Start(byte);
        return;
    }
    pending_ += static_cast<char>(byte);
    if (pending_.size() < utf8Length_) {
        return;
    }
    const auto character = DecodeUtf8(pending_);
    pending_.clear();
    if (character) {
        // Characters that CP437 lacks are dropped, as are results below 0x20, which would read as
        // control keys.
        if (const auto cp437 = dos::UnicodeToCp437(*character); cp437 && *cp437 >= 0x20) {
            EmitPlain(*cp437);
        }
    }
}

void KeyDecoder::Settle() {
    const std::string bytes = std::move(pending_);
    // A moved-from string has no guaranteed content, and an empty pending_ is what marks that
    // nothing waits.
    pending_.clear();
    if (pendingUtf8_) {
        if (bytes.size() == 1) {
            EmitMeta(static_cast<std::uint8_t>(bytes[0]));
        }
        return;
    }
    const Match match = Lookup(bytes);
    // The wait is over, so a key that could have grown longer now counts as it is.
    if (match == Match::kExact || match == Match::kExactAndPrefix) {
        EmitScan(sequences_.at(bytes));
    } else if (bytes.size() == 1) {
        EmitPlain(kEsc);
    } else if (bytes.size() == 2) {
        const auto second = static_cast<std::uint8_t>(bytes[1]);
        if (AltScanCode(second)) {
            EmitAltOf(second);
        } else {
            EmitPlain(kEsc);
            EmitPlain(second);
        }
    }
    // A longer sequence cut short is dropped.
}

void KeyDecoder::EmitPlain(std::uint8_t byte) {
    if (byte == 0x7f) {
        byte = 8;  // the terminal's Backspace is the PC's
    }
    if (byte == 0) {
        EmitScan(3);  // Ctrl-@: a lone 0 would swallow the next key as its scan code
        return;
    }
    output_.push_back(byte);
}

// The two bytes are queued together, since a reader takes the byte after a 0 as a scan code.
void KeyDecoder::EmitScan(std::uint8_t scanCode) {
    output_.push_back(0);
    output_.push_back(scanCode);
}

// 0xE1 without its top bit is 0x61, 'a', and so becomes Alt-A.
void KeyDecoder::EmitMeta(std::uint8_t byte) {
    EmitAltOf(static_cast<std::uint8_t>(byte & 0x7f));
}

void KeyDecoder::EmitAltOf(std::uint8_t character) {
    // A character without an Alt code sends nothing, so such a meta key is lost. ProcessEscape and
    // Settle test for the code first and send ESC and the character instead.
    if (const auto code = AltScanCode(character)) {
        EmitScan(*code);
    }
}

}  // namespace platform::screen
