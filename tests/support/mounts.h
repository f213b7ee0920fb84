#pragma once

// File systems that fail as a board's disk can: full, or read-only. Both
// need root for a mount; each is undone when its object goes.

#include <string>

namespace door_test {

// A tiny tmpfs mounted over path (root only), so that writes soon find no room.
class SmallDisk {
  public:
    // size as tmpfs takes it, e.g. "8k".
    SmallDisk(std::string path, const std::string& size);
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk();
    [[nodiscard]] bool mounted() const { return mounted_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

// A directory made read-only for this process: a read-only bind mount for
// root (who writes anywhere the permissions say no), the permissions otherwise.
class ReadOnlyDirectory {
  public:
    explicit ReadOnlyDirectory(std::string path);
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;
    ~ReadOnlyDirectory();
    [[nodiscard]] bool ready() const { return ready_; }

  private:
    std::string path_;
    bool mounted_ = false;
    bool ready_ = false;
};

}  // namespace door_test
