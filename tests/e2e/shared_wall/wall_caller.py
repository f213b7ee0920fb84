"""What a caller does on the wall, for the shared wall's tests."""

ADD = "Do You Want To Add Something Vital "
ANONYMOUS = "Do You Want To Be Anonymous "
COLOURS = "Do You Want To Change The Colors "
SATISFIED = "Are You Satisfied With Your Contribution "
THANKS = "THANX FOR USiNG SKRIBLET BY MoRDaX"
UNDER_TITLE = ":=-=#=-=--------.--------=-=#=-=----------------=-=#=-=----------------=-=#=-=:"
BOTTOM = "`=-=#=-=--------^--------=-=#=-=----------------=-=#=-=----------------=-=#=-='"


def contribute(door, comment):
    """A line with the default colours, the add question already on the screen."""
    door.send("y\r")
    door.answer(ANONYMOUS, "\r")
    door.expect(":")
    door.send(comment + "\r")
    door.answer(COLOURS, "\r")
    door.answer(SATISFIED, "\r")


def shown_rows(door):
    """The wall's rows on the caller's screen once the first question shows."""
    door.expect(ADD)
    door.pump(0.3)
    lines = door.lines()
    return lines[lines.index(UNDER_TITLE) + 1:lines.index(BOTTOM)]


def leave(door):
    door.send("n\r")
    door.expect(THANKS)
    assert door.wait() == 0
