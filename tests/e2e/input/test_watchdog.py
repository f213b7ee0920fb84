"""The watchdog and the sysop's exit key in the built door: the wall on a
sample board, a pty as the sysop's terminal (and, for a line node, a pty pair
as COM1), the clock run fast with faketime, the closing lines and the exit
code checked."""

import os
import pathlib
import re
import sys
import time

import pyte
import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
from wall_door import SKRIBLET, BOARDFILE, Board, Door  # noqa: E402


pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "
BULLET = "\u25a0 "  # code page 437 byte FEh
# Thirty times the real pace: the five minutes of the inactivity limit take ten seconds.
RATE = 30
# Every program started under the fast clock starts at this moment (the board's
# logon time too): a wait that begins in minute 03 ends when minute 08 begins.
FAKE_START = "2026-06-15 12:03:01"
TIMEOUT_AFTER = 4 * 60 + 59


@pytest.fixture
def fast_clock(monkeypatch, faketime_env):
    for name, value in faketime_env.items():
        monkeypatch.setenv(name, value)
    monkeypatch.setenv("FAKETIME", f"@{FAKE_START} x{RATE}")


@pytest.fixture(params=["local", "line"])
def board(request):
    if "fast_clock" in request.fixturenames:
        request.getfixturevalue("fast_clock")  # the board's logon time on the fast clock
    made = Board(request.param)
    made.mode = request.param
    yield made
    made.remove()


@pytest.fixture
def start(board):
    """Starts the door on board up to its first prompt; every door started is
    ended after the test, whatever happened."""
    started = []

    def start_door():
        door = Door(board, remote=board.mode == "line")
        started.append(door)
        door.expect(ADD) if door.remote else door.expect_screen(ADD.strip())
        return door

    yield start_door
    for door in started:
        door.close()


def closing_text(door):
    return door.console_raw.decode("utf-8", "replace")


def test_a_door_left_at_a_prompt_ends_with_user_timeout(fast_clock, board, start):
    began = time.monotonic()
    door = start()
    assert (time.monotonic() - began) * RATE < 59, "start-up took the door's first minute"
    code = door.wait(timeout=60)
    waited = (time.monotonic() - began) * RATE
    assert code == 0
    assert BULLET + "User timeout" in closing_text(door)
    # 12:03:01 to 12:08:00 of the fast clock, and the moment the end itself takes
    # (a line node's hang-up most); a limit a minute off is outside.
    assert TIMEOUT_AFTER <= waited <= TIMEOUT_AFTER + 45, waited


def test_alt_x_ends_the_door_with_code_100(start):
    door = start()
    os.write(door.console_master, b"\x1bx")  # Alt-X on the sysop's xterm
    assert door.wait(timeout=20) == 100
    text = closing_text(door)
    assert BULLET + "Sysop exit." in text
    if door.remote:
        # The caller stays on line: no hang-up command reached the line.
        assert b"ATH" not in door.caller_raw


# The caller's stream shows the screen as it was sent: a line node only.
@pytest.mark.parametrize("board", ["line"], indirect=True)
def test_the_sample_time_up_screen_reads_as_plain_text(fast_clock, board, start):
    """The sample NOTIME.PCB is shown as it stands: no codes for the caller to see."""
    shorten_time(board, 120)
    door = start()
    assert door.wait(timeout=60) == 0
    assert BULLET + "Usertime expired" in closing_text(door)
    shown = door.caller_raw.decode("cp437")
    assert "Your time is up." in shown
    end = shown[shown.index("Your time is up."):]
    assert "@" not in end.split("\n")[0], end[:120]


def shorten_time(board, seconds):
    board.edit_record("drop", "nodes/DESDOOR.1", timeLeft=seconds)


def status_minutes(door):
    """The minutes the sysop's status row shows, read from the sysop's screen."""
    screen = pyte.Screen(80, 25)
    pyte.ByteStream(screen).feed(door.console_raw)
    found = re.search(r"Time:\s*(-?\d+)", screen.display[0])
    assert found, screen.display[0]
    return int(found.group(1))


def test_the_status_row_counts_the_minutes_down_without_a_key(fast_clock, board, start):
    door = start()
    first = status_minutes(door)
    door.pump(4 * 60 / RATE)  # four minutes of the fast clock, nobody typing
    assert status_minutes(door) <= first - 2


def test_a_silent_chat_ends_when_the_callers_time_is_up(fast_clock, board, start):
    shorten_time(board, 240)
    door = start()
    os.write(door.console_master, b"\x1bOP")  # F1: line chat, then nobody types
    began = time.monotonic()
    assert door.wait(timeout=40) == 0
    assert (time.monotonic() - began) * RATE <= 6 * 60
    assert BULLET + "Usertime expired" in closing_text(door)
