#include "platform/process/shared_library.h"

#include <dlfcn.h>

#include <utility>

namespace platform::process {

namespace {

std::string LastLinkerError(std::string_view fallback) {
    const char* reason = ::dlerror();
    return reason != nullptr ? std::string(reason) : std::string(fallback);
}

}  // namespace

SharedLibrary::SharedLibrary(std::string_view name, Release release) {
    // Bound at once, so that a missing function shows here and not mid-session.
    int flags = RTLD_NOW | RTLD_LOCAL;
    if (release == Release::kKeep) {
        flags |= RTLD_NODELETE;
    }
    const std::string file(name);
    handle_ = ::dlopen(file.c_str(), flags);
    if (handle_ == nullptr) {
        failure_ = LastLinkerError(file + ": cannot be loaded");
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), failure_(std::move(other.failure_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            ::dlclose(handle_);
        }
        handle_ = std::exchange(other.handle_, nullptr);
        failure_ = std::move(other.failure_);
    }
    return *this;
}

void* SharedLibrary::Address(const char* name) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    ::dlerror();  // a symbol's value may be null: only dlerror tells a missing one
    void* address = ::dlsym(handle_, name);
    if (address == nullptr) {
        failure_ = LastLinkerError(std::string(name) + ": not found");
    }
    return address;
}

}  // namespace platform::process
