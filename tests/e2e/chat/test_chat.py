"""The sysop breaks into the wall's first question with a chat: the built
door on a sample board, a pty as the sysop's terminal, a pty pair as COM1,
pyte reading the caller's screen, the activity log checked afterwards."""

import os
import sys
import time
import pathlib

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
from wall_door import SKRIBLET, BOARDFILE, Board, Door  # noqa: E402

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "
THANKS = "THANX FOR USiNG SKRIBLET BY MoRDaX"
F1 = b"\x1bOP"  # xterm's F1 and F3 on the sysop's terminal
F3 = b"\x1bOR"


@pytest.fixture
def board():
    board = Board("line")
    text = board.root / "text"
    (text / "CHATSTAR.PCB").write_bytes(b"@X0FThe sysop breaks in.\r\n")
    (text / "CHATEND.PCB").write_bytes(b"@X07Back to the wall.\r\n")
    (text / "SPLIT.PCB").write_bytes(b"@CLS@@X07" + b"-" * 79 + b"\r\n")
    (board.root / "system" / "WORDWRAP.CFG").write_bytes(b"BTW by_the_way\r\n")
    yield board
    board.remove()


@pytest.fixture
def door(board):
    door = Door(board, remote=True)
    yield door
    door.close()


def sysop(door, keys):
    os.write(door.console_master, keys)


def wait_for_screen(door, text, timeout=10):
    end = time.monotonic() + timeout
    while text not in "\n".join(door.screen.display):
        assert time.monotonic() < end, f"{text!r} not on the caller's screen:\n" + \
            "\n".join(door.lines())
        door.pump(0.1)


def colour_of(door, text):
    """The foreground colour and boldness of the first character of text."""
    for y, line in enumerate(door.screen.display):
        x = line.find(text)
        if x >= 0:
            char = door.screen.buffer[y][x]
            return char.fg, char.bold
    raise AssertionError(f"{text!r} not on the screen")


def log(board):
    return (board.root / "logs" / "LOG1.TXT").read_bytes().decode("cp437")


def test_line_chat_at_the_first_question(board, door):
    door.expect(ADD)
    sysop(door, F1)
    door.expect("The sysop breaks in.")
    # An arrow key types nothing; DEL, today's Backspace, erases the X.
    door.send("hello \x1b[AX\x7f")
    wait_for_screen(door, "hello")
    door.pump(0.3)
    sysop(door, b"hi btw")
    wait_for_screen(door, "hello hi by the way")
    assert colour_of(door, "hello") == ("cyan", True)
    assert colour_of(door, "hi by") == ("brown", True)  # yellow: bright brown
    sysop(door, F1)
    door.expect("Back to the wall.")
    # The question got Enter: an empty answer, so the caller leaves.
    door.expect(THANKS)
    assert door.wait() == 0
    lines = log(board)
    assert "  Sysop started linechat.\r\n" in lines
    assert "  Sysop ended linechat.\r\n" in lines
    assert lines.index("started linechat") < lines.index("ended linechat")


def test_split_chat_gives_each_side_a_window(board, door):
    door.expect(ADD)
    sysop(door, F3)
    door.expect("Sample Caller")
    sysop(door, b"sysop here")
    wait_for_screen(door, "sysop here")
    door.send("caller here")
    wait_for_screen(door, "caller here")
    lines = door.lines()
    assert lines[1] == " sysop here"
    assert lines[11] == " caller here"
    assert lines[10].startswith(" " * 59 + "Sample Sysop")
    assert lines[0] == "-" * 79
    door.send("\x1b")  # the caller's Escape ends nothing
    sysop(door, b"\r")
    door.pump(0.5)
    assert door.process.poll() is None
    assert (door.screen.cursor.x, door.screen.cursor.y) == (12, 11)
    sysop(door, F1)
    door.expect(THANKS)
    assert door.wait() == 0
    assert "  Sysop ended splitchat.\r\n" in log(board)


def test_split_chat_on_the_sample_board_draws_its_frame_over_a_cleared_screen():
    board = Board("line")
    door = Door(board, remote=True)
    try:
        door.expect(ADD)
        sysop(door, F3)
        door.expect("Sample Caller")
        door.pump(0.3)
        lines = door.lines()
        rule = lines[0]
        assert rule.startswith("-=-=#=-=") and len(rule) == 79, lines
        assert lines[10].startswith(rule[:59] + "Sample Sysop"), lines
        assert lines[21].startswith(rule[:59] + "Sample Caller"), lines
        assert not any(line.strip() for line in lines[1:10] + lines[11:21]), lines
        sysop(door, F1)
        door.expect(THANKS)
        assert door.wait() == 0
    finally:
        door.close()
        board.remove()
