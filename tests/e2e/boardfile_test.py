#!/usr/bin/python3
"""End-to-end checks of build/boardfile: record files written from text forms,
their bytes at the board's offsets, refused input leaving nothing behind, and
show | write reproducing a file byte for byte.

Run as a script with the tool's path as argument (ctest does), or under
pytest with BOARDFILE naming the tool (default: build/boardfile).
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
TOOL = os.environ.get("BOARDFILE", str(REPO / "build" / "boardfile"))

CONFIG_TEXT = """\
# a node configuration
boardName = Test Board
sysopName = "  The Sysop  "
nodeDir = /board/nodes
baudRate = 38400
parity = N
textDirs[0] = /board/text
textDirs[2] = /board/text/fran\u00e7ais
"""

DROP_TEXT = """\
userName = Caller \u263a
timeLeft = 3600
localMode = 1
emulation = ANS
uploadBytes = 1048576.5
"""


def run(*args, stdin=None):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, check=False)


def counted(data, offset):
    return data[offset + 1:offset + 1 + data[offset]]


class BoardfileTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="boardfile-e2e-")
        self.dir = Path(self._dir.name)

    def tearDown(self):
        self._dir.cleanup()

    def write(self, kind, text, name):
        source = self.dir / (name + ".txt")
        source.write_text(text, encoding="utf-8")
        target = self.dir / name
        result = run("write", kind, str(source), str(target))
        self.assertEqual(result.returncode, 0, result.stderr.decode())
        return target.read_bytes()

    def test_config_fields_at_their_offsets(self):
        data = self.write("config", CONFIG_TEXT, "CONFIG.1")
        self.assertEqual(len(data), 10000)
        self.assertEqual(counted(data, 0), b"Test Board")
        self.assertEqual(counted(data, 31), b"  The Sysop  ")
        self.assertEqual(counted(data, 174), b"/board/nodes")
        self.assertEqual(struct.unpack_from("<i", data, 858)[0], 38400)
        self.assertEqual(data[862], ord("N"))
        self.assertEqual(counted(data, 4643 + 61 * 0), b"/board/text")
        self.assertEqual(data[4643 + 61 * 1], 0)
        self.assertEqual(counted(data, 4643 + 61 * 2), b"/board/text/fran\x87ais")

    def test_drop_fields_at_their_offsets(self):
        data = self.write("drop", DROP_TEXT, "DESDOOR.1")
        self.assertEqual(len(data), 1453)
        self.assertEqual(counted(data, 0), b"Caller \x01")
        self.assertEqual(struct.unpack_from("<i", data, 368)[0], 3600)
        self.assertEqual(data[765], 1)
        self.assertEqual(counted(data, 761), b"ANS")
        self.assertEqual(struct.unpack_from("<d", data, 235)[0], 1048576.5)

    def test_refused_input_writes_nothing(self):
        existing = self.write("drop", DROP_TEXT, "DESDOOR.1")
        bad = self.dir / "bad.txt"
        bad.write_text("userName = Fine\ntimeLeft = 2147483648\n", encoding="utf-8")
        before = sorted(os.listdir(self.dir))
        for target in ("DESDOOR.1", "DESDOOR.2"):
            result = run("write", "drop", str(bad), str(self.dir / target))
            self.assertEqual(result.returncode, 1)
            self.assertIn(b":2: timeLeft: ", result.stderr)
        self.assertEqual((self.dir / "DESDOOR.1").read_bytes(), existing)
        self.assertEqual(sorted(os.listdir(self.dir)), before)

    def test_usage_errors(self):
        self.assertEqual(run().returncode, 2)
        self.assertEqual(run("write", "user", "-", str(self.dir / "x")).returncode, 2)
        self.assertEqual(run("show", str(self.dir / "caller.dat")).returncode, 2)
        self.assertEqual(os.listdir(self.dir), [])

    def test_show_then_write_round_trips_byte_for_byte(self):
        for kind, text, name in (("config", CONFIG_TEXT, "CONFIG.1"),
                                 ("drop", DROP_TEXT, "DESDOOR.1"),
                                 ("node", "userName = x\nstatusCode = 3\n", "NODE.1")):
            original = self.write(kind, text, name)
            shown = run("show", str(self.dir / name.lower()))  # kind from the name, any case
            self.assertEqual(shown.returncode, 0, shown.stderr.decode())
            copy = self.dir / ("copy-" + name)
            rewritten = run("write", kind, "-", str(copy), stdin=shown.stdout)
            self.assertEqual(rewritten.returncode, 0, rewritten.stderr.decode())
            self.assertEqual(copy.read_bytes(), original, name)

    def test_show_of_a_short_file_fails_cleanly(self):
        short = self.dir / "DESDOOR.1"
        short.write_bytes(b"\x05Short")
        result = run("show", str(short))
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"fewer than a drop record (1453 bytes)", result.stderr)
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        TOOL = sys.argv.pop(1)
    unittest.main(verbosity=2)
