"""The sysop's terminal smaller than the door's screen: a 50-line board on a
terminal of 25 rows runs in 25 rows, and a terminal with fewer rows than the
screen always shows the row where the typing happens. The built door on a
local sample board, its pty read with pyte at the terminal's size."""

import os
import re

import pytest

from wall_door import SKRIBLET, BOARDFILE, Door

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital"
F1 = b"\x1bOP"  # line chat, on the sysop's xterm
ALT_M = b"\x1bm"  # 25 or 50 lines
NOTICE = re.compile(rb"Terminal of (\d+) rows, screen of (\d+): the view followed the cursor\.")


def fifty_lines(board):
    board.edit_record("config", "CONFIG.1", screen25=0, screen50=1)


def chat_lines(door, count):
    """Starts a line chat and types count lines in it as the sysop."""
    os.write(door.console_master, F1)
    door.pump(0.5)
    for n in range(1, count + 1):
        os.write(door.console_master, f"line {n}\r".encode())
        door.pump(0.05)
    door.pump(0.5)


def finish(door):
    os.write(door.console_master, b"\x1b")  # the chat ends, back at the question
    door.pump(0.5)
    if door.process.poll() is None:
        os.write(door.console_master, b"n\r")
    assert door.wait() == 0


def cursor_text(door):
    return door.screen.display[door.screen.cursor.y]


@pytest.mark.parametrize("rows", [24, 25])
def test_a_fifty_line_board_on_a_small_terminal_runs_in_25_rows(local_board, rows):
    fifty_lines(local_board)
    door = Door(local_board, remote=False, console_rows=rows)
    try:
        door.expect_screen(ADD)
        chat_lines(door, 30)
        shown = door.lines()
        # The text scrolls within 25 rows: the newest lines stand at the bottom.
        assert "line 30" in shown[-3:], "\n".join(shown)
        assert "line 1" not in shown
        os.write(door.console_master, b"typing")
        door.pump(0.5)
        assert cursor_text(door).startswith("typing")
        finish(door)
    finally:
        door.close()
    notices = NOTICE.findall(door.console_raw)
    assert notices == ([] if rows == 25 else [(b"24", b"25")])


@pytest.mark.parametrize("alt_m", [False, True])
def test_a_terminal_smaller_than_the_screen_shows_where_the_typing_happens(local_board, alt_m):
    door = Door(local_board, remote=False, console_rows=24)
    try:
        door.expect_screen(ADD)
        if alt_m:  # 50 lines on the 24-row terminal
            os.write(door.console_master, ALT_M)
            door.pump(0.5)
        chat_lines(door, 60 if alt_m else 30)
        os.write(door.console_master, b"typing")
        door.pump(0.5)
        assert cursor_text(door).startswith("typing")
        assert ("line 60" if alt_m else "line 30") in door.lines()
        finish(door)
    finally:
        door.close()
    notices = NOTICE.findall(door.console_raw)
    assert len(notices) == 1  # said once
    assert notices[0][0] == b"24"


def test_a_terminal_as_large_as_the_screen_shows_all_of_it(local_board):
    door = Door(local_board, remote=False, console_rows=25)
    try:
        door.expect_screen(ADD)
        assert door.lines()[0].startswith(" User:")
        chat_lines(door, 5)
        assert door.lines()[0].startswith(" User:")  # the status rows stay in view
        finish(door)
    finally:
        door.close()
    assert not NOTICE.search(door.console_raw)
