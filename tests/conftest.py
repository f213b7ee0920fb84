"""Shared by every pytest module of the tests.

What a skipped case means: under CI=true, where everything a case needs is
installed, a skip fails the run; elsewhere a module of which nothing ran tells
ctest that it did not run. Skipped cases are listed with their reasons (-rs in
pytest.ini).

And no test leaves a program running: whatever a test started (a door, a
telnet client, a script and what it started) is ended when the test is over,
however it ended."""

import ctypes
import glob
import os
import pathlib
import signal
import sysconfig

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


def find_libfaketime():
    """Where Debian's libfaketime package puts the library, on any architecture."""
    multiarch = sysconfig.get_config_var("MULTIARCH") or "*"
    for pattern in (f"/usr/lib/{multiarch}/faketime/libfaketime.so.1",
                    "/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    return None


@pytest.fixture
def faketime_env():
    """The environment that runs a program under libfaketime (the caller adds
    FAKETIME); skipped when the library is not installed."""
    library = find_libfaketime()
    if library is None:
        pytest.skip("libfaketime is not installed")
    env = {"LD_PRELOAD": library, "FAKETIME_NO_CACHE": "1"}
    if os.environ.get("DOOR_SANITIZED") == "1":
        # The sanitizer's allocator reads the clock, for returning memory to
        # the system, while it holds its lock; libfaketime's first clock call
        # allocates, and the program hangs. Nothing is returned here, so the
        # clock is not read there. A runtime linked as a shared library (g++)
        # also wants to be loaded first; libfaketime only needs to come
        # before the C library.
        options = os.environ.get("ASAN_OPTIONS", "")
        env["ASAN_OPTIONS"] = ":".join(filter(None, [
            options, "allocator_release_to_os_interval_ms=-1", "verify_asan_link_order=0"]))
    return env


PR_SET_CHILD_SUBREAPER = 36


def pytest_configure(config):
    # Programs whose parent ends (a script's door, say) become this process's
    # children instead of init's, so they are found and ended too.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def running_descendants():
    parents = {}
    # A process may end between the listing and the read (ESRCH, not only
    # ENOENT): listing the names alone and reading each in a try takes that.
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            fields = pathlib.Path("/proc", name, "stat").read_text().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if fields[0] != "Z":
            parents.setdefault(int(fields[1]), []).append(int(name))
    found, waiting = [], [os.getpid()]
    while waiting:
        children = parents.get(waiting.pop(), [])
        found += children
        waiting += children
    return found


@pytest.fixture(autouse=True)
def nothing_left_running():
    yield
    # Their owners (Popen, pexpect) still collect their exit status.
    for pid in running_descendants():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
