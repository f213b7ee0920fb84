"""What callers' terminals send, through each driver: every form of Enter
on lines without telnet (a pty, the door's stdio, a plain socket as fd:N),
the SS3 keys of xterm and the Linux console's function keys, Ctrl-S and
Ctrl-Q as flow control, and a telnet subnegotiation that never ends. Each
answer lands where the caller meant it: the wall holds exactly the line
typed, under the caller's handle."""

import pathlib
import socket
import sys
import time

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
from test_door_line import (ADD, ANONYMOUS, COLOURS, FOSSIL, SATISFIED, THANKS,  # noqa: E402
                            Line, finish, on_pty, on_socket, on_stdio, start)
from test_door_line import board  # noqa: E402,F401  (the fixture of both drivers)
from wall_door import RECORD, handles  # noqa: E402

CALLER = "Sample Caller"
XON, XOFF = b"\x11", b"\x13"


def on_plain_socket(board):
    """A raw client on a socket the board passed: fd:N, no telnet."""
    door_side, caller = socket.socketpair()
    door = start(board, f"fd:{door_side.fileno()}", pass_fds=[door_side.fileno()])
    door_side.close()
    return door, Line(sock=caller)


PLAIN_LINES = {"pty": on_pty, "stdio": on_stdio, "fd": on_plain_socket}
ENTERS = {"CR LF": b"\r\n", "LF": b"\n", "CR NUL": b"\r\0"}


def wall_rows(board):
    """(handle, comment) of each row; the wall pads comments with blanks."""
    wall = (board / "doors" / "skriblet" / "SKRIBLET.DAT").read_bytes()
    comments = [wall[k + 50:k + 50 + wall[k + 49]]
                for k in range(0, len(wall) - RECORD + 1, RECORD)]
    return list(zip(handles(wall), (c.rstrip(b" ") for c in comments)))


def store(line, typed, enter=b"\r", anonymous=b"n"):
    """Answers every question as the caller means to, each with enter:
    anonymous or not, typed as the comment, the colours kept, satisfied,
    and no second line."""
    for prompt, keys in ((ADD, b"y"), (ANONYMOUS, anonymous), (b":", typed), (COLOURS, b"n"),
                         (SATISFIED, b"y"), (ADD, b"n")):
        line.expect(prompt)
        line.write(keys + enter)
    line.expect(THANKS)


@pytest.mark.parametrize("enter", ENTERS)
@pytest.mark.parametrize("kind", PLAIN_LINES)
def test_every_form_of_enter_is_one_enter(board, kind, enter):
    door, line = PLAIN_LINES[kind](board)
    # A second key of an Enter would be the anonymous question's answer.
    store(line, b"one Enter each", ENTERS[enter], anonymous=b"y")
    assert finish(door, 10)[0] == 0
    line.close()
    assert wall_rows(board)[-1] == ("Anonymous", b"one Enter each"), "no answer shifted"


# F1 and F4, application-mode Up, Home and End, a shifted F1, the Linux
# console's F1 and F5: each swallowed whole, none types a letter.
SS3_AND_CONSOLE_KEYS = b"\x1bOP\x1bOS\x1bOA\x1bOH\x1bOF\x1bO2P\x1b[[A\x1b[[E"


def test_ss3_and_console_function_keys_type_nothing(board):
    door, line = on_pty(board)
    store(line, b"ab" + SS3_AND_CONSOLE_KEYS + b"cd")
    assert finish(door, 10)[0] == 0
    line.close()
    assert wall_rows(board)[-1] == (CALLER, b"abcd")


def test_ctrl_s_and_ctrl_q_are_no_answer(board):
    # Pausing the wall with Ctrl-S and going on with Ctrl-Q leaves the
    # one-key answer that follows the caller's own.
    door, line = on_pty(board)
    line.expect(ADD)
    line.write(XOFF)
    time.sleep(0.3)
    line.write(XON)
    time.sleep(0.3)
    line.write(b"y" + XOFF + XON + b"\r")
    store_rest = [(ANONYMOUS, b"n\r"), (b":", b"pa" + XOFF + XON + b"used\r"),
                  (COLOURS, b"n\r"), (SATISFIED, b"y\r"), (ADD, b"n\r")]
    for prompt, keys in store_rest:
        line.expect(prompt)
        line.write(keys)
    line.expect(THANKS)
    assert finish(door, 10)[0] == 0
    line.close()
    assert wall_rows(board)[-1] == (CALLER, b"paused")


@pytest.mark.parametrize("board", [FOSSIL], indirect=True, ids=["fossil"])
def test_xoff_holds_the_fossil_line_until_xon(board):
    door, line = on_pty(board)
    for prompt, keys in ((ADD, b"y\r"), (ANONYMOUS, b"n\r")):
        line.expect(prompt)
        line.write(keys)
    line.expect(b":")
    line.write(XOFF)
    time.sleep(0.3)
    line.write(b"held")  # echoed, but not while the caller holds the output
    end = time.monotonic() + 1.5
    while (left := end - time.monotonic()) > 0:
        line.seen += line.read(left) or b""
    assert b"held" not in line.seen, "output went on after XOFF"
    line.write(XON)
    shown = line.expect(b"held", timeout=3)
    assert XOFF not in shown and XON not in shown
    line.write(b"\r")
    for prompt, keys in ((COLOURS, b"n\r"), (SATISFIED, b"y\r"), (ADD, b"n\r")):
        line.expect(prompt)
        line.write(keys)
    line.expect(THANKS)
    assert finish(door, 10)[0] == 0
    line.close()
    assert wall_rows(board)[-1] == (CALLER, b"held")


def test_endless_telnet_subnegotiation_lets_the_next_keys_count(board):
    door, line = on_socket(board)
    line.expect(ADD)
    # IAC SB TERMINAL-TYPE and far more than any option holds, never ended.
    line.write(b"\xff\xfa\x18" + b"x" * 1000)
    time.sleep(1)
    asked = time.monotonic()
    line.write(b"n\r")
    line.expect(THANKS, timeout=5)
    assert time.monotonic() - asked < 3, "the caller's answer counted at once"
    assert finish(door, 10)[0] == 0
    line.close()
