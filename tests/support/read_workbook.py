"""Prints what openpyxl reads from a workbook, one record a line, fields
separated by tabs (tabs, line feeds and backslashes in a field escaped as
\\t, \\n and \\\\):

    sheet NAME FREEZE_PANES
    width COLUMN_LETTER WIDTH
    cell COORDINATE DATA_TYPE VALUE NUMBER_FORMAT HORIZONTAL_ALIGNMENT

A number's value is repr(float(value)); a text's or a formula's its text.
Exits with 1, the reason on standard error, when the workbook does not
open. With --serials a date or a time is its stored number (openpyxl would
make it a datetime, and 29 February 1900 the 28th).

    read_workbook.py [--serials] WORKBOOK
"""

import sys

import openpyxl
import openpyxl.worksheet._reader


def field(value):
    text = "None" if value is None else str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main():
    arguments = sys.argv[1:]
    if arguments and arguments[0] == "--serials":
        arguments = arguments[1:]
        openpyxl.worksheet._reader.from_excel = lambda value, *rest, **settings: value
    try:
        book = openpyxl.load_workbook(arguments[0])
    except Exception as error:  # any failure to read is the answer
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        sys.exit(1)
    out = []
    for sheet in book.worksheets:
        out.append(["sheet", sheet.title, sheet.freeze_panes])
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.customWidth:
                out.append(["width", letter, repr(float(dimension.width))])
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                value = cell.value
                if isinstance(value, (int, float)) and not isinstance(value, bool):
                    value = repr(float(value))
                out.append(["cell", cell.coordinate, cell.data_type, value, cell.number_format,
                            cell.alignment.horizontal])
    sys.stdout.write("".join("\t".join(field(v) for v in record) + "\n" for record in out))


main()
