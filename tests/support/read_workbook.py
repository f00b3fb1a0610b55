"""Prints an .xlsx workbook as JSON lines, read by openpyxl: first [sheet, frozen cell, rows,
columns] for each sheet, then [sheet, row, column, kind, value] for each cell, dates as ms since
1970 of their wall-clock reading."""
import datetime
import json
import sys

import openpyxl

EPOCH = datetime.datetime(1970, 1, 1)
book = openpyxl.load_workbook(sys.argv[1], read_only=False)
for sheet in book.worksheets:
    print(json.dumps([sheet.title, sheet.freeze_panes, sheet.max_row, sheet.max_column]))
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                print(json.dumps([sheet.title, cell.row - 1, cell.column - 1, 'date',
                                  round((value - EPOCH).total_seconds() * 1000)]))
            elif isinstance(value, (int, float)):
                print(json.dumps([sheet.title, cell.row - 1, cell.column - 1, 'number', repr(float(value))]))
            else:
                print(json.dumps([sheet.title, cell.row - 1, cell.column - 1, 'text', value]))
