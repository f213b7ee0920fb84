"""A module with one case that runs and one that skips, for the harness to run
under each skip policy; it is never run as a test of its own."""

import pytest


def test_runs():
    pass


@pytest.mark.skip(reason="what this case needs is missing")
def test_skips():
    pass
