"""Signals to the running door on a sample board: every signal that ends it
leaves the idle node record and the sysop's terminal given back; a hang-up
of the sysop's own terminal does not throw off a caller on another line."""

import os
import pty
import random
import re
import select
import shutil
import signal
import socket
import stat
import subprocess
import termios
import time

import pytest

import wall_door
from wall_door import SKRIBLET, BOARDFILE, Board, Door, winsize

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "
THANKS = "THANX FOR USiNG SKRIBLET BY MoRDaX"
F1 = b"\x1bOP"  # line chat, on the sysop's xterm
LEAVE_SCREEN = b"\x1b[?1049l"
NOT_A_FILE = "NODE.1 not written: not a regular file"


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


def closing_lines(door):
    """What the sysop's terminal shows once the door has given it back."""
    return door.console_raw.rsplit(LEAVE_SCREEN, 1)[-1].decode("utf-8", "replace")


def left_behind(board):
    """Names in the node directory that start as the node record's but are not it."""
    return sorted(name for name in os.listdir(board.root / "nodes")
                  if name.startswith("NODE.1") and name != "NODE.1")


# Whatever stands at the node record's name, the end goes as usual: a pipe
# is left alone and named on the console, a link is replaced itself.
@pytest.mark.parametrize("planted", ["pipe", "link"])
@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGUSR1])
def test_a_pipe_or_link_at_the_node_record_neither_hangs_the_end_nor_is_written_through(
        planted, sent):
    board = Board("line")
    door = None
    try:
        node = board.root / "nodes" / "NODE.1"
        victim = board.root / "victim"
        victim.write_bytes(b"keep me")
        if node.exists() or node.is_symlink():
            node.unlink()
        if planted == "pipe":
            os.mkfifo(node)
        else:
            node.symlink_to(victim)
        door = Door(board, remote=True)
        door.expect(ADD)
        began = time.monotonic()
        door.process.send_signal(sent)
        assert door.wait(timeout=10) == (0 if sent == signal.SIGTERM else -sent)
        assert time.monotonic() - began < 4  # ended, not by the fallback
        assert victim.read_bytes() == b"keep me"
        if planted == "pipe":
            assert stat.S_ISFIFO(os.lstat(node).st_mode)
            if sent == signal.SIGTERM:  # the handler's end writes no console line
                assert closing_lines(door).count(NOT_A_FILE) == 1, closing_lines(door)
        else:
            assert not node.is_symlink()
            assert node_status(board) == 0
        assert left_behind(board) == []
    finally:
        if door:
            door.close()
        board.remove()


def read_until(fd, want, timeout=10, also=()):
    """Reads fd until want shows; the descriptors in also are drained meanwhile."""
    seen = b""
    end = time.monotonic() + timeout
    while want not in seen:
        left = end - time.monotonic()
        assert left > 0, f"{want!r} not shown; saw {seen[-300:]!r}"
        ready, _, _ = select.select([fd, *also], [], [], left)
        for ready_fd in ready:
            try:
                data = os.read(ready_fd, 65536)
            except OSError:
                data = b""
            if ready_fd == fd:
                assert data, f"closed before {want!r}; saw {seen[-300:]!r}"
                seen += data
    return seen


def drain_until_ended(process, fds, timeout=10):
    end = time.monotonic() + timeout
    while process.poll() is None and time.monotonic() < end:
        ready, _, _ = select.select(fds, [], [], 0.05)
        for fd in ready:
            try:
                os.read(fd, 65536)
            except OSError:
                fds = [other for other in fds if other != fd]
    if process.poll() is None:
        process.kill()
        process.wait()
        pytest.fail("the door did not end in time")
    return process.returncode


def door_env(board, **variables):
    env = dict(os.environ, DESIRE=str(board.root), TERM="xterm", **variables)
    return env


# The board's next program on this pty inherits what the door leaves: every
# signal that ends the door gives the caller's pty the modes it found.
@pytest.mark.parametrize("sent", [signal.SIGUSR1, signal.SIGUSR2, signal.SIGXCPU,
                                  signal.SIGTERM])
def test_a_signal_that_ends_a_stdio_node_gives_the_callers_pty_its_modes_back(sent):
    board = Board("line")
    master, slave = pty.openpty()
    try:
        winsize(slave)
        before = termios.tcgetattr(slave)
        process = subprocess.Popen(
            [SKRIBLET, "1"], stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
            env=door_env(board, DESIRE_COM1="stdio", DESIRE_CONSOLE="none"),
            cwd=board.door_dir, start_new_session=True)
        read_until(master, ADD.encode("cp437"))
        assert termios.tcgetattr(slave) != before, "the door runs the line raw"
        process.send_signal(sent)
        code = drain_until_ended(process, [master])
        assert code == (0 if sent == signal.SIGTERM else -sent)
        assert termios.tcgetattr(slave) == before
    finally:
        os.close(master)
        os.close(slave)
        board.remove()


def catches(pid, signal_number):
    """Whether process pid has a handler for signal_number."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("SigCgt:"):
                return int(line.split()[1], 16) & (1 << (signal_number - 1)) != 0
    return False


def wait_until_running(process, timeout=5):
    """Waits for the program's first act: catching the end signals. Before it
    (the loader's work) no program can answer a signal."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            if catches(process.pid, signal.SIGTERM):
                return
        except OSError:
            pass
    pytest.fail("the door never caught TERM")


# A TERM at any moment of start-up, from its first milliseconds on, ends
# the door with exit code 0 (before the node is known, quietly), never with
# the signal, never hanging, and gives the sysop's terminal back.
def test_a_term_at_any_moment_of_start_up_ends_the_door_with_exit_code_0():
    board = Board("local")
    moments = random.Random(24)
    try:
        for round_number in range(40):
            master, slave = pty.openpty()
            try:
                winsize(slave)
                before = termios.tcgetattr(slave)
                process = subprocess.Popen(
                    [SKRIBLET, "1"], stdin=slave, stdout=slave, stderr=slave,
                    env=door_env(board), cwd=board.door_dir, start_new_session=True)
                wait_until_running(process)
                moment = moments.uniform(0, 0.02)
                time.sleep(moment)
                process.send_signal(signal.SIGTERM)
                code = drain_until_ended(process, [master])
                assert code == 0, f"round {round_number}, TERM {moment * 1000:.1f} ms in"
                assert termios.tcgetattr(slave) == before, f"round {round_number}"
                assert node_status(board) in (None, 0)
            finally:
                os.close(master)
                os.close(slave)
    finally:
        board.remove()


# kill -HUP on a telnet node is the sysop's terminal hanging up: the caller
# goes on, and the terminal is given back at once, not when the door ends.
def test_a_hang_up_signal_on_a_telnet_node_gives_the_sysops_terminal_back_at_once():
    board = Board("line")
    door_side, caller = socket.socketpair()
    master, slave = pty.openpty()
    process = None
    try:
        winsize(slave)
        before = termios.tcgetattr(slave)
        process = subprocess.Popen(
            [SKRIBLET, "1"], stdin=slave, stdout=slave, stderr=slave,
            env=door_env(board, DESIRE_COM1=f"telnet:fd:{door_side.fileno()}"),
            pass_fds=[door_side.fileno()], cwd=board.door_dir, start_new_session=True)
        door_side.close()
        read_until(caller.fileno(), ADD.encode("cp437"), also=[master])
        assert termios.tcgetattr(slave) != before, "the door runs its terminal raw"
        process.send_signal(signal.SIGHUP)
        console = b""
        end = time.monotonic() + 2
        while time.monotonic() < end:
            ready, _, _ = select.select([master, caller], [], [], 0.05)
            if master in ready:
                console += os.read(master, 65536)
            if caller in ready:
                caller.recv(65536)
        assert process.poll() is None, "the caller's session goes on"
        assert termios.tcgetattr(slave) == before
        assert LEAVE_SCREEN in console
        caller.sendall(b"n\r\0")
        read_until(caller.fileno(), THANKS.encode("cp437"), also=[master])
        assert drain_until_ended(process, [master, caller.fileno()]) == 0
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
        caller.close()
        os.close(master)
        os.close(slave)
        board.remove()


def replacements(trace):
    """From an strace -f -y log: each rename of a temporary file over its
    target, with the calls made on the temporary file's descriptor before
    it and on a directory after it."""
    lines = trace.splitlines()
    found = []
    for at, line in enumerate(lines):
        renamed = re.search(r'rename(?:at2?)?\(.*?"([^"]+)",.*?"([^"]+)".*\) = 0', line)
        if not renamed:
            continue
        temporary, target = renamed.groups()
        on_temporary = [re.match(r"\d+\s+(\w+)\(", earlier).group(1) for earlier in lines[:at]
                        if f"<{temporary}>" in earlier and re.match(r"\d+\s+\w+\(", earlier)]
        directory = os.path.dirname(target)
        after = [later for later in lines[at + 1:] if f"fsync(" in later
                 and f"<{directory}>" in later]
        found.append((temporary, target, on_temporary, bool(after)))
    return found


# Each replaced file reaches the disk before it takes the old one's place:
# the temporary file is flushed after its last write and before the rename,
# and the directory after it.
@pytest.mark.skipif(shutil.which("strace") is None, reason="strace is not installed")
def test_the_node_record_is_flushed_before_it_replaces_the_old_one(monkeypatch):
    board = Board("line")
    trace = board.root / "trace"
    door = None
    try:
        monkeypatch.setattr(wall_door, "SKRIBLET", shutil.which("strace"))
        door = Door(board, remote=True,
                    args=("-f", "-qq", "-y", "-o", str(trace), "-e",
                          "trace=openat,write,fsync,fdatasync,close,rename,renameat,renameat2",
                          os.path.realpath(SKRIBLET), "1"))
        door.expect(ADD, timeout=30)
        traced = open(f"/proc/{door.process.pid}/task/{door.process.pid}/children").read()
        os.kill(int(traced.split()[0]), signal.SIGTERM)  # the door, not strace
        assert door.wait(timeout=30) == 0
        node = str(board.root / "nodes" / "NODE.1")
        found = [r for r in replacements(trace.read_text()) if r[1] == node]
        assert found, "the node record was not replaced"
        for temporary, _, calls, directory_flushed in found:
            assert re.fullmatch(re.escape(node) + r"\.[A-Za-z0-9]{6}", temporary)
            assert "write" in calls and "fsync" in calls, calls
            last_write = len(calls) - 1 - calls[::-1].index("write")
            assert "fsync" in calls[last_write:], calls
            assert directory_flushed
    finally:
        if door:
            door.close()
        board.remove()
