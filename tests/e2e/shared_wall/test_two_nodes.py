"""Two nodes of one board starting at the same moment with the same new
messages waiting: the wall's lock and the record of what was taken beside
the wall put every line on the wall once."""

import subprocess
import time

import pytest

from ftn import SKRIBLET_WALL
from test_hostile_messages import imported, rows_of
from wall_caller import leave, shown_rows


@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_two_doors_starting_together_add_each_line_once(fmt, ftn_boards, doors):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", fmt)
    assert imported(board).startswith("0 lines added")
    for k in range(12):
        board.write_packet("Far Caller", "Far", [f"waiting line {k:02d}"])
    board.crashmail("TOSS")
    first, second = doors(board), doors(board)
    for door in first, second:
        rows = shown_rows(door)
        assert sum("waiting line" in row for row in rows) == 12, rows
        leave(door)
    comments = [row[3].rstrip() for row in rows_of(board.wall.read_bytes())]
    assert comments == [f"waiting line {k:02d}" for k in range(12)]


@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_many_imports_at_once_take_each_message_once(fmt, ftn_boards):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", fmt)
    assert imported(board).startswith("0 lines added")
    expected = []
    for round_ in range(3):
        time.sleep(1.1)  # crashwrite's MSGIDs count from the clock's second
        for k in range(4):
            board.write_packet("Far Caller", "Far", [f"round {round_} line {k}"])
            expected.append(f"round {round_} line {k}")
        board.crashmail("TOSS")
        imports = [subprocess.Popen([SKRIBLET_WALL, "import"], cwd=board.door_dir,
                                    stdout=subprocess.PIPE, text=True) for _ in range(6)]
        added = 0
        for process in imports:
            out, _ = process.communicate(timeout=60)
            assert process.returncode == 0
            added += int(out.split()[0])
        assert added == 4
    comments = [row[3].rstrip() for row in rows_of(board.wall.read_bytes())]
    assert comments == expected
