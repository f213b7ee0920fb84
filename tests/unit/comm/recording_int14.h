#pragma once

// Interrupt 14h for the FOSSIL driver's tests, handed to the driver object or
// the line: every call's registers are recorded as they came in; the answer
// comes from a function the test sets.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/serial/fossil_service.h"

namespace comm_test {

class RecordingInt14 final : public platform::serial::Int14Service {
  public:
    RecordingInt14() = default;
    RecordingInt14(const RecordingInt14&) = delete;
    RecordingInt14& operator=(const RecordingInt14&) = delete;

    void Call(platform::serial::Registers& registers) override {
        calls.push_back(registers);
        if (answer) {
            answer(registers);
        }
    }
    // The buffer of a call of function 19h, as many bytes of it as CX asks;
    // blockAnswer says how many of them the driver takes.
    void CallWithBuffer(platform::serial::Registers& registers,
                        std::span<const std::uint8_t> buffer) override {
        calls.push_back(registers);
        const std::span<const std::uint8_t> asked =
            buffer.first(std::min<std::size_t>(registers.cx, buffer.size()));
        const std::size_t taken = blockAnswer ? std::min(blockAnswer(asked), asked.size()) : 0;
        blocks.emplace_back(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(taken));
        registers.ax = static_cast<std::uint16_t>(taken);
    }

    [[nodiscard]] std::vector<std::uint8_t> Functions() const {
        std::vector<std::uint8_t> functions;
        for (const auto& call : calls) {
            functions.push_back(platform::serial::HighByte(call.ax));
        }
        return functions;
    }
    // AL of every call of function 01h: the bytes sent.
    [[nodiscard]] std::vector<std::uint8_t> Sent() const {
        std::vector<std::uint8_t> bytes;
        for (const auto& call : calls) {
            if (platform::serial::HighByte(call.ax) == 0x01) {
                bytes.push_back(platform::serial::LowByte(call.ax));
            }
        }
        return bytes;
    }

    // Every byte the driver took, by function 01h or 19h, in order.
    [[nodiscard]] std::vector<std::uint8_t> Taken() const {
        std::vector<std::uint8_t> bytes;
        std::size_t block = 0;
        for (const auto& call : calls) {
            if (platform::serial::HighByte(call.ax) == 0x01) {
                bytes.push_back(platform::serial::LowByte(call.ax));
            } else if (platform::serial::HighByte(call.ax) == 0x19 && block < blocks.size()) {
                bytes.insert(bytes.end(), blocks[block].begin(), blocks[block].end());
                ++block;
            }
        }
        return bytes;
    }

    std::vector<platform::serial::Registers> calls;
    std::function<void(platform::serial::Registers&)> answer;
    std::function<std::size_t(std::span<const std::uint8_t>)> blockAnswer;
    std::vector<std::vector<std::uint8_t>> blocks;  // what each 19h call took
};

}  // namespace comm_test
