#pragma once

// The text form of a record: one "field = value" line per field, named as the
// record's VisitFields names them (userName, textDirs[3]). Blank lines and
// lines starting with # are ignored; a field not given keeps its value.
//
// Parsing collects every problem of the text rather than stopping at the
// first, so that one run shows the sysop all of them; a record is only good
// when there are none.

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/session/field_value.h"
#include "kit/session/record_codec.h"

namespace kit::session {

namespace field_text {

struct FieldTextError {
    int line = 0;       // 1-based
    std::string field;  // as written; empty when the line names none
    std::string message;

    bool operator==(const FieldTextError&) const = default;
};

// "source:line: field: message", the form shown to the sysop.
std::string FormatError(std::string_view source, const FieldTextError& error);

// One "field = value" line of the text.
struct Assignment {
    int line = 0;
    std::string field;  // the name as written, with its index: textDirs[3]
    std::string name;   // without the index
    int index = -1;     // -1 without an index
    std::string value;  // between the quotes, or trimmed
    bool quoted = false;
    bool used = false;  // claimed by a field of the record
};

struct SplitText {
    std::vector<Assignment> assignments;
    std::vector<FieldTextError> errors;  // malformed and repeated lines
};

// The assignments of a text; malformed lines and a field given twice are errors.
SplitText SplitFieldText(std::string_view text);

// "name" or "name[index]".
std::string FieldLabel(FieldName name);

// How a field name is used in a record: a single field, or a table of count entries.
struct FieldShape {
    bool table = false;
    int count = 0;
};

// The error for an assignment no field of the record claimed.
FieldTextError UnclaimedError(const Assignment& assignment,
                              const std::map<std::string, FieldShape, std::less<>>& shapes);

template <class Record>
struct ParsedRecord {
    Record record{};
    std::vector<FieldTextError> errors;  // by line; the record is good only when empty
};

// start: the record the assignments are made over (all zero unless given).
template <class Record>
ParsedRecord<Record> ParseFieldText(std::string_view text, const Record& start = Record{}) {
    SplitText split = SplitFieldText(text);
    std::map<std::pair<std::string_view, int>, Assignment*> byField;
    for (Assignment& assignment : split.assignments) {
        byField.emplace(std::pair<std::string_view, int>(assignment.name, assignment.index),
                        &assignment);
    }

    ParsedRecord<Record> parsed;
    parsed.record = start;
    std::map<std::string, FieldShape, std::less<>> shapes;
    VisitFields(parsed.record, [&](FieldName name, std::size_t, auto& field) {
        FieldShape& shape = shapes[std::string(name.name)];
        shape.table = name.index >= 0;
        ++shape.count;
        const auto found = byField.find({name.name, name.index});
        if (found == byField.end()) {
            return;
        }
        Assignment& assignment = *found->second;
        assignment.used = true;
        if (std::optional<std::string> error =
                ParseValue(FieldValue{assignment.value, assignment.quoted}, field)) {
            split.errors.push_back({assignment.line, assignment.field, std::move(*error)});
        }
    });
    for (const Assignment& assignment : split.assignments) {
        if (!assignment.used) {
            split.errors.push_back(UnclaimedError(assignment, shapes));
        }
    }
    std::stable_sort(
        split.errors.begin(), split.errors.end(),
        [](const FieldTextError& a, const FieldTextError& b) { return a.line < b.line; });
    parsed.errors = std::move(split.errors);
    return parsed;
}

// Every field of the record, one line each, in the record's order.
template <class Record>
std::string PrintFieldText(const Record& record) {
    std::string text;
    VisitFields(record, [&](FieldName name, std::size_t, const auto& field) {
        text += FieldLabel(name);
        text += " = ";
        text += FormatValue(field);
        text += '\n';
    });
    return text;
}

}  // namespace field_text

}  // namespace kit::session
