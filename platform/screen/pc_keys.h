/*
 * Names the second byte of two-byte keys as plain constants. Some groups are consecutive and can
 * be computed from their first member, as TerminfoKeys does with kF1 + n; others have gaps and
 * must be used by name.
 */
#pragma once

// The PC keyboard's scan codes: a key without a character reaches a program
// as 0 followed by one of these. The console's key decoding writes them and
// the door's key handling reads them.

#include <array>
#include <cstdint>

namespace platform::screen::scan {

constexpr std::uint8_t kShiftTab = 15;

// The codes follow the rows of the keyboard, not the alphabet: Q to P are 16 to 25, A to L 30 to
// 38, Z to M 44 to 50. To go from a letter to its code, index kAltLetters with letter - 'A'; 'C'
// gives index 2, which holds 46.
constexpr std::uint8_t kAltQ = 16;
constexpr std::uint8_t kAltW = 17;
constexpr std::uint8_t kAltE = 18;
constexpr std::uint8_t kAltR = 19;
constexpr std::uint8_t kAltT = 20;
constexpr std::uint8_t kAltY = 21;
constexpr std::uint8_t kAltU = 22;
constexpr std::uint8_t kAltI = 23;
constexpr std::uint8_t kAltO = 24;
constexpr std::uint8_t kAltP = 25;
constexpr std::uint8_t kAltA = 30;
constexpr std::uint8_t kAltS = 31;
constexpr std::uint8_t kAltD = 32;
constexpr std::uint8_t kAltF = 33;
constexpr std::uint8_t kAltG = 34;
constexpr std::uint8_t kAltH = 35;
constexpr std::uint8_t kAltJ = 36;
constexpr std::uint8_t kAltK = 37;
constexpr std::uint8_t kAltL = 38;
constexpr std::uint8_t kAltZ = 44;
constexpr std::uint8_t kAltX = 45;
constexpr std::uint8_t kAltC = 46;
constexpr std::uint8_t kAltV = 47;
constexpr std::uint8_t kAltB = 48;
constexpr std::uint8_t kAltN = 49;
constexpr std::uint8_t kAltM = 50;

// Alt with the letters A to Z, in the order of the alphabet.
constexpr std::array<std::uint8_t, 26> kAltLetters = {
    kAltA, kAltB, kAltC, kAltD, kAltE, kAltF, kAltG, kAltH, kAltI, kAltJ, kAltK, kAltL, kAltM,
    kAltN, kAltO, kAltP, kAltQ, kAltR, kAltS, kAltT, kAltU, kAltV, kAltW, kAltX, kAltY, kAltZ,
};

// F1 to F10 are consecutive, so F10 is 59 + 9 = 68. F11 and F12 lie apart at 133 and 134 and
// cannot be reached by counting on.
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF2 = 60;
constexpr std::uint8_t kF3 = 61;
constexpr std::uint8_t kF4 = 62;
constexpr std::uint8_t kF5 = 63;
constexpr std::uint8_t kF6 = 64;
constexpr std::uint8_t kF7 = 65;
constexpr std::uint8_t kF8 = 66;
constexpr std::uint8_t kF9 = 67;
constexpr std::uint8_t kF10 = 68;

// This group has gaps at 74, 76 and 78. The values also overlap with characters: 72 means Up only
// after a 0, and is the letter H on its own.
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPageUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPageDown = 81;
constexpr std::uint8_t kInsert = 82;
constexpr std::uint8_t kDelete = 83;

// Shift and Ctrl each keep the order of F1 to F10, so Ctrl-F3 is 94 + 2 = 96.
constexpr std::uint8_t kShiftF1 = 84;
constexpr std::uint8_t kShiftF2 = 85;
constexpr std::uint8_t kShiftF3 = 86;
constexpr std::uint8_t kShiftF4 = 87;
constexpr std::uint8_t kShiftF5 = 88;
constexpr std::uint8_t kShiftF6 = 89;
constexpr std::uint8_t kShiftF7 = 90;
constexpr std::uint8_t kShiftF8 = 91;
constexpr std::uint8_t kShiftF9 = 92;
constexpr std::uint8_t kShiftF10 = 93;
constexpr std::uint8_t kCtrlF1 = 94;
constexpr std::uint8_t kCtrlF2 = 95;
constexpr std::uint8_t kCtrlF3 = 96;
constexpr std::uint8_t kCtrlF4 = 97;
constexpr std::uint8_t kCtrlF5 = 98;
constexpr std::uint8_t kCtrlF6 = 99;
constexpr std::uint8_t kCtrlF7 = 100;
constexpr std::uint8_t kCtrlF8 = 101;
constexpr std::uint8_t kCtrlF9 = 102;
constexpr std::uint8_t kCtrlF10 = 103;
// Zero comes after nine, as on the keyboard: digit d from 1 to 9 is 119 + d.
constexpr std::uint8_t kAlt1 = 120;  // Alt-1..Alt-9, Alt-0: 120..129
constexpr std::uint8_t kAlt0 = 129;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;

}  // namespace platform::screen::scan
