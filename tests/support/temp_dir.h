#pragma once

// A fresh directory under /tmp for one test, removed with everything in it.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace door_test {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // The path of name inside the directory, as a string.
    [[nodiscard]] std::string operator/(std::string_view name) const;

    // Writes a file (sub-directories are made); returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Write(std::string_view name, std::span<const std::uint8_t> bytes) const;
    [[nodiscard]] std::string Read(std::string_view name) const;
    [[nodiscard]] std::vector<std::uint8_t> ReadBytes(std::string_view name) const;

private:
    std::filesystem::path path_;
};

}  // namespace door_test
