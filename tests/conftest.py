"""What a skipped case means, for every pytest module of the tests: under
CI=true, where everything a case needs is installed, a skip fails the run;
elsewhere a module of which nothing ran tells ctest that it did not run.
Skipped cases are listed with their reasons (-rs in pytest.ini)."""

import os

import pytest

# The exit code ctest's SKIP_RETURN_CODE is set to for these modules.
NOTHING_RAN = 77


def skips_fail():
    return os.environ.get("CI") == "true"


def pytest_sessionfinish(session, exitstatus):
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None or exitstatus != pytest.ExitCode.OK or not reporter.stats.get("skipped"):
        return
    if skips_fail():
        session.exitstatus = pytest.ExitCode.TESTS_FAILED
    elif not reporter.stats.get("passed"):
        session.exitstatus = NOTHING_RAN


def pytest_terminal_summary(terminalreporter, exitstatus):
    if skips_fail() and terminalreporter.stats.get("skipped"):
        terminalreporter.write_sep("=", "a skipped case is a failure under CI=true", red=True)
