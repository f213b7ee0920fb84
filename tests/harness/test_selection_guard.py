"""A run of part of the tests cannot pass by running nothing: scripts/run-ctest
fails when a label asked for names no test (also as one alternative of
several) and when the selection matches no test at all."""

import pathlib
import subprocess

import pytest

RUN_CTEST = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "run-ctest"


@pytest.fixture
def tests_dir(tmp_path):
    """A ctest folder with one passing test labelled present."""
    (tmp_path / "CTestTestfile.cmake").write_text(
        'add_test(present_case "/bin/true")\n'
        'set_tests_properties(present_case PROPERTIES LABELS "present")\n')
    return tmp_path


def run(tests_dir, *options):
    return subprocess.run([str(RUN_CTEST), str(tests_dir), *options], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=60)


@pytest.mark.parametrize("options, named", [
    (("-L", "absent"), "'absent'"),
    (("-L", "present|absent"), "'absent'"),  # as the fuzz label under a compiler without it
    (("-R", "no_such_case"), "No tests were found"),
])
def test_a_selection_with_nothing_behind_it_fails(tests_dir, options, named):
    result = run(tests_dir, *options)
    assert result.returncode != 0, result.stdout
    assert named in result.stdout, result.stdout


def test_a_label_with_tests_runs_them(tests_dir):
    result = run(tests_dir, "-L", "present")
    assert result.returncode == 0, result.stdout
    assert "total: 1 tests, 1 passed, 0 failed, 0 skipped" in result.stdout, result.stdout
