"""The sysop's terminal while a telnet-listen line waits for its caller: what
it waits for and how to stop, gone once the caller is in; the stop keys and
an end signal end the wait."""

import os
import signal
import socket
import time

import pytest

from wall_door import SKRIBLET, BOARDFILE, Board, Door

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = b"Do You Want To Add Something Vital "
THANKS = b"THANX FOR USiNG SKRIBLET BY MoRDaX"
STOP_LINE = "Alt-X or Ctrl-C stops waiting and ends the door."


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@pytest.fixture
def waiting():
    """A line node whose COM1 waits for a telnet caller; the door, its port."""
    board = Board("line")
    port = free_port()
    door = Door(board, remote=False,
                env={"DESIRE_COM1": f"telnet-listen:127.0.0.1:{port}"})
    yield door, port
    door.close()
    board.remove()


def screen_text(door):
    return "\n".join(door.lines())


def caller_reads_until(caller, needle, timeout=10):
    seen = b""
    end = time.monotonic() + timeout
    while needle not in seen:
        assert time.monotonic() < end, f"{needle!r} not sent: {seen[-300:]!r}"
        caller.settimeout(max(end - time.monotonic(), 0.01))
        data = caller.recv(65536)
        assert data, f"hung up before {needle!r}"
        seen += data
    return seen


def test_the_sysop_sees_what_the_door_waits_for_until_the_caller_comes(waiting):
    door, port = waiting
    door.expect_screen(f"Waiting for a telnet caller on 127.0.0.1 port {port}.")
    assert door.lines()[1] == STOP_LINE
    door.pump(0.5)
    assert door.process.poll() is None, "still waiting"

    with socket.create_connection(("127.0.0.1", port), timeout=5) as caller:
        caller_reads_until(caller, ADD)
        door.expect_screen(ADD.decode().strip())
        text = screen_text(door)
        assert "Waiting for" not in text and STOP_LINE not in text
        assert door.lines()[0].startswith(" User:"), "the status rows in the notice's place"
        caller.sendall(b"n\r\0")
        caller_reads_until(caller, THANKS)
    assert door.wait() == 0


@pytest.mark.parametrize("stop", [
    pytest.param(b"\x1bx", id="alt-x"),
    pytest.param(b"\x03", id="ctrl-c"),
    pytest.param(signal.SIGTERM, id="end-signal"),
])
def test_the_wait_stops_at_once_and_nobody_can_call_in_after(waiting, stop):
    door, port = waiting
    door.expect_screen(STOP_LINE)
    door.send(b"q\r")  # other keys wait on
    door.pump(0.3)
    assert door.process.poll() is None
    began = time.monotonic()
    if isinstance(stop, bytes):
        door.send(stop)
    else:
        door.process.send_signal(stop)
    assert door.wait(timeout=5) == 1, "the line did not open: a start-up failure"
    assert time.monotonic() - began < 3
    with pytest.raises(ConnectionRefusedError):
        socket.create_connection(("127.0.0.1", port), timeout=2).close()
    after = door.console_raw[door.console_raw.rindex(b"\x1b[?1049l"):]
    # On the ordinary screen, after the credit line and the rule: what happened, no fault.
    text = after.decode("utf-8", "replace").replace("\r", "")
    assert text.endswith("\u2500" * 76 + "\n\u25a0 Stopped waiting for a caller.\n"), repr(text)
    for fault in ("BBS closed with errors", "Fossil driver", "DESIRE_COM1="):
        assert fault not in text
