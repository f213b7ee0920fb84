#include "tools/boardfile/record_kind.h"

#include <cctype>

#include "kit/session/board_records.h"
#include "tools/boardfile/string_table_text.h"

namespace boardfile {
namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

template <class Record>
BuiltRecord Build(std::string_view text) {
    kit::session::field_text::ParsedRecord<Record> parsed =
        kit::session::field_text::ParseFieldText<Record>(text);
    BuiltRecord built;
    if (!parsed.errors.empty()) {
        built.errors = std::move(parsed.errors);
        return built;
    }
    built.bytes.assign(Record::recordSize, 0);
    kit::session::record_codec::EncodeRecord(parsed.record, built.bytes);
    return built;
}

template <class Record>
std::optional<std::string> Show(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < Record::recordSize) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> first = bytes.first(Record::recordSize);
    Record record{};
    kit::session::record_codec::DecodeRecord(first, record);

    std::vector<std::uint8_t> rebuilt(Record::recordSize, 0);
    kit::session::record_codec::EncodeRecord(record, rebuilt);
    std::size_t hidden = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] != rebuilt[i]) {
            ++hidden;
        }
    }

    std::string text;
    if (hidden > 0) {
        text += "# bytes not shown (outside the fields or behind a text's length): " +
                std::to_string(hidden) + "; written back from this text they become zero\n";
    }
    if (bytes.size() > Record::recordSize) {
        text += "# the file goes on after the record; only the record is shown\n";
    }
    return text + kit::session::field_text::PrintFieldText(record);
}

}  // namespace

std::optional<RecordKind> KindFromWord(std::string_view word) {
    if (word == "config") {
        return RecordKind::config;
    }
    if (word == "drop") {
        return RecordKind::drop;
    }
    if (word == "node") {
        return RecordKind::node;
    }
    if (word == "strings") {
        return RecordKind::strings;
    }
    return std::nullopt;
}

std::optional<RecordKind> KindFromFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    const std::string_view base = std::string_view(name).substr(0, name.find('.'));
    if (base.size() == name.size()) {
        return std::nullopt;  // no extension: not a node file
    }
    if (base == "CONFIG") {
        return RecordKind::config;
    }
    if (base == "DESDOOR" || base == "SXDOOR") {
        return RecordKind::drop;
    }
    if (base == "NODE") {
        return RecordKind::node;
    }
    if (base.size() > 4 && base.starts_with("STRS") &&
        base.find_first_not_of("0123456789", 4) == std::string_view::npos) {
        return RecordKind::strings;
    }
    return std::nullopt;
}

std::size_t RecordSize(RecordKind kind) {
    switch (kind) {
        case RecordKind::config:
            return kit::session::BoardConfig::recordSize;
        case RecordKind::drop:
            return kit::session::DropRecord::recordSize;
        case RecordKind::node:
            return kit::session::NodeRecord::recordSize;
        case RecordKind::strings:
            return kStringTableEntries * kit::session::StringTableEntry::recordSize;
    }
    return 0;
}

std::string_view KindDescription(RecordKind kind) {
    switch (kind) {
        case RecordKind::config:
            return "node configuration";
        case RecordKind::drop:
            return "drop record";
        case RecordKind::node:
            return "node status record";
        case RecordKind::strings:
            return "string table";
    }
    return "";
}

BuiltRecord BuildRecord(RecordKind kind, std::string_view text) {
    switch (kind) {
        case RecordKind::config:
            return Build<kit::session::BoardConfig>(text);
        case RecordKind::drop:
            return Build<kit::session::DropRecord>(text);
        case RecordKind::node:
            return Build<kit::session::NodeRecord>(text);
        case RecordKind::strings:
            return BuildStringTable(text);
    }
    return {};
}

std::optional<std::string> ShowRecord(RecordKind kind, std::span<const std::uint8_t> bytes) {
    switch (kind) {
        case RecordKind::config:
            return Show<kit::session::BoardConfig>(bytes);
        case RecordKind::drop:
            return Show<kit::session::DropRecord>(bytes);
        case RecordKind::node:
            return Show<kit::session::NodeRecord>(bytes);
        case RecordKind::strings:
            return ShowStringTable(bytes);
    }
    return {};
}

}  // namespace boardfile
