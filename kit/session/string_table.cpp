#include "kit/session/string_table.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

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
    constexpr std::size_t kRecord = StringTableEntry::recordSize;
    // A read takes a block of the table's records at a time (not one each),
    // into a buffer of one page: the heap keeps what start-up touched.
    constexpr int kRecordsARead = 16;
    std::vector<std::uint8_t> records;
    int firstInBuffer = 1;
    for (int n = 1; n <= kEntries; ++n) {
        // Beyond entry 150 a short file is tolerated: reading stops there.
        if (n > kEntriesThatMustBeThere && wholeRecords < static_cast<std::size_t>(n)) {
            return 1;
        }
        if (n == 1 || n - firstInBuffer == kRecordsARead) {
            // As many as the file holds, but never fewer than must be there:
            // a file too short for those ends the program as the read of
            // the first missing one does.
            const std::size_t wanted =
                static_cast<std::size_t>(std::min(kRecordsARead, kEntries - n + 1));
            const std::size_t there = wholeRecords >= static_cast<std::size_t>(n - 1)
                                          ? wholeRecords - static_cast<std::size_t>(n - 1)
                                          : 0;
            const std::size_t mustBeThere =
                n <= kEntriesThatMustBeThere ? static_cast<std::size_t>(std::min(
                                                   kEntriesThatMustBeThere - n + 1, kRecordsARead))
                                             : 0;
            records.resize(std::min(wanted, std::max(there, mustBeThere)) * kRecord);
            file->ReadRecords(records);
            firstInBuffer = n;
        }
        if (StringTableEntry* slot = EntrySlot(session, n)) {
            const std::span<const std::uint8_t> all(records);
            *slot = StringTableEntry::FromRecord(
                all.subspan(static_cast<std::size_t>(n - firstInBuffer) * kRecord, kRecord));
        }
    }
    return 0;
}

Text GetString(Session& session, std::int16_t n) {
    if (n < 1 || n > kEntries) {
        return Text(kStringIndexError);
    }
    const StringTableEntry* slot = EntrySlot(session, n);
    return slot ? Text(*slot) : Text();
}

void StoreString(Session& session, std::int16_t n, const Text& text) {
    if (StringTableEntry* slot = EntrySlot(session, n)) {
        *slot = text;
    }
}

}  // namespace kit::session
