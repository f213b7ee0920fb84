"""Every table case of the unit tests has a readable name: a parameter type
without PrintTo shows as raw bytes, different on every build, so a failure
line would not say which case failed."""

import os
import re
import subprocess

import pytest

PROGRAMS = [path for path in os.environ.get("UNIT_TEST_PROGRAMS", "").split(":") if path]
RAW_BYTES = re.compile(r"GetParam\(\) = \d+-byte object <")


@pytest.mark.parametrize("program", PROGRAMS, ids=os.path.basename)
def test_every_table_case_prints_a_readable_name(program):
    listing = subprocess.run([program, "--gtest_list_tests"], stdout=subprocess.PIPE, text=True,
                             errors="replace", check=True, timeout=60).stdout
    raw = [line.strip() for line in listing.splitlines() if RAW_BYTES.search(line)]
    assert not raw, "table cases without PrintTo:\n" + "\n".join(raw[:20])
