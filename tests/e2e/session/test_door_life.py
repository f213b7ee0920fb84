"""The door's start-up and end as the board runs it: build/skriblet on board
files made by build/boardfile in a temporary directory, its console lines,
its files and its exit code checked afterwards."""

import fcntl
import os
import pathlib
import pty
import shutil
import struct
import subprocess
import tempfile
import termios

import pyte
import pytest

# The start-up failures are run on the built door itself; the session's life
# beyond start-up on a probe that ends right after start-up (the door would
# wait at the wall's first prompt).
DOOR = os.environ.get("DOOR", "")
SKRIBLET = os.environ.get("SKRIBLET", "")
BOARDFILE = os.environ.get("BOARDFILE", "")

pytestmark = pytest.mark.skipif(
    not all(os.path.exists(p) for p in (DOOR, SKRIBLET, BOARDFILE)),
    reason="DOOR, SKRIBLET and BOARDFILE must name the built programs")

CREDIT = "Skriblet Door Kit v1.1 for dESiRE BBS"
RULE = "\u2500" * 76  # code page 437 byte C4h
BULLET = "\u25a0 "    # code page 437 byte FEh
NODE_MESSAGE = BULLET + "Nodenumber expected on Commandline [1-225]"


def closing_lines(message):
    return CREDIT + "\n" + RULE + "\n" + message + "\n"


def write_record(tmp_path, kind, fields, out):
    text = tmp_path / (os.path.basename(out) + ".txt")
    text.write_text("".join(f"{name} = {value}\n" for name, value in fields.items()))
    subprocess.run([BOARDFILE, "write", kind, str(text), str(out)], check=True)


@pytest.fixture
def board(tmp_path):
    """A board whose node files live in nodes/, its logs in logs/; under a
    short path, as the configuration's directories hold 60 characters."""
    root = pathlib.Path(tempfile.mkdtemp(prefix="skb", dir="/tmp"))
    for sub in ("nodes", "logs", "system"):
        (root / sub).mkdir(parents=True)

    def make(node, config=None, drop=None):
        fields = {"nodeDir": root / "nodes", "logDir": root / "logs",
                  "systemDir": root / "system", "baudRate": 0, "screen25": 1}
        fields.update(config or {})
        write_record(tmp_path, "config", fields, root / f"CONFIG.{node}")
        if drop is not None:
            record = {"userName": "Jane Caller", "timeLeft": 600, "nodeNumber": node,
                      "statusLineOn": 1}
            record.update(drop)
            write_record(tmp_path, "drop", record, root / "nodes" / f"DESDOOR.{node}")
    make.root = root
    yield make
    shutil.rmtree(root, ignore_errors=True)


def run_headless(args, desire, program=None):
    env = dict(os.environ, DESIRE_CONSOLE="none")
    env.pop("DESIRE", None)
    if desire is not None:
        env["DESIRE"] = desire
    result = subprocess.run([program or SKRIBLET, *args], env=env, capture_output=True,
                            timeout=30)
    return result.returncode, result.stderr.decode("utf-8")


@pytest.mark.parametrize("desire", [None, ""])
def test_empty_desire_gives_the_environment_message(desire):
    code, err = run_headless(["3"], desire, DOOR)
    assert code == 1
    assert err == closing_lines(BULLET + "Set enviromentstring (e.g. SET DESIRE=C:\\DESIRE)")


@pytest.mark.parametrize("args", [[], [""], ["0"], ["226"], ["256"], ["abc"], ["", "QUICK"],
                                  ["-1"], ["-3", "QUICK"]])
def test_bad_node_word_gives_the_node_message(board, args):
    board(3, drop={})
    code, err = run_headless(args, str(board.root), DOOR)
    assert code == 1
    assert err == closing_lines(NODE_MESSAGE)


def test_missing_configuration_names_it_with_one_backslash(board):
    board(3, drop={})
    code, err = run_headless(["4"], str(board.root) + "\\", DOOR)
    assert code == 1
    assert err == closing_lines(BULLET + str(board.root) + "\\CONFIG.4 does not exist!")


def test_configuration_is_looked_for_under_the_word_as_typed(board):
    board(3, drop={})
    code, err = run_headless(["03"], str(board.root), DOOR)
    assert code == 1
    assert err == closing_lines(BULLET + str(board.root) + "\\CONFIG.03 does not exist!")


def test_node_257_starts_node_1(board):
    board(1, drop={"captureOn": 1})
    (board.root / "CONFIG.257").write_bytes(b"\0" * 10000)  # looked for, never read
    code, err = run_headless(["257"], str(board.root))
    assert (code, err) == (0, "")
    # Node 1's drop record asked for capture: its capture file is there.
    assert (board.root / "logs" / "DESCAP.1").exists()


def test_normal_end_leaves_no_node_record_and_no_log(board):
    board(3, drop={"captureOn": 1})
    code, err = run_headless(["3"], str(board.root))
    assert (code, err) == (0, "")
    assert not (board.root / "nodes" / "NODE.3").exists()
    assert sorted(os.listdir(board.root / "logs")) == ["DESCAP.3"]


def short_string_table(board):
    # 10 records where at least 150 must be: loading it is run-time error 100.
    (board.root / "system" / "STRS0.3").write_bytes(b"\0" * 256 * 10)


@pytest.mark.parametrize("second", ["QUICK", "quick", "Quick", "qUiCk"])
def test_quick_in_any_case_skips_the_string_table(board, second):
    board(3, drop={})
    short_string_table(board)
    code, err = run_headless(["3", second], str(board.root))
    assert (code, err) == (0, "")


@pytest.mark.parametrize("args", [["3"], ["3", "QUICKLY"], ["3", "slow"]])
def test_without_quick_the_string_table_is_loaded(board, args):
    board(3, drop={})
    short_string_table(board)
    code, err = run_headless(args, str(board.root))
    assert code == 100
    assert "100" in err and "STRS0.3" in err


def status_rows(desire, args):
    """Runs the door with a 25-row pty as the sysop's terminal; the top two
    rows as the terminal showed them."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, DESIRE=desire, TERM="xterm")
    env.pop("DESIRE_CONSOLE", None)
    process = subprocess.Popen([SKRIBLET, *args], stdin=slave, stdout=slave, stderr=slave,
                               env=env, start_new_session=True)
    os.close(slave)
    output = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the pty is closed once the door has ended
            break
        if not chunk:
            break
        output += chunk
    os.close(master)
    assert process.wait(timeout=30) == 0
    screen = pyte.Screen(80, 25)
    pyte.ByteStream(screen).feed(output)  # pyte keeps one screen: the door's stays
    return screen.display[0], screen.display[1]


def test_status_row_shows_the_caller(board):
    board(3, drop={"userName": "Jane Caller", "timeLeft": 359})
    row1, _ = status_rows(str(board.root), ["3"])
    assert row1.startswith(" User:" + "Jane Caller".ljust(30) + "     Time:" + "5".rjust(10))


def test_missing_drop_file_leaves_the_drop_record_empty(board):
    # An empty drop record has no user name and its status-rows switch off:
    # nothing of a caller shows, where the same board with DESDOOR.3 shows one.
    board(3)
    assert status_rows(str(board.root), ["3"]) == (" " * 80, " " * 80)
    assert os.listdir(board.root / "logs") == []
