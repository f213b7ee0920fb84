"""The unit tests' main fails a test that ends the program, whatever the exit
code, and names it; a death test may still end its own child."""

import os
import subprocess

import pytest

PROBE = os.environ.get("PROGRAM_END_PROBE", "")


def run(test):
    return subprocess.run([PROBE, f"--gtest_filter=EndsTheProgram.{test}"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30, text=True)


@pytest.mark.parametrize("test", ["ThroughTheKitsExitWithCodeZero", "ThroughExitWithCodeZero",
                                  "ThroughQuickExitWithCodeZero"])
def test_a_test_that_ends_the_program_fails_and_is_named(test):
    result = run(test)
    assert result.returncode != 0, result.stdout
    assert (f"[  FAILED  ] EndsTheProgram.{test} ended the program while it ran"
            in result.stdout), result.stdout


def test_a_death_test_may_end_its_child():
    result = run("InsideADeathTestOnly")
    assert result.returncode == 0, result.stdout
    assert "[  PASSED  ] 1 test." in result.stdout, result.stdout
