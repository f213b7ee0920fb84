#pragma once

// Code page 437, the PC's character set, and its Unicode forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dos {

// The glyph a PC screen shows for a byte, the control range included (01h is a smiling face).
char32_t Cp437Glyph(std::uint8_t byte);

// The byte whose glyph is code point c; ASCII stays as it is. Nothing when no byte shows c.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

// Each byte as the UTF-8 form of its glyph. With keepControls, bytes below 20h
// stay the control characters they are (for text lines rather than screen cells).
std::string Cp437ToUtf8(std::string_view bytes, bool keepControls = true);

// Appends the UTF-8 form of code point c.
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 text as code page 437 bytes; nothing when a character has no byte or
// the UTF-8 is malformed.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);
// The same, with unmapped in place of a character that has no byte; nothing
// only when the UTF-8 is malformed.
std::optional<std::string> Utf8ToCp437Or(std::string_view utf8, char unmapped);

}  // namespace platform::dos
