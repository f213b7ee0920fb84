#include "kit/session/field_text.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace kit::session {

namespace field_text {
namespace {

constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Splits "name" or "name[digits]"; false when the text is neither. An index
// too large for an int is kept as the largest int, out of every table's range.
bool SplitFieldName(std::string_view field, std::string& name, int& index) {
    std::size_t end = 0;
    if (IsDigits(field)) {  // a string table's entry number
        name = std::string(field);
        index = -1;
        return true;
    }
    if (field.empty() || !IsNameStart(field[0])) {
        return false;
    }
    while (end < field.size() && IsNameChar(field[end])) {
        ++end;
    }
    name = std::string(field.substr(0, end));
    index = -1;
    if (end == field.size()) {
        return true;
    }
    const std::string_view rest = field.substr(end);
    if (rest.size() < 3 || rest.front() != '[' || rest.back() != ']') {
        return false;
    }
    const std::string_view digits = rest.substr(1, rest.size() - 2);
    if (!IsDigits(digits)) {
        return false;
    }
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (result.ec == std::errc::result_out_of_range) {
        index = std::numeric_limits<int>::max();
    }
    return true;
}

}  // namespace

std::string FormatError(std::string_view source, const FieldTextError& error) {
    std::string text = std::string(source) + ":" + std::to_string(error.line) + ": ";
    if (!error.field.empty()) {
        text += error.field + ": ";
    }
    return text + error.message;
}

std::string FieldLabel(FieldName name) {
    std::string label(name.name);
    if (name.index >= 0) {
        label += "[" + std::to_string(name.index) + "]";
    }
    return label;
}

SplitText SplitFieldText(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    SplitText split;
    std::map<std::pair<std::string, int>, int> firstLine;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            split.errors.push_back(
                {lineNumber, "", "\"" + std::string(line) + "\" is not a field = value line"});
            continue;
        }
        Assignment assignment;
        assignment.line = lineNumber;
        assignment.field = std::string(Trim(line.substr(0, equals)));
        if (!SplitFieldName(assignment.field, assignment.name, assignment.index)) {
            split.errors.push_back(
                {lineNumber, "",
                 "\"" + assignment.field + "\" is not a field name (name or name[index])"});
            continue;
        }
        const std::string_view value = Trim(line.substr(equals + 1));
        if (value.starts_with('"')) {
            if (value.size() < 2 || !value.ends_with('"')) {
                split.errors.push_back({lineNumber, assignment.field,
                                        "the quoted value has no closing quote at the line's end"});
                continue;
            }
            assignment.value = std::string(value.substr(1, value.size() - 2));
            assignment.quoted = true;
        } else {
            assignment.value = std::string(value);
        }
        const auto [first, fresh] =
            firstLine.emplace(std::pair(assignment.name, assignment.index), lineNumber);
        if (!fresh) {
            split.errors.push_back(
                {lineNumber, assignment.field,
                 "given again (first on line " + std::to_string(first->second) + ")"});
            continue;
        }
        split.assignments.push_back(std::move(assignment));
    }
    return split;
}

FieldTextError UnclaimedError(const Assignment& assignment,
                              const std::map<std::string, FieldShape, std::less<>>& shapes) {
    FieldTextError error{assignment.line, assignment.field, ""};
    const auto found = shapes.find(assignment.name);
    if (found == shapes.end()) {
        error.message = "no such field in this record";
    } else if (!found->second.table) {
        error.message = "not a table: write " + assignment.name + " without an index";
    } else {
        const std::string range = assignment.name + "[0] to " + assignment.name + "[" +
                                  std::to_string(found->second.count - 1) + "]";
        error.message = assignment.index < 0 ? "a table: give an entry, " + range
                                             : "index out of range: the entries are " + range;
    }
    return error;
}

}  // namespace field_text

}  // namespace kit::session
