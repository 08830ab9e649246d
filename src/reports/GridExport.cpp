#include "GridExport.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>

QStringList ExportFormatCaptions()
{
    return {QStringLiteral("文本文件 (*.txt)"), QStringLiteral("Microsoft Excel电子表格 (*.xls)"), QStringLiteral("网页 (*.html)"),
            QStringLiteral("CSV文件 (*.csv)")};
}

QString ExportFileFilter(TExportFormat format)
{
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
    if (fileName.isEmpty() || format == TExportFormat::None)
        return fileName;
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > slash ? fileName.left(dot) : fileName;
    return base + u'.' + ExportDefaultExt(format);
}

namespace {
class TLineWriter {
public:
    explicit TLineWriter(const QString& fileName) : m_file(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail();
    }
    void Line(const QString& text)
    {
        const QByteArray bytes = ToGbk(text) + QByteArrayLiteral("\r\n");
        if (m_file.write(bytes) != bytes.size())
            Fail();
    }
    void Close()
    {
        if (!m_file.flush())
            Fail();
        m_file.close();
    }

private:
    [[noreturn]] void Fail()
    {
        throw EqdError(QStringLiteral("文件读写错误: %1\r\n%2").arg(QFileInfo(m_file.fileName()).absoluteFilePath(), m_file.errorString()));
    }
    QFile m_file;
};

QString CellText(TDataSet* ds, int row, const TExportColumn& c) { return c.Field->FormatValue(ds->ValueAt(row, c.Field->Index())); }

// Cell text as page text: markup characters in the data would otherwise break the table.
QString HtmlText(QString s)
{
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    return s;
}

void HtmlRow(TLineWriter& out, const QStringList& cells)
{
    out.Line(QStringLiteral("<tr>"));
    for (const QString& c : cells)
        out.Line(QStringLiteral("<td nowrap>") + HtmlText(c) + QStringLiteral("&nbsp;</td>"));
}
} // namespace

int WriteExportFile(TDataSet* ds, const QVector<TExportColumn>& columns, TExportFormat format, const QString& fileName)
{
    if (format == TExportFormat::None)
        throw EqdError(QStringLiteral("必须指定要导出的格式."));
    TLineWriter out(fileName);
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
        HtmlRow(out, titles);
        for (int r = 0; r < count; ++r)
            HtmlRow(out, rowTexts(r));
        for (const char* tag : {"</table>", "</body>", "</html>"})
            out.Line(QString::fromLatin1(tag));
    } else {
        const QString sep = format == TExportFormat::Csv ? QStringLiteral(",") : QStringLiteral("\t");
        auto line = [&](const QStringList& cells) {
            QString s;
            for (const QString& c : cells)
                s += c + sep;
            return s;
        };
        out.Line(line(titles));
        for (int r = 0; r < count; ++r)
            out.Line(line(rowTexts(r)));
    }
    out.Close();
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
    throw EqdError(QStringLiteral("文件读写错误: %1\r\n%2").arg(QFileInfo(fileName).absoluteFilePath(), QString::fromUtf8(lxw_strerror(err))));
}
} // namespace

int WriteXlsxFile(TDataSet* ds, const QVector<TExportColumn>& columns, const QString& fileName)
{
    const int count = ds ? ds->RecordCount() : 0;
    if (count + 1 > LXW_ROW_MAX)
        throw EqdError(QStringLiteral("记录太多(%1条),一张Excel工作表放不下.").arg(count));
    // Clear an old file first so that a failure never leaves the previous export looking fresh.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw EqdError(QStringLiteral("文件读写错误: %1\r\n无法覆盖已有的文件.").arg(QFileInfo(fileName).absoluteFilePath()));
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book)
        XlsxFail(fileName, LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format_index(text, 49); // the built-in "@" (text) format

    const int n = int(std::min<qsizetype>(columns.size(), LXW_COL_MAX));
    QVector<double> widths(n, 8);
    lxw_error err = LXW_NO_ERROR;
    auto put = [&](int row, int col, const QString& value) {
        widths[col] = std::min(60.0, std::max(widths[col], SheetWidth(value) + 1));
        const QByteArray utf8 = value.left(kCellMax).toUtf8();
        const lxw_error e = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), text);
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR)
            err = e;
    };
    for (int c = 0; c < n; ++c)
        put(0, c, columns[c].Title);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < n; ++c)
            put(r + 1, c, CellText(ds, r, columns[c]));
    // Every column of the sheet is text, so numbers typed later stay as typed too.
    for (int c = 0; c < n; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], text);
    if (n < LXW_COL_MAX)
        worksheet_set_column(sheet, lxw_col_t(n), lxw_col_t(LXW_COL_MAX - 1), LXW_DEF_COL_WIDTH, text);

    const lxw_error closed = workbook_close(book);
    if (err != LXW_NO_ERROR)
        XlsxFail(fileName, err);
    if (closed != LXW_NO_ERROR)
        XlsxFail(fileName, closed);
    return count;
}

TExportProblem CheckExport(int columnCount, TExportFormat format, const QString& fileName)
{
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
    if (QFileInfo::exists(fileName) && !Prompter().YesNo(QStringLiteral("\r\n该文件已经存在,是否继续执行并覆盖文件?")))
        return TExportProblem::KeepExisting;
    return TExportProblem::None;
}

bool AskOpenExport(int count)
{
    return Prompter().YesNo(QStringLiteral("\r\n数据导出成功,共 ") + QString::number(count) + QStringLiteral("条记录,是否现在就打开?    "));
}

bool AskOpenHtmlExport() { return Prompter().YesNo(QStringLiteral("\r\n导出成功,是否现在就打开?    ")); }
