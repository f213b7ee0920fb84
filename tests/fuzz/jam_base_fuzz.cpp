// A JAM base made of the fuzzer's bytes (a valid fixed header in front, so
// that the bytes reach the message headers, index and texts): scanning it
// never crashes or reads past a file, finds only messages after the mark in
// order, and a message added to it afterwards is read back. The bytes
// are also read as a stored *.msg message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "wall/msgbase/jam_base.h"
#include "wall/msgbase/stored_msg.h"

using namespace wall::msgbase;

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Write(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A directory of its own, on a memory file system where there is one
// (flushing costs nothing there), removed when the fuzzer ends.
struct FuzzDirectory {
    std::filesystem::path path;
    FuzzDirectory() {
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path root =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        path = root / ("jamfuzz" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path / "msgs");
    }
    ~FuzzDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FuzzDirectory(const FuzzDirectory&) = delete;
    FuzzDirectory& operator=(const FuzzDirectory&) = delete;
};

std::string Directory() {
    static const FuzzDirectory directory;
    return directory.path.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const std::span<const std::uint8_t> bytes(data, size);
    const std::uint32_t after = bytes[0] % 8;
    // The rest in three parts: headers after the fixed header, index, texts.
    const std::span<const std::uint8_t> rest = bytes.subspan(4);
    const std::size_t headerPart = std::min<std::size_t>(rest.size(), bytes[1] * 4U);
    const std::size_t indexPart = std::min<std::size_t>(rest.size() - headerPart, bytes[2] % 64U);
    std::vector<std::uint8_t> jhr(kJamFixedHeaderSize, 0);
    jhr[0] = 'J';
    jhr[1] = 'A';
    jhr[2] = 'M';
    jhr[20] = bytes[3] % 4;  // base message number
    jhr.insert(jhr.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(headerPart));
    const std::string base = Directory() + "/area";
    Write(base + ".jhr", jhr);
    Write(base + ".jdx", rest.subspan(headerPart, indexPart));
    Write(base + ".jdt", rest.subspan(headerPart + indexPart));

    const std::size_t indexCount = indexPart / kJamIndexRecordSize;
    const ScanResult scan = ScanJam(base, after, nullptr);
    Check(scan.messages.size() <= indexCount);
    std::uint32_t last = after;
    for (const Message& message : scan.messages) {
        Check(message.number > last);
        Check(message.number <= scan.highest);
        Check(message.text.size() <= 2 * kLongestText);
        last = message.number;
    }

    // The base as it is takes a new message, or refuses it, and reads it back when it took it.
    NewMessage added;
    added.from = "Fuzz";
    added.to = "IBBS1LINE";
    added.subject = "InterBBS Oneliner";
    added.originAddress = "99:1/1";
    added.msgid = "99:1/1 00000001";
    added.kludges = {"PID: skriblet", "CHRS: CP437 2"};
    added.text = "Author: Fuzz\rSource: Fuzz\rOneliner: hello\r--- skriblet\r";
    if (!AppendJam(base, added, std::chrono::milliseconds(0))) {
        const ScanResult again = ScanJam(base, 0, nullptr);
        Check(!again.messages.empty() && again.messages.back().from == "Fuzz");
    }
    Message fields;
    ParseJamSubfields(bytes, fields);

    // The same bytes as a stored message after the tosser's high-water mark.
    Write(Directory() + "/msgs/2.msg", bytes);
    const ScanResult stored = ScanStoredMessages(Directory() + "/msgs", 1, nullptr);
    Check(stored.messages.size() <= 1);
    return 0;
}
