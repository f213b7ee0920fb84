#pragma once

// The line reader every drop-file format shares. A drop file is a short text
// of numbered lines; boards end them with CR LF or LF (some with CR alone),
// may leave the last one without an end, pad values with trailing blanks and
// stop the text with Ctrl-Z. Fields are read by line number; the first
// problem met is kept, with its line, and every later read is skipped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::session {

// What is wrong with a drop file: its line (0 when no line is to blame) and
// what is wrong with it, e.g. {9, "time left \"abc\" is not a number"}.
struct DropFileProblem {
    int line = 0;
    std::string what;

    bool operator==(const DropFileProblem&) const = default;
};

// "<file> line 9: time left "abc" is not a number", or "<file>: what" without a line.
std::string ProblemLine(std::string_view fileName, const DropFileProblem& problem);

// The lines of a drop file's bytes, trailing blanks taken off each.
class DropFileLines {
  public:
    explicit DropFileLines(std::string_view bytes);

    [[nodiscard]] std::size_t count() const { return lines_.size(); }
    // Line n (1 = the first), nothing past the end.
    [[nodiscard]] std::optional<std::string_view> Line(int n) const;

  private:
    std::vector<std::string> lines_;
};

// Reads fields of the lines and keeps the first problem. Every read names
// what the field is ("time left"), for the message.
class DropFieldReader {
  public:
    explicit DropFieldReader(const DropFileLines& lines) : lines_(lines) {}

    // The line as it stands; a missing line is a problem (the file is cut short).
    std::string Text(int line, std::string_view what);
    // A whole number in the line, blanks around it allowed.
    std::int32_t Number(int line, std::string_view what);
    // A number from low to high.
    std::int32_t NumberIn(int line, std::string_view what, std::int32_t low, std::int32_t high);
    // Records a problem with the line's value, unless there is one already.
    void Reject(int line, std::string what);

    [[nodiscard]] const std::optional<DropFileProblem>& problem() const { return problem_; }
    [[nodiscard]] const DropFileLines& lines() const { return lines_; }

  private:
    const DropFileLines& lines_;
    std::optional<DropFileProblem> problem_;
};

// A value as a message quotes it: at most 40 characters, control bytes as "?".
std::string QuotedValue(std::string_view value);

// A number in text, blanks around it allowed; nothing when it is none or
// does not fit 32 bits.
std::optional<std::int32_t> WholeNumber(std::string_view text);

// "COM3:" or "COM3" (any letter case) gives 3; nothing when the text is no port name.
std::optional<std::int32_t> ComPortNumber(std::string_view text);

// Bounds of the values every format shares: the time left (about 69 days,
// so that seconds fit 32 bits with room) and the line speed.
inline constexpr std::int32_t kMostMinutes = 99999;
inline constexpr std::int32_t kMostSeconds = kMostMinutes * 60;
inline constexpr std::int32_t kFastestLine = 100000000;
// Counts (calls, files, kilobytes): whatever fits.
inline constexpr std::int32_t kMostCount = 2147483647;
// Serial ports the door knows: COM1 to COM8.
inline constexpr std::int32_t kMostPorts = 8;

}  // namespace kit::session
