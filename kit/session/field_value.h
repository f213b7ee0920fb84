#pragma once

// One field's value in the text form: parsed from what follows "=" on a line
// and printed back in a form that parses to the same bytes. Texts are UTF-8
// in the text form and code page 437 in the record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::session {

namespace field_text {

// The value as written: the text between the quotes when quoted, else the
// trimmed text after "=".
struct FieldValue {
    std::string_view text;
    bool quoted = false;
};

// Each parser stores the value in field and returns nothing, or returns why
// the value does not fit (field is then unchanged).
std::optional<std::string> ParseValue(FieldValue value, std::uint8_t& field);
std::optional<std::string> ParseValue(FieldValue value, std::int16_t& field);
std::optional<std::string> ParseValue(FieldValue value, std::int32_t& field);
std::optional<std::string> ParseValue(FieldValue value, char& field);
std::optional<std::string> ParseValue(FieldValue value, double& field);
// A text of at most capacity code page 437 characters, as its bytes.
std::optional<std::string> ParseText(FieldValue value, std::size_t capacity, std::string& bytes);

template <std::size_t N>
std::optional<std::string> ParseValue(FieldValue value, CountedString<N>& field) {
    std::string bytes;
    std::optional<std::string> error = ParseText(value, N, bytes);
    if (!error) {
        field = bytes;
    }
    return error;
}

std::string FormatValue(std::uint8_t field);
std::string FormatValue(std::int16_t field);
std::string FormatValue(std::int32_t field);
// Quoted, "" for the byte 0.
std::string FormatValue(char field);
// The shortest decimal form that reads back as the same number.
std::string FormatValue(double field);
// Quoted UTF-8; bytes below 20h appear as their screen glyphs so that a text
// stays on its line.
std::string FormatText(std::string_view bytes);

template <std::size_t N>
std::string FormatValue(const CountedString<N>& field) {
    return FormatText(field.view());
}

}  // namespace field_text

}  // namespace kit::session
