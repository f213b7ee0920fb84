/*
 * Takes the place of the PC's ports and vectors while the object lives, so the driver runs against
 * plain maps. A write leaves three traces: a text line in events, the bytes in writes and the last
 * value in registers, which later reads return. The hooks run after all that is stored, so a test
 * can put a chip's answer over the written value or raise an interrupt in the middle of a send.
 */
#pragma once

// A PC bus for the UART driver's tests: every port access, interrupt flag
// change and vector access is recorded in order; reads answer from a
// register file the test sets (or from a script for the modem status).

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/serial/virtual_pc.h"

namespace comm_test {

class RecordingBus final : public platform::serial::PcBus {
  public:
    RecordingBus() { platform::serial::UsePcBus(this); }
    ~RecordingBus() override { platform::serial::UsePcBus(nullptr); }
    RecordingBus(const RecordingBus&) = delete;
    RecordingBus& operator=(const RecordingBus&) = delete;

    std::uint8_t In(std::uint16_t port) override {
        // The event shows the register's value even when a queued byte is what the caller gets:
        // with 61h queued at 3F8 and 0 in the register it reads "in 3F8 0". A port never set gives
        // 0, as the map makes the entry.
        if (recordIn) {
            Record("in", port, registers[port]);
        }
        ++reads[port];
        if (auto queued = received.find(port);
            queued != received.end() && !queued->second.empty()) {
            const std::uint8_t byte = queued->second.front();
            queued->second.pop_front();
            return byte;
        }
        return registers[port];
    }
    void Out(std::uint16_t port, std::uint8_t value) override {
        Record("out", port, value);
        // One slot per port number, whatever the line control says: a divisor byte written to 3F8
        // lands where received data is read.
        registers[port] = value;
        if (onOut) {
            onOut(port, value);
        }
    }
    void OutBlock(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        // A block is one event with its size in decimal, but its bytes go to writes one by one, so
        // Written does not tell block from single sends. onOut does not run for it.
        events.push_back("out " + Hex(port) + " " + std::to_string(bytes.size()) + " bytes");
        for (const std::uint8_t byte : bytes) {
            writes.emplace_back(port, byte);
            registers[port] = byte;
        }
        if (onOutBlock) {
            onOutBlock(port, bytes.size());
        }
    }
    void DisableInterrupts() override { events.emplace_back("cli"); }
    void EnableInterrupts() override { events.emplace_back("sti"); }
    platform::serial::InterruptHandler GetVector(std::uint8_t number) override {
        events.push_back("getvec " + Hex(number));
        return vectors[number];
    }
    void SetVector(std::uint8_t number, platform::serial::InterruptHandler handler) override {
        events.push_back("setvec " + Hex(number));
        vectors[number] = handler;
    }

    // The bytes written to port, in order.
    [[nodiscard]] std::vector<std::uint8_t> Written(std::uint16_t port) const {
        std::vector<std::uint8_t> bytes;
        for (const auto& [where, value] : writes) {
            if (where == port) {
                bytes.push_back(value);
            }
        }
        return bytes;
    }

    // Upper case, no prefix, no padding: 0x0C gives C. Expected events must be spelled the same
    // way.
    static std::string Hex(unsigned value) {
        char text[8];
        std::snprintf(text, sizeof text, "%X", value);
        return text;
    }

    std::map<std::uint16_t, std::uint8_t> registers;
    // Bytes a read of the port returns first, one each (the receive buffer).
    std::map<std::uint16_t, std::deque<std::uint8_t>> received;
    std::map<std::uint16_t, int> reads;
    std::map<std::uint8_t, platform::serial::InterruptHandler> vectors;
    std::vector<std::string> events;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
    // Off keeps status polling out of events; reads still counts it.
    bool recordIn = true;
    std::function<void(std::uint16_t, std::uint8_t)> onOut;
    std::function<void(std::uint16_t, std::size_t)> onOutBlock;

  private:
    void Record(const char* what, std::uint16_t port, std::uint8_t value) {
        events.push_back(std::string(what) + " " + Hex(port) + " " + Hex(value));
        if (std::string(what) == "out") {
            writes.emplace_back(port, value);
        }
    }
};

}  // namespace comm_test
