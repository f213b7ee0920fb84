"""SKRIBLET.NET that the door cannot follow: one line naming the file, the
line and the problem, exit code 1, and nothing reaches the caller."""

import pytest


@pytest.mark.parametrize("changes, shown", [
    ({"format": "squish"}, 'SKRIBLET.NET line 3: format: "squish" is neither jam nor msg'),
    ({"address": "here"}, 'SKRIBLET.NET line 5: address: "here" is no FTN address such as 99:1/1'),
    ({"board": None}, "SKRIBLET.NET line 5: board is missing"),
])
def test_a_bad_settings_file_ends_the_door_before_the_caller_sees_anything(
        changes, shown, ftn_boards, doors):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", "jam")
    board.write_net(**changes)
    door = doors(board)
    assert door.wait() == 1
    assert door.caller_raw == b""
    console = door.console_raw.decode("cp437")
    assert shown in console
    assert console.count("SKRIBLET.NET") == 1
    assert not board.wall.exists()

    tool = board.wall_tool("import")
    assert tool.returncode == 1
    assert tool.stderr.strip().endswith(shown) and tool.stderr.count("\n") == 1
