#pragma once

// The one way the program ends. Whatever was set up for the sysop (the
// terminal's modes, signal handling) registers a give-back action here, and
// every end, normal or not, runs them before the process exits.

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform::process {

// Runs at the end of the program, the last registered first.
void AtProgramEnd(std::function<void()> action);

// An action run at the end of the program while this lives (in the same
// order as AtProgramEnd's): what goes away before the program ends takes
// its action with it.
class EndAction {
  public:
    EndAction() = default;
    explicit EndAction(std::function<void()> action);
    ~EndAction();
    EndAction(EndAction&& other) noexcept;
    EndAction& operator=(EndAction&& other) noexcept;
    EndAction(const EndAction&) = delete;
    EndAction& operator=(const EndAction&) = delete;

  private:
    void Release();
    std::uint64_t id_ = 0;
};

// A line the program leaves on the local console as it ends (code page 437).
// It is shown after the terminal has been given back, so it stays readable.
void AddClosingLine(std::string_view line);

// Where closing lines go (UTF-8 text, one line a call, no line end);
// stderr until something else is set.
void SetClosingLineWriter(std::function<void(std::string_view utf8Line)> writer);

// Gives back what was taken, shows the closing lines, and exits with code.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace platform::process
