// One Enter, whatever a caller's terminal sends for it: CR, CR LF, CR NUL
// (telnet's bare CR) or a lone LF (a raw client's Enter).

#include "platform/serial/transport.h"

namespace platform::serial {
namespace {

constexpr std::uint8_t kCr = '\r';
constexpr std::uint8_t kLf = '\n';
constexpr std::uint8_t kNul = 0;

class OneEnterLine final : public WrappingTransport {
  public:
    explicit OneEnterLine(std::unique_ptr<Transport> inner) : WrappingTransport(std::move(inner)) {}

    std::size_t Read(std::span<std::uint8_t> buffer) override {
        const std::size_t got = inner_->Read(buffer);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < got; ++i) {
            const std::uint8_t byte = buffer[i];
            const bool afterCr = lastWasCr_;
            lastWasCr_ = byte == kCr;
            if (afterCr && (byte == kLf || byte == kNul)) {
                continue;  // the second half of an Enter already taken
            }
            buffer[kept++] = byte == kLf ? kCr : byte;
        }
        return kept;
    }

    void Write(std::span<const std::uint8_t> bytes) override { inner_->Write(bytes); }

  private:
    // Kept across reads: a CR LF may arrive in two.
    bool lastWasCr_ = false;
};

}  // namespace

std::unique_ptr<Transport> WithOneEnter(std::unique_ptr<Transport> inner) {
    return std::make_unique<OneEnterLine>(std::move(inner));
}

}  // namespace platform::serial
