"""What a node maps of the libraries only some nodes need: the terminal
database with a sysop's console, libtelnet (and the zlib it brings) with a
telnet line, and neither on a headless node whose line is a pty."""

import os
import socket
import time

import pytest

from wall_door import SKRIBLET, BOARDFILE, Board, Door

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "
LIBRARIES = ("libtinfo", "libtelnet", "libz.")


def mapped(door):
    """The libraries of LIBRARIES the door's process has mapped."""
    with open(f"/proc/{door.process.pid}/maps") as maps:
        text = maps.read()
    return {name for name in LIBRARIES if name in text}


@pytest.fixture
def board():
    board = Board("line")
    yield board
    board.remove()


@pytest.mark.parametrize("console, expected", [
    pytest.param("none", set(), id="headless"),
    pytest.param(None, {"libtinfo"}, id="with-console"),
])
def test_a_pty_line_maps_the_terminal_database_only_with_a_console(board, console, expected):
    door = Door(board, remote=True, env={} if console is None else {"DESIRE_CONSOLE": console})
    try:
        door.expect(ADD)
        assert mapped(door) == expected
        door.send("n\r")
        assert door.wait() == 0
    finally:
        door.close()


def test_a_telnet_line_maps_libtelnet(board):
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        port = listener.getsockname()[1]
        door = Door(board, remote=False,
                    env={"DESIRE_COM1": f"telnet-connect:127.0.0.1:{port}",
                         "DESIRE_CONSOLE": "none"})
        try:
            listener.settimeout(10)
            caller, _ = listener.accept()
            with caller:
                seen = b""
                end = time.monotonic() + 10
                while ADD.encode() not in seen:
                    assert time.monotonic() < end, seen[-300:]
                    caller.settimeout(max(end - time.monotonic(), 0.01))
                    data = caller.recv(65536)
                    assert data, "hung up"
                    seen += data
                assert mapped(door) == {"libtelnet", "libz."}
                caller.sendall(b"n\r\0")
                assert door.wait() == 0
        finally:
            door.close()
