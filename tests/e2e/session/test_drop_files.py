"""The built door started from other boards' drop files, as those boards start
it: DOOR32.SYS with a telnet socket handed over by a launcher and a real
telnet client as the caller; DOOR.SYS and DORINFO1.DEF locally and on stdio
under a pty; the time left of each format ending the session (faketime);
malformed files ending start-up with one line and exit code 1. Each drop file
sits in a board directory of its own, which the door must leave as it was."""

import os
import pathlib
import pty
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import pyte
import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
from wall_door import CallerScreen, handles, winsize  # noqa: E402

SKRIBLET = os.environ.get("SKRIBLET", "")
SOURCE = pathlib.Path(__file__).resolve().parents[3]
LAUNCHER = SOURCE / "scripts" / "door32-launcher"
TELNET = shutil.which("inetutils-telnet") or shutil.which("telnet")

pytestmark = pytest.mark.skipif(not os.path.exists(SKRIBLET),
                                reason="SKRIBLET must name the built door")

ADD = "Do You Want To Add Something Vital "
BULLET = "\u25a0 "  # code page 437 byte FEh
# What the wall leaves in the door's directory on a normal end.
WALL_FILES = {"SKRIBLET.INI", "SKRIBLET.DAT", "SKRIBLET.DAT.lck", "SKRIBLET.TXT",
              "SKRIBLET.TXT.lck"}
RATE = 60  # faketime: a minute of the caller's time passes in a second


# The fixtures follow the public descriptions of the formats, line by line;
# the values are this test's own.

def door32_sys(comm_type=2, handle=3, minutes=30, emulation=1, node=4, alias="Countess"):
    return [str(comm_type), str(handle), "115200", "Linux Board 2.1", "17", "Ada Lovelace",
            alias, "30", str(minutes), str(emulation), str(node)]


def door_sys(port="COM0:", seconds=1800, node=2, alias="Amazing"):
    lines = ["0"] * 52
    values = {1: port, 2: "0" if port == "COM0:" else "38400", 3: "8", 4: str(node),
              5: "38400", 6: "Y", 7: "N", 8: "Y", 9: "Y", 10: "Grace Hopper",
              11: "Arlington, VA", 12: "555 0101", 13: "555 0102", 14: "SECRET", 15: "110",
              16: "42", 17: "06/01/95", 18: str(seconds), 19: str(seconds // 60), 20: "GR",
              21: "24", 22: "N", 23: "1,2", 24: "1", 25: "12/31/99", 26: "9", 27: "Z",
              33: "C:\\BOARD", 34: "C:\\BOARD\\GEN", 35: "Sam Sysop", 36: alias, 37: "23:00",
              38: "N", 39: "N", 40: "N", 41: "7", 43: "06/01/95", 44: "12:00", 45: "11:00",
              50: "a comment"}
    for number, value in values.items():
        lines[number - 1] = value
    return lines


def dorinfo_def(port="COM0", minutes=30):
    return ["Dorinfo Board", "Sam", "Sysop", port, "0 BAUD,N,8,1" if port == "COM0"
            else "38400 BAUD,N,8,1", "0", "Alan", "Turing", "Bletchley", "1", "50",
            str(minutes), "-1"]


def chain_txt(seconds=1800):
    lines = ["0"] * 31
    values = {1: "12", 2: "EDSGER", 3: "Edsger Dijkstra", 5: "40", 6: "M", 8: "03/02/94",
              9: "80", 10: "25", 11: "200", 14: "1", 15: "0", 16: str(seconds),
              17: "C:\\BBS\\GFILES\\", 18: "C:\\BBS\\DATA\\", 19: "LOG.TXT", 20: "",
              21: "KB", 22: "0", 23: "Chain Board", 24: "The Sysop", 25: "50000",
              27: "100", 28: "7", 29: "200", 30: "8", 31: "8N1"}
    for number, value in values.items():
        lines[number - 1] = value
    return lines


class Setup:
    """A board directory holding the drop file and the door's own directory."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="drop", dir="/tmp"))
        self.board = self.root / "board"
        self.door = self.root / "door"
        self.board.mkdir()
        self.door.mkdir()
        shutil.copy(SOURCE / "sample" / "SKRIBLET.INI", self.door / "SKRIBLET.INI")

    def drop(self, name, lines, end="\r\n"):
        path = self.board / name
        path.write_bytes(end.join(lines).encode("cp437") + end.encode())
        self.board_before = self.board_listing()
        return path

    def board_listing(self):
        return {p.name: p.read_bytes() for p in self.board.iterdir()}

    def door_files(self):
        return {p.name for p in self.door.iterdir()}

    def wall_handles(self):
        wall = self.door / "SKRIBLET.DAT"
        return handles(wall.read_bytes()) if wall.exists() else []

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


@pytest.fixture
def setup():
    made = Setup()
    yield made
    made.remove()


def door_env(**extra):
    env = dict(os.environ, TERM="xterm", **extra)
    for name in ("DESIRE", "DESIRE_CONSOLE", "DESIRE_COM1"):
        env.pop(name, None)
    env.update(extra)
    return env


class Pty:
    """One end of a pty, read into a pyte screen as code page 437 or UTF-8."""

    def __init__(self, utf8):
        self.master, self.slave = pty.openpty()
        winsize(self.slave)
        self.raw = b""
        self.seen = 0
        self.screen = CallerScreen(80, 25)
        self.stream = pyte.Stream(self.screen)
        self.encoding = "utf-8" if utf8 else "cp437"

    def pump(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                data = b""
            self.raw += data
            self.stream.feed(data.decode(self.encoding, "replace"))
            return bool(data)
        return False

    def expect(self, text, timeout=15, others=()):
        needle = text.encode(self.encoding)
        end = time.monotonic() + timeout
        while needle not in self.raw[self.seen:]:
            if time.monotonic() > end:
                raise AssertionError(f"{text!r} not seen; got {self.raw[-800:]!r}")
            for other in others:
                other.pump(0)
            self.pump(0.1)
        self.seen = self.raw.index(needle, self.seen) + len(needle)

    def expect_screen(self, text, timeout=15):
        end = time.monotonic() + timeout
        while text not in "\n".join(self.screen.display):
            if time.monotonic() > end:
                raise AssertionError(f"{text!r} not on the screen:\n" +
                                     "\n".join(self.screen.display))
            self.pump(0.1)

    def send(self, keys):
        os.write(self.master, keys.encode("cp437"))

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def finish(process, *ptys, timeout=30):
    end = time.monotonic() + timeout
    while process.poll() is None and time.monotonic() < end:
        for p in ptys:
            p.pump(0.05)
    for p in ptys:
        while p.pump(0.1):
            pass
    if process.poll() is None:
        process.kill()
    return process.wait(timeout=5)


def add_line(caller, comment, others=()):
    """The caller adds comment under their own handle and leaves the wall."""
    for prompt, keys in ((ADD, "y\r"), ("Do You Want To Be Anonymous ", "n\r")):
        caller.expect(prompt, others=others)
        caller.send(keys)
    time.sleep(0.3)
    caller.send(comment + "\r")
    caller.expect("Do You Want To Change The Colors ", others=others)
    caller.send("n\r")
    caller.expect("Are You Satisfied With Your Contribution ", others=others)
    caller.send("y\r")
    caller.expect(ADD, others=others)
    caller.send("n\r")


def add_line_at_the_console(console, comment):
    """The same at the sysop's own terminal, read from its screen (the local
    screen is drawn cell by cell, not as one stream)."""
    for prompt, keys in (("Add Something Vital", "y\r"), ("Be Anonymous", "n\r")):
        console.expect_screen(prompt)
        console.send(keys)
    time.sleep(0.3)
    console.send(comment + "\r")
    for prompt in ("Change The Colors", "Satisfied With Your Contribution"):
        console.expect_screen(prompt)
        console.send("n\r" if prompt == "Change The Colors" else "y\r")
    console.expect_screen("Add Something Vital")
    console.expect_screen(comment)
    console.send("n\r")


def start_launched_door(setup, drop, extra_args=(), env=None):
    console = Pty(utf8=True)
    process = subprocess.Popen(
        [sys.executable, str(LAUNCHER), "127.0.0.1:0", SKRIBLET, "-D", str(drop), *extra_args],
        stdin=console.slave, stdout=console.slave, stderr=console.slave, cwd=setup.door,
        env=door_env(**(env or {})), start_new_session=True)
    match = None
    end = time.monotonic() + 10
    while not match:
        assert time.monotonic() < end, console.raw
        console.pump(0.1)
        match = re.search(rb"waiting for a caller on 127\.0\.0\.1:(\d+)", console.raw)
    return process, console, int(match.group(1))


@pytest.mark.skipif(TELNET is None, reason="a telnet client is needed")
def test_door32_sys_with_a_socket_handle_and_a_real_telnet_client(setup):
    drop = setup.drop("DOOR32.SYS", door32_sys())
    process, console, port = start_launched_door(setup, drop)
    caller = Pty(utf8=False)
    client = subprocess.Popen([TELNET, "127.0.0.1", str(port)], stdin=caller.slave,
                              stdout=caller.slave, stderr=caller.slave,
                              env=dict(os.environ, TERM="ansi"), start_new_session=True)
    try:
        add_line(caller, "over telnet from a socket", others=(console,))
        console.expect_screen("User:Countess")  # the sysop's status row
        assert finish(process, console, caller) == 0
        assert setup.wall_handles()[-1] == "Countess"
        assert setup.door_files() <= WALL_FILES
        assert setup.board_listing() == setup.board_before
    finally:
        for p in (process, client):
            if p.poll() is None:
                p.kill()
                p.wait()
        console.close()
        caller.close()


def test_malformed_door32_sys_sends_nothing_to_the_caller(setup):
    drop = setup.drop("door32.sys", [*door32_sys()[:8], "abc", "1", "4"])
    process, console, port = start_launched_door(setup, drop)
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as caller:
            received = b""
            while chunk := caller.recv(4096):
                received += chunk
        assert finish(process, console) == 1
        assert received == b""
        text = console.raw.decode("utf-8", "replace")
        assert f'{drop} line 9: time left "abc" is not a number' in text
    finally:
        if process.poll() is None:
            process.kill()
        console.close()


LOCAL_FILES = {
    "DOOR.SYS": (door_sys, "Amazing"),
    "DORINFO1.DEF": (dorinfo_def, "Alan Turing"),
}


@pytest.mark.parametrize("name", sorted(LOCAL_FILES))
def test_local_session_the_sysop_is_the_caller(setup, name):
    make, handle = LOCAL_FILES[name]
    drop = setup.drop(name, make())
    console = Pty(utf8=True)
    process = subprocess.Popen([SKRIBLET, "-D", str(drop)], stdin=console.slave,
                               stdout=console.slave, stderr=console.slave, cwd=setup.door,
                               env=door_env(), start_new_session=True)
    try:
        console.expect_screen(ADD.strip())
        row = console.screen.display[0]
        assert f"User:{handle}" in row and "Time:        30" in row
        add_line_at_the_console(console, "typed at the board's own console")
        assert finish(process, console) == 0
        assert setup.wall_handles()[-1] == handle
        assert setup.door_files() <= WALL_FILES
        assert setup.board_listing() == setup.board_before
    finally:
        if process.poll() is None:
            process.kill()
        console.close()


STDIO_FILES = {
    "DOOR.SYS": (lambda: door_sys(port="COM1:"), "Amazing"),
    "DORINFO1.DEF": (lambda: dorinfo_def(port="COM1"), "Alan Turing"),
}


@pytest.mark.parametrize("name", sorted(STDIO_FILES))
def test_caller_on_stdio_under_a_pty(setup, name):
    make, handle = STDIO_FILES[name]
    drop = setup.drop(name, make())
    caller = Pty(utf8=False)
    sysop = Pty(utf8=True)
    process = subprocess.Popen([SKRIBLET, "-D", str(drop)], stdin=caller.slave,
                               stdout=caller.slave, stderr=subprocess.DEVNULL, cwd=setup.door,
                               env=door_env(DESIRE_COM1="stdio",
                                            DESIRE_CONSOLE=os.ttyname(sysop.slave)),
                               start_new_session=True)
    try:
        add_line(caller, "from a pty the board gave", others=(sysop,))
        assert finish(process, caller, sysop) == 0
        assert setup.wall_handles()[-1] == handle
        sysop.expect_screen(f"User:{handle}")
        assert setup.door_files() <= WALL_FILES
        assert setup.board_listing() == setup.board_before
    finally:
        if process.poll() is None:
            process.kill()
        caller.close()
        sysop.close()


TIMED_FILES = {
    "DOOR32.SYS": (lambda: door32_sys(comm_type=0, minutes=2), 4),
    "DOOR.SYS": (lambda: door_sys(seconds=120), 2),
    "DORINFO1.DEF": (lambda: dorinfo_def(minutes=2), 1),
    "CHAIN.TXT": (lambda: chain_txt(seconds=120), 1),
}


@pytest.mark.parametrize("name", sorted(TIMED_FILES))
def test_time_left_of_the_drop_file_ends_the_session_on_time(setup, name, faketime_env):
    make, node = TIMED_FILES[name]
    drop = setup.drop(name, make())
    console = Pty(utf8=True)
    env = door_env(**faketime_env, FAKETIME=f"+0 x{RATE}")
    began = time.monotonic()
    process = subprocess.Popen([SKRIBLET, "-D", str(drop)], stdin=console.slave,
                               stdout=console.slave, stderr=console.slave, cwd=setup.door,
                               env=env, start_new_session=True)
    try:
        console.expect_screen(ADD.strip())
        shown = time.monotonic()
        assert finish(process, console, timeout=60) == 0
        ended = time.monotonic()
        assert BULLET + "Usertime expired" in console.raw.decode("utf-8", "replace")
        # Two minutes of the caller's time, counted in whole clock minutes from
        # the start: the end comes one to two minutes after it.
        assert (ended - began) * RATE >= 55, (ended - began) * RATE
        assert (ended - shown) * RATE <= 130, (ended - shown) * RATE
        # The node record of the end goes to the door's directory, not the board's.
        assert (setup.door / f"NODE.{node}").exists()
        assert setup.board_listing() == setup.board_before
    finally:
        if process.poll() is None:
            process.kill()
        console.close()


MALFORMED = [
    ("DOOR32.SYS", [*door32_sys()[:8], "abc", "1", "4"], 'line 9: time left "abc" is not a number'),
    ("DOOR32.SYS", ["5", *door32_sys()[1:]],
     'line 1: unknown comm type "5" (0 local, 1 serial, 2 telnet)'),
    ("DOOR32.SYS", door32_sys()[:6], "line 7: handle is missing: the file ends after line 6"),
    ("DOOR32.SYS", door32_sys(handle=97), "line 2: comm handle 97 is no open descriptor"),
    ("DOOR.SYS", door_sys()[:31], "line 35: sysop's name is missing: the file ends after line 31"),
    ("DOOR.SYS", ["COMX:", *door_sys()[1:]], 'line 1: comm port "COMX:" is not COM0: to COM8:'),
    ("DORINFO1.DEF", [*dorinfo_def()[:11], "lots"], 'line 12: minutes left "lots" is not a number'),
    ("CHAIN.TXT", [*chain_txt()[:15], "x", *chain_txt()[16:]],
     'line 16: seconds left "x" is not a number'),
]


@pytest.mark.parametrize("name,lines,problem", MALFORMED)
def test_malformed_drop_file_gives_one_line_and_exit_code_1(setup, name, lines, problem):
    drop = setup.drop(name, lines)
    result = subprocess.run([SKRIBLET, "-D", str(drop)], cwd=setup.door,
                            env=door_env(DESIRE_CONSOLE="none"), capture_output=True, timeout=20)
    assert result.returncode == 1
    assert result.stderr.decode("cp437").splitlines() == [f"{drop} {problem}"]
    assert result.stdout == b""
    assert setup.board_listing() == setup.board_before
    assert sorted(p.name for p in setup.door.iterdir()) == ["SKRIBLET.INI"]


def test_missing_drop_file_and_bad_command_line(setup):
    missing = setup.board / "DOOR.SYS"
    result = subprocess.run([SKRIBLET, "-D", str(missing)], cwd=setup.door,
                            env=door_env(DESIRE_CONSOLE="none"), capture_output=True, timeout=20)
    assert result.returncode == 1
    assert result.stderr.decode() == f"{missing}: cannot be read (file not found)\n"
    result = subprocess.run([SKRIBLET, "-D", str(missing), "-N", "300"], cwd=setup.door,
                            env=door_env(DESIRE_CONSOLE="none"), capture_output=True, timeout=20)
    assert result.returncode == 1
    lines = result.stderr.decode().splitlines()
    assert lines[0] == "skriblet: -N 300 is no node number 1 to 225"
    assert lines[1].startswith("usage: skriblet <node> [QUICK]")
    assert ("skriblet -D <dropfile> [-N <node>] [-H <handle>|-C <host:port>] [QUICK]"
            in lines[2])


def test_sample_door_directory_takes_a_caller_handed_over(setup):
    subprocess.run([str(SOURCE / "scripts" / "make-sample-board"), str(setup.door), "door32"],
                   check=True, stdout=subprocess.DEVNULL)
    assert {"DOOR32.SYS", "CONFIG.TXT", "SKRIBLET.INI"} <= setup.door_files()
    process, console, port = start_launched_door(setup, setup.door / "DOOR32.SYS")
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as caller:
            received = b""
            while ADD.encode() not in received:
                chunk = caller.recv(4096)
                assert chunk, received
                received += chunk
                console.pump(0)
            console.expect_screen("User:Sampler")
        # The caller hangs up: a lost carrier, the node record in the door's directory.
        assert finish(process, console) == 0
        assert BULLET + "Lost carrier" in console.raw.decode("utf-8", "replace")
        assert (setup.door / "NODE.1").exists()
    finally:
        if process.poll() is None:
            process.kill()
        console.close()


HANDED_TTY = {
    "DOOR32.SYS serial": ("DOOR32.SYS", lambda fd: door32_sys(comm_type=1, handle=fd),
                          lambda fd: (), "Countess"),
    "DOOR.SYS with -H": ("DOOR.SYS", lambda fd: door_sys(port="COM1:"),
                         lambda fd: ("-H", str(fd)), "Amazing"),
}


@pytest.mark.parametrize("case", sorted(HANDED_TTY))
def test_tty_handed_over_as_a_descriptor(setup, case):
    """The board's tty for the caller, open in the door under the number the
    drop file (or -H) gives."""
    name, make, extra, handle = HANDED_TTY[case]
    caller = Pty(utf8=False)
    console = Pty(utf8=True)
    line = caller.slave
    drop = setup.drop(name, make(line))
    process = subprocess.Popen([SKRIBLET, "-D", str(drop), *extra(line)], stdin=console.slave,
                               stdout=console.slave, stderr=console.slave, cwd=setup.door,
                               env=door_env(), pass_fds=(line,), start_new_session=True)
    try:
        add_line(caller, "on the board's own tty", others=(console,))
        assert finish(process, caller, console) == 0
        assert setup.wall_handles()[-1] == handle
        assert setup.board_listing() == setup.board_before
    finally:
        if process.poll() is None:
            process.kill()
        caller.close()
        console.close()


def launcher(address, *command):
    return subprocess.Popen([sys.executable, str(LAUNCHER), address, *command],
                            stderr=subprocess.PIPE, text=True,
                            preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))


def waiting_port(process):
    line = process.stderr.readline()
    match = re.match(r"waiting for a caller on (\S+):(\d+) ", line)
    assert match, line
    return match.group(1), int(match.group(2))


def test_the_launcher_takes_an_ipv6_address_in_brackets():
    process = launcher("[::1]:0", "true")
    shown, port = waiting_port(process)
    assert shown == "[::1]"
    with socket.create_connection(("::1", port), timeout=10):
        assert process.wait(timeout=10) == 0
    assert process.stderr.read() == ""


@pytest.mark.parametrize("address,stop,said", [
    ("127.0.0.1:0", signal.SIGINT, "door32-launcher: stopped waiting for a caller"),
    ("no-such-host.invalid:2323", None, "door32-launcher: no-such-host.invalid:2323: "),
    ("127.0.0.1:port", None, "door32-launcher: 127.0.0.1:port: bad port"),
])
def test_the_launcher_stopped_or_refused_ends_with_one_line(address, stop, said):
    process = launcher(address, "true")
    if stop:
        waiting_port(process)
        process.send_signal(stop)
    assert process.wait(timeout=10) == 1
    rest = process.stderr.read().splitlines()
    assert len(rest) == 1 and rest[0].startswith(said), rest
