#pragma once

// A shared library loaded while the program runs, for what only some nodes
// use (the sysop's terminal database, the telnet protocol): a node that
// needs none of it maps none of it, and one whose library is missing says
// so instead of failing to start.

#include <string>
#include <string_view>

namespace platform::process {

class SharedLibrary {
  public:
    // What happens to the library when its last owner lets it go.
    enum class Release {
        kUnload,  // its pages are given back
        kKeep,    // it stays mapped: what it allocated stays reachable
    };

    // Loads the library (a file name as the dynamic linker looks it up, such
    // as "libtelnet.so.2"); one that does not load is not Loaded() and
    // Failure() says why.
    explicit SharedLibrary(std::string_view name, Release release = Release::kUnload);
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    [[nodiscard]] bool Loaded() const { return handle_ != nullptr; }
    // The dynamic linker's reason for the last thing that failed; empty when none did.
    [[nodiscard]] const std::string& Failure() const { return failure_; }

    // Sets function to the library's function called name (its type is the
    // declaration's, from the library's header); false, function nullptr and
    // Failure() set when the library has none.
    template <typename Function>
    bool Find(Function*& function, const char* name) {
        function = reinterpret_cast<Function*>(Address(name));
        return function != nullptr;
    }

  private:
    void* Address(const char* name);

    void* handle_ = nullptr;
    std::string failure_;
};

}  // namespace platform::process
