"""The line a board gives its door, as boards on Linux give it: DOOR32.SYS
with -1 for a handle and -H in its place, and a board that listens for its
door (-C, DESIRE_COM1=connect:/telnet-connect:) against a listener of the
test's own that plays the board and its caller. The session stores a line;
the board closing its end is a lost carrier."""

import os
import pathlib
import select
import socket
import subprocess
import sys
import time

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from test_drop_files import (ADD, SKRIBLET, Pty, Setup, add_line, door32_sys,  # noqa: E402
                             door_env, finish)

pytestmark = pytest.mark.skipif(not os.path.exists(SKRIBLET),
                                reason="SKRIBLET must name the built door")

LOST = "\u25a0 Lost carrier"
IAC, SB, SE = 0xFF, 0xFA, 0xF0


@pytest.fixture
def setup():
    made = Setup()
    yield made
    made.remove()


def strip_telnet(data):
    """The bytes of data without telnet commands (IAC IAC is one FFh)."""
    out, i = bytearray(), 0
    while i < len(data):
        if data[i] != IAC:
            out.append(data[i])
            i += 1
        elif i + 1 < len(data) and data[i + 1] == IAC:
            out.append(IAC)
            i += 2
        elif i + 1 < len(data) and data[i + 1] in (0xFB, 0xFC, 0xFD, 0xFE):
            i += 3
        else:
            i += 2
    return bytes(out)


class BoardSide:
    """The board's end of a connection the door made: the caller's keys go
    in, what the door shows comes out (telnet commands taken out when the
    line speaks telnet)."""

    def __init__(self, sock, telnet, encoding):
        self.sock, self.telnet, self.encoding = sock, telnet, encoding
        self.raw = b""
        self.seen = 0

    def pump(self, seconds):
        ready, _, _ = select.select([self.sock], [], [], seconds)
        if not ready:
            return False
        data = self.sock.recv(65536)
        self.raw += data
        return bool(data)

    def text(self):
        data = strip_telnet(self.raw) if self.telnet else self.raw
        return data.decode(self.encoding, "replace")

    def expect(self, text, timeout=15, others=()):
        end = time.monotonic() + timeout
        while text not in self.text()[self.seen:]:
            assert time.monotonic() < end, f"{text!r} not seen; got {self.text()[-600:]!r}"
            for other in others:
                other.pump(0)
            self.pump(0.1)
        self.seen = self.text().index(text, self.seen) + len(text)

    def send(self, keys):
        self.sock.sendall(keys.encode(self.encoding))


class Listener:
    """A board listening on a loopback port for its door."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(1)
        self.port = self.sock.getsockname()[1]

    def accept(self, door, timeout=10):
        self.sock.settimeout(timeout)
        try:
            conn, _ = self.sock.accept()
        except socket.timeout:
            pytest.fail(f"the door never connected; it said {door.stderr.read()!r}"
                        if door.poll() is not None else "the door never connected")
        return conn

    def close(self):
        self.sock.close()


def store_line(caller, comment):
    """The caller adds comment under their own handle and is back at the
    first question, which stays unanswered."""
    for prompt, keys in ((ADD, "y\r"), ("Do You Want To Be Anonymous ", "n\r")):
        caller.expect(prompt)
        caller.send(keys)
    time.sleep(0.3)
    caller.send(comment + "\r")
    caller.expect("Do You Want To Change The Colors ")
    caller.send("n\r")
    caller.expect("Are You Satisfied With Your Contribution ")
    caller.send("y\r")
    caller.expect(ADD)


def start(setup, drop, args=(), env=None):
    return subprocess.Popen([SKRIBLET, "-D", str(drop), *args], cwd=setup.door,
                            env=door_env(DESIRE_CONSOLE="none", **(env or {})),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)


# How the line is named, whether it speaks telnet, whether the caller's
# terminal speaks UTF-8.
CONNECTS = {
    "-C plain": (lambda port: (("-C", f"127.0.0.1:{port}"), {}), False, False),
    "-C telnet": (lambda port: (("-C", f"telnet:127.0.0.1:{port}"), {}), True, False),
    "-C plain +utf8": (lambda port: (("-C", f"127.0.0.1:{port}+utf8"), {}), False, True),
    "connect: +utf8": (lambda port: ((), {"DESIRE_COM1": f"connect:127.0.0.1:{port}+utf8"}),
                       False, True),
    "telnet-connect: +utf8": (lambda port: ((), {"DESIRE_COM1":
                                                 f"telnet-connect:127.0.0.1:{port}+utf8"}),
                              True, True),
}


@pytest.mark.parametrize("case", CONNECTS)
def test_board_that_listens_for_its_door(setup, case):
    name, telnet, utf8 = CONNECTS[case]
    listener = Listener()
    args, env = name(listener.port)
    # As a board with a socket for its door writes DOOR32.SYS: comm type 2, no handle.
    drop = setup.drop("DOOR32.SYS", door32_sys(comm_type=2, handle=-1))
    door = start(setup, drop, args, env)
    try:
        conn = listener.accept(door)
        board = BoardSide(conn, telnet, "utf-8" if utf8 else "cp437")
        store_line(board, "caf\u00e9 from the board's socket")
        if telnet:
            assert bytes([IAC, 0xFB, 0x01]) in board.raw, "the door offers to echo"
        else:
            assert bytes([IAC]) not in board.raw, "no telnet on a plain line"
        shade = "\u2591".encode() if utf8 else b"\xb0"
        assert shade in board.raw, "the frame's shade in the caller's code"
        # The board goes away at the prompt: the door's end is a lost carrier.
        conn.close()
        code = finish(door, timeout=10)
        assert code == 0
        assert LOST in door.stderr.read().decode("utf-8", "replace")
        assert setup.wall_handles()[-1] == "Countess"
        wall = (setup.door / "SKRIBLET.DAT").read_bytes()
        assert b"caf\x82 from the board's socket" in wall, "typed \u00e9 stored as 82h"
    finally:
        if door.poll() is None:
            door.kill()
        listener.close()


def test_refused_connection_ends_like_a_port_that_does_not_open(setup):
    listener = Listener()
    port = listener.port
    listener.close()  # nobody listens there now
    drop = setup.drop("DOOR32.SYS", door32_sys(handle=-1))
    result = subprocess.run([SKRIBLET, "-D", str(drop), "-C", f"127.0.0.1:{port}"],
                            cwd=setup.door, env=door_env(DESIRE_CONSOLE="none"),
                            capture_output=True, timeout=20)
    assert result.returncode == 1
    closing = result.stderr.decode("cp437")
    assert f"DESIRE_COM1=connect:127.0.0.1:{port}: Connection refused" in closing
    assert not (setup.door / "SKRIBLET.DAT").exists()


def test_door32_sys_minus_one_with_and_without_h(setup):
    # The file's -1 is no line of its own; -H gives the line in its place.
    drop = setup.drop("DOOR32.SYS", door32_sys(comm_type=1, handle=-1))
    result = subprocess.run([SKRIBLET, "-D", str(drop)], cwd=setup.door,
                            env=door_env(DESIRE_CONSOLE="none"), capture_output=True, timeout=20)
    assert result.returncode == 1
    assert result.stderr.decode().splitlines() == [
        f"{drop} line 2: comm handle -1 is no descriptor"]

    caller = Pty(utf8=False)
    line = caller.slave
    door = subprocess.Popen([SKRIBLET, "-D", str(drop), "-H", str(line)], cwd=setup.door,
                            env=door_env(DESIRE_CONSOLE="none"), pass_fds=(line,),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, start_new_session=True)
    try:
        add_line(caller, "handed over with -H")
        assert finish(door, caller) == 0
        assert setup.wall_handles()[-1] == "Countess"
    finally:
        if door.poll() is None:
            door.kill()
        caller.close()


def test_h_is_checked_only_when_used(setup):
    # DESIRE_COM1 names the line: neither the file's -1 nor a closed -H matters.
    drop = setup.drop("DOOR32.SYS", door32_sys(comm_type=2, handle=-1))
    caller = Pty(utf8=False)
    door = start(setup, drop, ("-H", "97"), {"DESIRE_COM1": os.ttyname(caller.slave)})
    try:
        add_line(caller, "on the line the sysop named")
        assert finish(door, caller) == 0
        assert setup.wall_handles()[-1] == "Countess"
    finally:
        if door.poll() is None:
            door.kill()
        caller.close()
