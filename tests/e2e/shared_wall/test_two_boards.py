"""Two boards on two hosts: each in a network namespace of its own, joined
by a veth pair, with binkd listening on its address and crashmail as its
tosser, the area linked between 99:1/1 and 99:1/2. A line a caller stores
on one board reaches the other board's wall through scan, poll and toss."""

import time

import pytest

from wall_caller import contribute, leave, shown_rows


def wait_for_inbound(board, timeout=20):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if any(p.suffix.lower() == ".pkt" for p in (board.ftn / "in").iterdir()):
            return
        time.sleep(0.1)
    raise AssertionError(f"no packet reached {board.name}:\n" +
                         (board.ftn / "binkd.log").read_text(errors="replace")[-2000:])


def carry(namespaces, space, sender, receiver):
    """The sender's tosser scans, its mailer polls the receiver, whose tosser tosses."""
    scanned = sender.crashmail("SCAN")
    assert "1 message exported" in scanned, scanned
    polled = namespaces.poll(space, sender)
    assert polled.returncode == 0, polled.stdout + polled.stderr
    wait_for_inbound(receiver)
    receiver.crashmail("TOSS")


@pytest.mark.parametrize("fmt", ["jam", "msg"])
def test_a_line_goes_from_board_to_board_and_the_answer_comes_back(fmt, ftn_boards, namespaces,
                                                                   doors):
    a = ftn_boards("Board A", "99:1/1", "99:1/2", fmt, ip="10.99.0.1", link_ip="10.99.0.2")
    b = ftn_boards("Board B", "99:1/2", "99:1/1", fmt, ip="10.99.0.2", link_ip="10.99.0.1")
    space_a, space_b = namespaces.names
    namespaces.start_binkd(space_a, a)
    namespaces.start_binkd(space_b, b)

    a.board.set_handle(b"Alice")
    door = doors(a)
    shown_rows(door)
    contribute(door, "hello from board A")
    leave(door)
    carry(namespaces, space_a, a, b)

    b.board.set_handle(b"Bea")
    door = doors(b)
    rows = shown_rows(door)
    assert any(row.startswith("!Alice          :hello from board A") for row in rows), rows
    listed = b.wall_tool("list")
    assert listed.returncode == 0, listed.stderr
    assert "hello from board A" in listed.stdout and "[from Board A]" in listed.stdout
    contribute(door, "hi Alice, Bea here")
    rows = shown_rows(door)
    assert rows[-1].startswith("!Bea") or rows[-1].startswith("\u00a1Bea"), rows
    leave(door)
    carry(namespaces, space_b, b, a)

    door = doors(a)
    rows = shown_rows(door)
    handles = [row[1:16].rstrip() for row in rows]
    assert handles.count("Alice") == 1 and handles.count("Bea") == 1, rows
    assert "hi Alice, Bea here" in rows[-1]
    leave(door)
    listed = a.wall_tool("list").stdout
    assert "[from Board B]" in listed and "[from Board A]" not in listed
