#pragma once

// The record files the tool knows (the three node records and the string
// table), and the whole of writing one from its text form and showing one in it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/session/field_text.h"

namespace boardfile {

enum class RecordKind { config, drop, node, strings };

// "config", "drop", "node" or "strings".
std::optional<RecordKind> KindFromWord(std::string_view word);
// From a file's name in any letter case: CONFIG.* config, DESDOOR.* and
// SXDOOR.* drop, NODE.* node, STRS<digits>.* strings; the directories in
// front do not count.
std::optional<RecordKind> KindFromFileName(std::string_view path);

std::size_t RecordSize(RecordKind kind);
// What a record of the kind is, for messages: "node configuration".
std::string_view KindDescription(RecordKind kind);

struct BuiltRecord {
    std::vector<std::uint8_t> bytes;  // the whole record; zero outside the given fields
    std::vector<kit::session::field_text::FieldTextError> errors;  // when not empty, bytes is empty
};

BuiltRecord BuildRecord(RecordKind kind, std::string_view text);

// The text form of the first record in bytes (of a string table: its whole
// entries); nothing when bytes are fewer than a record (an entry). A leading comment says when the
// file holds bytes the fields do not show (in the runs between them, behind a
// text's length, or past the record), since writing the text back makes them zero.
std::optional<std::string> ShowRecord(RecordKind kind, std::span<const std::uint8_t> bytes);

}  // namespace boardfile
