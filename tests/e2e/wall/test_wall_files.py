"""The wall's own files where the sysop has set them up badly: a read-only
door directory, a write-protected wall, a directory that is not there, and
names with trailing blanks; the built door on a sample board each time."""

import os
import subprocess

import pytest

from wall_door import SKRIBLET, BOARDFILE, Door, entry, handles

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "


def contribute(door, comment, prompt_seen=False):
    if not prompt_seen:
        door.expect(ADD)
    door.send("y\r")
    door.answer("Do You Want To Be Anonymous ", "\r")
    door.expect(":")
    door.send(comment + "\r")
    door.answer("Do You Want To Change The Colors ", "\r")
    door.answer("Are You Satisfied With Your Contribution ", "\r")


def settings(board, wall_name, copy_name):
    lines = (board.door_dir / "SKRIBLET.INI").read_bytes().split(b"\r\n")
    lines[0:2] = [wall_name.encode(), copy_name.encode()]
    (board.door_dir / "SKRIBLET.INI").write_bytes(b"\r\n".join(lines))


def two_entries():
    return (entry("@X0F@X0C", "First", "@X0F@X03", "one".ljust(61))
            + entry("@X0F@X0C", "Second", "@X0F@X03", "two".ljust(61)))


def test_a_read_only_door_directory_shows_the_wall_and_refuses_a_store(line_board, doors):
    line_board.wall.write_bytes(two_entries())
    (line_board.door_dir / "SKRIBLET.TXT").write_bytes(b"First: one\r\nSecond: two\r\n")
    where = str(line_board.door_dir)
    if os.geteuid() != 0:
        pytest.skip("a read-only bind mount needs root")
    if subprocess.run(["mount", "--bind", where, where]).returncode != 0:
        pytest.skip("mount is not allowed here")
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", where], check=True)
        door = Door(line_board, remote=True)
        door.expect(ADD)
        door.pump(0.3)
        shown = "\n".join(door.lines())
        assert "!First          :one" in shown and "Second" in shown
        contribute(door, "not stored", prompt_seen=True)
        assert door.wait() == 5
        assert b"Runtime error 5" in door.console_raw
        assert b"SKRIBLET.DAT" in door.console_raw and b".lck" not in door.console_raw
    finally:
        door.close()  # its working directory holds the mount
        subprocess.run(["umount", where], check=True)
    assert handles(line_board.wall.read_bytes()) == ["First", "Second"]


@pytest.mark.parametrize("protected", ["SKRIBLET.DAT", "SKRIBLET.TXT"])
def test_a_write_protected_wall_or_copy_is_refused_not_replaced(line_board, doors, protected):
    line_board.wall.write_bytes(two_entries())
    (line_board.door_dir / "SKRIBLET.TXT").write_bytes(b"First: one\r\nSecond: two\r\n")
    target = line_board.door_dir / protected
    before = target.read_bytes()
    target.chmod(0o444)
    door = doors(line_board)
    contribute(door, "not stored")
    assert door.wait() == 5
    assert f"Runtime error 5: file access denied, {protected}".encode() in door.console_raw
    assert target.read_bytes() == before
    assert target.stat().st_mode & 0o777 == 0o444


@pytest.mark.parametrize("wall_name, copy_name, named", [
    ("gone\\SKRIBLET.DAT", "SKRIBLET.TXT", "gone\\SKRIBLET.DAT"),
    ("SKRIBLET.DAT", "gone\\SKRIBLET.TXT", "gone\\SKRIBLET.TXT"),
])
def test_a_missing_directory_in_a_name_is_path_not_found_naming_it(line_board, doors,
                                                                     wall_name, copy_name, named):
    settings(line_board, wall_name, copy_name)
    door = doors(line_board)
    if wall_name.startswith("gone"):
        assert door.wait() == 3  # the first wall display
    else:
        contribute(door, "copied nowhere")
        assert door.wait() == 3
    assert f"Runtime error 3: path not found, {named}\r".encode() in door.console_raw


def test_names_with_trailing_blanks_are_the_files_without_them(line_board, doors):
    line_board.wall.write_bytes(two_entries())
    settings(line_board, "SKRIBLET.DAT \t ", "SKRIBLET.TXT\t")
    door = doors(line_board)
    contribute(door, "third")
    door.expect(ADD)
    door.pump(0.3)
    assert "!First          :one" in "\n".join(door.lines())
    door.send("n\r")
    assert door.wait() == 0
    assert handles(line_board.wall.read_bytes()) == ["First", "Second", "Sample Caller"]
    assert (line_board.door_dir / "SKRIBLET.TXT").read_bytes() == b"Sample Caller: third\r\n"
    assert sorted(p.name for p in line_board.door_dir.iterdir()) == [
        "SKRIBLET.DAT", "SKRIBLET.DAT.lck", "SKRIBLET.INI", "SKRIBLET.TXT"]


def test_a_wall_and_copy_shared_through_links_are_stored_where_the_links_point(line_board,
                                                                               doors):
    shared = line_board.root / "shared"
    shared.mkdir()
    (shared / "WALL.DAT").write_bytes(two_entries())
    (shared / "COPY.TXT").write_bytes(b"First: one\r\n")
    line_board.wall.symlink_to("../../shared/WALL.DAT")
    line_board.text_copy.symlink_to(shared / "COPY.TXT")
    door = doors(line_board)
    contribute(door, "linked")
    door.expect(ADD)
    door.send("n\r")
    assert door.wait() == 0
    assert line_board.wall.is_symlink() and line_board.text_copy.is_symlink()
    assert handles((shared / "WALL.DAT").read_bytes()) == ["First", "Second", "Sample Caller"]
    assert (shared / "COPY.TXT").read_bytes() == b"First: one\r\nSample Caller: linked\r\n"
    assert (shared / "WALL.DAT.lck").exists()
