"""The serial line end to end: build/serial_probe opens COM1 through the
kit's port interface over a pty pair, a socket handed over as telnet:fd:N,
a telnet listener on loopback and the probe's own stdio, with each driver.
Bytes cross both ways, and a far side that goes away is a lost carrier."""

import os
import pty
import select
import socket
import subprocess
import time

import pytest

PROBE = os.environ.get("SERIAL_PROBE", "")

pytestmark = pytest.mark.skipif(not os.path.exists(PROBE),
                                reason="SERIAL_PROBE must name the built probe")

FOSSIL, UART = 1, 2
LINE_END = {FOSSIL: b"\r\n", UART: b"\n\r"}
RULE = b"\xc4"
IAC = 0xFF
WILL, WONT, DO, DONT = 0xFB, 0xFC, 0xFD, 0xFE
ECHO, SGA, BINARY = 1, 3, 0


def start(driver, com1, pass_fds=(), wrapper=(), **kwargs):
    env = dict(os.environ, DESIRE_COM1=com1, DESIRE_CONSOLE="none")
    return subprocess.Popen([*wrapper, PROBE, str(driver), "1", "38400"], env=env,
                            pass_fds=pass_fds, stderr=subprocess.PIPE, **kwargs)


def read_until(read, want, timeout=5.0):
    """Reads with read(timeout) until want is in what came; returns it all."""
    got = b""
    deadline = time.monotonic() + timeout
    while want not in got:
        left = deadline - time.monotonic()
        assert left > 0, f"waited for {want!r}, got {got!r}"
        chunk = read(left)
        if chunk is None:
            continue
        assert chunk, f"closed while waiting for {want!r}, got {got!r}"
        got += chunk
    return got


def fd_reader(fd):
    def read(timeout):
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return None
        try:
            return os.read(fd, 4096)
        except OSError:
            # A pty master reads EIO while no one has the other side open:
            # the probe may not have opened it yet.
            time.sleep(0.02)
            return None
    return read


def sock_reader(sock):
    def read(timeout):
        ready, _, _ = select.select([sock], [], [], timeout)
        return sock.recv(4096) if ready else None
    return read


def ended(proc, timeout):
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        pytest.fail("the probe did not end")
    return proc.returncode, proc.stderr.read().decode()


def telnet_commands(data):
    """The (command, option) pairs of the negotiation in data."""
    pairs = []
    for i in range(len(data) - 2):
        if data[i] == IAC and data[i + 1] in (WILL, WONT, DO, DONT):
            pairs.append((data[i + 1], data[i + 2]))
    return pairs


@pytest.fixture
def pty_pair():
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    os.close(slave)
    yield master, name
    try:
        os.close(master)
    except OSError:
        pass


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_pty_carries_bytes_both_ways(pty_pair, driver):
    master, name = pty_pair
    proc = start(driver, name)
    read = fd_reader(master)
    assert read_until(read, b"READY" + LINE_END[driver]).endswith(b"READY" + LINE_END[driver])
    os.write(master, b"x")
    read_until(read, b"<x>" + RULE)
    os.write(master, b"\x82\r")  # bytes pass as they are: raw line, code page 437
    read_until(read, b"<\x82>" + RULE + b"<\r>" + RULE)
    os.write(master, b"q")
    read_until(read, b"BYE" + LINE_END[driver])
    code, _ = ended(proc, 10)
    assert code == 0


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_pty_hung_up_is_a_lost_carrier(pty_pair, driver):
    master, name = pty_pair
    proc = start(driver, name)
    read_until(fd_reader(master), b"READY")
    closed = time.monotonic()
    os.close(master)
    code, err = ended(proc, 5)
    assert code == 2 and "LOST CARRIER" in err
    assert time.monotonic() - closed < 2.0


def telnet_socket(driver, suffix=""):
    door_side, caller = socket.socketpair()
    proc = start(driver, f"telnet:fd:{door_side.fileno()}{suffix}", pass_fds=[door_side.fileno()])
    door_side.close()
    return proc, caller


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_telnet_socket_negotiates_and_carries_bytes(driver):
    proc, caller = telnet_socket(driver)
    read = sock_reader(caller)
    got = read_until(read, b"READY" + LINE_END[driver])
    assert {(WILL, ECHO), (WILL, SGA), (DO, SGA), (WILL, BINARY), (DO, BINARY)} <= set(
        telnet_commands(got))
    caller.sendall(bytes([IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, SGA, IAC, DO, BINARY,
                          IAC, WILL, BINARY]))
    # A doubled IAC is one FFh byte, echoed doubled again; CR NUL is CR.
    caller.sendall(b"a" + bytes([IAC, IAC]) + b"\r\x00")
    read_until(read, b"<a>" + RULE + b"<" + bytes([IAC, IAC]) + b">" + RULE + b"<\r>" + RULE)
    caller.sendall(b"q")
    read_until(read, b"BYE" + LINE_END[driver])
    code, _ = ended(proc, 10)
    assert code == 0
    caller.close()


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_socket_closed_is_a_lost_carrier(driver):
    proc, caller = telnet_socket(driver)
    read_until(sock_reader(caller), b"READY")
    closed = time.monotonic()
    caller.close()
    code, err = ended(proc, 5)
    assert code == 2 and "LOST CARRIER" in err
    assert time.monotonic() - closed < 2.0


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_hangup_closes_the_socket(driver):
    proc, caller = telnet_socket(driver)
    read = sock_reader(caller)
    read_until(read, b"READY")
    caller.sendall(b"H")
    rest = b""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        chunk = read(deadline - time.monotonic())
        if chunk == b"":
            break
        rest += chunk or b""
    else:
        pytest.fail("the door did not close the socket")
    assert b"+++" not in rest, "DTR down hung up: no modem commands needed"
    code, err = ended(proc, 5)
    assert code == 2 and "LOST CARRIER" in err
    caller.close()


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_utf8_caller(driver):
    proc, caller = telnet_socket(driver, "+utf8")
    read = sock_reader(caller)
    read_until(read, b"READY")
    caller.sendall("é".encode())
    read_until(read, "<é>─".encode())  # é is 82h inside the door, C4h is a rule line
    caller.sendall(b"q")
    read_until(read, b"BYE")
    assert ended(proc, 10)[0] == 0
    caller.close()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_telnet_listener_takes_one_caller(driver):
    port = free_port()
    proc = start(driver, f"telnet-listen:127.0.0.1:{port}")
    deadline = time.monotonic() + 5
    while True:
        try:
            caller = socket.create_connection(("127.0.0.1", port))
            break
        except ConnectionRefusedError:
            assert time.monotonic() < deadline, "nobody listened"
            time.sleep(0.05)
    read = sock_reader(caller)
    read_until(read, b"READY")
    for key in b"hi":
        caller.sendall(bytes([key]))
        read_until(read, b"<" + bytes([key]) + b">")
    caller.close()
    code, err = ended(proc, 5)
    assert code == 2 and "LOST CARRIER" in err


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_stdio_caller_on_the_doors_own_pty(driver):
    master, slave = pty.openpty()
    proc = start(driver, "stdio", stdin=slave, stdout=slave)
    os.close(slave)
    read = fd_reader(master)
    read_until(read, b"READY" + LINE_END[driver])
    os.write(master, b"k")
    read_until(read, b"<k>" + RULE)
    os.close(master)
    code, err = ended(proc, 5)
    assert code == 2 and "LOST CARRIER" in err


@pytest.mark.parametrize("driver", [FOSSIL, UART])
def test_stdio_sighup_is_a_lost_carrier(driver):
    master, slave = pty.openpty()
    proc = start(driver, "stdio", stdin=slave, stdout=slave)
    os.close(slave)
    read_until(fd_reader(master), b"READY")
    proc.send_signal(1)
    code, err = ended(proc, 5)
    assert code == 2 and "LOST CARRIER" in err
    os.close(master)


@pytest.mark.parametrize("driver", [FOSSIL, UART])
@pytest.mark.parametrize("speed", [2400, 9600, 19200, 38400, 57600, 115200])
def test_line_runs_at_the_configured_speed(driver, speed):
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    env = dict(os.environ, DESIRE_COM1=name, DESIRE_CONSOLE="none")
    proc = subprocess.Popen([PROBE, str(driver), "1", str(speed)], env=env,
                            stderr=subprocess.PIPE)
    read_until(fd_reader(master), b"READY")
    shown = subprocess.run(["stty", "-F", name], capture_output=True, text=True,
                           check=True).stdout
    assert f"speed {speed} baud" in shown
    os.write(master, b"q")
    read_until(fd_reader(master), b"BYE")
    assert ended(proc, 5)[0] == 0
    os.close(slave)
    os.close(master)


def test_a_uart_session_ends_at_once_every_time():
    # A UART session's end sends its last words and ends at once, every
    # time (an earlier end could hang with "BYE" unsent).
    for _ in range(40):
        master, slave = pty.openpty()
        env = dict(os.environ, DESIRE_COM1=os.ttyname(slave), DESIRE_CONSOLE="none")
        proc = subprocess.Popen([PROBE, str(UART), "1", "2400"], env=env,
                                stderr=subprocess.PIPE)
        read_until(fd_reader(master), b"READY")
        os.write(master, b"q")
        read_until(fd_reader(master), b"BYE")
        assert ended(proc, 5)[0] == 0
        os.close(slave)
        os.close(master)


def busy_listener():
    holder = socket.socket()
    holder.bind(("127.0.0.1", 0))
    holder.listen(1)
    return holder, f"telnet-listen:127.0.0.1:{holder.getsockname()[1]}"


NO_LINE = [
    ("/nonexistent/serial", "No such file or directory"),
    ("fd:97", "Bad file descriptor"),
    ("/dev/zero", "not a terminal"),
    ("/etc/hostname", "a file, not a line"),
    ("telnet-listen:127.0.0.1:99999", "port 99999 is not 1 to 65535"),
    ("telnet-listen:no-such-host.invalid:2323", ""),
    ("busy", "Address already in use"),
]


@pytest.mark.parametrize("driver", [FOSSIL, UART])
@pytest.mark.parametrize("com1,reason", NO_LINE)
def test_port_that_does_not_open_says_why(driver, com1, reason):
    holder = None
    if com1 == "busy":
        holder, com1 = busy_listener()
    proc = start(driver, com1)
    code, err = ended(proc, 10)
    if holder:
        holder.close()
    assert code == 1, "a start-up failure, never a lost carrier"
    assert "LOST CARRIER" not in err
    lines = err.splitlines()
    assert "\u25a0 BBS closed with errors." in lines
    if driver == FOSSIL:
        assert lines[-2] == "\u25a0 Fossil driver is not loaded."
    assert lines[-1].startswith(f"DESIRE_COM1={com1}: "), lines
    assert lines[-1].endswith(reason) and len(lines[-1]) > len(f"DESIRE_COM1={com1}: ")


def call_listening_probe(proc, family, address, port):
    """Connects to the probe listening on address:port once it listens."""
    deadline = time.monotonic() + 5
    while True:
        caller = socket.socket(family)
        try:
            caller.connect((address, port))
            return caller
        except OSError:
            caller.close()
            assert proc.poll() is None, ended(proc, 1)
            assert time.monotonic() < deadline, f"nobody listened on {address}"
            time.sleep(0.05)


def test_listen_takes_host_names_and_ipv6():
    for host, family, address in [("localhost", socket.AF_INET, "127.0.0.1"),
                                  ("[::1]", socket.AF_INET6, "::1")]:
        with socket.socket(family) as probe:
            probe.bind((address, 0))
            port = probe.getsockname()[1]
        proc = start(UART, f"telnet-listen:{host}:{port}")
        caller = call_listening_probe(proc, family, address, port)
        read_until(sock_reader(caller), b"READY")
        caller.sendall(b"q")
        read_until(sock_reader(caller), b"BYE")
        assert ended(proc, 5)[0] == 0
        caller.close()


@pytest.fixture
def localhost_on_both(tmp_path):
    """A command prefix under which localhost stands for 127.0.0.1 and ::1, as
    stock Debian's /etc/hosts has it: the probe runs in a mount namespace of its
    own with such a hosts file over /etc/hosts."""
    if os.geteuid() != 0:
        pytest.skip("a mount namespace needs root")
    hosts = tmp_path / "hosts"
    hosts.write_text("127.0.0.1 localhost\n::1 localhost\n")
    wrapper = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
               'mount --bind "$0" /etc/hosts && exec "$@"', str(hosts)]
    seen = subprocess.run([*wrapper, "getent", "ahostsv6", "localhost"], capture_output=True,
                          text=True)
    if seen.returncode != 0 or "::1" not in seen.stdout:
        pytest.skip(f"no mount namespace here: {seen.stderr.strip()}")
    return wrapper


def port_free_on_both():
    while True:
        port = free_port()
        with socket.socket(socket.AF_INET6) as probe:
            try:
                probe.bind(("::1", port))
                return port
            except OSError:
                continue


@pytest.mark.parametrize("driver", [FOSSIL, UART])
@pytest.mark.parametrize("family,address", [(socket.AF_INET, "127.0.0.1"),
                                            (socket.AF_INET6, "::1")], ids=["ipv4", "ipv6"])
def test_listen_on_a_name_takes_a_caller_on_each_of_its_addresses(localhost_on_both, driver,
                                                                  family, address):
    port = port_free_on_both()
    proc = start(driver, f"telnet-listen:localhost:{port}", wrapper=localhost_on_both)
    caller = call_listening_probe(proc, family, address, port)
    read_until(sock_reader(caller), b"READY")
    caller.sendall(b"q")
    read_until(sock_reader(caller), b"BYE")
    assert ended(proc, 5)[0] == 0
    caller.close()
