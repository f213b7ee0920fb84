#include "kit/session/drop_file_lines.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "kit/text/text_functions.h"
#include "platform/dos/cp437.h"

namespace kit::session {

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kQuotedLength = 40;

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const std::size_t last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view()
                                           : WithoutTrailingBlanks(text.substr(first));
}

}  // namespace

std::string ProblemLine(std::string_view fileName, const DropFileProblem& problem) {
    std::string line(fileName);
    if (problem.line > 0) {
        line += " line " + std::to_string(problem.line);
    }
    return line + ": " + problem.what;
}

namespace {

// Boards on today's systems write names in UTF-8, older ones in code page
// 437. A line that is well-formed UTF-8 beyond ASCII is taken as UTF-8 (two
// or more code page 437 letters rarely make valid UTF-8); any other as 437.
std::string AsCp437(std::string line) {
    const bool beyondAscii = std::any_of(
        line.begin(), line.end(), [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; });
    if (!beyondAscii) {
        return line;
    }
    return platform::dos::Utf8ToCp437Or(line, '?').value_or(std::move(line));
}

}  // namespace

DropFileLines::DropFileLines(std::string_view bytes) {
    const std::size_t end = bytes.find(kCtrlZ);
    if (end != std::string_view::npos) {
        bytes = bytes.substr(0, end);
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            lines_.push_back(AsCp437(std::string(WithoutTrailingBlanks(bytes.substr(start)))));
            break;
        }
        lines_.push_back(
            AsCp437(std::string(WithoutTrailingBlanks(bytes.substr(start, stop - start)))));
        start = stop + 1;
        if (bytes[stop] == '\r' && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
}

std::optional<std::string_view> DropFileLines::Line(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > lines_.size()) {
        return std::nullopt;
    }
    return lines_[static_cast<std::size_t>(n - 1)];
}

std::string DropFieldReader::Text(int line, std::string_view what) {
    if (problem_) {
        return {};
    }
    const std::optional<std::string_view> text = lines_.Line(line);
    if (!text) {
        problem_ =
            DropFileProblem{line, std::string(what) + " is missing: the file ends after line " +
                                      std::to_string(lines_.count())};
        return {};
    }
    return std::string(*text);
}

std::int32_t DropFieldReader::Number(int line, std::string_view what) {
    const std::string text = Text(line, what);
    if (problem_) {
        return 0;
    }
    const std::optional<std::int32_t> number = WholeNumber(text);
    if (!number) {
        Reject(line, std::string(what) + " " + QuotedValue(text) + " is not a number");
        return 0;
    }
    return *number;
}

std::int32_t DropFieldReader::NumberIn(int line, std::string_view what, std::int32_t low,
                                       std::int32_t high) {
    const std::int32_t number = Number(line, what);
    if (problem_) {
        return 0;
    }
    if (number < low || number > high) {
        Reject(line, std::string(what) + " " + std::to_string(number) + " is not " +
                         std::to_string(low) + " to " + std::to_string(high));
        return 0;
    }
    return number;
}

void DropFieldReader::Reject(int line, std::string what) {
    if (!problem_) {
        problem_ = DropFileProblem{line, std::move(what)};
    }
}

std::string QuotedValue(std::string_view value) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < value.size() && i < kQuotedLength; ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        quoted += byte < 0x20 || byte == 0x7F ? '?' : value[i];
    }
    if (value.size() > kQuotedLength) {
        quoted += "...";
    }
    return quoted + "\"";
}

std::optional<std::int32_t> WholeNumber(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::int32_t> ComPortNumber(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.back() == ':') {
        text.remove_suffix(1);
    }
    if (text.size() < 4 || UpperCase(Text(text.substr(0, 3))) != "COM") {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(3);
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return WholeNumber(digits);
}

}  // namespace kit::session
