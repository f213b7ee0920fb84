"""Signals to the running door on a sample board: every signal that ends it
leaves the idle node record and the sysop's terminal given back; a hang-up
of the sysop's own terminal does not throw off a caller on another line."""

import os
import re
import signal
import subprocess
import time

import pytest

from wall_door import SKRIBLET, BOARDFILE, Board, Door

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "
THANKS = "THANX FOR USiNG SKRIBLET BY MoRDaX"
F1 = b"\x1bOP"  # line chat, on the sysop's xterm
LEAVE_SCREEN = b"\x1b[?1049l"


@pytest.fixture(params=["local", "line"])
def board(request):
    made = Board(request.param)
    made.mode = request.param
    yield made
    made.remove()


def node_status(board):
    """The node record's status; None while the door is writing it."""
    shown = subprocess.run([BOARDFILE, "show", "node", str(board.root / "nodes" / "NODE.1")],
                           capture_output=True, text=True)
    found = re.search(r"^statusCode = (\d+)$", shown.stdout, re.M)
    return int(found.group(1)) if shown.returncode == 0 and found else None


def in_chat(board):
    door = Door(board, remote=board.mode == "line")
    door.expect(ADD) if door.remote else door.expect_screen(ADD.strip())
    os.write(door.console_master, F1)
    end = time.monotonic() + 10
    while node_status(board) in (0, None):  # the chat shows on the who-is-online list
        assert time.monotonic() < end, "the chat never showed in the node record"
        door.pump(0.1)
    return door


@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGINT, signal.SIGQUIT])
def test_an_end_signal_in_a_chat_is_a_forced_logoff_with_the_idle_node_record(board, sent):
    door = in_chat(board)
    try:
        began = time.monotonic()
        door.process.send_signal(sent)
        assert door.wait(timeout=10) == 0
        assert time.monotonic() - began < 4  # answered, not ended by the fallback
        assert "\u25a0 Forced logoff" in door.console_raw.decode("utf-8", "replace")
        assert LEAVE_SCREEN in door.console_raw
        assert node_status(board) == 0
    finally:
        door.close()


@pytest.mark.parametrize("sent", [signal.SIGUSR1, signal.SIGUSR2])
def test_a_signal_that_ends_the_door_at_once_still_leaves_the_idle_node_record(board, sent):
    door = in_chat(board)
    try:
        door.process.send_signal(sent)
        assert door.wait(timeout=10) == -sent
        assert LEAVE_SCREEN in door.console_raw
        assert node_status(board) == 0
    finally:
        door.close()


# On a local node the sysop's terminal is the caller's.
@pytest.mark.parametrize("board", ["line"], indirect=True)
def test_closing_the_sysops_terminal_leaves_a_caller_on_another_line_on(board):
    door = Door(board, remote=True, controlling_terminal=True)
    try:
        door.expect(ADD)
        door.hang_up_console()  # the door gets SIGHUP from its terminal
        door.pump(1.5)
        assert door.process.poll() is None
        assert b"Lost carrier" not in door.caller_raw
        door.send("n\r")
        door.expect(THANKS)
        assert door.wait() == 0
    finally:
        door.close()


# Here the caller is at the door's own terminal.
@pytest.mark.parametrize("board", ["local"], indirect=True)
def test_a_hang_up_of_the_callers_own_terminal_is_a_lost_carrier(board):
    door = Door(board, remote=False, controlling_terminal=True)
    try:
        door.expect_screen(ADD.strip())
        door.hang_up_console()
        assert door.wait(timeout=10) == 0
        assert node_status(board) == 0
    finally:
        door.close()
