#pragma once

// Byte-by-byte reading and writing of the fields of the board's fixed
// records: little-endian numbers, one-byte flags and characters, 8-byte
// floats and counted strings, each at its offset. No struct is ever laid
// over a buffer.
//
// Each record type offers VisitFields(record, visitor), which calls
//     visitor(FieldName name, std::size_t offset, Field& field)
// once for every field the kit uses, in offset order, with Field one of the
// types below. Decoding, encoding and the board-file tool are all built on
// that one list of fields.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kit/text/counted_string.h"

namespace kit::session {

// A one-byte switch: 0 = off, anything else = on (the kit itself writes 1).
using Flag = std::uint8_t;

// A field's name as the records name it; index >= 0 for an entry of a table
// (sysopMacros[3]).
struct FieldName {
    std::string_view name;
    int index = -1;
};

namespace record_codec {

// Bytes a field occupies in its record.
template <class T>
constexpr std::size_t SizeOf() {
    if constexpr (requires { T::recordSize; }) {
        return T::recordSize;
    } else {
        return sizeof(T);
    }
}

inline std::uint64_t ReadLittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset,
                                      std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
    }
    return value;
}

inline void WriteLittleEndian(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                              std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline void Decode(std::span<const std::uint8_t> bytes, std::size_t offset, std::uint8_t& field) {
    field = bytes[offset];
}
inline void Decode(std::span<const std::uint8_t> bytes, std::size_t offset, char& field) {
    field = static_cast<char>(bytes[offset]);
}
inline void Decode(std::span<const std::uint8_t> bytes, std::size_t offset, std::int16_t& field) {
    field =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(ReadLittleEndian(bytes, offset, 2)));
}
inline void Decode(std::span<const std::uint8_t> bytes, std::size_t offset, std::int32_t& field) {
    field =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(bytes, offset, 4)));
}
inline void Decode(std::span<const std::uint8_t> bytes, std::size_t offset, double& field) {
    field = std::bit_cast<double>(ReadLittleEndian(bytes, offset, 8));
}
template <std::size_t N>
void Decode(std::span<const std::uint8_t> bytes, std::size_t offset, CountedString<N>& field) {
    field = CountedString<N>::FromRecord(bytes.subspan(offset, N + 1));
}

inline void Encode(std::span<std::uint8_t> bytes, std::size_t offset, std::uint8_t field) {
    bytes[offset] = field;
}
inline void Encode(std::span<std::uint8_t> bytes, std::size_t offset, char field) {
    bytes[offset] = static_cast<std::uint8_t>(field);
}
inline void Encode(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t field) {
    WriteLittleEndian(bytes, offset, 2, static_cast<std::uint16_t>(field));
}
inline void Encode(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t field) {
    WriteLittleEndian(bytes, offset, 4, static_cast<std::uint32_t>(field));
}
inline void Encode(std::span<std::uint8_t> bytes, std::size_t offset, double field) {
    WriteLittleEndian(bytes, offset, 8, std::bit_cast<std::uint64_t>(field));
}
template <std::size_t N>
void Encode(std::span<std::uint8_t> bytes, std::size_t offset, const CountedString<N>& field) {
    field.ToRecord(bytes.subspan(offset, N + 1));
}

// Reads every field of record from bytes (which must be the record's whole size).
template <class Record>
void DecodeRecord(std::span<const std::uint8_t> bytes, Record& record) {
    VisitFields(record,
                [&](FieldName, std::size_t offset, auto& field) { Decode(bytes, offset, field); });
}

// Writes every field of record into bytes; bytes outside the fields keep their value.
template <class Record>
void EncodeRecord(const Record& record, std::span<std::uint8_t> bytes) {
    VisitFields(record, [&](FieldName, std::size_t offset, const auto& field) {
        Encode(bytes, offset, field);
    });
}

}  // namespace record_codec

}  // namespace kit::session
