"""The watchdog and the sysop's exit key in the built door: the wall on a
sample board, a pty as the sysop's terminal (and, for a line node, a pty pair
as COM1), the clock run fast with faketime, the closing lines and the exit
code checked."""

import os
import pathlib
import re
import subprocess
import sys
import time

import pyte
import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
from wall_door import SKRIBLET, BOARDFILE, Board, Door  # noqa: E402

FAKETIME = pathlib.Path("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1")

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE) and FAKETIME.exists()),
    reason="SKRIBLET and BOARDFILE must name the built programs, and faketime be installed")

ADD = "Do You Want To Add Something Vital "
BULLET = "\u25a0 "  # code page 437 byte FEh
# Sixty times the real pace: the five minutes of the inactivity limit take five seconds.
RATE = 60


@pytest.fixture(params=["local", "line"])
def board(request):
    made = Board(request.param)
    made.mode = request.param
    yield made
    made.remove()


@pytest.fixture
def fast_clock(monkeypatch):
    monkeypatch.setenv("LD_PRELOAD", str(FAKETIME))
    monkeypatch.setenv("FAKETIME", f"+0 x{RATE}")
    monkeypatch.setenv("FAKETIME_NO_CACHE", "1")


def start(board):
    door = Door(board, remote=board.mode == "line")
    door.expect(ADD) if door.remote else door.expect_screen(ADD.strip())
    return door


def closing_text(door):
    return door.console_raw.decode("utf-8", "replace")


def test_a_door_left_at_a_prompt_ends_with_user_timeout(board, fast_clock):
    door = start(board)
    try:
        began = time.monotonic()
        code = door.wait(timeout=60)
        waited = (time.monotonic() - began) * RATE
        assert code == 0
        assert BULLET + "User timeout" in closing_text(door)
        # Four to six minutes of the fast clock (a minute's grace for the start-up).
        assert 3 * 60 <= waited <= 7 * 60, waited
    finally:
        door.close()


def test_alt_x_ends_the_door_with_code_100(board):
    door = start(board)
    try:
        os.write(door.console_master, b"\x1bx")  # Alt-X on the sysop's xterm
        assert door.wait(timeout=20) == 100
        text = closing_text(door)
        assert BULLET + "Sysop exit." in text
        if door.remote:
            # The caller stays on line: no hang-up command reached the line.
            assert b"ATH" not in door.caller_raw
    finally:
        door.close()


def test_the_sample_time_up_screen_reads_as_plain_text(board, fast_clock):
    """The sample NOTIME.PCB is shown as it stands: no codes for the caller to see."""
    if board.mode != "line":
        pytest.skip("the caller's stream shows the screen as sent")
    shorten_time(board, 120)
    door = start(board)
    try:
        assert door.wait(timeout=60) == 0
        assert BULLET + "Usertime expired" in closing_text(door)
        shown = door.caller_raw.decode("cp437")
        assert "Your time is up." in shown
        end = shown[shown.index("Your time is up."):]
        assert "@" not in end.split("\n")[0], end[:120]
    finally:
        door.close()


def shorten_time(board, seconds):
    drop = board.root / "nodes" / "DESDOOR.1"
    form = subprocess.run([BOARDFILE, "show", "drop", str(drop)], check=True,
                          capture_output=True, text=True).stdout
    form = re.sub(r"^timeLeft = .*$", f"timeLeft = {seconds}", form, flags=re.M)
    subprocess.run([BOARDFILE, "write", "drop", "-", str(drop)], input=form, text=True,
                   check=True)


def status_minutes(door):
    """The minutes the sysop's status row shows, read from the sysop's screen."""
    screen = pyte.Screen(80, 25)
    pyte.ByteStream(screen).feed(door.console_raw)
    found = re.search(r"Time:\s*(-?\d+)", screen.display[0])
    assert found, screen.display[0]
    return int(found.group(1))


def test_the_status_row_counts_the_minutes_down_without_a_key(board, fast_clock):
    door = start(board)
    try:
        first = status_minutes(door)
        door.pump(4)  # four minutes of the fast clock, nobody typing
        assert status_minutes(door) <= first - 2
    finally:
        door.close()


def test_a_silent_chat_ends_when_the_callers_time_is_up(board, fast_clock):
    shorten_time(board, 240)
    door = start(board)
    try:
        os.write(door.console_master, b"\x1bOP")  # F1: line chat, then nobody types
        began = time.monotonic()
        assert door.wait(timeout=40) == 0
        assert (time.monotonic() - began) * RATE <= 6 * 60
        assert BULLET + "Usertime expired" in closing_text(door)
    finally:
        door.close()
