"""FTN boards for the shared wall's tests: a board home made by
make-sample-board with a crashmail tosser and, on a network, a binkd mailer
in a network namespace of its own. Every daemon started is ended and every
namespace removed, however a test ends."""

import os
import pathlib
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))

from wall_door import Board  # noqa: E402

CRASHMAIL = shutil.which("crashmail") or "/usr/bin/crashmail"
CRASHWRITE = shutil.which("crashwrite") or "/usr/bin/crashwrite"
BINKD = shutil.which("binkd") or "/usr/sbin/binkd"
SKRIBLET_WALL = os.environ.get("SKRIBLET_WALL", "")
AREA = "FSX_DAT"
PORT = 24554


def crashmail_missing():
    return not (os.access(CRASHMAIL, os.X_OK) and os.access(CRASHWRITE, os.X_OK))


class FtnBoard:
    """A board with the wall shared through the area AREA, kept in a base of
    format (jam or msg) that crashmail tosses into."""

    def __init__(self, name, address, link, fmt, ip=None, link_ip=None, nodes=1):
        self.name = name
        self.address = address
        self.link = link
        self.format = fmt
        self.ip = ip
        self.link_ip = link_ip
        self.board = Board("line")
        self.root = self.board.root
        self.ftn = self.root / "ftn"
        for sub in ("in", "out", "tmp", "pkt", "bad", "tmpin", "base"):
            (self.ftn / sub).mkdir(parents=True, exist_ok=True)
        self.area = str(self.ftn / "base" / "fsxdat") if fmt == "jam" else str(self.ftn / "base")
        self.door_dir = self.board.door_dir
        self.wall = self.board.wall
        self.write_net()
        self.write_crashmail_prefs()
        self.write_binkd_cfg()

    def write_net(self, **changes):
        settings = {"area": self.area, "format": self.format, "board": self.name,
                    "address": self.address}
        settings.update(changes)
        text = "# how the wall is shared\n" + "".join(
            f"{key} = {value}\n" for key, value in settings.items() if value is not None)
        (self.door_dir / "SKRIBLET.NET").write_text(text)

    def write_crashmail_prefs(self):
        base = ("JAM \"" + self.area + "\"") if self.format == "jam" else ("MSG \"" + self.area + "\"")
        f = self.ftn
        (f / "crashmail.prefs").write_text(f"""SYSOP "Sysop of {self.name}"
LOGFILE "{f}/crashmail.log"
LOGLEVEL 4
DUPEFILE "{f}/dupes" 200
DUPEMODE BAD
INBOUND "{f}/in"
OUTBOUND "{f}/out"
TEMPDIR "{f}/tmp"
CREATEPKTDIR "{f}/tmp"
PACKETDIR "{f}/out"
STATSFILE "{f}/crashmail.stats"
DEFAULTZONE 99
MSG_HIGHWATER
JAM_HIGHWATER
AKA {self.address}.0
DOMAIN "testnet"
NODE {self.link}.0 "" ""
AREA "BAD" {self.address}.0 MSG "{f}/bad"
AREA "{AREA}" {self.address}.0 {base}
EXPORT {self.link}.0
""")

    def write_binkd_cfg(self):
        f = self.ftn
        (f / "binkd.cfg").write_text(f"""domain testnet {f}/out 99
address {self.address}@testnet
sysname "{self.name}"
location "Test"
sysop "Sysop"
nodeinfo 115200,TCP,BINKP
iport {PORT}
oport {PORT}
{("listen " + self.ip + chr(10) + "bindaddr " + self.ip) if self.ip else ""}
try 3
log {f}/binkd.log
loglevel 6
conlog 0
percents
pid-file {f}/binkd.pid
inbound {f}/in
inbound-nonsecure {f}/in
temp-inbound {f}/tmpin
node {self.link}@testnet {self.link_ip or "127.0.0.1"}:{PORT} sekrit
""")

    def crashmail(self, command):
        result = subprocess.run([CRASHMAIL, command, "SETTINGS", str(self.ftn / "crashmail.prefs")],
                                capture_output=True, text=True, timeout=60)
        assert result.returncode == 0, result.stdout + result.stderr
        return result.stdout

    def write_packet(self, author, source, lines, sender=None, subject="InterBBS Oneliner",
                     origin=None, extra_text=""):
        """An InterBBS oneliner made with crashwrite into this board's inbound,
        as another board's wall script sends it (lines: the Oneliner: texts)."""
        text = ("" if author is None else f"Author: {author}\n") + f"Source: {source}\n" + "".join(
            f"Oneliner: {line}\n" for line in lines) + extra_text
        body = self.ftn / "body.txt"
        body.write_bytes(text.encode("latin-1") if isinstance(text, str) else text)
        result = subprocess.run(
            [CRASHWRITE, "DIR", str(self.ftn / "in"), "FROMNAME", sender or author or "Nobody",
             "FROMADDR", self.link, "TONAME", "IBBS1LINE", "TOADDR", self.address,
             "SUBJECT", subject, "AREA", AREA, "ORIGIN", origin or source, "TEXT", str(body)],
            capture_output=True, text=True, timeout=30)
        assert result.returncode == 0, result.stdout + result.stderr

    def wall_tool(self, *args):
        return subprocess.run([SKRIBLET_WALL, *args], cwd=self.door_dir, capture_output=True,
                              text=True, timeout=60)

    def remove(self):
        if not os.environ.get("SHARED_WALL_KEEP"):
            self.board.remove()


class Namespaces:
    """Two network namespaces joined by a veth pair, 10.99.0.1 and
    10.99.0.2, and the daemons started in them."""

    def __init__(self):
        tag = str(os.getpid())
        self.names = (f"skrA{tag}", f"skrB{tag}")
        self.ips = ("10.99.0.1", "10.99.0.2")
        self.daemons = []
        self.made = []
        self.log_of = {}
        try:
            for name in self.names:
                self.ip("netns", "add", name)
                self.made.append(name)
            a, b = self.names
            veth_a, veth_b = f"vA{tag}"[:15], f"vB{tag}"[:15]
            self.ip("link", "add", veth_a, "type", "veth", "peer", "name", veth_b)
            self.ip("link", "set", veth_a, "netns", a)
            self.ip("link", "set", veth_b, "netns", b)
            for name, veth, address in ((a, veth_a, self.ips[0]), (b, veth_b, self.ips[1])):
                self.run_in(name, ["ip", "addr", "add", address + "/24", "dev", veth])
                self.run_in(name, ["ip", "link", "set", veth, "up"])
                self.run_in(name, ["ip", "link", "set", "lo", "up"])
        except BaseException:
            self.close()
            raise

    @staticmethod
    def ip(*args):
        subprocess.run(["ip", *args], check=True, capture_output=True, timeout=30)

    @staticmethod
    def run_in(name, command, **kwargs):
        return subprocess.run(["ip", "netns", "exec", name, *command], check=True,
                              capture_output=True, timeout=60, **kwargs)

    def start_binkd(self, name, board):
        process = subprocess.Popen(["ip", "netns", "exec", name, BINKD, "-s", "-q",
                                    str(board.ftn / "binkd.cfg")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.daemons.append(process)
        self.log_of[name] = str(board.ftn / "binkd.log")
        self.wait_listening(name, board.ip)
        return process

    def wait_listening(self, name, address, timeout=10):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            listening = subprocess.run(["ip", "netns", "exec", name, "ss", "-ltn"],
                                       capture_output=True, text=True).stdout
            if f"{address}:{PORT}" in listening:
                return
            time.sleep(0.1)
        log = (board_log := pathlib.Path(self.log_of.get(name, "/nonexistent")))
        raise AssertionError(f"binkd does not listen on {address}:{PORT} in {name}:\n" +
                             (board_log.read_text(errors="replace")[-2000:] if log.exists() else ""))

    def poll(self, name, board):
        """One binkd client session from board to its link, then binkd quits."""
        return subprocess.run(["ip", "netns", "exec", name, BINKD, "-p", "-q", "-P",
                               board.link + "@testnet", str(board.ftn / "binkd.cfg")],
                              capture_output=True, text=True, timeout=60)

    def close(self):
        for process in self.daemons:
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.daemons = []
        for name in self.made:
            # Deleting a namespace ends whatever still runs in it and its veth end.
            subprocess.run(["ip", "netns", "pids", name], capture_output=True)
            pids = subprocess.run(["ip", "netns", "pids", name], capture_output=True,
                                  text=True).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            subprocess.run(["ip", "netns", "del", name], capture_output=True)
        self.made = []


def netns_unavailable():
    """Why namespaces cannot be made here, or None."""
    if os.geteuid() != 0:
        return "making network namespaces needs root"
    if shutil.which("ip") is None:
        return "ip (iproute2) is not installed"
    probe = f"skrprobe{os.getpid()}"
    made = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
    if made.returncode != 0:
        return "ip netns add fails here: " + made.stderr.strip()
    subprocess.run(["ip", "netns", "del", probe], capture_output=True)
    if not os.access(BINKD, os.X_OK):
        return "binkd is not installed"
    return None
