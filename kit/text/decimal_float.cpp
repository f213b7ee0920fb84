#include "kit/text/decimal_float.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kit::text {

namespace {

bool Negative(double value) {
    return (std::bit_cast<unsigned long long>(value) >> 63) != 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool NamesSpecialValueStart(std::string_view text) {
    return (text[0] | 0x20) == 'n' && (text[1] | 0x20) == 'a' && (text[2] | 0x20) == 'n' &&
           text[3] == '(';
}

bool NamesSpecialValue(std::string_view text) {
    const auto sameLetters = [&](std::string_view name) {
        return text.size() == name.size() &&
               std::equal(text.begin(), text.end(), name.begin(),
                          [](char a, char b) { return static_cast<char>(a | 0x20) == b; });
    };
    if (sameLetters("inf") || sameLetters("infinity") || sameLetters("nan")) {
        return true;
    }
    // "nan(" letters, digits and underscores ")"
    if (text.size() < 5 || !NamesSpecialValueStart(text) || text.back() != ')') {
        return false;
    }
    const std::string_view inner = text.substr(4, text.size() - 5);
    return std::all_of(inner.begin(), inner.end(), [](char c) {
        return IsDigit(c) || c == '_' ||
               (static_cast<char>(c | 0x20) >= 'a' && static_cast<char>(c | 0x20) <= 'z');
    });
}

// Digits, at most one point, at least one digit, then "e" with an optional
// sign and at least one digit.
bool IsDecimalNumber(std::string_view text) {
    std::size_t at = 0;
    std::size_t digits = 0;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const std::size_t exponentStart = at;
        while (at < text.size() && IsDigit(text[at])) {
            ++at;
        }
        if (at == exponentStart) {
            return false;
        }
    }
    return at == text.size();
}

// value in exponent form with the given number of significant digits: its
// digits without the point and its decimal exponent.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits ScientificDigits(double value, int significant) {
    char buffer[48];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
    const std::string_view text(buffer, static_cast<std::size_t>(std::max(length, 0)));
    Digits result;
    const std::size_t e = text.find('e');
    for (const char c : text.substr(0, e)) {
        if (IsDigit(c)) {
            result.digits += c;
        }
    }
    result.exponent = std::atoi(buffer + e + 1);
    return result;
}

// A whole value in plain form is written with all its digits, as printf's
// "%.0f" does: the exact value, not the shortest digits followed by zeros.
std::string PlainForm(const Digits& d, double magnitude) {
    const int count = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    if (d.exponent >= count - 1) {
        char buffer[320];
        const int length = std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
        return std::string(buffer, static_cast<std::size_t>(std::max(length, 0)));
    }
    const auto point = static_cast<std::size_t>(d.exponent + 1);
    return d.digits.substr(0, point) + "." + d.digits.substr(point);
}

std::string ExponentForm(const Digits& d) {
    std::string text(1, d.digits.front());
    if (d.digits.size() > 1) {
        text += "." + d.digits.substr(1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  d.exponent < 0 ? -d.exponent : d.exponent);
    return text + exponent;
}

}  // namespace

std::optional<DecimalFloat> ReadDecimalFloat(std::string_view text) {
    const std::string_view unsigned_ = text.starts_with('-') ? text.substr(1) : text;
    if (!IsDecimalNumber(unsigned_) && !NamesSpecialValue(unsigned_)) {
        return std::nullopt;
    }
    const std::string terminated(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(terminated.c_str(), &end);
    if (end != terminated.c_str() + terminated.size()) {
        return std::nullopt;
    }
    // As out of range count only what overflows or vanishes to zero; a
    // subnormal keeps its value.
    const bool lost =
        value == 0.0 || value > 1.7976931348623157e308 || value < -1.7976931348623157e308;
    return DecimalFloat{value, errno == ERANGE && lost};
}

std::string ShortestDecimal(double value) {
    if (value != value) {
        return Negative(value) ? "-nan" : "nan";
    }
    const std::string sign = Negative(value) ? "-" : "";
    if (value == 0.0) {
        return sign + "0";
    }
    const double magnitude = Negative(value) ? -value : value;
    if (magnitude > 1.7976931348623157e308) {
        return sign + "inf";
    }
    // The fewest digits that read back; 17 always do.
    Digits digits;
    for (int significant = 1; significant <= 17; ++significant) {
        digits = ScientificDigits(magnitude, significant);
        if (std::strtod((digits.digits.substr(0, 1) + "." + digits.digits.substr(1) + "e" +
                         std::to_string(digits.exponent))
                            .c_str(),
                        nullptr) == magnitude) {
            break;
        }
    }
    while (digits.digits.size() > 1 && digits.digits.back() == '0') {
        digits.digits.pop_back();
    }
    const std::string plain = PlainForm(digits, magnitude);
    const std::string exponent = ExponentForm(digits);
    return sign + (exponent.size() < plain.size() ? exponent : plain);
}

}  // namespace kit::text
