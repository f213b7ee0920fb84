#include "kit/session/field_value.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "kit/text/decimal_float.h"
#include "platform/dos/cp437.h"

namespace kit::session {

namespace field_text {
namespace {

template <class Integer>
std::optional<std::string> ParseInteger(FieldValue value, Integer& field) {
    constexpr auto low = static_cast<std::int64_t>(std::numeric_limits<Integer>::min());
    constexpr auto high = static_cast<std::int64_t>(std::numeric_limits<Integer>::max());
    const std::string range = " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    const std::string_view text = value.text;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (value.quoted || text.empty() || end != text.data() + text.size() ||
        error == std::errc::invalid_argument) {
        return "\"" + std::string(text) + "\" is not a whole decimal number" + range;
    }
    if (error == std::errc::result_out_of_range || number < low || number > high) {
        return std::string(text) + " is out of range" + range;
    }
    field = static_cast<Integer>(number);
    return std::nullopt;
}

std::string ToCp437Error(std::string_view text) {
    return "\"" + std::string(text) +
           "\" holds a character outside code page 437 (or is not valid UTF-8)";
}

}  // namespace

std::optional<std::string> ParseValue(FieldValue value, std::uint8_t& field) {
    return ParseInteger(value, field);
}
std::optional<std::string> ParseValue(FieldValue value, std::int16_t& field) {
    return ParseInteger(value, field);
}
std::optional<std::string> ParseValue(FieldValue value, std::int32_t& field) {
    return ParseInteger(value, field);
}

std::optional<std::string> ParseValue(FieldValue value, char& field) {
    const std::optional<std::string> bytes = platform::dos::Utf8ToCp437(value.text);
    if (!bytes) {
        return ToCp437Error(value.text);
    }
    if (bytes->size() > 1) {
        return "\"" + std::string(value.text) + "\" is more than one character";
    }
    field = bytes->empty() ? '\0' : bytes->front();
    return std::nullopt;
}

std::optional<std::string> ParseValue(FieldValue value, double& field) {
    const std::string_view text = value.text;
    const std::optional<kit::text::DecimalFloat> number = kit::text::ReadDecimalFloat(text);
    if (value.quoted || !number) {
        return "\"" + std::string(text) + "\" is not a number";
    }
    if (number->outOfRange) {
        return std::string(text) + " is out of range for an 8-byte float";
    }
    field = number->value;
    return std::nullopt;
}

std::optional<std::string> ParseText(FieldValue value, std::size_t capacity, std::string& bytes) {
    std::optional<std::string> converted = platform::dos::Utf8ToCp437(value.text);
    if (!converted) {
        return ToCp437Error(value.text);
    }
    if (converted->size() > capacity) {
        return "text of " + std::to_string(converted->size()) +
               " characters is longer than the field's " + std::to_string(capacity);
    }
    bytes = std::move(*converted);
    return std::nullopt;
}

std::string FormatValue(std::uint8_t field) {
    return std::to_string(field);
}
std::string FormatValue(std::int16_t field) {
    return std::to_string(field);
}
std::string FormatValue(std::int32_t field) {
    return std::to_string(field);
}

std::string FormatValue(char field) {
    if (field == '\0') {
        return "\"\"";
    }
    return FormatText(std::string_view(&field, 1));
}

std::string FormatValue(double field) {
    return kit::text::ShortestDecimal(field);
}

std::string FormatText(std::string_view bytes) {
    return "\"" + platform::dos::Cp437ToUtf8(bytes, /*keepControls=*/false) + "\"";
}

}  // namespace field_text

}  // namespace kit::session
