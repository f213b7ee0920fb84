"""scripts/run-sample-door as the README gives it: the local form in a
terminal, and the telnet and door32 forms entered by a telnet caller."""

import os
import pathlib
import pty
import select
import shutil
import socket
import subprocess
import tempfile
import time

import pytest

from wall_door import SKRIBLET, BOARDFILE, SOURCE, winsize

RUN = SOURCE / "scripts" / "run-sample-door"
IAC, DONT, DO, WONT, WILL = 255, 254, 253, 252, 251

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")


@pytest.fixture
def board_dir():
    root = pathlib.Path(tempfile.mkdtemp(prefix="wallrun", dir="/tmp"))
    yield root
    shutil.rmtree(root, ignore_errors=True)


def script_env(board_dir, **more):
    env = dict(os.environ, SKRIBLET=SKRIBLET, BOARDFILE=BOARDFILE, BOARD=str(board_dir),
               TERM="xterm", **more)
    env.pop("DESIRE_COM1", None)
    env.update(more)
    return env


def read_until(fd_read, needle, timeout=10):
    seen = b""
    end = time.monotonic() + timeout
    while needle not in seen:
        left = end - time.monotonic()
        if left <= 0:
            raise AssertionError(f"{needle!r} not seen in {seen[-400:]!r}")
        data = fd_read(left)
        if data is None:
            continue
        if not data:
            raise AssertionError(f"ended before {needle!r}: {seen[-400:]!r}")
        seen += data
    return seen


def test_the_local_form_runs_the_door_in_this_terminal(board_dir):
    master, slave = pty.openpty()
    winsize(slave)
    process = subprocess.Popen([str(RUN)], stdin=slave, stdout=slave, stderr=slave,
                               env=script_env(board_dir), start_new_session=True)
    os.close(slave)

    def read(left):
        ready, _, _ = select.select([master], [], [], min(left, 0.2))
        if not ready:
            return None
        try:
            return os.read(master, 65536)
        except OSError:
            return b""
    try:
        read_until(read, b"Vital")
        os.write(master, b"\r")
        read_until(read, b"THANX")
        assert process.wait(timeout=20) == 0
    finally:
        process.kill()
        os.close(master)
    assert (board_dir / "doors" / "skriblet" / "SKRIBLET.DAT").exists()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connect_when_listening(port, process):
    """Connects to the script's loopback port once it listens (the script may
    still be building or making the board)."""
    end = time.monotonic() + 20
    while True:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            if time.monotonic() > end or process.poll() is not None:
                raise
            time.sleep(0.1)


def test_the_telnet_form_lets_a_telnet_caller_in(board_dir):
    port = free_port()
    process = subprocess.Popen(
        [str(RUN), "telnet"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        env=script_env(board_dir, DESIRE_CONSOLE="none",
                       DESIRE_COM1=f"telnet-listen:127.0.0.1:{port}"))
    try:
        caller = connect_when_listening(port, process)

        def read(left):
            caller.settimeout(min(left, 0.2))
            try:
                data = caller.recv(65536)
            except socket.timeout:
                return None
            # Refuse every option the door offers or asks for; keep the text.
            out = bytearray()
            i = 0
            while i < len(data):
                if data[i] == IAC and i + 2 < len(data) and data[i + 1] in (DO, DONT, WILL, WONT):
                    answer = WONT if data[i + 1] in (DO, DONT) else DONT
                    caller.sendall(bytes([IAC, answer, data[i + 2]]))
                    i += 3
                    continue
                out.append(data[i])
                i += 1
            if not data:
                return b""  # the door hung up
            return bytes(out) or None

        read_until(read, b"Vital")
        caller.sendall(b"n\r\0")  # Enter as a telnet client sends it
        seen = read_until(read, b"THANX FOR USiNG SKRIBLET BY MoRDaX")
        assert b"No!" in seen
        caller.close()
        assert process.wait(timeout=20) == 0
    finally:
        process.kill()
        process.wait()


def test_the_door32_form_hands_a_caller_to_the_door(board_dir):
    port = free_port()
    process = subprocess.Popen(
        [str(RUN), "door32"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        stderr=subprocess.STDOUT,
        env=script_env(board_dir, DESIRE_CONSOLE="none", DOOR32_ADDRESS=f"127.0.0.1:{port}"))
    try:
        caller = connect_when_listening(port, process)

        def read(left):
            caller.settimeout(min(left, 0.2))
            try:
                data = caller.recv(65536)
            except socket.timeout:
                return None
            return data

        read_until(read, b"Vital")
        caller.sendall(b"n\r\0")
        read_until(read, b"THANX FOR USiNG SKRIBLET BY MoRDaX")
        caller.close()
        assert process.wait(timeout=20) == 0
    finally:
        process.kill()
        process.wait()
    assert (board_dir / "DOOR32.SYS").exists()
    assert (board_dir / "SKRIBLET.DAT").exists()
