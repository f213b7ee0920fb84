#include "kit/session/string_table.h"

#include <array>
#include <optional>
#include <span>

#include "kit/session/board_files.h"
#include "kit/session/session.h"
#include "kit/text/text_functions.h"
#include "platform/dos/dos_file.h"

namespace kit::session {

namespace {

constexpr int kEntries = 200;
constexpr int kEntriesThatMustBeThere = 150;

// Where entry n lives: its block's first entry number and the block itself.
// nullptr when n is out of range or the block was never allocated.
StringTableEntry* EntrySlot(Session& session, int n) {
    if (!session.record || n < 1 || n > kEntries) {
        return nullptr;
    }
    auto pick = [n](auto& block, int first) -> StringTableEntry* {
        if (!block) {
            return nullptr;
        }
        const auto index = static_cast<std::size_t>(n - first);
        return index < block->size() ? &(*block)[index] : nullptr;
    };
    if (n <= 50) {
        return pick(session.record->stringBlock1, 1);
    }
    if (n <= 99) {
        return pick(session.record->stringBlock2, 51);
    }
    if (n <= 150) {
        return pick(session.record->stringBlock3, 100);
    }
    return pick(session.record->stringBlock4, 151);
}

}  // namespace

std::string StringTableFileName(Session& session) {
    return session.config.systemDir.str() + "\\STRS" +
           text::IntToText(static_cast<std::int16_t>(session.drop.language), 0).str() + "." +
           NodeExtension(session);
}

std::uint8_t LoadStringTable(Session& session) {
    const std::string name = StringTableFileName(session);
    platform::dos::DosError error = platform::dos::DosError::none;
    std::optional<platform::dos::RecordFile> file = platform::dos::RecordFile::Open(
        name, StringTableEntry::recordSize, platform::dos::OpenMode::read, error);
    if (!file) {
        return static_cast<std::uint8_t>(error);
    }
    const std::size_t wholeRecords = file->RecordCount();
    std::array<std::uint8_t, StringTableEntry::recordSize> record{};
    for (int n = 1; n <= kEntries; ++n) {
        // Beyond entry 150 a short file is tolerated: reading stops there.
        if (n > kEntriesThatMustBeThere && wholeRecords < static_cast<std::size_t>(n)) {
            return 1;
        }
        file->Read(record);  // ends the program when the file is too short
        if (StringTableEntry* slot = EntrySlot(session, n)) {
            *slot = StringTableEntry::FromRecord(record);
        }
    }
    return 0;
}

Text GetString(Session& session, std::int16_t n) {
    if (n < 1 || n > kEntries) {
        return Text(kStringIndexError);
    }
    const StringTableEntry* slot = EntrySlot(session, n);
    return slot ? *slot : Text();
}

void StoreString(Session& session, std::int16_t n, const Text& text) {
    if (StringTableEntry* slot = EntrySlot(session, n)) {
        *slot = text;
    }
}

}  // namespace kit::session
