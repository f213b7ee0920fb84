"""Fixtures of the shared wall's tests: boards with a tosser, and the
network namespaces two boards' mailers run in."""

import pytest

from ftn import FtnBoard, Namespaces, crashmail_missing, netns_unavailable


@pytest.fixture
def ftn_boards():
    made = []

    def make(*args, **kwargs):
        if crashmail_missing():
            pytest.skip("crashmail and crashwrite are not installed")
        board = FtnBoard(*args, **kwargs)
        made.append(board)
        return board
    yield make
    for board in made:
        board.remove()


@pytest.fixture
def namespaces():
    reason = netns_unavailable()
    if reason:
        pytest.skip(reason)
    spaces = Namespaces()
    try:
        yield spaces
    finally:
        spaces.close()


@pytest.fixture
def doors():
    from wall_door import Door
    started = []

    def start(ftn_board, remote=True):
        door = Door(ftn_board.board, remote)
        started.append(door)
        return door
    yield start
    for door in started:
        door.close()
