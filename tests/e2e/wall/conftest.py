"""Fixtures the wall's end-to-end tests share: sample boards and the doors
started on them, closed after each test."""

import pytest

from wall_door import Board, Door


@pytest.fixture
def line_board():
    board = Board("line")
    yield board
    board.remove()


@pytest.fixture
def local_board():
    board = Board("local")
    yield board
    board.remove()


@pytest.fixture
def doors():
    started = []

    def start(board, remote=True):
        door = Door(board, remote)
        started.append(door)
        return door
    yield start
    for door in started:
        door.close()
