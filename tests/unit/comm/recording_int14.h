#pragma once

// Interrupt 14h for the FOSSIL driver's tests, handed to the driver object or
// the line: every call's registers are recorded as they came in; the answer
// comes from a function the test sets.

#include <functional>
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

    std::vector<platform::serial::Registers> calls;
    std::function<void(platform::serial::Registers&)> answer;
};

}  // namespace comm_test
