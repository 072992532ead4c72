"""The benchmark's input: the largest worksheet the format allows, 8192 lines
of 256 included fields, either of mixed kinds (one group of the eight kinds
below, repeated) or all of one kind; and long inputs of the narrow layout
(9 fields in 82 columns) or of any block of lines, repeated to a size."""

import os
import random

# The kinds of field: (name, width, layout format, maker of one field's text).
KINDS = [
    ("label", 10, "L", lambda r, i: f"Item{i % 9999:04d}".ljust(10)),
    ("number N2, implied", 8, "N2", lambda r, i: str(r.randrange(0, 10**7)).rjust(8)),
    ("number N2, written", 9, "N2", lambda r, i: f"{r.uniform(-9999, 9999):.2f}".rjust(9)),
    ("date m/d/y", 8, "Dm/d/y",
     lambda r, i: f"{r.randrange(1, 13):02d}/{r.randrange(1, 29):02d}/{r.randrange(0, 100):02d}"),
    ("date d.m.yyyy", 10, "Dd.m.yy",
     lambda r, i: f"{r.randrange(1, 29):02d}.{r.randrange(1, 13):02d}.{r.randrange(1900, 2100)}"),
    ("time h:m:s", 8, "Th:m:s",
     lambda r, i: f"{r.randrange(24):02d}:{r.randrange(60):02d}:{r.randrange(60):02d}"),
    ("time h:m am", 8, "Th:m am",
     lambda r, i: f"{r.randrange(1, 13):02d}:{r.randrange(60):02d} {r.choice(['am', 'pm'])}"),
    ("number N, signed", 6, "N", lambda r, i: str(r.randrange(-99999, 99999)).rjust(6)),
]
FIELDS = 256
LINES = 8192


def make_files(folder, kind=None, lines=LINES, name="bench", count=FIELDS):
    """Writes NAME.lay and NAME.txt into `folder`: `count` fields, every one
    of the kind numbered `kind`, or the kinds in turn when it is None.
    Returns the field widths, separated by blanks."""
    rng = random.Random(1993)
    if kind is None:
        fields = [KINDS[i % len(KINDS)] for i in range(count)]
    else:
        fields = [KINDS[kind]] * count
    with open(os.path.join(folder, name + ".lay"), "w") as layout:
        for i, (_, width, fmt, _) in enumerate(fields):
            layout.write(f"F{i},{width},{fmt}\n")
    with open(os.path.join(folder, name + ".txt"), "w") as data:
        for line in range(lines):
            data.write("".join(make(rng, line) for _, _, _, make in fields) + "\n")
    return " ".join(str(width) for _, width, _, _ in fields)


# The narrow layout: the eight kinds and a label of fifteen, 9 fields in
# 82 columns.
NARROW = KINDS + [("label 15", 15, "L", lambda r, i: f"Name{i % 99999:05d}".ljust(15))]
NARROW_RECORD = sum(width for _, width, _, _ in NARROW)


def make_narrow(folder, name, size):
    """Writes NAME.lay (the narrow layout) and NAME.txt of about `size` bytes
    into `folder`: 8192 lines of it over and over. Returns the lines."""
    rng = random.Random(1993)
    with open(os.path.join(folder, name + ".lay"), "w") as layout:
        for i, (_, width, fmt, _) in enumerate(NARROW):
            layout.write(f"F{i},{width},{fmt}\n")
    block = "".join("".join(make(rng, line) for _, _, _, make in NARROW) + "\n"
                    for line in range(LINES)).encode()
    return repeat_to(os.path.join(folder, name + ".txt"), block, size)


def repeat_to(path, block, size):
    """Writes the lines of `block` over and over into `path` until it holds
    about `size` bytes, whole lines only. Returns the lines written."""
    per_line = block.index(b"\n") + 1
    lines = 0
    with open(path, "wb") as data:
        while data.tell() + len(block) <= size:
            data.write(block)
            lines += LINES
        rest = (size - data.tell()) // per_line
        data.write(block[:rest * per_line])
        lines += rest
    return lines
