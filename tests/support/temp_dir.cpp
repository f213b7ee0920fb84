/*
 * Makes a uniquely named directory and reads and writes whole files in it by name. The byte
 * versions of reading and writing go through the string ones, so both handle the same raw bytes.
 * Errors while deleting the tree are dropped, since a destructor must not throw.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace door_test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "door-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const { return (path_ / name).string(); }

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = path_ / name;
    // For a plain name the parent is the directory itself, and nothing is made.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string TempDir::Write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    return Write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::Read(std::string_view name) const {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> TempDir::ReadBytes(std::string_view name) const {
    const std::string bytes = Read(name);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace door_test
