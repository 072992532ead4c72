"""The anchors of the workbook benchmark: two ways people turn a fixed-width
file into a workbook today, each given the benchmark's input and layout.

  pandas       pandas.read_fwf, then DataFrame.to_excel (Debian's
               python3-pandas, with the engine pandas picks)
  xlsxwriter   Python's xlsxwriter in its constant-memory mode, each line
               cut by the layout's widths and each field written as a text,
               a number, a date or a time (Debian's python3-xlsxwriter)

    xlsx_anchors.py pandas|xlsxwriter INPUT LAYOUT OUTPUT
"""

import datetime
import sys

EPOCH = datetime.date(1899, 12, 30)


def read_layout(path):
    """(label, width, format) of every field of the layout."""
    fields = []
    with open(path) as layout:
        for line in layout:
            label, width, fmt = line.strip().split(",")[:3]
            fields.append((label, int(width), fmt))
    return fields


def with_pandas(input_path, fields, output):
    import pandas

    frame = pandas.read_fwf(input_path, widths=[w for _, w, _ in fields], header=None,
                            names=[label for label, _, _ in fields])
    frame.to_excel(output, index=False)


def date_serial(text, fmt):
    """The 1900 date system's serial of a date field, or None."""
    digits = [int(part) for part in text.replace("/", " ").replace(".", " ").split()]
    if fmt == "Dm/d/y":
        month, day, year = digits
        year += 1900
    else:
        day, month, year = digits
    return (datetime.date(year, month, day) - EPOCH).days


def time_fraction(text, fmt):
    parts = text.replace(":", " ").split()
    hour, minute = int(parts[0]), int(parts[1])
    second = int(parts[2]) if fmt == "Th:m:s" else 0
    if fmt == "Th:m am":
        pm = parts[2].lower() == "pm"
        hour = hour % 12 + (12 if pm else 0)
    return (hour * 3600 + minute * 60 + second) / 86400


def with_xlsxwriter(input_path, fields, output):
    import xlsxwriter

    book = xlsxwriter.Workbook(output, {"constant_memory": True})
    sheet = book.add_worksheet("bench")
    text = book.add_format({"align": "left"})
    formats = {"L": text, "N": book.add_format({"num_format": "0"}),
               "N2": book.add_format({"num_format": "0.00"}),
               "D": book.add_format({"num_format": "dd-mmm-yy"}),
               "T": book.add_format({"num_format": "hh:mm:ss AM/PM"})}
    for column, (label, width, fmt) in enumerate(fields):
        sheet.set_column(column, column, 13 if fmt[0] in "DT" else max(width, len(label)) + 2)
        sheet.write_string(0, column, label, text)
    sheet.freeze_panes(1, 0)
    with open(input_path, encoding="latin-1") as data:
        for row, line in enumerate(data, start=1):
            start = 0
            for column, (_, width, fmt) in enumerate(fields):
                field = line[start:start + width]
                start += width
                if fmt == "L":
                    sheet.write_string(row, column, field.rstrip(), text)
                elif fmt[0] == "N":
                    value = float(field)
                    if fmt == "N2" and "." not in field:
                        value /= 100
                    sheet.write_number(row, column, value, formats[fmt])
                elif fmt[0] == "D":
                    sheet.write_number(row, column, date_serial(field, fmt), formats["D"])
                else:
                    sheet.write_number(row, column, time_fraction(field, fmt), formats["T"])
    book.close()


def main():
    way, input_path, layout_path, output = sys.argv[1:5]
    fields = read_layout(layout_path)
    {"pandas": with_pandas, "xlsxwriter": with_xlsxwriter}[way](input_path, fields, output)


main()
