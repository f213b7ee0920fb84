"""The wall door as a caller and a sysop use it: the built door on a sample
board, a pty as the sysop's terminal, a pty pair as COM1 for the caller,
pyte reading the caller's screen, and the wall's files checked afterwards."""

import os

import pytest

from wall_door import SKRIBLET, BOARDFILE, RECORD, entry, handles

pytestmark = pytest.mark.skipif(
    not (os.path.exists(SKRIBLET) and os.path.exists(BOARDFILE)),
    reason="SKRIBLET and BOARDFILE must name the built programs")

TOP = ".=-=#=-=-----------------=-=#=-=----------------=-=#=-=----------------=-=#=-=."
# The title between two light shade blocks (code page 437 byte B0h), 79 columns.
TITLE = ("\u2591" + "  skriblet  version 2.0   -   the wall of one-liners   -   written by MoRDaX"
         .ljust(77) + "\u2591")
UNDER_TITLE = ":=-=#=-=--------.--------=-=#=-=----------------=-=#=-=----------------=-=#=-=:"
BOTTOM = "`=-=#=-=--------^--------=-=#=-=----------------=-=#=-=----------------=-=#=-='"
PLAIN_UNDER = ":=-=#=-=-----------------=-=#=-=----------------=-=#=-=----------------=-=#=-=:"
ADD = "Do You Want To Add Something Vital "
ANONYMOUS = "Do You Want To Be Anonymous "
COLOURS = "Do You Want To Change The Colors "
SATISFIED = "Are You Satisfied With Your Contribution "
THANKS = "THANX FOR USiNG SKRIBLET BY MoRDaX"


def contribute(door, comment, anonymous=False):
    """One contribution with the default colours, up to the next wall."""
    door.answer(ADD, "y\r")
    door.answer(ANONYMOUS, "y\r" if anonymous else "\r")
    door.expect(":")
    door.send(comment + "\r")
    door.answer(COLOURS, "\r")
    door.answer(SATISFIED, "\r")


def leave(door, prompt_seen=False):
    if not prompt_seen:
        door.expect(ADD)
    door.send("n\r")
    door.expect(THANKS)
    assert door.wait() == 0


def wall_rows(door):
    """The rows of the wall between the frame lines on the caller's screen."""
    lines = door.lines()
    start = lines.index(UNDER_TITLE) + 1
    return lines[start:lines.index(BOTTOM)]


def test_empty_board_shows_the_frame_title_seed_row_and_bottom(line_board, doors):
    door = doors(line_board)
    door.expect(ADD)
    door.pump(0.3)
    lines = door.lines()
    assert lines[0] == TOP
    assert lines[1] == TITLE
    assert lines[2] == UNDER_TITLE
    assert lines[3].startswith("!MoRDaX         :") and lines[3].endswith("!")
    assert lines[4] == BOTTOM
    assert lines[5].startswith("Do You Want To Add Something Vital (y/N)?")
    # The first display made the wall, empty.
    assert line_board.wall.read_bytes() == b""
    leave(door, prompt_seen=True)


def test_the_sysops_screen_shows_the_wall_of_a_local_node(local_board, doors):
    door = doors(local_board, remote=False)
    door.expect_screen("Do You Want To Add Something Vital (y/N)?")
    lines = door.lines()
    assert lines[0].startswith(" User:Sample Caller")
    assert lines[2:5] == [TOP[:79], TITLE, UNDER_TITLE]
    assert lines[5].startswith("!MoRDaX ")
    assert lines[6] == BOTTOM
    door.send("\r")
    door.expect_screen(THANKS)
    assert door.wait() == 0


def test_a_named_contribution_is_stored_byte_for_byte(line_board, doors):
    door = doors(line_board)
    contribute(door, "hello wall")
    door.expect(ADD)
    door.pump(0.3)
    assert wall_rows(door)[-1] == "!Sample Caller  :hello wall" + " " * 51 + "!"
    leave(door, prompt_seen=True)
    assert line_board.wall.read_bytes() == entry("@X0F@X09", "Sample Caller", "@X0F@X03",
                                                 "hello wall".ljust(61))
    assert line_board.text_copy.read_bytes() == b"Sample Caller: hello wall\r\n"


def test_an_anonymous_contribution_keeps_the_full_handle_in_the_text_copy(line_board, doors):
    line_board.set_handle(b"A Rather Long Handle")  # 20 characters
    door = doors(line_board)
    contribute(door, "who am i", anonymous=True)
    door.expect(ADD)
    door.pump(0.3)
    assert wall_rows(door)[-1].startswith("!Anonymous      :who am i")
    leave(door, prompt_seen=True)
    assert line_board.wall.read_bytes() == entry("@X0F@X09", "Anonymous", "@X0F@X03",
                                                 "who am i".ljust(61))
    assert line_board.text_copy.read_bytes() == b"A Rather Long Handle: who am i\r\n"


def test_a_handle_of_twenty_is_stored_as_fifteen(line_board, doors):
    line_board.set_handle(b"A Rather Long Handle")
    door = doors(line_board)
    door.answer(ADD, "y\r")
    door.answer(ANONYMOUS, "\r")
    shown = door.expect(":")
    assert b"A Rather Long H" in shown and b"A Rather Long Ha" not in shown
    door.send("x\r")
    door.answer(COLOURS, "\r")
    door.answer(SATISFIED, "\r")
    leave(door)
    assert handles(line_board.wall.read_bytes()) == ["A Rather Long H"]
    assert line_board.text_copy.read_bytes() == b"A Rather Long H: x\r\n"


def test_at_signs_and_control_bytes_never_reach_the_wall(line_board, doors):
    # A handle that would hang up every later viewer, and a comment with codes.
    line_board.set_handle(b"@HANGUP@\x0c")
    door = doors(line_board)
    door.answer(ADD, "y\r")
    door.answer(ANONYMOUS, "\r")
    door.expect(":")
    door.send(b"a@b@@c\x01\t@CLS@\r")
    door.answer(COLOURS, "\r")
    door.answer(SATISFIED, "\r")
    door.expect(ADD)  # still on line: the handle did not hang up
    leave(door, prompt_seen=True)
    stored = line_board.wall.read_bytes()
    assert stored == entry("@X0F@X09", "HANGUP", "@X0F@X03", "abcCLS".ljust(61))
    assert line_board.text_copy.read_bytes() == b"HANGUP: abcCLS\r\n"


def test_declining_three_times_stores_nothing(line_board, doors):
    door = doors(line_board)
    for _ in range(3):
        door.answer(ADD, "y\r")
        door.answer(ANONYMOUS, "\r")
        door.expect(":")
        door.send("not this\r")
        door.answer(COLOURS, "\r")
        door.answer(SATISFIED, "n\r")
        door.expect("skriblet")  # the wall again
    leave(door)
    assert line_board.wall.read_bytes() == b""
    assert not line_board.text_copy.exists()


@pytest.mark.parametrize("before, first_kept", [(15, 2), (20, 7)])
def test_a_full_wall_keeps_its_newest_fourteen(line_board, doors, before, first_kept):
    line_board.wall.write_bytes(b"".join(
        entry("@X0F@X0A", f"old{k}", "@X0F@X0B", f"row {k}".ljust(61)) for k in range(1, before + 1)))
    door = doors(line_board)
    contribute(door, "newest")
    leave(door)
    assert handles(line_board.wall.read_bytes()) == (
        [f"old{k}" for k in range(first_kept, before + 1)] + ["Sample Caller"])
    assert len(line_board.wall.read_bytes()) == 15 * RECORD


def test_the_text_copy_keeps_fifteen_lines(line_board, doors):
    line_board.text_copy.write_bytes(b"".join(b"line %d\r\n" % k for k in range(1, 16)))
    door = doors(line_board)
    contribute(door, "sixteenth")
    leave(door)
    assert line_board.text_copy.read_bytes() == (
        b"".join(b"line %d\r\n" % k for k in range(2, 16)) + b"Sample Caller: sixteenth\r\n")


def test_an_advertisement_becomes_a_rebuke_but_the_copy_keeps_it(line_board, doors):
    door = doors(line_board)
    contribute(door, "call 555-1234")
    leave(door)
    assert line_board.wall.read_bytes() == entry(
        "@X0F@X04", "MoRDaX", "@X0F@X04",
        "Sample Caller: NO FUCKING BOARD ADVERTISMENTS!!!!!".ljust(61))
    assert line_board.text_copy.read_bytes() == b"Sample Caller: call 555-1234\r\n"


def test_chosen_colours_are_named_previewed_and_stored(line_board, doors):
    door = doors(line_board)
    door.answer(ADD, "y\r")
    door.answer(ANONYMOUS, "\r")
    door.expect(":")
    door.send("colourful\r")
    door.answer(COLOURS, "y\r")
    door.answer("Do You Want To Use Random Colors ", "\r")
    door.answer("Choose color of your handle: ", "c\r")
    door.expect("lightred")
    door.answer("Choose color of your comment: ", "\r")
    door.expect("cyan")  # the default comment colour, named once
    door.expect("Are You Satisfied With These Colors ")
    door.pump(0.3)
    lines = door.lines()
    assert any(line.startswith("Sample Caller  :colourful") for line in lines)
    assert "1=blue" in "\n".join(lines) and "f=lightwhite" in "\n".join(lines)
    door.send("\r")
    door.answer(SATISFIED, "\r")
    leave(door)
    assert line_board.wall.read_bytes() == entry("@X0F@X0C", "Sample Caller", "@X0F@X03",
                                                 "colourful".ljust(61))


def test_random_colours_are_never_black(line_board, doors):
    door = doors(line_board)
    door.answer(ADD, "y\r")
    door.answer(ANONYMOUS, "\r")
    door.expect(":")
    door.send("lucky\r")
    door.answer(COLOURS, "y\r")
    door.answer("Do You Want To Use Random Colors ", "y\r")
    door.expect("Color of your handle: ")
    door.answer("Are You Satisfied With These Colors? ", "\r")
    door.answer(SATISFIED, "\r")
    leave(door)
    stored = line_board.wall.read_bytes()
    for colour in (stored[1:9], stored[41:49]):
        assert colour[:7] == b"@X0F@X0" and colour[7:8] in b"123456789ABCDEF"


COLOUR_NAMES = ["blue", "green", "cyan", "red", "magenta", "yellow", "white", "gray",
                "lightblue", "lightgreen", "lightcyan", "lightred", "lightmagenta",
                "lightyellow", "lightwhite"]


def test_callers_starting_at_the_same_moment_draw_colours_of_their_own(line_board, doors):
    # Twenty doors at once, each a caller asking for random colours.
    started = [doors(line_board) for _ in range(20)]
    drawn = []
    for door in started:
        door.answer(ADD, "y\r")
        door.answer(ANONYMOUS, "\r")
        door.expect(":")
        door.send("lucky\r")
        door.answer(COLOURS, "y\r")
        door.answer("Do You Want To Use Random Colors ", "y\r")
    for door in started:
        door.expect("Color of your comment: ")
        door.expect("Are You Satisfied With These Colors? ")
        text = door.caller_raw.decode("cp437")
        shown = text[text.rindex("Color of your handle: "):]
        handle = shown.split("Color of your handle: ", 1)[1].split("Color of your comment")[0]
        # The longest name shown: "lightblue" holds "blue" too.
        drawn.append(max((name for name in COLOUR_NAMES if name in handle), key=len))
    # Twenty draws of fifteen colours alike fall on five or fewer about once
    # in a hundred million times; draws seeded from the moment fall on one or two.
    assert len(set(drawn)) >= 6, drawn


@pytest.mark.parametrize("answer, erased", [("n\r", True), ("\r", False)])
def test_the_farewell_ends_with_exit_code_zero(line_board, doors, answer, erased):
    door = doors(line_board)
    door.answer(ADD, answer)
    shown = door.expect("No!")
    # "n" is wiped (one column left, a blank, left again) before "No!"; Enter left nothing.
    assert (b"\x1b[1D \x1b[1D" in shown) == erased
    door.expect(THANKS)
    assert door.wait() == 0
    assert door.lines()[5].startswith("Do You Want To Add Something Vital (y/N)? No!")


def test_an_excluded_caller_sees_the_exclusion_screen(line_board, doors):
    (line_board.door_dir / "SKRIBLET.XLD").write_bytes(b"@X0CGo away\r\nsomebody\r\nsample caller\r\n")
    door = doors(line_board)
    door.answer(ADD, "y\r")
    door.expect("Go away")
    assert door.wait() == 0
    lines = door.lines()
    assert lines[0] == TOP and "skriblet" in lines[1] and lines[2] == PLAIN_UNDER
    assert lines[3] == "Go away"
    assert line_board.wall.read_bytes() == b""


def test_a_missing_drop_file_stops_with_the_error_naming_it(line_board, doors):
    (line_board.root / "nodes" / "DESDOOR.1").rename(line_board.root / "nodes" / "KEEP.1")
    door = doors(line_board)
    assert door.wait() == 2
    assert b"DesDoor.1" in door.console_raw or b"DESDOOR.1" in door.console_raw.upper()


def test_the_preview_of_an_anonymous_caller_shows_anonymous(line_board, doors):
    door = doors(line_board)
    door.answer(ADD, "y\r")
    door.answer(ANONYMOUS, "y\r")
    door.expect(":")
    door.send("hidden\r")
    door.answer(COLOURS, "y\r")
    door.answer("Do You Want To Use Random Colors ", "\r")
    door.answer("Choose color of your handle: ", "0\r")  # no colour: the default, named
    door.expect("lightblue")
    door.answer("Choose color of your comment: ", "G\r")
    door.expect("cyan")
    door.expect("Are You Satisfied With These Colors ")
    door.pump(0.3)
    assert any(line.startswith("Anonymous      :hidden") for line in door.lines())
    door.send("\r")
    door.answer(SATISFIED, "\r")
    leave(door)
    assert line_board.wall.read_bytes() == entry("@X0F@X09", "Anonymous", "@X0F@X03",
                                                 "hidden".ljust(61))
