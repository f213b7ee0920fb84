// A caller's bytes through the line as a telnet caller with a UTF-8
// terminal has it (telnet, the Enter folding, UTF-8 decoding), read in
// pieces of sizes the input chooses: no read writes past its buffer or
// gives more bytes than came in, and what goes out is never lost to a crash.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/serial/transport.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Hands the caller's bytes over in the pieces asked for; keeps nothing written.
class ScriptedLine final : public platform::serial::Transport {
  public:
    explicit ScriptedLine(std::span<const std::uint8_t> input) : input_(input) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        const std::size_t n = std::min(buffer.size(), input_.size() - at_);
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer.begin());
        at_ += n;
        return n;
    }
    void Write(std::span<const std::uint8_t> bytes) override { written += bytes.size(); }
    [[nodiscard]] int Descriptor() const override { return -1; }
    platform::serial::ModemStatus Modem() override { return {true, true, false, true}; }
    void SetDtr(bool) override {}
    void SetRts(bool) override {}
    void SetFormat(const platform::serial::LineFormat&) override {}
    void Drain() override {}
    std::size_t written = 0;

  private:
    std::span<const std::uint8_t> input_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first byte: the size of each read; the rest is what the caller sends.
    const std::size_t piece = 1 + data[0] % 64;
    const std::span<const std::uint8_t> sent(data + 1, size - 1);
    auto line = platform::serial::WithUtf8(platform::serial::WithOneEnter(
        platform::serial::WithTelnet(std::make_unique<ScriptedLine>(sent))));
    constexpr std::uint8_t kGuard = 0xEE;
    std::size_t total = 0;
    for (std::size_t reads = 0; reads < 2 * sent.size() + 4; ++reads) {
        std::vector<std::uint8_t> buffer(piece + 8, kGuard);
        const std::size_t got = line->Read(std::span(buffer).first(piece));
        Check(got <= piece);
        Check(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(piece), buffer.end(),
                          [](std::uint8_t b) { return b == kGuard; }));
        for (std::size_t i = 0; i < got; ++i) {
            Check(buffer[i] != '\n');  // every Enter arrives as CR
        }
        total += got;
    }
    Check(total <= sent.size());
    line->Write(sent);
    return 0;
}
