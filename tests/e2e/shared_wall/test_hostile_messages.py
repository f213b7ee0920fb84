"""What other boards send, good and bad, made into packets with crashwrite
and tossed by crashmail into the area: a oneliner in the usual form shows
on the wall as a local line does; hostile messages are skipped or cleaned,
never crash the door, and the import stays quick."""

import pathlib
import random
import re
import shutil
import time

import pytest

from wall_caller import leave, shown_rows

RECORD = 111


def rows_of(wall_bytes):
    """(handle colour, handle, comment colour, comment) of every record."""
    def field(record, at, capacity):
        length = min(record[at], capacity)
        return record[at + 1:at + 1 + length].decode("cp437")
    rows = []
    for k in range(0, len(wall_bytes) - RECORD + 1, RECORD):
        record = wall_bytes[k:k + RECORD]
        rows.append((field(record, 0, 8), field(record, 9, 30), field(record, 40, 8),
                     field(record, 49, 61)))
    return rows


def imported(board):
    result = board.wall_tool("import")
    assert result.returncode == 0, result.stdout + result.stderr
    return result.stdout



def filed_lines(board):
    """The oneliners' texts in the order the tosser filed them: the text file of
    a JAM base is appended to message by message; *.msg files are numbered."""
    if board.format == "jam":
        texts = [pathlib.Path(board.area + ".jdt").read_bytes()]
    else:
        numbered = sorted((int(f.stem), f) for f in pathlib.Path(board.area).glob("*.msg")
                          if f.stem.isdigit())
        texts = [f.read_bytes() for _, f in numbered]
    return [m.decode() for text in texts for m in re.findall(rb"Oneliner: (line \d{4})", text)]

@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_a_oneliner_in_the_usual_form_shows_like_a_local_line(fmt, ftn_boards, doors):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", fmt)
    board.write_packet("Zed", "Far Board", ["|11hello from far away"])
    board.crashmail("TOSS")
    door = doors(board)
    rows = shown_rows(door)
    assert rows[-1] == "!Zed            :hello from far away" + " " * 42 + "!", rows
    leave(door)
    assert rows_of(board.wall.read_bytes()) == [
        ("@X0F@X09", "Zed", "@X0F@X0B", "hello from far away".ljust(61))]
    listed = board.wall_tool("list").stdout
    assert "[from Far Board]" in listed


@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_hostile_messages_are_skipped_or_cleaned(fmt, ftn_boards, doors):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", fmt)
    rng = random.Random(25)
    board.write_packet(None, "Nowhere", ["no author line"], sender="Ghost")
    board.write_packet("X", "Y", ["placeholder"])
    board.write_packet("Nemo", "Far", [], extra_text="")
    board.write_packet("Long", "Far", ["L" * 100_000])
    board.write_packet("Codes@X1F\x07", "Far\x1b[2J", ["@X4Fred\x07bell\x1b[2J@HANGUP@ done"])
    board.write_packet("Pipes", "|05Far", ["|99|42text |07more|23"])
    binary = bytes(rng.randrange(1, 256) for _ in range(300)).replace(b"\n", b" ")
    board.write_packet("Binary", "Far", [binary.decode("latin-1")])
    board.write_packet("Wide", "Far", ["caf\u00e9 \udcff\udcfe bad \u2615 ok".encode(
        "utf-8", "surrogateescape").decode("latin-1")],
        extra_text="\x01CHRS: UTF-8 4\n")
    board.write_packet("Other", "Far", ["a game score"], subject="Game scores")
    board.crashmail("TOSS")
    started = time.monotonic()
    imported(board)
    took = time.monotonic() - started
    print(f"import of the hostile messages took {took * 1000:.1f} ms")

    rows = rows_of(board.wall.read_bytes())
    handles = [row[1] for row in rows]
    comments = {row[1]: row[3].rstrip() for row in rows}
    assert "Ghost" not in handles and "Other" not in handles
    assert "X" in handles            # the placeholder, an ordinary line
    assert "Nemo" not in handles      # no text at all: nothing to show
    for row in rows:
        for text in row[1], row[3]:
            assert "@" not in text and all(ord(c) >= 32 and ord(c) != 127 for c in text), row
        assert len(row[3]) == 61
    assert comments.get("Long", "L" * 61) == "L" * 61 or "Long" not in handles
    assert comments["CodesX1F"] == "X4Fredbell[2JHANGUP done"
    assert comments["Pipes"] == "text more"
    assert rows[handles.index("Pipes")][2] == "@X0F@X07"
    assert comments["Wide"] == "caf\u00e9 ?? bad ? ok"
    assert "Binary" in handles
    # The door shows the wall with all of them.
    door = doors(board)
    shown = shown_rows(door)
    assert any("text more" in row for row in shown), shown
    leave(door)


@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_a_thousand_at_once_leave_the_newest_on_the_wall_once(fmt, ftn_boards):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", fmt)
    assert imported(board).startswith("0 lines added")  # the mark of an empty area
    for k in range(1000):
        board.write_packet(f"caller{k % 7}", "Far", [f"line {k:04d}"])
    board.crashmail("TOSS")
    started = time.monotonic()
    said = imported(board)
    took = time.monotonic() - started
    print(f"import of 1000 new messages took {took * 1000:.1f} ms")
    assert said.startswith("1000 lines added")
    comments = [row[3].rstrip() for row in rows_of(board.wall.read_bytes())]
    # The newest 15 in the order the tosser filed them, each once; the
    # tosser takes packets written in one second in an order of its own, so
    # its order is read back from the base.
    assert len(comments) == 15 and len(set(comments)) == 15, comments
    assert comments == filed_lines(board)[-15:], comments
    assert imported(board).startswith("0 lines added")


@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_a_message_tossed_twice_is_taken_once(fmt, ftn_boards):
    board = ftn_boards("Board A", "99:1/1", "99:1/2", fmt)
    prefs = board.ftn / "crashmail.prefs"
    prefs.write_text(prefs.read_text().replace("DUPEMODE BAD", "DUPEMODE IGNORE"))
    board.write_packet("Twice", "Far", ["same message"])
    packet = next((board.ftn / "in").glob("*.pkt"))
    shutil.copy(packet, board.ftn / "again.pkt")
    board.crashmail("TOSS")
    imported(board)
    shutil.copy(board.ftn / "again.pkt", board.ftn / "in" / packet.name)
    board.crashmail("TOSS")
    imported(board)
    assert [row[1] for row in rows_of(board.wall.read_bytes())] == ["Twice"]
