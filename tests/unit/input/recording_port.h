#pragma once

// A port driver that writes down every call, one line each, straight into a
// file: a death test's child leaves the record behind for the parent to read.

#include <string>

#include "kit/comm/port.h"
#include "tests/support/files.h"

using namespace kit::text;
using namespace kit::comm;

class RecordingPort final : public ComPort {
  public:
    explicit RecordingPort(std::string path) : path_(std::move(path)) {}

    void Open() override { Note("open"); }
    void Close() override { Note("close"); }
    void SendText(const Text& text) override { Note("send " + Visible(text.view())); }
    void SendLine(const Text& text) override { Note("line " + Visible(text.view())); }
    bool CharReady() override { return false; }
    std::uint8_t ReadChar() override { return 0; }
    bool Carrier() override { return true; }
    bool Ring() override { return false; }
    void Flush() override { Note("flush"); }
    void Hangup() override { Note("hangup"); }

  private:
    // Control characters as <13>, so a record line stays one line.
    static std::string Visible(std::string_view text) {
        std::string out;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32) {
                out += "<" + std::to_string(byte) + ">";
            } else {
                out += c;
            }
        }
        return out;
    }

    void Note(const std::string& what) const { door_test::AppendToFile(path_, what + "\n"); }

    std::string path_;
};
