"""A skipped end-to-end case cannot pass unseen: it is listed with its reason,
fails the run under CI=true, and a module of which nothing ran tells ctest so."""

import os
import pathlib
import subprocess
import sys

import pytest

PROBE = pathlib.Path(__file__).with_name("skipping_probe.py")
LISTED = "SKIPPED [1] "
REASON = "what this case needs is missing"


def run(ci, *selection):
    env = dict(os.environ)
    env.pop("CI", None)
    if ci:
        env["CI"] = "true"
    return subprocess.run([sys.executable, "-m", "pytest", "-q", str(PROBE), *selection],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=60)


@pytest.mark.parametrize("ci, selection, code", [
    (False, (), 0),               # some ran: the skip is listed, the run passes
    (False, ("-k", "skips"), 77),  # nothing ran: ctest shows the module as not run
    (True, (), 1),                # under CI=true any skip fails
    (True, ("-k", "skips"), 1),
])
def test_a_skip_is_listed_and_counted(ci, selection, code):
    result = run(ci, *selection)
    assert result.returncode == code, result.stdout
    assert LISTED in result.stdout and REASON in result.stdout, result.stdout


def test_nothing_skipped_passes_under_ci():
    result = run(True, "-k", "runs")
    assert result.returncode == 0, result.stdout
    assert "SKIPPED" not in result.stdout, result.stdout
