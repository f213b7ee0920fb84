// A caller whose terminal speaks UTF-8: code page 437 out as its glyphs,
// UTF-8 in as code page 437 bytes. Bytes below 80h pass both ways unchanged.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/serial/transport.h"

namespace platform::serial {
namespace {

// The length of a UTF-8 sequence its first byte starts; 0 for a byte that
// starts none.
std::size_t SequenceLength(std::uint8_t lead) {
    if ((lead & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((lead & 0xF0U) == 0xE0U) {
        return 3;
    }
    if ((lead & 0xF8U) == 0xF0U) {
        return 4;
    }
    return 0;
}

char32_t DecodeSequence(const std::vector<std::uint8_t>& sequence) {
    static constexpr std::uint8_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = sequence[0] & kLeadMask[sequence.size()];
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        c = (c << 6) | (sequence[i] & 0x3FU);
    }
    return c;
}

// A character typed as UTF-8 is one of the PC's glyphs 80h-FFh, else '?'.
// Glyphs of the control range (the musical note is 0Dh, Enter) and overlong
// forms of ASCII would act as keys the caller never pressed.
std::uint8_t CallerByte(char32_t c) {
    const std::optional<std::uint8_t> cp437 = dos::UnicodeToCp437(c);
    return c >= 0x80 && cp437 && *cp437 >= 0x80 ? *cp437 : static_cast<std::uint8_t>('?');
}

class Utf8Line final : public WrappingTransport {
  public:
    explicit Utf8Line(std::unique_ptr<Transport> inner) : WrappingTransport(std::move(inner)) {}

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        std::vector<std::uint8_t> raw(buffer.size());
        const std::size_t got = inner_->Read(raw);
        std::size_t out = 0;
        for (std::size_t i = 0; i < got; ++i) {
            Decode(raw[i], buffer, out);
        }
        return out;
    }

    void Write(std::span<const std::uint8_t> bytes) override {
        std::string encoded;
        encoded.reserve(bytes.size());
        for (const std::uint8_t byte : bytes) {
            if (byte < 0x80) {
                encoded.push_back(static_cast<char>(byte));
            } else {
                dos::AppendUtf8(encoded, dos::Cp437Glyph(byte));
            }
        }
        inner_->Write(
            std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size()));
    }

  private:
    // Each decoded byte takes the place of at least one byte read, so out
    // never passes the buffer's end.
    void Decode(std::uint8_t byte, std::span<std::uint8_t> buffer, std::size_t& out) {
        if (!pending_.empty() && (byte & 0xC0U) == 0x80U) {
            pending_.push_back(byte);
            if (pending_.size() == SequenceLength(pending_[0])) {
                buffer[out++] = CallerByte(DecodeSequence(pending_));
                pending_.clear();
            }
            return;
        }
        // A sequence cut short is dropped.
        pending_.clear();
        if (byte < 0x80) {
            buffer[out++] = byte;
        } else if (SequenceLength(byte) != 0) {
            pending_.push_back(byte);
        }
    }

    std::mutex mutex_;
    std::vector<std::uint8_t> pending_;
};

}  // namespace

std::unique_ptr<Transport> WithUtf8(std::unique_ptr<Transport> inner) {
    return std::make_unique<Utf8Line>(std::move(inner));
}

}  // namespace platform::serial
