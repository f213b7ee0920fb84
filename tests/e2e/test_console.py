"""The local console on a real pty: keys decoded to PC bytes, the screen drawn
as the model holds it, and the terminal given back however the program ends."""

import os
import pty
import re
import signal
import subprocess
import termios
import time

import pexpect
import pyte
import pytest

PROBE = os.environ.get("CONSOLE_PROBE", "")

pytestmark = pytest.mark.skipif(not PROBE or not os.path.exists(PROBE),
                                reason="CONSOLE_PROBE does not name the built probe")

# PC colour numbers to pyte's names for the ANSI colours they are drawn with.
PC_COLOUR = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


class ModelScreen(pyte.Screen):
    """pyte keeps neither blink nor the bright colours 90-97/100-107 apart
    (it shows those as bold); this screen notes them, and SGR 1 itself, for
    every cell drawn."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.pen = {"blink": False, "bright_fg": False, "bright_bg": False, "bold": False}
        self.extras = {}

    def select_graphic_rendition(self, *attrs, **kwargs):
        codes = list(attrs) or [0]
        for code in codes:
            if code == 0:
                self.pen = {"blink": False, "bright_fg": False, "bright_bg": False, "bold": False}
            elif code == 1:
                self.pen["bold"] = True
            elif code == 22:
                self.pen["bold"] = False
            elif code == 5:
                self.pen["blink"] = True
            elif code == 25:
                self.pen["blink"] = False
            elif 30 <= code <= 37:
                self.pen["bright_fg"] = False
            elif 90 <= code <= 97:
                self.pen["bright_fg"] = True
            elif 40 <= code <= 47:
                self.pen["bright_bg"] = False
            elif 100 <= code <= 107:
                self.pen["bright_bg"] = True
        super().select_graphic_rendition(*attrs, **kwargs)

    def draw(self, data):
        for char in data:
            position = (self.cursor.y, min(self.cursor.x, self.columns - 1))
            super().draw(char)
            self.extras[position] = dict(self.pen)


def drain(child, quiet=0.5):
    """Everything the child writes until it has been quiet for a while."""
    chunks = []
    while True:
        try:
            chunks.append(child.read_nonblocking(65536, timeout=quiet))
        except (pexpect.TIMEOUT, pexpect.EOF):
            return b"".join(chunks)


def spawn(tmp_path, script, term="xterm"):
    env = dict(os.environ, TERM=term, LANG="C.UTF-8")
    env.pop("DESIRE_CONSOLE", None)
    child = pexpect.spawn("/bin/sh", ["-c", script], env=env, dimensions=(25, 80),
                          cwd=str(tmp_path))
    return child


def wait_for_file(path, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and open(path).read().strip():
            return open(path).read().strip()
        time.sleep(0.02)
    raise AssertionError(f"{path} never appeared")


def modes_script(mode, extra=""):
    # stty -g before and after the probe, on the same pty slave.
    return (f"ulimit -c 0; stty -g > before; {PROBE} {mode} pid {extra}; "
            "echo rc=$? > rc; stty -g > after; echo SHELL-DONE; sleep 0.3")


KEYS = [
    ("\x1bOP", [0, 59]),          # F1
    ("\x1b[21~", [0, 68]),        # F10
    ("\x1b[1;2P", [0, 84]),       # Shift-F1
    ("\x1b[21;5~", [0, 103]),     # Ctrl-F10
    ("\x1bx", [0, 45]),           # Alt-X
    ("\x1b1", [0, 120]),          # Alt-1
    ("\x1b[5~", [0, 73]),         # PgUp
    ("\x1b[6~", [0, 81]),         # PgDn
    ("\x1bOA", [0, 72]),          # Up (application mode)
    ("\x1b[B", [0, 80]),          # Down
    ("\x1bOD", [0, 75]),          # Left
    ("\x1b[C", [0, 77]),          # Right
    ("\x1b", [27]),               # Escape alone, after the wait
    ("\x7f", [8]),                # Backspace
    ("\r", [13]),
    ("\u2591", [0xB0]),           # UTF-8 light shade: its code page 437 byte
    ("q", [ord("q")]),
]


def test_keys_arrive_as_pc_bytes(tmp_path):
    child = spawn(tmp_path, modes_script("keys", "decoded"))
    wait_for_file(tmp_path / "pid")
    for sequence, _ in KEYS:
        child.send(sequence.encode("utf-8"))
        time.sleep(0.08)  # longer than the Escape wait: every key stands alone
    child.expect("SHELL-DONE", timeout=10)
    decoded = [int(line) for line in (tmp_path / "decoded").read_text().split()]
    expected = [byte for _, bytes_ in KEYS for byte in bytes_]
    assert decoded == expected
    assert (tmp_path / "before").read_text() == (tmp_path / "after").read_text()


@pytest.mark.parametrize("term,sixteen", [("xterm", False), ("xterm-256color", True)])
def test_screen_shows_what_the_model_holds(tmp_path, term, sixteen):
    child = spawn(tmp_path, modes_script("screen"), term=term)
    wait_for_file(tmp_path / "pid")
    output = drain(child)
    screen = ModelScreen(80, 25)
    stream = pyte.ByteStream(screen)
    stream.feed(output)

    assert screen.display[0].startswith("COLOURS")
    for colour in range(16):
        cell = screen.buffer[1][colour]
        extras = screen.extras[(1, colour)]
        bright = colour >= 8
        assert cell.data == chr(ord("A") + colour)
        assert cell.fg == PC_COLOUR[colour & 7], colour
        assert cell.bg == "black"
        if sixteen:
            assert extras["bright_fg"] == bright and not extras["bold"], colour
        else:
            assert cell.bold == bright == extras["bold"] and not extras["bright_fg"], colour
    for colour in range(8):
        cell = screen.buffer[2][colour]
        assert cell.data == chr(ord("a") + colour)
        assert cell.bg == PC_COLOUR[colour]
        assert cell.fg == "white"
    assert screen.display[3][:17] == "╔═╗║╚╝┌─┐│└┘┼░▒▓█"
    blink = screen.buffer[4][0]
    assert blink.data == "B" and blink.fg == "brown"
    assert screen.extras[(4, 0)]["blink"]
    assert not screen.extras[(1, 0)]["blink"]
    last = screen.buffer[24][79]
    assert last.data == "*" and last.bg == "blue"
    assert screen.display[0].startswith("COLOURS")  # nothing scrolled away
    assert (screen.cursor.y, screen.cursor.x) == (10, 20)
    assert not screen.cursor.hidden

    child.send("q")
    child.expect("SHELL-DONE", timeout=10)
    assert (tmp_path / "rc").read_text().strip() == "rc=0"
    assert (tmp_path / "before").read_text() == (tmp_path / "after").read_text()


def died_of(how):
    """The exit status the shell sees when the probe dies of signal how."""
    if how == "SIGSEGV" and os.environ.get("DOOR_SANITIZED") == "1":
        # The sanitizer's fault report runs after ours and ends the program
        # itself: with an abort when asked to, else with exit code 1.
        aborts = "abort_on_error=1" in os.environ.get("ASAN_OPTIONS", "")
        return 128 + signal.SIGABRT if aborts else 1
    return 128 + getattr(signal, how)


@pytest.mark.parametrize("how", ["normal", "SIGTERM", "SIGHUP", "SIGINT", "SIGSEGV"])
def test_terminal_is_given_back(tmp_path, how):
    child = spawn(tmp_path, modes_script("keys"))
    pid = int(wait_for_file(tmp_path / "pid"))
    during = drain(child, quiet=0.3)
    assert b"\x1b[?1049h" in during  # the alternate screen was taken
    if how == "normal":
        child.send("q")
    else:
        os.kill(pid, getattr(signal, how))
    child.expect("SHELL-DONE", timeout=10)
    after = child.before
    assert b"\x1b[?1049l" in after  # back on the ordinary screen
    assert b"\x1b[?25h" in after     # with the cursor shown
    assert (tmp_path / "before").read_text() == (tmp_path / "after").read_text()
    rc = (tmp_path / "rc").read_text().strip()
    if how == "normal":
        assert rc == "rc=0"
        # The closing line comes after the terminal was given back.
        assert after.index(b"Probe closing.") > after.index(b"\x1b[?1049l")
    else:
        assert rc == f"rc={died_of(how)}"


def test_terminal_is_given_back_after_a_stack_overflow(tmp_path):
    """The fault's handler runs on a stack of its own when the stack is full."""
    child = spawn(tmp_path, modes_script("keys"))
    wait_for_file(tmp_path / "pid")
    drain(child, quiet=0.3)
    child.send("o")
    child.expect("SHELL-DONE", timeout=20)
    after = child.before
    assert b"\x1b[?1049l" in after  # back on the ordinary screen
    assert (tmp_path / "before").read_text() == (tmp_path / "after").read_text()
    assert (tmp_path / "rc").read_text().strip() == f"rc={died_of('SIGSEGV')}"


def test_console_named_by_desire_console(tmp_path):
    """The caller keeps stdio; the sysop watches another terminal."""
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    before = termios.tcgetattr(slave)
    env = dict(os.environ, TERM="xterm", DESIRE_CONSOLE=name)
    probe = subprocess.Popen([PROBE, "screen", str(tmp_path / "pid")], env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
    try:
        wait_for_file(tmp_path / "pid")
        screen = ModelScreen(80, 25)
        stream = pyte.ByteStream(screen)
        deadline = time.time() + 10
        while "COLOURS" not in screen.display[0] and time.time() < deadline:
            stream.feed(os.read(master, 65536))
        assert screen.display[0].startswith("COLOURS")
        assert termios.tcgetattr(slave)[3] & termios.ECHO == 0  # raw while it runs
        os.write(master, b"q")
        out, _ = probe.communicate(timeout=10)
        assert probe.returncode == 0
        assert out == b""  # nothing of the sysop's screen reached the caller
        assert termios.tcgetattr(slave) == before
    finally:
        if probe.poll() is None:
            probe.kill()
        os.close(master)
        os.close(slave)


def test_headless_without_a_terminal(tmp_path):
    env = dict(os.environ, TERM="xterm", DESIRE_CONSOLE="none")
    result = subprocess.run([PROBE, "keys", str(tmp_path / "pid")], env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=10)
    assert result.returncode == 0
    assert result.stdout == b""
    assert b"Probe closing." in result.stderr


def test_resize_redraws_what_fits(tmp_path):
    child = spawn(tmp_path, modes_script("screen"))
    wait_for_file(tmp_path / "pid")
    drain(child)
    child.setwinsize(20, 60)  # the probe gets SIGWINCH while it waits for a key
    output = drain(child)
    screen = ModelScreen(60, 20)
    pyte.ByteStream(screen).feed(output)
    assert screen.display[0].startswith("COLOURS")
    assert screen.display[1].startswith("ABCDEFGHIJKLMNOP")
    assert screen.display[3].startswith("╔═╗║╚╝┌─┐│└┘┼░▒▓█")
    assert (screen.cursor.y, screen.cursor.x) == (10, 20)
    for row, column in re.findall(rb"\x1b\[(\d+);(\d+)H", output):
        assert int(row) <= 20 and int(column) <= 60
    child.send("q")
    child.expect("SHELL-DONE", timeout=10)
    assert (tmp_path / "before").read_text() == (tmp_path / "after").read_text()
