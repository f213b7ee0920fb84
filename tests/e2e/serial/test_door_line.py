"""The built door with its caller on each kind of line, through each driver:
a pty pair, a socket handed over as telnet:fd:N, the door's own stdio, a
telnet client on a loopback listener, and a UTF-8 caller. The caller sees
the first screen and is read; a far side that goes away ends the door with
"Lost carrier" and exit code 0."""

import fcntl
import os
import pathlib
import pty
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import termios
import time

import pytest

SKRIBLET = os.environ.get("SKRIBLET", "")
BOARDFILE = os.environ.get("BOARDFILE", "")
MAKE_BOARD = pathlib.Path(__file__).resolve().parents[3] / "scripts" / "make-sample-board"
TELNET = shutil.which("telnet")

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

FOSSIL, UART = 1, 2
PORT_DRIVER_OFFSET = 856  # BoardConfig.portDriver in CONFIG.<node>
ADD = b"Do You Want To Add Something Vital "
ANONYMOUS = b"Do You Want To Be Anonymous "
COLOURS = b"Do You Want To Change The Colors "
SATISFIED = b"Are You Satisfied With Your Contribution "
THANKS = b"THANX FOR USiNG SKRIBLET BY MoRDaX"
LOST = "\u25a0 Lost carrier"


@pytest.fixture(params=[FOSSIL, UART], ids=["fossil", "uart"])
def board(request):
    root = pathlib.Path(tempfile.mkdtemp(prefix="line", dir="/tmp"))
    subprocess.run([str(MAKE_BOARD), str(root), "line"], check=True,
                   env=dict(os.environ, BOARDFILE=BOARDFILE), stdout=subprocess.DEVNULL)
    config = root / "CONFIG.1"
    data = bytearray(config.read_bytes())
    data[PORT_DRIVER_OFFSET] = request.param
    config.write_bytes(bytes(data))
    yield root
    shutil.rmtree(root, ignore_errors=True)


class Line:
    """The caller's end: read(timeout) gives bytes, None when nothing came,
    b"" when the line is closed; write sends."""

    def __init__(self, fd=None, sock=None):
        self.fd, self.sock, self.seen = fd, sock, b""

    def read(self, timeout):
        source = self.sock if self.sock is not None else self.fd
        ready, _, _ = select.select([source], [], [], timeout)
        if not ready:
            return None
        try:
            return self.sock.recv(65536) if self.sock is not None else os.read(self.fd, 65536)
        except OSError:
            time.sleep(0.02)  # a pty master before the door opened the other side
            return None

    def expect(self, want, timeout=10):
        deadline = time.monotonic() + timeout
        while want not in self.seen:
            left = deadline - time.monotonic()
            assert left > 0, f"{want!r} not shown; the caller saw {self.seen[-400:]!r}"
            chunk = self.read(left)
            assert chunk != b"", f"line closed before {want!r}; saw {self.seen[-400:]!r}"
            self.seen += chunk or b""
        at = self.seen.index(want) + len(want)
        shown, self.seen = self.seen[:at], self.seen[at:]
        return shown

    def write(self, data):
        if self.sock is not None:
            self.sock.sendall(data)
        else:
            os.write(self.fd, data)

    def close(self):
        if self.sock is not None:
            self.sock.close()
        else:
            os.close(self.fd)


def set_config(board, **fields):
    """Changes fields of CONFIG.1 through the board tool's text form."""
    config = board / "CONFIG.1"
    text = subprocess.run([BOARDFILE, "show", str(config)], check=True, capture_output=True,
                          text=True).stdout.splitlines()
    for name, value in fields.items():
        text = [f"{name} = {value}" if line.split(" = ")[0] == name else line for line in text]
    subprocess.run([BOARDFILE, "write", "config", "-", str(config)], check=True,
                   input="\n".join(text) + "\n", text=True)


def start(board, com1, console="none", port="COM1", **kwargs):
    env = dict(os.environ, DESIRE=str(board), TERM="xterm")
    env["DESIRE_" + port] = com1
    env.pop("DESIRE_CONSOLE", None)
    if console is not None:
        env["DESIRE_CONSOLE"] = console
    return subprocess.Popen([SKRIBLET, "1"], env=env, cwd=board / "doors" / "skriblet",
                            stderr=subprocess.PIPE, start_new_session=True, **kwargs)


def finish(door, timeout):
    try:
        door.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        door.kill()
        door.wait()
        pytest.fail("the door did not end in time")
    return door.returncode, door.stderr.read().decode("utf-8", "replace")


def on_pty(board):
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    os.close(slave)
    return start(board, name), Line(fd=master)


def on_socket(board, suffix=""):
    door_side, caller = socket.socketpair()
    door = start(board, f"telnet:fd:{door_side.fileno()}{suffix}", pass_fds=[door_side.fileno()])
    door_side.close()
    return door, Line(sock=caller)


def on_stdio(board):
    master, slave = pty.openpty()
    door = start(board, "stdio", stdin=slave, stdout=slave)
    os.close(slave)
    return door, Line(fd=master)


LINES = {"pty": on_pty, "telnet-socket": on_socket, "stdio": on_stdio}


@pytest.mark.parametrize("kind", LINES)
def test_caller_sees_the_wall_and_is_read(board, kind):
    door, line = LINES[kind](board)
    shown = line.expect(ADD)
    assert b"\x1b[" in shown, "the first screen in colour"
    line.write(b"n\r")
    line.expect(THANKS)
    code, _ = finish(door, 10)
    assert code == 0
    line.close()


@pytest.mark.parametrize("kind", LINES)
def test_far_side_gone_is_a_lost_carrier(board, kind):
    door, line = LINES[kind](board)
    line.expect(ADD)
    closed = time.monotonic()
    line.close()
    code, closing = finish(door, 5)
    assert code == 0
    assert LOST in closing
    assert time.monotonic() - closed < 2.5


@pytest.mark.parametrize("kind", ["pty", "pipes"])
def test_killed_door_leaves_the_boards_stdio_as_it_was(board, kind):
    # The board's own stdin and stdout are the door's: whatever kills the
    # door, the board's next read must not fail for a flag the door set.
    if kind == "pty":
        master, slave = pty.openpty()
        door_in = door_out = slave
        caller_in, caller_out = master, master
    else:
        door_in, caller_out = os.pipe()
        caller_in, door_out = os.pipe()
    door = start(board, "stdio", stdin=door_in, stdout=door_out)
    line = Line(fd=caller_in)
    line.expect(ADD)
    for fd in {door_in, door_out}:
        assert fcntl.fcntl(fd, fcntl.F_GETFL) & os.O_NONBLOCK == 0, "set while the door runs"
    os.killpg(door.pid, signal.SIGKILL)
    door.wait()
    for fd in {door_in, door_out}:
        assert fcntl.fcntl(fd, fcntl.F_GETFL) & os.O_NONBLOCK == 0, "left set by the killed door"
    for fd in {door_in, door_out, caller_in, caller_out}:
        os.close(fd)


def test_stdio_terminal_is_the_callers_not_the_sysops(board):
    # No console named and stdin/stdout a terminal: still the console stays off it.
    master, slave = pty.openpty()
    door = start(board, "stdio", console=None, stdin=slave, stdout=slave)
    os.close(slave)
    line = Line(fd=master)
    shown = line.expect(ADD)
    assert b"\x1b[?1049h" not in shown, "the sysop's alternate screen on the caller's line"
    modes = termios.tcgetattr(master)
    assert modes[3] & (termios.ICANON | termios.ECHO) == 0, "the caller's line is raw"
    line.write(b"n\r")
    line.expect(THANKS)
    assert finish(door, 10)[0] == 0
    line.close()


def test_sysop_hangup_on_a_caller_on_stdio_with_the_console_elsewhere(board):
    # The board runs the door with the caller on stdio; the sysop watches on
    # another terminal and hangs up with Alt-H.
    caller_master, caller_slave = pty.openpty()
    console_master, console_slave = pty.openpty()
    console_name = os.ttyname(console_slave)
    door = start(board, "stdio", console=console_name, stdin=caller_slave, stdout=caller_slave)
    os.close(caller_slave)
    caller, sysop = Line(fd=caller_master), Line(fd=console_master)
    caller.expect(ADD)
    sysop.expect(b"Sample Caller")
    asked = time.monotonic()
    sysop.write(b"\x1bh")
    sysop.expect("\u25a0 Sysop hangup.".encode())
    code, stderr = finish(door, 5)
    assert code == 0
    assert time.monotonic() - asked < 3, "a line without a modem is let go at once"
    rest = b""
    while (chunk := caller.read(0.2)) not in (None, b""):
        rest += chunk
    assert b"+++" not in caller.seen + rest, "no modem escape on a line without a modem"
    assert b"Sysop hangup" not in caller.seen + rest and "Sysop hangup" not in stderr, \
        "the closing lines are the sysop's"
    os.close(console_slave)
    caller.close()
    sysop.close()


def add_comment(line, typed):
    """Adds typed as an anonymous comment with the door's colours; what the
    caller saw while typing it."""
    line.write(b"y\r")
    line.expect(ANONYMOUS)
    line.write(b"\r")
    line.expect(b":")
    line.write(typed)
    shown = line.expect(COLOURS)
    line.write(b"\r")
    line.expect(SATISFIED)
    line.write(b"\r")
    line.expect(ADD)
    line.write(b"n\r")
    line.expect(THANKS)
    return shown


def test_utf8_caller_sees_glyphs_and_types_code_page_437(board):
    door, line = on_socket(board, "+utf8")
    shown = line.expect(ADD)
    assert "\u2591".encode() in shown, "the frame's shade (B0h) as its Unicode glyph"
    assert b"\xb0" not in shown.replace("\u2591".encode(), b"")
    add_comment(line, "caf\u00e9 au lait\r".encode())
    assert finish(door, 10)[0] == 0
    line.close()
    wall = (board / "doors" / "skriblet" / "SKRIBLET.DAT").read_bytes()
    assert b"caf\x82 au lait" in wall, "the typed \u00e9 arrived as byte 82h"


@pytest.mark.parametrize("board", [UART], indirect=True, ids=["uart"])
def test_uart_on_the_irq_the_board_configures(board):
    # COM4's chip (base 2E8h) on IRQ 5 with vector 13, no DESIRE_COM4_IRQ:
    # the caller's keys arrive through the IRQ the board names.
    set_config(board, uartIrq=5, uartBase='"$2E8"', uartVector='"13"')
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    os.close(slave)
    door = start(board, name, port="COM4")
    line = Line(fd=master)
    line.expect(ADD)
    line.write(b"n\r")
    line.expect(THANKS)
    assert finish(door, 10)[0] == 0
    line.close()


@pytest.mark.parametrize("kind", ["pty", "telnet-socket"])
def test_del_erases_like_backspace(board, kind):
    door, line = LINES[kind](board)
    line.expect(ADD)
    shown = add_comment(line, b"abcX\x7fd\r")
    assert finish(door, 10)[0] == 0
    line.close()
    assert b"abcX\x08 \x08d" in shown, "the X erased on the caller's screen"
    wall = (board / "doors" / "skriblet" / "SKRIBLET.DAT").read_bytes()
    assert b"abcd " in wall and b"\x7f" not in wall


def test_utf8_glyphs_of_control_bytes_stay_characters(board):
    door, line = on_socket(board, "+utf8")
    line.expect(ADD)
    add_comment(line, "\u00a7\u00b6\u2022\u266a\u2190\u25d8\u25d9\u20ac\u00fc!\r".encode())
    assert finish(door, 10)[0] == 0
    line.close()
    wall = (board / "doors" / "skriblet" / "SKRIBLET.DAT").read_bytes()
    assert b"????????\x81! " in wall, "no glyph ended the line or acted as a key"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@pytest.mark.skipif(TELNET is None, reason="the telnet client is not installed")
def test_telnet_client_gets_colour_and_sends_each_key_at_once(board):
    port = free_port()
    door = start(board, f"telnet-listen:127.0.0.1:{port}")
    master, slave = pty.openpty()
    client = None
    deadline = time.monotonic() + 5
    line = Line(fd=master)
    while client is None:
        client = subprocess.Popen([TELNET, "127.0.0.1", str(port)], stdin=slave, stdout=slave,
                                  stderr=slave, start_new_session=True)
        time.sleep(0.3)
        if client.poll() is not None:  # the door was not listening yet
            assert time.monotonic() < deadline, "nobody listened"
            client = None
    os.close(slave)
    shown = line.expect(ADD)
    assert b"\x1b[0;34;40m" in shown, "colours reach the client"
    # In character mode the key goes at once: the door's echo comes back
    # before any Enter, and only once (the client does not echo it too).
    line.write(b"n")
    line.expect(b"n", timeout=5)
    time.sleep(0.3)
    more = line.read(0.1) or b""
    assert b"n" not in more, "the key was echoed twice"
    line.write(b"\r")
    line.expect(THANKS)
    assert finish(door, 10)[0] == 0
    client.kill()
    client.wait()
    os.close(master)
