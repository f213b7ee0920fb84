// A small program on the local console for the end-to-end tests: it draws a
// known screen or reports the keys it decodes, and ends normally or by signal.
//
//   console_probe screen <pidfile>        draw the test screen, end on 'q'
//   console_probe keys <pidfile> <out>    write each key byte to out (decimal, a line each), end on
//   'q'; 'o' overflows the stack

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/process/program_exit.h"
#include "platform/screen/local_console.h"
#include "platform/screen/text_screen.h"

namespace {

void Put(platform::screen::TextScreen& screen, int row, int column, std::uint8_t character,
         std::uint8_t attribute) {
    screen.MoveCursor(column + 1, row + 1);
    screen.WriteAtCursor(character, attribute);
}

void Text(platform::screen::TextScreen& screen, int row, int column, std::string_view text,
          std::uint8_t attribute) {
    for (const char c : text) {
        Put(screen, row, column++, static_cast<std::uint8_t>(c), attribute);
    }
}

void DrawTestScreen(platform::screen::TextScreen& screen) {
    Text(screen, 0, 0, "COLOURS", 0x07);
    for (int colour = 0; colour < 16; ++colour) {
        Put(screen, 1, colour, static_cast<std::uint8_t>('A' + colour),
            static_cast<std::uint8_t>(colour));
        if (colour < 8) {
            Put(screen, 2, colour, static_cast<std::uint8_t>('a' + colour),
                static_cast<std::uint8_t>(colour << 4 | 0x07));
        }
    }
    constexpr std::array<std::uint8_t, 17> kBoxes = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC,
                                                     0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9,
                                                     0xC5, 0xB0, 0xB1, 0xB2, 0xDB};
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        Put(screen, 3, static_cast<int>(i), kBoxes[i], 0x0F);
    }
    Put(screen, 4, 0, 'B', 0x8E);    // blinking yellow on black
    Put(screen, 24, 79, '*', 0x1F);  // the last cell: no scroll
    screen.MoveCursor(21, 11);       // cursor at row 10, column 20 (0-based)
}

volatile int g_deepest = 1 << 30;

// Fills the stack until it overflows: the fault's handler must then run on a
// stack of its own.
int Deeper(int depth) {
    volatile char room[4096];
    room[0] = static_cast<char>(depth);
    return depth < g_deepest ? Deeper(depth + 1) + room[0] : 0;
}

void WritePid(const char* path) {
    std::ofstream(path) << ::getpid() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: console_probe screen|keys <pidfile> [out]\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    platform::screen::TextScreen screen;
    platform::screen::LocalConsole console(screen, platform::screen::OpenProcessConsole());
    platform::process::AddClosingLine("Probe closing.");
    if (mode == "screen") {
        DrawTestScreen(screen);
    } else {
        Text(screen, 0, 0, "KEYS", 0x07);
    }
    console.Flush();
    WritePid(argv[2]);
    std::ofstream out;
    if (mode == "keys" && argc > 3) {
        out.open(argv[3]);
    }
    while (true) {
        const std::uint8_t key = console.ReadKey();
        if (out.is_open()) {
            out << int{key} << '\n' << std::flush;
        }
        if (mode == "keys" && key == 'o') {
            Deeper(0);
        }
        if (key == 'q' || (console.Headless() && key == 27)) {
            break;
        }
    }
    platform::process::EndProgram(0);
}
