#pragma once

// A port driver that writes down every call, one line each, straight into a
// file: a death test's child leaves the record behind for the parent to read.

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "kit/comm/port.h"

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

    void Note(const std::string& what) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            return;
        }
        const std::string line = what + "\n";
        [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
        ::close(fd);
    }

    std::string path_;
};
