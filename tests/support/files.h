#pragma once

// File operations a test needs done one exact way, where the standard
// library would hide how the bytes reach the file.

#include <filesystem>
#include <string>
#include <string_view>

namespace door_test {

// Writes bytes to a file made new under path (any old one is removed first):
// a file system may flush a truncated file at once. Whether all were written.
[[nodiscard]] bool WriteNewFile(const std::string& path, std::string_view bytes);

// Adds bytes to the end of path (made if missing) in one write, so that a
// record line lands whole even from a death test's child.
void AppendToFile(const std::string& path, std::string_view bytes);

// Makes a named pipe at path; whether it was made.
[[nodiscard]] bool MakeFifo(const std::string& path);

// A file's permissions set for a test and put back when the object goes.
class FileMode {
  public:
    FileMode(std::filesystem::path path, std::filesystem::perms mode);
    FileMode(const FileMode&) = delete;
    FileMode& operator=(const FileMode&) = delete;
    ~FileMode();
    // Whether the permissions were set.
    [[nodiscard]] bool set() const { return set_; }

  private:
    std::filesystem::path path_;
    std::filesystem::perms old_ = std::filesystem::perms::unknown;
    bool set_ = false;
};

}  // namespace door_test
