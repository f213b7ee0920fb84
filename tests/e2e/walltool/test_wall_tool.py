"""skriblet-wall as a sysop uses it: on the wall a door stores into, on a
terminal and through a pipe, against a door holding the wall's lock, and its
web page opened in a real browser."""

import fcntl
import os
import pathlib
import pty
import shutil
import subprocess
import sys
import tempfile
import time

import pytest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
import wall_door  # noqa: E402
from wall_door import entry  # noqa: E402

TOOL = os.environ.get("SKRIBLET_WALL", "")

pytestmark = pytest.mark.skipif(not os.path.exists(TOOL),
                                reason="SKRIBLET_WALL must name the built tool")


@pytest.fixture
def door_dir():
    root = pathlib.Path(tempfile.mkdtemp(prefix="walltool", dir="/tmp"))
    yield root
    shutil.rmtree(root, ignore_errors=True)


def tool(*args, cwd, **kwargs):
    return subprocess.run([TOOL, *args], cwd=cwd, capture_output=True, **kwargs)


def row(handle_colour, handle, comment_colour, comment):
    return entry(handle_colour, handle, comment_colour, comment.ljust(61))


def test_the_tool_lists_and_removes_what_a_door_stored():
    board = wall_door.Board("line")
    door = wall_door.Door(board, remote=True)
    try:
        door.answer("Do You Want To Add Something Vital ", "y\r")
        door.answer("Do You Want To Be Anonymous ", "\r")
        door.expect(":")
        door.send("rude words here\r")
        door.answer("Do You Want To Change The Colors ", "\r")
        door.answer("Are You Satisfied With Your Contribution ", "\r")
        door.answer("Do You Want To Add Something Vital ", "n\r")
        door.expect("THANX FOR USiNG SKRIBLET BY MoRDaX")
        assert door.wait() == 0
    finally:
        door.close()
    try:
        listed = tool("list", cwd=board.door_dir)
        assert listed.returncode == 0, listed.stderr
        assert listed.stdout.decode() == \
            " 1 !Sample Caller  :rude words here" + " " * 46 + "!\n"
        removed = tool("remove", "1", cwd=board.door_dir)
        assert removed.returncode == 0, removed.stderr
        assert removed.stdout.decode().startswith("removed  1 !Sample Caller  :rude words here")
        assert board.wall.read_bytes() == b""
    finally:
        board.remove()


def test_list_shows_the_colours_on_a_terminal_and_none_through_a_pipe(door_dir):
    (door_dir / "SKRIBLET.DAT").write_bytes(row("@X0F@X4E", "Ann", "@X0F@X1B", "hi"))
    master, slave = pty.openpty()
    process = subprocess.Popen([TOOL, "list"], cwd=door_dir, stdin=slave, stdout=slave,
                               stderr=slave, env=dict(os.environ, TERM="xterm"))
    os.close(slave)
    shown = b""
    while True:
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        if not data:
            break
        shown += data
    os.close(master)
    assert process.wait(timeout=10) == 0
    assert b"\x1b[0;93;41mAnn" in shown and b"\x1b[0;96;44mhi" in shown, shown
    piped = tool("list", cwd=door_dir)
    assert b"\x1b" not in piped.stdout and piped.stdout.startswith(b" 1 !Ann ")


def test_remove_gives_up_on_a_wall_locked_for_longer_than_five_seconds(door_dir):
    wall = door_dir / "SKRIBLET.DAT"
    wall.write_bytes(row("@X0F@X4E", "Ann", "@X0F@X1B", "hi"))
    with open(str(wall) + ".lck", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        started = time.monotonic()
        result = tool("remove", "1", cwd=door_dir, timeout=30)
        waited = time.monotonic() - started
    assert result.returncode == 1
    assert result.stderr.decode() == \
        "skriblet-wall: SKRIBLET.DAT: locked by another program for longer than 5 seconds\n"
    assert waited >= 5
    assert wall.read_bytes() == row("@X0F@X4E", "Ann", "@X0F@X1B", "hi")


def test_remove_where_no_lock_can_be_made_is_the_doors_access_error(door_dir):
    # A directory under the lock's name stands for any lock file that cannot
    # be made (a read-only door directory): as for the door, error 5.
    wall = door_dir / "SKRIBLET.DAT"
    wall.write_bytes(row("@X0F@X4E", "Ann", "@X0F@X1B", "hi"))
    (door_dir / "SKRIBLET.DAT.lck").mkdir()
    result = tool("remove", "1", cwd=door_dir)
    assert result.returncode == 5, result.stderr
    assert b"SKRIBLET.DAT" in result.stderr
    assert b"removed" not in result.stdout
    assert wall.read_bytes() == row("@X0F@X4E", "Ann", "@X0F@X1B", "hi")


# The page's grid: cell (line, column) is 10 by 20 pixels, the first at 10, 10.
def cell_centre(line, column):
    return 10 + 10 * column + 5, 10 + 20 * line + 10


def screenshot(page, png, size):
    profile = tempfile.mkdtemp(prefix="chromium-profile-")
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--hide-scrollbars", "--force-device-scale-factor=1",
             "--force-color-profile=srgb", f"--window-size={size[0]},{size[1]}",
             f"--screenshot={png}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # the sandbox refuses to run as root
    try:
        subprocess.run(["chromium", *flags, page.as_uri()], check=True, timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def test_the_web_page_shows_each_row_in_its_colours_in_a_browser(door_dir):
    from PIL import Image

    (door_dir / "SKRIBLET.DAT").write_bytes(
        row("@X0F@X4E", "Ann", "@X0F@X1B", "\u2588<b>not bold</b>")
        + row("@X0F@X2F", "Bob", "@X0F@X5A", "\u2588 second"))
    exported = tool("export", "html", cwd=door_dir)
    assert exported.returncode == 0, exported.stderr
    page = door_dir / "wall.html"
    page.write_bytes(exported.stdout)
    png = door_dir / "wall.png"
    screenshot(page, png, (820, 160))
    image = Image.open(png).convert("RGB")

    def colour(line, column):
        return image.getpixel(cell_centre(line, column))

    # Lines: 0 top, 1 title, 2 under the title, 3 and 4 the rows, 5 bottom.
    expected = {
        (1, 1): (0x00, 0x00, 0xAA),    # the title's blue background
        (3, 10): (0xAA, 0x00, 0x00),   # Ann's handle on red
        (3, 17): (0x55, 0xFF, 0xFF),   # the full block in her comment's light cyan
        (3, 60): (0x00, 0x00, 0xAA),   # her comment on blue
        (4, 10): (0x00, 0xAA, 0x00),   # Bob's handle on green
        (4, 17): (0x55, 0xFF, 0x55),   # his full block in light green
        (4, 60): (0xAA, 0x00, 0xAA),   # his comment on magenta
        (6, 40): (0x00, 0x00, 0x00),   # the page below the wall
    }
    for (line, column), want in expected.items():
        got = colour(line, column)
        assert all(abs(a - b) <= 3 for a, b in zip(got, want)), (line, column, got, want)


def test_remove_from_a_write_protected_wall_reports_nothing_removed(door_dir):
    wall = door_dir / "SKRIBLET.DAT"
    rows = row("@X0F@X4E", "Ann", "@X0F@X1B", "hi") + row("@X0F@X4E", "Bob", "@X0F@X1B", "yo")
    wall.write_bytes(rows)
    wall.chmod(0o444)
    result = tool("remove", "1", cwd=door_dir)
    assert result.returncode == 5, result
    assert b"removed" not in result.stdout, result.stdout
    assert b"access denied" in result.stderr + result.stdout, result
    assert wall.read_bytes() == rows


def test_a_torn_wall_is_listed_as_the_door_shows_it_and_remove_drops_only_the_tail():
    # Row 2's handle length byte says 40 (the field holds 30); a row cut short at the end.
    rows = [row("@X0F@X0C", "First", "@X0F@X03", "one"),
            bytearray(row("@X0F@X0C", "H" * 30, "@X0F@X03", "two")),
            row("@X0F@X0C", "Third", "@X0F@X03", "three")]
    rows[1][9] = 40
    whole = b"".join(bytes(r) for r in rows)
    torn = whole + row("@X0F@X0C", "Torn", "@X0F@X03", "cut")[:70]
    board = wall_door.Board("line")
    try:
        board.wall.write_bytes(torn)
        door = wall_door.Door(board, remote=True)
        try:
            door.expect("Do You Want To Add Something Vital ")
            door.pump(0.3)
            shown = [line for line in door.lines() if line[:1] in ("!", "\u00a1")]
            door.send("n\r")
            assert door.wait() == 0
        finally:
            door.close()
        listed = tool("list", cwd=board.door_dir)
        assert listed.returncode == 0, listed.stderr
        assert listed.stderr.decode() == (
            "skriblet-wall: SKRIBLET.DAT: row 2: Handle is 40 characters long, more than 30;"
            " its first 30 are shown\n"
            "skriblet-wall: SKRIBLET.DAT: the last 70 bytes are no whole row and are left out\n")
        door_rows = [line for line in shown if line[1:6] in ("First", "HHHHH", "Third")]
        # The caller's screen is 80 columns wide: a row pushed past them goes on below.
        listed_rows = [line[3:][:80].rstrip() for line in listed.stdout.decode().splitlines()]
        assert listed_rows == door_rows
        assert "Torn" not in listed.stdout.decode() and not any("Torn" in line for line in shown)

        removed = tool("remove", "1", cwd=board.door_dir)
        assert removed.returncode == 0, removed.stderr
        assert board.wall.read_bytes() == whole[111:]
    finally:
        board.remove()
