"""Board files that are no files: a pipe, /dev/zero or a directory under the
name of a file the door reads. The built door never waits on one nor reads
one without end: what it must have stops it with the run-time error naming
the file, what it can do without is taken as missing."""

import os

import pytest

from wall_door import SKRIBLET, BOARDFILE, Board, Door

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "


def plant(path, kind):
    path.unlink()
    if kind == "pipe":
        os.mkfifo(path)
    elif kind == "zero":
        os.symlink("/dev/zero", path)
    else:
        os.mkdir(path)


@pytest.fixture
def board():
    made = Board("line")
    yield made
    made.remove()


@pytest.mark.parametrize("kind", ["pipe", "zero", "directory"])
def test_a_drop_file_that_is_no_file_stops_the_door_naming_it(board, kind):
    plant(board.root / "nodes" / "DESDOOR.1", kind)
    door = Door(board, remote=True)
    try:
        assert door.wait(timeout=10) == 5
        assert b"Runtime error 5: file access denied, " in door.console_raw
        assert b"DesDoor.1" in door.console_raw
        assert door.console_raw.rstrip().endswith(b"DesDoor.1")  # the terminal given back first
    finally:
        door.close()


@pytest.mark.parametrize("name", ["system/STRS1.1", "doors/skriblet/SKRIBLET.INI",
                                  "nodes/EVENTS.1"])
@pytest.mark.parametrize("kind", ["pipe", "zero"])
def test_a_file_the_door_can_do_without_is_taken_as_missing(board, name, kind):
    plant(board.root / name, kind)
    door = Door(board, remote=True)
    try:
        door.expect(ADD, timeout=10)
        door.send("n\r")
        assert door.wait(timeout=10) == 0
    finally:
        door.close()
