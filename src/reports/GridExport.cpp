/*
 * Writes a data set's rows to export files and supplies the captions, filters and extensions of
 * the export wizard. WriteExportFile streams the titles and then each record's display text
 * through TLineWriter, one CR LF line at a time, as delimited text or as an HTML table.
 * WriteXlsxFile builds a libxlsxwriter workbook instead and keeps numbers and dates typed. Both
 * read records by position through ValueAt and report a failure by throwing EqdError with the
 * file's absolute path. CheckExport is the wizard's prompt before a write, and the Ask functions
 * are its prompts afterwards, using the returned count.
 */
#include "GridExport.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>

#include <algorithm>

QStringList ExportFormatCaptions()
{
    // Kept in the order of TExportFormat's values Text, Excel, Html and Csv (0 to 3).
    return {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("Microsoft Excel电子表格 (*.xls)"), QStringLiteral("网页 (*.html)"),
            QStringLiteral("CSV文件 (*.csv)")};
}

QString ExportFileFilter(TExportFormat format)
{
    // Each filter is a caption, a '|' and the patterns; None falls through to an empty string.
    switch (format) {
    case TExportFormat::Text:
        return QStringLiteral("文本文件(*.txt)|*.txt");
    case TExportFormat::Excel:
        return QStringLiteral("Microsoft Excel 电子表格 (*.xls)|*.xls");
    case TExportFormat::Html:
        return QStringLiteral("网页文件(*.htm;*.html)|*.htm;*.html");
    case TExportFormat::Csv:
        return QStringLiteral("CSV文件(*.csv)|*.csv");
    case TExportFormat::None:
        break;
    }
    return QString();
}

QString ExportDefaultExt(TExportFormat format)
{
    // The Excel choice gets "xls" even though WriteExportFile writes tab-separated text for it.
    switch (format) {
    case TExportFormat::Text:
        return QStringLiteral("txt");
    case TExportFormat::Excel:
        return QStringLiteral("xls");
    case TExportFormat::Html:
        return QStringLiteral("html");
    case TExportFormat::Csv:
        return QStringLiteral("csv");
    case TExportFormat::None:
        break;
    }
    return QString();
}

QString ChangeExportExt(const QString& fileName, TExportFormat format)
{
    // An empty name, or no format, returns the name unchanged.
    if (fileName.isEmpty() || format == TExportFormat::None)
        return fileName;
    // The last separator of either kind limits the dot search, so a dot in a folder name is not
    // taken as the extension: in "C:\dir.v2\report" the dot lies before the backslash, so the
    // whole name is kept and Csv makes it "C:\dir.v2\report.csv".
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return base + u'.' + ExportDefaultExt(format);
}

namespace {
// Writes a file line by line and turns any open, write or flush failure into an EqdError. Opening
// truncates the file, so its old content is lost as soon as the writer is built.
class TLineWriter {
public:
    explicit TLineWriter(const QString& fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail();
    }
    void Line(const QString& text)
    {
        // Each line is converted by ToGbk and ended with CR LF; a short write counts as a failure.
        const QByteArray bytes = ToGbk(text) + QByteArrayLiteral("\r\n");
        if (m_file.write(bytes) != bytes.size())
            Fail();
    }
    void Close()
    {
        // The flush is checked before closing, so buffered data that cannot reach the disk still
        // throws.
        if (!m_file.flush())
            Fail();
        m_file.close();
    }

private:
    [[noreturn]] void Fail()
    {
        // The message carries the absolute path and the device's error text.
        throw EqdError(QStringLiteral("文件读写错误: %1\r\n%2").arg(QFileInfo(m_file.fileName()).absoluteFilePath(), m_file.errorString()));
    }
    QFile m_file;
};

// The text comes from the field's own formatting of the value at that record position, so the
// cursor is never moved.
QString CellText(TDataSet* ds, int row, const TExportColumn& c) { return c.Field->FormatValue(ds->ValueAt(row, c.Field->Index())); }

} // namespace

QString DelimitedText(const QString& value, QChar separator)
{
    // Only values holding the separator, a quote, CR or LF are quoted: a"b with ',' becomes
    // "a""b", while abc stays as it is.
    if (!value.contains(separator) && !value.contains(u'"') && !value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString q = value;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString ExcelNumberFormat(const QString& displayFormat)
{
    // Only the plain number pictures the program uses are translated; anything else (text in
    // quotes, sections) is passed on with the thousands comma moved to where a sheet wants it.
    QString f = displayFormat.trimmed();
    if (f.isEmpty())
        return QString();
    // Worked through: ",0.00" loses its comma to give "0.00", splits into whole "0" and fraction
    // "00", and gets "#,##" in front, giving "#,##0.00". "#,##0" reduces to "0" and comes back as
    // "#,##0", and "0." has an empty fraction and gives "0".
    const bool thousands = f.contains(u',');
    f.remove(u',');
    const qsizetype dot = f.indexOf(u'.');
    QString whole = dot < 0 ? f : f.left(dot);
    const QString fraction = dot < 0 ? QString() : f.mid(dot + 1);
    // With a thousands comma the whole part's '#' signs are dropped, since the "#,##" prefix
    // supplies them.
    if (thousands)
        whole.remove(u'#');
    // A picture with nothing before the dot, such as ".00", gets a "0" whole part.
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    if (thousands)
        whole = QStringLiteral("#,##") + whole;
    return fraction.isEmpty() ? whole : whole + u'.' + fraction;
}

namespace {
// Cell text as page text: markup characters in the data would otherwise break the table.
QString HtmlText(QString s)
{
    // '&' is replaced first so that the entities added for '<' and '>' are not escaped a second
    // time.
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    return s;
}

void HtmlRow(TLineWriter& out, const QStringList& cells)
{
    // Each cell goes on its own line, and "&nbsp;" follows every cell's text, so an empty value
    // still gives the cell some content.
    out.Line(QStringLiteral("<tr>"));
    for (const QString& c : cells)
        out.Line(QStringLiteral("<td nowrap>") + HtmlText(c) + QStringLiteral("&nbsp;</td>"));
}
} // namespace

int WriteExportFile(TDataSet* ds, const QVector<TExportColumn>& columns, TExportFormat format, const QString& fileName)
{
    // Refused before the writer opens the file, so no existing file is truncated when the format
    // is missing.
    if (format == TExportFormat::None)
        throw EqdError(QStringLiteral("必须指定要导出的格式."));
    TLineWriter out(fileName);
    // A null data set writes only the title line and returns 0; rowTexts is then never called.
    const int count = ds ? ds->RecordCount() : 0;
    QStringList titles;
    for (const TExportColumn& c : columns)
        titles << c.Title;
    auto rowTexts = [&](int row) {
        QStringList cells;
        for (const TExportColumn& c : columns)
            cells << CellText(ds, row, c);
        return cells;
    };
    if (format == TExportFormat::Html) {
        for (const char* tag : {"<html>", "<head>", "<title></title>", "</head>", "<body>", "<table>"})
            out.Line(QString::fromLatin1(tag));
        // The titles are written as the first <tr> row, escaped like any record.
        HtmlRow(out, titles);
        for (int r = 0; r < count; ++r)
            HtmlRow(out, rowTexts(r));
        for (const char* tag : {"</table>", "</body>", "</html>"})
            out.Line(QString::fromLatin1(tag));
    } else {
        // Every format except Csv uses the tab, the Excel one included. Titles are quoted by the
        // same rule as values.
        const QChar sep = format == TExportFormat::Csv ? u',' : u'\t';
        auto line = [&](const QStringList& cells) {
            QStringList quoted;
            for (const QString& c : cells)
                quoted << DelimitedText(c, sep);
            return quoted.join(sep);
        };
        out.Line(line(titles));
        for (int r = 0; r < count; ++r)
            out.Line(line(rowTexts(r)));
    }
    out.Close();
    // The count is the number of records; the title line is not included.
    return count;
}

namespace {
// The longest text a cell of a sheet may hold.
constexpr qsizetype kCellMax = 32767;

// Column width in the sheet's character units: CJK characters count double.
double SheetWidth(const QString& text)
{
    double w = 0;
    for (QChar ch : text)
        w += ch.unicode() > 0x2E7F ? 2 : 1;
    return w;
}

[[noreturn]] void XlsxFail(const QString& fileName, lxw_error err)
{
    // lxw_strerror supplies the library's description of the error code.
    throw EqdError(QStringLiteral("文件读写错误: %1\r\n%2").arg(QFileInfo(fileName).absoluteFilePath(), QString::fromUtf8(lxw_strerror(err))));
}
} // namespace

int WriteXlsxFile(TDataSet* ds, const QVector<TExportColumn>& columns, const QString& fileName)
{
    const int count = ds ? ds->RecordCount() : 0;
    // One row is reserved for the titles, hence count + 1 against LXW_ROW_MAX.
    if (count + 1 > LXW_ROW_MAX)
        throw EqdError(QStringLiteral("记录太多(%1条),一张Excel工作表放不下.").arg(count));
    // Clear an old file first so that a failure never leaves the previous export looking fresh.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw EqdError(QStringLiteral("文件读写错误: %1\r\n无法覆盖已有的文件.").arg(QFileInfo(fileName).absoluteFilePath()));
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    // A null workbook is reported as an allocation failure.
    if (!book)
        XlsxFail(fileName, LXW_ERROR_MEMORY_MALLOC_FAILED);
    // Passing nullptr gives the single sheet the library's default name.
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format_index(text, 49); // the built-in "@" (text) format

    // Columns beyond LXW_COL_MAX are left out of the sheet.
    const int n = int(std::min<qsizetype>(columns.size(), LXW_COL_MAX));
    // Each column's cell format: numbers and dates keep their kind so that a sheet can sum
    // and sort them, shown with the grid's picture; everything else stays text (codes such
    // as 0012 must not turn into 12).
    enum class TCellKind { Text, Number, Date, DateTime };
    QVector<TCellKind> kinds(n, TCellKind::Text);
    QVector<lxw_format*> formats(n, text);
    QHash<QString, lxw_format*> byPicture;
    // Formats are shared per picture string through byPicture, so many columns with the same
    // picture add only one workbook format. An empty picture yields nullptr, which leaves the cell
    // in the sheet's general format.
    auto pictureFormat = [&](const QString& picture) {
        if (picture.isEmpty())
            return static_cast<lxw_format*>(nullptr);
        lxw_format*& f = byPicture[picture];
        if (!f) {
            f = workbook_add_format(book);
            const QByteArray utf8 = picture.toUtf8();
            format_set_num_format(f, utf8.constData());
        }
        return f;
    };
    for (int c = 0; c < n; ++c) {
        const TField* f = columns[c].Field;
        if (f->IsNumeric()) {
            kinds[c] = TCellKind::Number;
            // An integer field without a display format gets "0". Any other numeric field goes
            // through ExcelNumberFormat, where an empty display format means no picture.
            formats[c] = pictureFormat(f->Kind() == TFieldKind::Integer && f->DisplayFormat.isEmpty() ? QStringLiteral("0")
                                                                                                       : ExcelNumberFormat(f->DisplayFormat));
        } else if (f->Kind() == TFieldKind::Date) {
            kinds[c] = TCellKind::Date;
            formats[c] = pictureFormat(QStringLiteral("yyyy-mm-dd"));
        } else if (f->Kind() == TFieldKind::DateTime) {
            kinds[c] = TCellKind::DateTime;
            formats[c] = pictureFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        }
    }

    // Widths start at 8 units, grow to the widest text plus one, and stop at 60.
    QVector<double> widths(n, 8);
    lxw_error err = LXW_NO_ERROR;
    // Only the first failing write is kept; later cells are still written, so the book is closed
    // normally.
    auto note = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };
    auto putText = [&](int row, int col, const QString& value, lxw_format* format) {
        widths[col] = std::min(60.0, std::max(widths[col], SheetWidth(value) + 1));
        // The width is measured on the full text, but only the first kCellMax UTF-16 units are
        // stored.
        const QByteArray utf8 = value.left(kCellMax).toUtf8();
        note(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format));
    };
    for (int c = 0; c < n; ++c)
        putText(0, c, columns[c].Title, text);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < n; ++c) {
            const TExportColumn& column = columns[c];
            const QVariant v = ds->ValueAt(r, column.Field->Index());
            const lxw_row_t row = lxw_row_t(r + 1);
            const lxw_col_t col = lxw_col_t(c);
            if (kinds[c] == TCellKind::Text) {
                putText(r + 1, c, CellText(ds, r, column), text);
                continue;
            }
            // A null or invalid value in a number or date column becomes a blank cell that still
            // carries the column's format.
            if (v.isNull() || !v.isValid()) {
                note(worksheet_write_blank(sheet, row, col, formats[c]));
                continue;
            }
            // The width the grid's text needs, as the sheet shows the same picture.
            widths[c] = std::min(60.0, std::max(widths[c], SheetWidth(CellText(ds, r, column)) + 1));
            if (kinds[c] == TCellKind::Number) {
                bool ok = false;
                // A value that does not convert to a double falls back to the grid's text, written
                // as a text cell.
                const double d = v.toDouble(&ok);
                if (ok)
                    note(worksheet_write_number(sheet, row, col, d, formats[c]));
                else
                    putText(r + 1, c, CellText(ds, r, column), text);
                continue;
            }
            // A date value is taken as midnight of that day; other values go through toDateTime.
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            if (!dt.isValid()) {
                putText(r + 1, c, CellText(ds, r, column), text);
                continue;
            }
            // Only whole seconds are passed, so milliseconds are dropped.
            lxw_datetime when{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                              double(dt.time().second())};
            note(worksheet_write_datetime(sheet, row, col, &when, formats[c]));
        }
    for (int c = 0; c < n; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], kinds[c] == TCellKind::Text ? text : formats[c]);

    // The book is closed and freed before anything is thrown; a write error is reported ahead of a
    // close error.
    const lxw_error closed = workbook_close(book);
    if (err != LXW_NO_ERROR)
        XlsxFail(fileName, err);
    if (closed != LXW_NO_ERROR)
        XlsxFail(fileName, closed);
    return count;
}

TExportProblem CheckExport(int columnCount, TExportFormat format, const QString& fileName)
{
    // The checks run in order, and the first failure shows its message and returns. A file name
    // made only of spaces also counts as missing.
    if (columnCount <= 0) {
        Prompter().Info(QStringLiteral("没有选择任何要导出的列,请返回上一步并选择."));
        return TExportProblem::NoColumns;
    }
    if (format == TExportFormat::None) {
        Prompter().Info(QStringLiteral("必须指定要导出的格式."));
        return TExportProblem::NoFormat;
    }
    if (fileName.trimmed().isEmpty()) {
        Prompter().Info(QStringLiteral("必须指定要导出的文件位置."));
        return TExportProblem::NoFileName;
    }
    // Declining the overwrite question returns KeepExisting without any further message.
    if (QFileInfo::exists(fileName) && !Prompter().YesNo(QStringLiteral("\r\n该文件已经存在,是否继续执行并覆盖文件?")))
        return TExportProblem::KeepExisting;
    return TExportProblem::None;
}

bool AskOpenExport(int count)
{
    // The count is placed between the two fixed texts.
    return Prompter().YesNo(QStringLiteral("\r\n数据导出成功,共 ") + QString::number(count) + QStringLiteral("条记录,是否现在就打开?    "));
}

bool AskOpenHtmlExport() { return Prompter().YesNo(QStringLiteral("\r\n导出成功,是否现在就打开?    ")); }
