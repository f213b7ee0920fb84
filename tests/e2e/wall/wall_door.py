"""Runs the built wall door on a sample board made by scripts/make-sample-board:
a pty as the sysop's terminal and, for a caller on a line, a second pty as
COM1. Keys go in as the caller types them; pyte reads the caller's screen."""

import fcntl
import os
import pathlib
import pty
import re
import select
import shutil
import struct
import subprocess
import tempfile
import termios
import time
import tty

import pyte

SKRIBLET = os.environ.get("SKRIBLET", "")
BOARDFILE = os.environ.get("BOARDFILE", "")
SOURCE = pathlib.Path(__file__).resolve().parents[3]
MAKE_BOARD = SOURCE / "scripts" / "make-sample-board"

RECORD = 111
DROP_RECORD = 1453


def entry(handle_colour, handle, comment_colour, comment):
    """The 111 bytes the door writes for one contribution (zero behind each text)."""
    def field(text, capacity):
        data = text.encode("cp437")
        return bytes([len(data)]) + data + bytes(capacity - len(data))
    return (field(handle_colour, 8) + field(handle, 30) + field(comment_colour, 8)
            + field(comment, 61))


def handles(wall_bytes):
    return [wall_bytes[k + 10:k + 10 + wall_bytes[k + 9]].decode("cp437")
            for k in range(0, len(wall_bytes) - RECORD + 1, RECORD)]


class Board:
    """A board home for node 1 under a short path (the configuration's
    directories hold 60 characters), local or with a line node."""

    def __init__(self, mode):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="wall", dir="/tmp"))
        env = dict(os.environ, BOARDFILE=BOARDFILE)
        subprocess.run([str(MAKE_BOARD), str(self.root), mode], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        self.door_dir = self.root / "doors" / "skriblet"
        self.wall = self.door_dir / "SKRIBLET.DAT"
        self.text_copy = self.door_dir / "SKRIBLET.TXT"

    def set_handle(self, handle_bytes):
        """Puts handle_bytes (up to 30) as userName into the drop record."""
        drop = self.root / "nodes" / "DESDOOR.1"
        record = bytearray(drop.read_bytes())
        record[0:31] = bytes([len(handle_bytes)]) + handle_bytes + bytes(30 - len(handle_bytes))
        drop.write_bytes(bytes(record))

    def edit_record(self, kind, name, **fields):
        """Sets fields of the record file name (below the board's home) in its
        text form: kind is config, drop or node."""
        path = str(self.root / name)
        form = subprocess.run([BOARDFILE, "show", kind, path], check=True,
                              capture_output=True, text=True).stdout
        for field, value in fields.items():
            form = re.sub(rf"^{field} = .*$", f"{field} = {value}", form, flags=re.M)
        subprocess.run([BOARDFILE, "write", kind, "-", path], input=form, text=True, check=True)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class CallerScreen(pyte.Screen):
    """The caller's screen as a DOS terminal's ANSI driver keeps it: a
    clear screen also puts the cursor home."""

    def erase_in_display(self, how=0, *args, **kwargs):
        super().erase_in_display(how, *args, **kwargs)
        if how == 2:
            self.cursor_position()


def winsize(fd, rows=25, cols=80):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


class Door:
    """The door on node 1 of board. remote: the caller is on COM1 (a pty
    pair), else the sysop at the door's own terminal is the caller (or, with
    DESIRE_COM1 in env, comes in on that line, which the test reads itself)."""

    def __init__(self, board, remote, args=("1",), env=None, controlling_terminal=False,
                 console_rows=25):
        self.remote = remote
        self.console_master, console_slave = pty.openpty()
        winsize(console_slave, rows=console_rows)
        inherited = {name: value for name, value in os.environ.items()
                     if name != "DESIRE_CONSOLE"}
        env = dict(inherited, DESIRE=str(board.root), TERM="xterm", **(env or {}))
        if remote:
            self.line_master, self.line_slave = pty.openpty()
            tty.setraw(self.line_slave)
            winsize(self.line_slave)
            env["DESIRE_COM1"] = os.ttyname(self.line_slave)
        # As a board's terminal session runs it: the sysop's pty as the door's
        # controlling terminal, whose hang-up sends the door SIGHUP.
        take_terminal = ((lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
                         if controlling_terminal else None)
        self.process = subprocess.Popen([SKRIBLET, *args], stdin=console_slave,
                                        stdout=console_slave, stderr=console_slave,
                                        env=env, cwd=board.door_dir, start_new_session=True,
                                        preexec_fn=take_terminal)
        os.close(console_slave)
        self.caller_raw = b""
        self.console_raw = b""
        self.seen = 0
        self.screen = CallerScreen(80, 25) if remote else pyte.Screen(80, console_rows)
        # The line carries code page 437; the sysop's terminal is drawn in UTF-8.
        self.stream = pyte.Stream(self.screen) if remote else pyte.ByteStream(self.screen)

    @property
    def caller_fd(self):
        return self.line_master if self.remote else self.console_master

    def pump(self, seconds):
        """Reads what the door shows for the given time (or until it ends)."""
        end = time.monotonic() + seconds
        fds = [self.console_master] + ([self.line_master] if self.remote else [])
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select(fds, [], [], left)
            if not ready:
                return
            for fd in ready:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    fds.remove(fd)
                    if not fds:
                        return
                    continue
                if fd == self.console_master:
                    self.console_raw += data
                if fd == self.caller_fd:
                    self.caller_raw += data
                    self.stream.feed(data.decode("cp437") if self.remote else data)

    def expect(self, text, timeout=10):
        """Waits until text (code page 437) appears in the caller's stream
        after what was expected last; returns the bytes up to its end."""
        needle = text.encode("cp437")
        end = time.monotonic() + timeout
        while True:
            at = self.caller_raw.find(needle, self.seen)
            if at >= 0:
                before = self.caller_raw[self.seen:at + len(needle)]
                self.seen = at + len(needle)
                return before
            if time.monotonic() > end or self.process.poll() is not None and not self._more():
                raise AssertionError(f"{text!r} not shown; the caller saw "
                                     f"{self.caller_raw[self.seen:][-600:]!r}")
            self.pump(0.1)

    def expect_screen(self, text, timeout=10):
        """Waits until text shows somewhere on the caller's screen (for the
        local screen, which is drawn cell by cell and not as one stream)."""
        end = time.monotonic() + timeout
        while text not in "\n".join(self.screen.display):
            if time.monotonic() > end:
                raise AssertionError(f"{text!r} not on the screen:\n" + "\n".join(self.lines()))
            self.pump(0.1)

    def _more(self):
        before = len(self.caller_raw)
        self.pump(0.2)
        return len(self.caller_raw) > before

    def hang_up_console(self):
        """Closes the sysop's terminal, as closing its window does."""
        os.close(self.console_master)
        self.console_master, self._console_writer = os.pipe()  # reads nothing from now on

    def send(self, keys):
        os.write(self.caller_fd, keys.encode("cp437") if isinstance(keys, str) else keys)

    def answer(self, prompt, keys):
        self.expect(prompt)
        self.send(keys)

    def wait(self, timeout=20):
        end = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < end:
            self.pump(0.1)
        self.pump(0.2)
        return self.process.wait(timeout=1)

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.console_master,) + ((self.line_master, self.line_slave)
                                            if self.remote else ()):
            try:
                os.close(fd)
            except OSError:
                pass
