#include "kit/output/screen_save.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "kit/output/door.h"
#include "kit/session/session.h"
#include "platform/screen/text_screen.h"

namespace kit::output {

std::size_t ScreenSaveSize(Door& door) {
    const std::array<std::pair<session::Flag, std::size_t>, 6> modes{
        {{door.session.config.screen25, 25},
         {door.session.config.screen30, 30},
         {door.session.config.screen34, 34},
         {door.session.config.screen43, 43},
         {door.session.config.screen50, 50},
         {door.session.config.screen60, 60}}};
    constexpr std::size_t bytesPerLine =
        platform::screen::kScreenColumns * platform::screen::kBytesPerCell;
    for (const auto& [flag, lines] : modes) {
        if (flag != 0) {
            return lines * bytesPerLine;
        }
    }
    return std::min(door.session.screen.CellBytes(), ScreenSaveBlock::cellBytes);
}

void SaveScreen(Door& door, ScreenSaveSlot& slot) {
    const platform::screen::TextScreen& screen = door.session.screen;
    auto block = std::make_unique<ScreenSaveBlock>();
    // Rows the save does not cover come back as blanks rather than as
    // whatever the block held before.
    for (std::size_t i = 0; i < ScreenSaveBlock::cellBytes; i += platform::screen::kBytesPerCell) {
        block->bytes[i] = ' ';
        block->bytes[i + 1] = platform::screen::kNormalAttribute;
    }
    screen.ReadCellBytes(std::span(block->bytes).first(ScreenSaveSize(door)));
    block->bytes[ScreenSaveBlock::columnByte] = static_cast<std::uint8_t>(screen.CursorColumn());
    block->bytes[ScreenSaveBlock::rowByte] = static_cast<std::uint8_t>(screen.CursorRow());
    slot = std::move(block);
}

void RestoreScreen(Door& door, ScreenSaveSlot& slot) {
    if (!slot) {
        return;
    }
    platform::screen::TextScreen& screen = door.session.screen;
    const std::span<const std::uint8_t> saved(slot->bytes);
    screen.WriteCellBytes(saved.first(ScreenSaveSize(door)));
    screen.MoveCursor(slot->bytes[ScreenSaveBlock::columnByte],
                      slot->bytes[ScreenSaveBlock::rowByte]);
    slot.reset();
}

}  // namespace kit::output
