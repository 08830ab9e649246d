#pragma once
// Export of a grid's rows to files: tab-separated text (also under the .xls name), CSV, an
// HTML table and a real .xlsx workbook. The text formats are GB18030 (what Chinese Windows
// spreadsheet programs read as their ANSI code page) with CR LF line ends. The delimited
// formats quote as spreadsheet programs read them: a value holding the separator, a double
// quote or a line break goes between double quotes with its quotes doubled, and no separator
// follows the last value of a line.
#include "data/DataSet.h"

#include <QString>
#include <QVector>

enum class TExportFormat { None = -1, Text = 0, Excel = 1, Html = 2, Csv = 3 };

struct TExportColumn {
    TField* Field = nullptr;
    QString Title; // the header text
};

// The captions of the export wizard's format choice, in TExportFormat order.
QStringList ExportFormatCaptions();
// Save-dialog filter ("文本文件(*.txt)|*.txt") and default extension ("txt") of a format.
QString ExportFileFilter(TExportFormat format);
QString ExportDefaultExt(TExportFormat format);
// The file name with its extension replaced by the format's ("a.txt" -> "a.csv"); an empty
// name stays empty.
QString ChangeExportExt(const QString& fileName, TExportFormat format);

// A value for a delimited line: as it is, or quoted when it holds the separator, '"', CR or LF.
QString DelimitedText(const QString& value, QChar separator);
// A grid's display format as a sheet's number format: ",0.00" -> "#,##0.00", "0." -> "0",
// "0.##" stays; an empty format gives "" (the sheet's general format).
QString ExcelNumberFormat(const QString& displayFormat);

// The export files are written record by record from the first to the last using each
// field's display text; the data set's cursor is not moved. The file is created anew. Gives
// the number of records written. A file that cannot be written throws EqdError.
//  Text / Excel: the titles separated by tabs, then per record the texts separated by tabs.
//  Csv: the same with "," instead of the tab.
//  Html: <html> <head> <title></title> </head> <body> <table>, per row "<tr>" and one line
//        "<td nowrap>" text "&nbsp;</td>" per cell, then </table> </body> </html>.
int WriteExportFile(TDataSet* ds, const QVector<TExportColumn>& columns, TExportFormat format, const QString& fileName);

// A workbook with one sheet: the titles in row 1, one row per record below in the data set's
// current order. Number fields are numbers with the field's display format, dates are dates,
// every other cell (and its column) is text. Gives the number of records written.
int WriteXlsxFile(TDataSet* ds, const QVector<TExportColumn>& columns, const QString& fileName);

// The checks of the wizard's 确定, in order, each with its message:
//  no column     -> "没有选择任何要导出的列,请返回上一步并选择."
//  no format     -> "必须指定要导出的格式."
//  no file name  -> "必须指定要导出的文件位置."
//  existing file -> "\r\n该文件已经存在,是否继续执行并覆盖文件?" (stops unless confirmed)
enum class TExportProblem { None, NoColumns, NoFormat, NoFileName, KeepExisting };
TExportProblem CheckExport(int columnCount, TExportFormat format, const QString& fileName);
// "\r\n数据导出成功,共 " + count + "条记录,是否现在就打开?    ": true when the file should open.
bool AskOpenExport(int count);
// After "导出到Html网页文件": "\r\n导出成功,是否现在就打开?    ".
bool AskOpenHtmlExport();
