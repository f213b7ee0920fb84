#pragma once

// Turns the bytes of the sysop's terminal into the PC keyboard's byte stream:
// a key without a character is 0 followed by its scan code. Pure: fed bytes
// with the time they arrived, it opens nothing and reads no clock.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/screen/terminfo.h"

namespace platform::screen {

class KeyDecoder {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // How long a lone ESC waits for the rest of a sequence or an Alt letter.
    static constexpr std::chrono::milliseconds kEscapeWait{20};

    // sequences: the terminal's keys. utf8: high bytes are UTF-8 text, else
    // each is a meta key (Alt + the byte's low seven bits).
    explicit KeyDecoder(std::span<const KeySequence> sequences, bool utf8 = true);

    void Feed(std::uint8_t byte, TimePoint at);
    void Feed(std::span<const std::uint8_t> bytes, TimePoint at);
    // Settles a sequence still waiting for bytes once its wait has passed.
    void Tick(TimePoint now);
    // When Tick must run next to settle a waiting sequence; nothing when none waits.
    [[nodiscard]] std::optional<TimePoint> Deadline() const;

    [[nodiscard]] bool HasByte() const { return !output_.empty(); }
    // The next byte of the PC key stream; HasByte must be true.
    std::uint8_t TakeByte();
    [[nodiscard]] std::size_t PendingBytes() const { return output_.size(); }

    // The PC scan code of Alt with this character (letters either case,
    // digits, '-' and '='); nothing for others.
    static std::optional<std::uint8_t> AltScanCode(std::uint8_t character);

  private:
    enum class Match { kNone, kPrefix, kExact, kExactAndPrefix };
    [[nodiscard]] Match Lookup(const std::string& bytes) const;
    void Process(std::uint8_t byte);
    void ProcessEscape(std::uint8_t byte);
    void ProcessUtf8(std::uint8_t byte);
    void Start(std::uint8_t byte);
    void Settle();
    void EmitPlain(std::uint8_t byte);
    void EmitScan(std::uint8_t scanCode);
    void EmitMeta(std::uint8_t byte);
    void EmitAltOf(std::uint8_t character);

    std::map<std::string, std::uint8_t> sequences_;
    bool utf8_;
    std::string pending_;  // an escape sequence or UTF-8 character begun
    bool pendingUtf8_ = false;
    std::size_t utf8Length_ = 0;
    TimePoint lastByte_{};
    std::deque<std::uint8_t> output_;
};

}  // namespace platform::screen
