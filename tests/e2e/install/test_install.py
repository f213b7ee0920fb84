"""The door as a sysop gets it: `cmake --install` into a temporary prefix,
the installed programs and man pages, and the Debian package `cpack` makes."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

BUILD = pathlib.Path(os.environ.get("BUILD_DIR", ""))
VERSION = os.environ.get("VERSION", "")
SOURCE = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "wall"))
import wall_door  # noqa: E402

pytestmark = pytest.mark.skipif(not (BUILD / "CMakeCache.txt").exists(),
                                reason="BUILD_DIR must name the build directory")

PROGRAMS = ["skriblet", "skriblet-board", "skriblet-wall"]
INSTALLED = [
    *(f"bin/{p}" for p in PROGRAMS),
    *(f"share/man/man1/{p}.1.gz" for p in PROGRAMS),
    "share/skriblet/STRS1.DAT", "share/skriblet/SKRIBLET.INI",
    "share/skriblet/text/CHATSTAR.PCB", "share/skriblet/text/NOTIME.PCB",
    "share/doc/skriblet/README.md", "share/doc/skriblet/sample/CONFIG.1.txt",
    "share/doc/skriblet/sample/STRS1.txt", "share/doc/skriblet/sample/DOOR32.SYS",
    "share/doc/skriblet/sample/CONFIG.TXT", "share/doc/skriblet/copyright",
    "share/doc/skriblet/changelog.gz", "share/doc/skriblet/examples/door32-launcher",
    "share/doc/skriblet/examples/make-sample-board",
    "share/doc/skriblet/examples/SKRIBLET.NET", "share/doc/skriblet/examples/crashmail.prefs",
    "share/doc/skriblet/examples/binkd.cfg",
]


@pytest.fixture(scope="module")
def prefix():
    root = pathlib.Path(tempfile.mkdtemp(prefix="skriblet-install-"))
    subprocess.run(["cmake", "--install", str(BUILD), "--prefix", str(root)], check=True,
                   stdout=subprocess.DEVNULL)
    yield root
    shutil.rmtree(root, ignore_errors=True)


def test_install_puts_programs_man_pages_data_and_docs_in_their_places(prefix):
    installed = sorted(str(p.relative_to(prefix)) for p in prefix.rglob("*") if p.is_file())
    for path in INSTALLED:
        assert path in installed
    assert not any("sample/board" in path for path in installed)
    assert (prefix / "share/skriblet/STRS1.DAT").stat().st_size == 200 * 256


@pytest.mark.parametrize("program", PROGRAMS)
def test_every_installed_program_answers_help_and_version(prefix, program):
    version = subprocess.run([str(prefix / "bin" / program), "--version"], capture_output=True,
                             env={"PATH": "/usr/bin:/bin"})
    assert version.returncode == 0
    assert version.stdout.decode() == f"{program} {VERSION}\n"
    shown = subprocess.run([str(prefix / "bin" / program), "--help"], capture_output=True,
                           env={"PATH": "/usr/bin:/bin"})
    assert shown.returncode == 0 and shown.stderr == b""
    text = shown.stdout.decode()
    assert text.startswith(f"usage: {program} ")
    assert "exit codes:" in text


@pytest.mark.parametrize("program", PROGRAMS)
def test_the_man_pages_pass_the_lint_and_name_their_program(prefix, program):
    page = prefix / "share/man/man1" / f"{program}.1.gz"
    linted = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", str(page)],
                            capture_output=True, env=dict(os.environ, MANWIDTH="80"))
    assert linted.returncode == 0
    assert linted.stderr.decode() == ""
    text = linted.stdout.decode()
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS"):
        assert f"\n{section}\n" in text, section
    assert f"skriblet {VERSION}" in text


def test_the_door_man_page_has_the_sysop_keys_and_the_doors_files(prefix):
    text = subprocess.run(["man", "-E", "UTF-8", "-l", str(prefix / "share/man/man1/skriblet.1.gz")],
                          capture_output=True, check=True).stdout.decode()
    for item in ("SYSOP KEYS", "Alt-X", "PgUp, PgDn", "SKRIBLET.INI", "SKRIBLET.DAT", "DESIRE_COMn"):
        assert item in text, item


def test_the_installed_door_runs_on_a_board_made_from_the_installed_files(prefix):
    wall_door.BOARDFILE = str(prefix / "bin" / "skriblet-board")
    wall_door.SKRIBLET = str(prefix / "bin" / "skriblet")
    board = wall_door.Board("local")
    door = None
    try:
        # The board's string table and screens are the installed defaults.
        shutil.copy(prefix / "share/skriblet/STRS1.DAT", board.root / "system" / "STRS1.1")
        for screen in (prefix / "share/skriblet/text").iterdir():
            shutil.copy(screen, board.root / "text" / screen.name)
        door = wall_door.Door(board, remote=False)
        door.expect_screen("Do You Want To Add Something Vital (y/N)?")
        assert any("skriblet" in line and "version 2.0" in line for line in door.lines())
        door.send("\r")
        door.expect_screen("THANX FOR USiNG SKRIBLET")
        assert door.wait() == 0
        assert board.wall.read_bytes() == b""
    finally:
        if door:
            door.close()
        board.remove()


@pytest.fixture
def short_dir():
    """A fresh directory of a short path: the board's records hold paths of up to 60."""
    where = pathlib.Path(tempfile.mkdtemp(prefix="sb", dir="/tmp"))
    yield where
    shutil.rmtree(where, ignore_errors=True)


@pytest.mark.parametrize("form,made", [
    ("local", ["CONFIG.1", "nodes/DESDOOR.1", "system/STRS1.1", "doors/skriblet/SKRIBLET.INI"]),
    ("door32", ["DOOR32.SYS", "CONFIG.TXT", "SKRIBLET.INI"]),
])
def test_the_installed_example_makes_a_board_from_the_installed_sources(prefix, short_dir, form,
                                                                          made):
    tmp_path = short_dir
    script = prefix / "share/doc/skriblet/examples/make-sample-board"
    env = dict(os.environ, PATH=f"{prefix / 'bin'}:/usr/bin:/bin")
    env.pop("BOARDFILE", None)
    refused = subprocess.run([str(script)], capture_output=True, env=env)
    assert refused.returncode == 2, "no place under the prefix is taken for the board"
    subprocess.run([str(script), str(tmp_path / "board"), form], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    for name in made:
        assert (tmp_path / "board" / name).is_file(), name
    if form == "local":
        config = subprocess.run([str(prefix / "bin/skriblet-board"), "show",
                                 str(tmp_path / "board/CONFIG.1")], capture_output=True,
                                check=True, text=True).stdout
        assert f"nodeDir = \"{tmp_path / 'board'}/nodes\"" in config, config


@pytest.fixture(scope="module")
def package():
    with tempfile.TemporaryDirectory(prefix="skriblet-deb-") as out:
        subprocess.run(["cpack", "-G", "DEB", "--config", str(BUILD / "CPackConfig.cmake"),
                        "-B", out], check=True, stdout=subprocess.DEVNULL)
        architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                                      check=True).stdout.decode().strip()
        path = pathlib.Path(out) / f"skriblet_{VERSION}_{architecture}.deb"
        assert path.exists(), os.listdir(out)
        yield path


def control_field(package, name):
    return subprocess.run(["dpkg-deb", "-f", str(package), name], capture_output=True,
                          check=True).stdout.decode()


def test_the_debian_package_holds_the_install_and_depends_on_its_libraries(package):
    listing = subprocess.run(["dpkg-deb", "-c", str(package)], capture_output=True,
                             check=True).stdout.decode()
    files = {line.split()[-1].removeprefix(".") for line in listing.splitlines()}
    for path in INSTALLED:
        assert f"/usr/{path}" in files, path
    assert all(path.startswith("/usr/") for path in files)
    depends = control_field(package, "Depends")
    names = {item.split()[0] for item in depends.strip().split(", ")}
    assert {"libc6", "libstdc++6", "libtinfo6", "libtelnet2"} <= names, depends
    assert subprocess.run(["dpkg-deb", "-f", str(package), "Package", "Version"],
                          capture_output=True, check=True).stdout.decode() == \
        f"Package: skriblet\nVersion: {VERSION}\n"


def test_the_debian_package_has_its_maintainer_changelog_and_compressed_pages(package):
    cache = (BUILD / "CMakeCache.txt").read_text()
    maintainer = next(line.split("=", 1)[1] for line in cache.splitlines()
                      if line.startswith("SKRIBLET_MAINTAINER:"))
    assert control_field(package, "Maintainer").strip() == maintainer
    with tempfile.TemporaryDirectory(prefix="skriblet-deb-files-") as root:
        subprocess.run(["dpkg-deb", "-x", str(package), root], check=True)
        doc = pathlib.Path(root) / "usr/share/doc/skriblet"
        changelog = subprocess.run(["gzip", "-dc", str(doc / "changelog.gz")], capture_output=True,
                                   check=True).stdout.decode()
        assert changelog.startswith(f"skriblet ({VERSION}) unstable; urgency=medium\n"), changelog
        assert f"\n -- {maintainer}  " in changelog
        # Every word of CHANGELOG.md's items arrives, those after a non-ASCII letter too.
        items = [line.strip() for line in (SOURCE / "CHANGELOG.md").read_text().splitlines()
                 if line.startswith(("- ", "  ")) and line.strip()]
        carried = " ".join(changelog.split())
        for item in items:
            assert item.removeprefix("- ") in carried, item
        assert (doc / "copyright").read_text().startswith("Format: https://www.debian.org/")
        pages = sorted(p.name for p in (pathlib.Path(root) / "usr/share/man/man1").iterdir())
        assert pages == sorted(f"{p}.1.gz" for p in PROGRAMS)


def test_the_debian_package_description_is_its_summary_over_indented_prose(package):
    summary, *extended = control_field(package, "Description").splitlines()
    assert summary == "wall of one-line contributions: a door for the dESiRE BBS"
    assert extended and all(line.startswith(" ") for line in extended), extended
    prose = " ".join(line.strip() for line in extended)
    assert prose.startswith("Callers of the board see a framed wall"), prose
    assert ";" not in prose and summary not in prose, prose
