"""The status rows' "Heap memory" figure as the sysop sees it: the door's own,
in its ten columns, and the same at every redraw, so that redrawing rows
that did not change sends the sysop's terminal nothing."""

import os
import re

import pytest

from wall_door import SKRIBLET, BOARDFILE, Board, Door

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ALT = "\x1b"  # Alt-<key> as an xterm sends it: ESC, then the key


@pytest.fixture
def door():
    board = Board("local")
    door = Door(board, remote=False)
    yield door
    door.close()
    board.remove()


def memory_field(door):
    row = door.screen.display[1]
    assert row[40:54] == " Heap memory: ", row
    return row[54:64]


def test_redrawing_unchanged_rows_sends_nothing(door):
    door.expect_screen("Vital")
    field = memory_field(door)
    assert re.fullmatch(r"[0-9]{1,9}k *", field), field
    assert int(field.rstrip().rstrip("k")) <= 64 * 1024, "the door's heap, not the host's memory"
    # The console's frames take the last of their heap at its second draw;
    # should that move the heap's end, the figure moves once, here, and the
    # figure to keep is the one after it.
    door.send(ALT + "2")
    door.expect_screen(" UL:")
    door.send(ALT + "1")
    door.expect_screen(" Heap memory: ")
    field = memory_field(door)
    door.send(ALT + "2")
    door.expect_screen(" UL:")
    quiet_redraws = 0
    for _ in range(5):
        door.send(ALT + "1")
        door.expect_screen(" Heap memory: ")
        assert memory_field(door) == field
        door.pump(0.3)
        before = len(door.console_raw)
        rows_before = door.screen.display[:2]
        door.send(ALT + "1")  # the page already shown: drawn again, unchanged
        door.pump(0.5)
        # A turn of the clock's minute really changes the time left; only a
        # redraw of rows that stayed the same must send nothing.
        if door.screen.display[:2] == rows_before:
            assert door.console_raw[before:] == b"", "unchanged rows were sent again"
            quiet_redraws += 1
        door.send(ALT + "2")
        door.expect_screen(" UL:")
    assert quiet_redraws >= 4, "a minute turns at most once in these few seconds"
