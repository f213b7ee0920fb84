"""A store while another program holds the wall's lock and stops: the door
waits as at a prompt, so the caller hanging up and a TERM end it as they
would there, and after 30 seconds (the clock run fast) it ends with
run-time error 5 naming the wall; the wall is left as it was each time."""

import os
import signal
import subprocess
import sys
import time

import pytest

from wall_door import SKRIBLET, BOARDFILE, Door, entry, handles

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

ADD = "Do You Want To Add Something Vital "
BULLET = "\u25a0 "

# Takes the lock as a door's store does, then stops with it held.
HOLDER = """
import fcntl, os, signal, sys
lock = open(sys.argv[1], "a")
fcntl.flock(lock, fcntl.LOCK_EX)
os.kill(os.getpid(), signal.SIGSTOP)
"""


def process_state(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


@pytest.fixture
def stopped_holder(line_board):
    line_board.wall.write_bytes(entry("@X0F@X0C", "First", "@X0F@X03", "one".ljust(61)))
    holder = subprocess.Popen([sys.executable, "-c", HOLDER, str(line_board.wall) + ".lck"])
    end = time.monotonic() + 10
    while process_state(holder.pid) != "T":
        assert time.monotonic() < end, "the lock holder never stopped"
        time.sleep(0.02)
    yield holder
    holder.kill()
    holder.wait()


def store_and_wait_for_the_lock(door):
    door.answer(ADD, "y\r")
    door.answer("Do You Want To Be Anonymous ", "\r")
    door.expect(":")
    door.send("never stored\r")
    door.answer("Do You Want To Change The Colors ", "\r")
    door.answer("Are You Satisfied With Your Contribution ", "\r")
    door.pump(1.0)
    assert door.process.poll() is None, "the door did not wait for the lock"


def test_a_caller_who_hangs_up_while_the_lock_is_held_is_a_lost_carrier(line_board, doors,
                                                                        stopped_holder):
    door = doors(line_board)
    store_and_wait_for_the_lock(door)
    os.close(door.line_master)
    door.line_master = os.open("/dev/null", os.O_RDONLY)  # read nothing from now on
    assert door.wait(timeout=5) == 0
    assert (BULLET + "Lost carrier").encode() in door.console_raw
    assert handles(line_board.wall.read_bytes()) == ["First"]


def test_a_term_while_the_lock_is_held_ends_the_door_at_once(line_board, doors, stopped_holder):
    door = doors(line_board)
    store_and_wait_for_the_lock(door)
    sent = time.monotonic()
    door.process.send_signal(signal.SIGTERM)
    assert door.wait(timeout=10) == 0
    # Well within the grace period after which the signal handler would end it itself.
    assert time.monotonic() - sent < 2
    assert (BULLET + "Forced logoff").encode() in door.console_raw
    assert handles(line_board.wall.read_bytes()) == ["First"]


def test_a_lock_held_for_thirty_seconds_ends_the_store_with_error_5(line_board, stopped_holder,
                                                                   faketime_env):
    rate = 10
    door = Door(line_board, remote=True, env=dict(faketime_env, FAKETIME=f"+0 x{rate}"))
    try:
        store_and_wait_for_the_lock(door)
        assert door.wait(timeout=10) == 5
        assert b"Runtime error 5: file access denied, SKRIBLET.DAT\r" in door.console_raw
    finally:
        door.close()
    assert handles(line_board.wall.read_bytes()) == ["First"]
