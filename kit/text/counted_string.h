#pragma once

// A length-prefixed text of code page 437 bytes with a fixed capacity, the
// one text type of the kit and of the board's records. Storing a longer text
// keeps its first Capacity characters; nothing ever grows past the capacity.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit::text {

template <std::size_t Capacity = 255>
class CountedString {
    static_assert(Capacity >= 1 && Capacity <= 255, "a length byte counts at most 255");

  public:
    static constexpr std::size_t capacity = Capacity;
    // Bytes the text occupies in a record: the length byte and the characters.
    static constexpr std::size_t recordSize = Capacity + 1;

    constexpr CountedString() = default;
    constexpr CountedString(std::string_view text) {
        Assign(text);
    }  // NOLINT: texts convert freely
    constexpr CountedString(const char* text) : CountedString(std::string_view(text)) {}
    template <std::size_t Other>
    constexpr CountedString(const CountedString<Other>& other) {  // NOLINT: widths convert freely
        Assign(other.view());
    }

    template <std::size_t Other>
    constexpr CountedString& operator=(const CountedString<Other>& other) {
        Assign(other.view());
        return *this;
    }
    constexpr CountedString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    constexpr CountedString& operator=(const char* text) { return *this = std::string_view(text); }

    constexpr void Assign(std::string_view text) {
        length_ = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
        std::copy_n(text.begin(), length_, chars_.begin());
    }

    // Appends what fits; the rest is dropped.
    constexpr CountedString& Append(std::string_view text) {
        const std::size_t room = Capacity - length_;
        const std::size_t taken = std::min(room, text.size());
        std::copy_n(text.begin(), taken, chars_.begin() + length_);
        length_ = static_cast<std::uint8_t>(length_ + taken);
        return *this;
    }
    constexpr CountedString& Append(char c) { return Append(std::string_view(&c, 1)); }
    template <std::size_t Other>
    constexpr CountedString& Append(const CountedString<Other>& other) {
        return Append(other.view());
    }
    template <class T>
    constexpr CountedString& operator+=(const T& text) {
        return Append(text);
    }

    constexpr void Clear() { length_ = 0; }
    // Keeps the first n characters (n beyond the length changes nothing).
    constexpr void Truncate(std::size_t n) {
        length_ = static_cast<std::uint8_t>(std::min<std::size_t>(n, length_));
    }

    [[nodiscard]] constexpr std::size_t size() const { return length_; }
    [[nodiscard]] constexpr bool empty() const { return length_ == 0; }
    [[nodiscard]] constexpr std::string_view view() const {
        return std::string_view(chars_.data(), length_);
    }
    [[nodiscard]] std::string str() const { return std::string(view()); }
    // 0-based; an index at or past the length reads as 0 rather than beyond the text.
    [[nodiscard]] constexpr char operator[](std::size_t i) const {
        return i < length_ ? chars_[i] : '\0';
    }
    [[nodiscard]] constexpr std::uint8_t ByteAt(std::size_t i) const {
        return static_cast<std::uint8_t>((*this)[i]);
    }
    [[nodiscard]] constexpr const char* begin() const { return chars_.data(); }
    [[nodiscard]] constexpr const char* end() const { return chars_.data() + length_; }

    // Reads the record layout: a length byte, then the characters. A length
    // above the capacity (or above the bytes present) is read as that limit.
    [[nodiscard]] static CountedString FromRecord(std::span<const std::uint8_t> field) {
        CountedString text;
        if (field.empty()) {
            return text;
        }
        const std::size_t n =
            std::min({static_cast<std::size_t>(field[0]), Capacity, field.size() - 1});
        for (std::size_t i = 0; i < n; ++i) {
            text.chars_[i] = static_cast<char>(field[1 + i]);
        }
        text.length_ = static_cast<std::uint8_t>(n);
        return text;
    }

    // Writes the length byte and the characters; the bytes behind the text
    // are left as they are. The field must hold at least the text and its length byte.
    void ToRecord(std::span<std::uint8_t> field) const {
        if (field.empty()) {
            return;
        }
        const std::size_t n = std::min<std::size_t>(length_, field.size() - 1);
        field[0] = static_cast<std::uint8_t>(n);
        for (std::size_t i = 0; i < n; ++i) {
            field[1 + i] = static_cast<std::uint8_t>(chars_[i]);
        }
    }

    template <std::size_t Other>
    constexpr bool operator==(const CountedString<Other>& other) const {
        return view() == other.view();
    }
    constexpr bool operator==(std::string_view other) const { return view() == other; }
    constexpr bool operator==(const char* other) const { return view() == std::string_view(other); }

  private:
    std::array<char, Capacity> chars_{};
    std::uint8_t length_ = 0;
};

// The kit's general text: any length a length byte can count.
using Text = CountedString<255>;

template <std::size_t A, std::size_t B>
Text operator+(const CountedString<A>& a, const CountedString<B>& b) {
    Text result(a);
    result.Append(b.view());
    return result;
}
template <std::size_t A>
Text operator+(const CountedString<A>& a, std::string_view b) {
    Text result(a);
    result.Append(b);
    return result;
}
template <std::size_t A>
Text operator+(std::string_view a, const CountedString<A>& b) {
    Text result(a);
    result.Append(b.view());
    return result;
}
template <std::size_t A>
Text operator+(const CountedString<A>& a, char b) {
    Text result(a);
    result.Append(b);
    return result;
}

}  // namespace kit::text

namespace kit {
// The kit's one text type, used by every layer and by the door.
using text::CountedString;
using text::Text;
}  // namespace kit
