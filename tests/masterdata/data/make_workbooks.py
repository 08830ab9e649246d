#!/usr/bin/python3
# Writes the workbooks the reader tests read, with real spreadsheet writers (Debian's
# python3-xlwt for .xls, python3-openpyxl for .xlsx), so the reader meets files it did not
# write itself. Run it from this folder after changing the rows; the outputs are committed.
import csv
import datetime
import os

import openpyxl
import xlwt

TITLES = ["品名", "货号", "规格", "入库价", "库存下限", "条形码", "备注", "建档日期"]
ROWS = [
    ["碳膜电阻", "R-001", "1/4W 10KΩ", 0.012, 100, 6901234567890, "含\"引号\"和'单引号'", datetime.date(2013, 9, 3)],
    [None, None, None, None, None, None, None, None],  # a blank row
    ["电解电容", "C-002", None, 1.5, None, None, None, None],  # empty cells
    ["螺丝 M3", 3, "不锈钢", 1200.25, -5, "0012", "100%_纯", datetime.datetime(2024, 2, 29, 13, 45, 0)],
]
SECOND = [["姓名", "性别"], ["张三", "男"]]


def write_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("货品")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    datetime_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    for c, t in enumerate(TITLES):
        sheet.write(0, c, t)
    for r, row in enumerate(ROWS, start=1):
        for c, v in enumerate(row):
            if v is None:
                continue
            if isinstance(v, datetime.datetime):
                sheet.write(r, c, v, datetime_style)
            elif isinstance(v, datetime.date):
                sheet.write(r, c, v, date_style)
            else:
                sheet.write(r, c, v)
    second = book.add_sheet("员工")
    for r, row in enumerate(SECOND):
        for c, v in enumerate(row):
            second.write(r, c, v)
    book.save(path)


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "货品"
    sheet.append(TITLES)
    for row in ROWS:
        sheet.append(row)
    for cell in sheet["H"][1:]:
        if isinstance(cell.value, datetime.datetime):
            cell.number_format = "yyyy-mm-dd hh:mm:ss"
        elif isinstance(cell.value, datetime.date):
            cell.number_format = "yyyy-mm-dd"
    second = book.create_sheet("员工")
    for row in SECOND:
        second.append(row)
    book.save(path)


def write_csv(path):
    # As a spreadsheet saves "CSV UTF-8": a byte order mark, CR LF line ends.
    with open(path, "w", encoding="utf-8-sig", newline="") as f:
        out = csv.writer(f, lineterminator="\r\n")
        out.writerow(TITLES)
        for row in ROWS:
            cells = []
            for v in row:
                if v is None:
                    cells.append("")
                elif isinstance(v, datetime.datetime):
                    cells.append(v.strftime("%Y-%m-%d %H:%M:%S"))
                elif isinstance(v, datetime.date):
                    cells.append(v.strftime("%Y-%m-%d"))
                else:
                    cells.append(v)
            out.writerow(cells)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_xls(os.path.join(here, "goods.xls"))
    write_xlsx(os.path.join(here, "goods.xlsx"))
    write_csv(os.path.join(here, "goods.csv"))
    with open(os.path.join(here, "goods.xls"), "rb") as f:
        whole = f.read()
    # Half a workbook: the compound file's directory is cut off.
    with open(os.path.join(here, "cut.xls"), "wb") as f:
        f.write(whole[: len(whole) // 2])
