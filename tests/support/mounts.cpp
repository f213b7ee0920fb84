/*
 * Makes a directory small or read-only by mounting over it, or by its permissions when not root;
 * the directory must exist beforehand.
 */
#include "tests/support/mounts.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace door_test {

SmallDisk::SmallDisk(std::string path, const std::string& size) : path_(std::move(path)) {
    const std::string options = "size=" + size;
    // The user is checked first, so without root no mount is tried.
    mounted_ =
        ::geteuid() == 0 && ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        ::umount(path_.c_str());
    }
}

ReadOnlyDirectory::ReadOnlyDirectory(std::string path) : path_(std::move(path)) {
    if (::geteuid() == 0) {
        // A new bind mount ignores the read-only flag, so the directory is bound onto itself first
        // and then remounted read-only.
        mounted_ = ::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                           nullptr) == 0;
        ready_ = mounted_;
    } else {
        ready_ = ::chmod(path_.c_str(), 0555) == 0;
    }
}

ReadOnlyDirectory::~ReadOnlyDirectory() {
    if (mounted_) {
        ::umount(path_.c_str());
    } else {
        ::chmod(path_.c_str(), 0755);
    }
}

}  // namespace door_test
