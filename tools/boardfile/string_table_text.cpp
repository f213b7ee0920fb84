#include "tools/boardfile/string_table_text.h"

#include <algorithm>
#include <charconv>

#include "kit/session/board_records.h"
#include "kit/session/field_text.h"
#include "kit/session/field_value.h"

namespace boardfile {

using kit::session::field_text::Assignment;
using kit::session::field_text::FieldTextError;
using kit::session::field_text::FieldValue;
using kit::session::field_text::FormatText;
using kit::session::field_text::ParseText;
using kit::session::field_text::SplitFieldText;
using kit::session::field_text::SplitText;

namespace {

constexpr std::size_t kEntrySize = kit::session::StringTableEntry::recordSize;
constexpr std::size_t kTextCapacity = kEntrySize - 1;

// The entry number a line names, 1 to 200; nothing for any other name.
std::optional<std::size_t> EntryNumber(const Assignment& assignment) {
    std::size_t number = 0;
    const std::string& name = assignment.name;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (assignment.index >= 0 || error != std::errc() || end != name.data() + name.size() ||
        number < 1 || number > kStringTableEntries) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

BuiltRecord BuildStringTable(std::string_view text) {
    kit::session::field_text::SplitText split = kit::session::field_text::SplitFieldText(text);
    std::vector<std::uint8_t> bytes(kStringTableEntries * kEntrySize, 0);
    for (const Assignment& assignment : split.assignments) {
        const std::optional<std::size_t> number = EntryNumber(assignment);
        if (!number) {
            split.errors.push_back(
                {assignment.line, assignment.field, "not an entry number (1 to 200)"});
            continue;
        }
        std::string entry;
        if (std::optional<std::string> error =
                ParseText(FieldValue{assignment.value, assignment.quoted}, kTextCapacity, entry)) {
            split.errors.push_back({assignment.line, assignment.field, std::move(*error)});
            continue;
        }
        const std::size_t at = (*number - 1) * kEntrySize;
        bytes[at] = static_cast<std::uint8_t>(entry.size());
        std::copy(entry.begin(), entry.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
    BuiltRecord built;
    if (split.errors.empty()) {
        built.bytes = std::move(bytes);
    } else {
        std::stable_sort(
            split.errors.begin(), split.errors.end(),
            [](const FieldTextError& a, const FieldTextError& b) { return a.line < b.line; });
        built.errors = std::move(split.errors);
    }
    return built;
}

std::optional<std::string> ShowStringTable(std::span<const std::uint8_t> bytes) {
    const std::size_t records = std::min(bytes.size() / kEntrySize, kStringTableEntries);
    if (records == 0) {
        return std::nullopt;
    }
    std::string text;
    if (bytes.size() != records * kEntrySize) {
        text += "# only the first " + std::to_string(records) + " whole entries are shown\n";
    }
    for (std::size_t k = 0; k < records; ++k) {
        const std::span<const std::uint8_t> record = bytes.subspan(k * kEntrySize, kEntrySize);
        const std::size_t length = record[0];
        if (length == 0) {
            continue;
        }
        const std::string entry(record.begin() + 1,
                                record.begin() + 1 + static_cast<std::ptrdiff_t>(length));
        text += std::to_string(k + 1) + " = " + kit::session::field_text::FormatText(entry) + "\n";
    }
    return text;
}

}  // namespace boardfile
