// Export files of the grid, compared byte for byte, and the .xlsx workbook read back.
#include "ScriptedPrompter.h"

#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/TextCodec.h"
#include "masterdata/Workbook.h"
#include "reports/GridExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// Four fields with labels used as column titles; the second row holds a comma in its code and XML
// characters in its name, and the third a null name, a null amount and an empty note. Without rows
// the set keeps the same fields and is empty.
std::unique_ptr<TDataSet> MakeSet(bool withRows)
{
    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::String, QStringLiteral("Code"), 20, true, QStringLiteral("货号"));
    ds->AddField(TFieldKind::WideString, QStringLiteral("Name"), 30, true, QStringLiteral("品名"));
    ds->AddField(TFieldKind::Currency, QStringLiteral("Fund"), 0, true, QStringLiteral("金额"));
    ds->AddField(TFieldKind::String, QStringLiteral("Note"), 50, true, QStringLiteral("说明"));
    std::vector<QVector<QVariant>> rows;
    if (withRows) {
        rows.push_back({QStringLiteral("A01"), QStringLiteral("中文"), 1234.5, QStringLiteral("a\tb")});
        rows.push_back({QStringLiteral("B,2"), QStringLiteral("x<y>&z"), 0.5, QStringLiteral("c,d")});
        rows.push_back({QStringLiteral("C03"), QString(), QVariant(), QStringLiteral("")});
    }
    ds->Load(std::move(rows));
    return ds;
}

// Columns in field order, each titled with its field's display label.
QVector<TExportColumn> AllColumns(TDataSet* ds)
{
    QVector<TExportColumn> cols;
    for (TField* f : ds->Fields())
        cols.append({f, f->DisplayLabel});
    return cols;
}

// A missing file reads as "<missing>", so it can never equal an expected empty or header-only
// content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

QByteArray Gbk(const char* utf8) { return ToGbk(QString::fromUtf8(utf8)); }

// One member of a zip file, through the unzip program.
QByteArray Unzip(const QString& zip, const QString& member)
{
    // unzip -p writes the member to standard output; a timeout or nonzero exit records a failure
    // and gives an empty array, so the callers' checks also fail.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        ADD_FAILURE() << "unzip -p " << member.toStdString() << " failed (is the Debian package unzip installed?) "
                      << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// &amp; is undone last, so "&amp;lt;" becomes the text "&lt;" and not "<".
QString XmlText(QString s)
{
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// Cell reference -> text of every shared-string cell of the first sheet.
QMap<QString, QString> SheetTexts(const QString& xlsx, int* cellCount = nullptr, int* textStyled = nullptr)
{
    // Shared strings are indexed by the order of their <si> items; only plain <si><t> items match
    // the pattern.
    const QString sst = QString::fromUtf8(Unzip(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QStringList strings;
    const QRegularExpression si(QStringLiteral("<si><t[^>]*>(.*?)</t></si>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = si.globalMatch(sst); it.hasNext();)
        strings << XmlText(it.next().captured(1));
    const QString sheet = QString::fromUtf8(Unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QMap<QString, QString> cells;
    // A cell is either self-closing or has content; capture 2 holds its attributes and capture 4
    // its content.
    const QRegularExpression any(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)"));
    int count = 0, styled = 0;
    for (auto it = any.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        ++count;
        if (m.captured(2).contains(QStringLiteral(" s=\"1\"")))
            ++styled;
        if (m.captured(2).contains(QStringLiteral("t=\"s\""))) {
            const QRegularExpression v(QStringLiteral("<v>([0-9]+)</v>"));
            // value() gives empty text for an index outside the shared strings.
            const int index = v.match(m.captured(4)).captured(1).toInt();
            cells.insert(m.captured(1), strings.value(index));
        } else {
            // Numeric cells also map to empty text here; their values are checked through
            // TWorkbook or the raw XML.
            cells.insert(m.captured(1), QString()); // blank, formatted cell
        }
    }
    if (cellCount)
        *cellCount = count;
    if (textStyled)
        *textStyled = styled;
    return cells;
}
} // namespace

TEST(GridExport, TabAndCommaTextsByteForByte)
{
    QTemporaryDir dir;
    auto ds = MakeSet(true);
    // The cursor is placed on record 1 before exporting, and the check at the end shows the export
    // leaves it there.
    ds->SetRecNo(1);
    // Text and Excel write the same tab-separated GBK text: amounts are shown as 1,234.50, only a
    // value holding a tab is quoted, and empty values give empty fields.
    const QByteArray lines[] = {
        Gbk("货号\t品名\t金额\t说明\r\n"),
        Gbk("A01\t中文\t1,234.50\t\"a\tb\"\r\n"),
        Gbk("B,2\tx<y>&z\t0.50\tc,d\r\n"),
        Gbk("C03\t\t\t\r\n"),
    };
    const QByteArray tabbed = lines[0] + lines[1] + lines[2] + lines[3];
    for (TExportFormat f : {TExportFormat::Text, TExportFormat::Excel}) {
        const QString path = dir.filePath(QStringLiteral("out.%1").arg(ExportDefaultExt(f)));
        // The return value counts records, 3 here, not the title line.
        EXPECT_EQ(WriteExportFile(ds.get(), AllColumns(ds.get()), f, path), 3);
        EXPECT_EQ(ReadAll(path), tabbed);
    }
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    EXPECT_EQ(WriteExportFile(ds.get(), AllColumns(ds.get()), TExportFormat::Csv, csv), 3);
    // In CSV the fields holding a comma are quoted ("1,234.50", "B,2", "c,d"), while a tab stays
    // bare.
    EXPECT_EQ(ReadAll(csv), Gbk("货号,品名,金额,说明\r\nA01,中文,\"1,234.50\",a\tb\r\n\"B,2\",x<y>&z,0.50,\"c,d\"\r\nC03,,,\r\n"));

    // GBK, not UTF-8: 中文 is D6D0 CEC4.
    EXPECT_TRUE(ReadAll(csv).contains(QByteArray("\xD6\xD0\xCE\xC4")));
    EXPECT_FALSE(ReadAll(csv).contains(QByteArray("\xE4\xB8\xAD")));
    // Every line ends with CR LF and there is no bare LF.
    EXPECT_EQ(ReadAll(csv).count("\n"), ReadAll(csv).count("\r\n"));
    // The cursor did not move.
    EXPECT_EQ(ds->RecNo(), 1);
}

// A spreadsheet program reads every delimited export back into the same columns, whatever the
// values hold: the separator, quotes, line breaks.
TEST(GridExport, DelimitedFilesReadBackIntoTheSameColumns)
{
    // A value is quoted when it holds the separator, a double quote or a line break, and quotes
    // inside are doubled; e.g. 12"屏 becomes "12""屏" with either separator, while an empty value
    // stays empty.
    const struct {
        const char* value;
        const char* comma;
        const char* tab;
    } cases[] = {
        {"普通", "普通", "普通"},
        {"备注,含逗号", "\"备注,含逗号\"", "备注,含逗号"},
        {"a\tb", "a\tb", "\"a\tb\""},
        {"12\"屏", "\"12\"\"屏\"", "\"12\"\"屏\""},
        {"两\r\n行", "\"两\r\n行\"", "\"两\r\n行\""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const QString v = QString::fromUtf8(c.value);
        EXPECT_EQ(DelimitedText(v, u','), QString::fromUtf8(c.comma)) << c.value;
        EXPECT_EQ(DelimitedText(v, u'\t'), QString::fromUtf8(c.tab)) << c.value;
    }

    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::String, QStringLiteral("Code"), 20, true, QStringLiteral("货号"));
    ds->AddField(TFieldKind::String, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
    ds->AddField(TFieldKind::Currency, QStringLiteral("Fund"), 0, true, QStringLiteral("金额"));
    std::vector<QVector<QVariant>> rows;
    rows.push_back({QStringLiteral("A01"), QStringLiteral("备注,含逗号"), 1234.5});
    rows.push_back({QStringLiteral("B02"), QStringLiteral("12\"屏, \"特价\""), 2.0});
    rows.push_back({QStringLiteral("C03"), QString(), QVariant()});
    ds->Load(std::move(rows));
    QTemporaryDir dir;
    for (TExportFormat f : {TExportFormat::Csv, TExportFormat::Text}) {
        const QString path = dir.filePath(QStringLiteral("notes.") + ExportDefaultExt(f));
        WriteExportFile(ds.get(), AllColumns(ds.get()), f, path);
        // The file is decoded from GBK and parsed back; four rows are the title row and three
        // records.
        const QVector<QVector<QString>> read = ParseDelimitedText(FromGbk(ReadAll(path)));
        ASSERT_EQ(read.size(), 4) << ExportDefaultExt(f).toStdString();
        EXPECT_EQ(read[0], (QVector<QString>{"货号", "备注", "金额"}));
        EXPECT_EQ(read[1], (QVector<QString>{"A01", "备注,含逗号", "1,234.50"}));
        // Separators, spaces and doubled quotes inside a value survive the round trip.
        EXPECT_EQ(read[2], (QVector<QString>{"B02", "12\"屏, \"特价\"", "2.00"}));
        // A null note and a null amount read back as empty fields.
        EXPECT_EQ(read[3], (QVector<QString>{"C03", "", ""}));
    }
}

TEST(GridExport, HtmlLineStructure)
{
    QTemporaryDir dir;
    auto ds = MakeSet(true);
    // A title holding '|' is written as it stands; only the two chosen columns are exported.
    QVector<TExportColumn> cols = {{ds->FieldByName(QStringLiteral("Name")), QStringLiteral("收入|品名")},
                                   {ds->FieldByName(QStringLiteral("Fund")), QStringLiteral("金额")}};
    const QString path = dir.filePath(QStringLiteral("t.html"));
    EXPECT_EQ(WriteExportFile(ds.get(), cols, TExportFormat::Html, path), 3);
    // Each row starts with <tr> and is not closed, every cell ends with &nbsp; even when empty,
    // and x<y>&z is escaped.
    EXPECT_EQ(ReadAll(path), Gbk("<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n"
                                 "<tr>\r\n<td nowrap>收入|品名&nbsp;</td>\r\n<td nowrap>金额&nbsp;</td>\r\n"
                                 "<tr>\r\n<td nowrap>中文&nbsp;</td>\r\n<td nowrap>1,234.50&nbsp;</td>\r\n"
                                 "<tr>\r\n<td nowrap>x&lt;y&gt;&amp;z&nbsp;</td>\r\n<td nowrap>0.50&nbsp;</td>\r\n"
                                 "<tr>\r\n<td nowrap>&nbsp;</td>\r\n<td nowrap>&nbsp;</td>\r\n"
                                 "</table>\r\n</body>\r\n</html>\r\n"));
}

TEST(GridExport, ZeroRecordsWriteTheHeaderOnly)
{
    QTemporaryDir dir;
    auto ds = MakeSet(false);
    const struct {
        TExportFormat format;
        const char* expected;
    } cases[] = {
        {TExportFormat::Text, "货号\t品名\t金额\t说明\r\n"},
        {TExportFormat::Excel, "货号\t品名\t金额\t说明\r\n"},
        {TExportFormat::Csv, "货号,品名,金额,说明\r\n"},
        {TExportFormat::Html, "<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n<tr>\r\n"
                              "<td nowrap>货号&nbsp;</td>\r\n<td nowrap>品名&nbsp;</td>\r\n<td nowrap>金额&nbsp;</td>\r\n"
                              "<td nowrap>说明&nbsp;</td>\r\n</table>\r\n</body>\r\n</html>\r\n"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("zero.") + ExportDefaultExt(c.format));
        // An old file is replaced, not appended to.
        QFile old(path);
        // Old content written first shows that the export replaces the file and does not append to
        // it.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that must go away\r\n");
        old.close();
        // Zero records give a return of 0 and a file holding only the titles.
        EXPECT_EQ(WriteExportFile(ds.get(), AllColumns(ds.get()), c.format, path), 0);
        EXPECT_EQ(ReadAll(path), Gbk(c.expected)) << ExportDefaultExt(c.format).toStdString();
    }
    TScriptedPrompter p;
    TPrompterScope scope(&p);
    // The scripted answer is no, so AskOpenExport returns false; the question names the count, 0.
    p.Answers << false;
    EXPECT_FALSE(AskOpenExport(0));
    EXPECT_EQ(p.Last(), QStringLiteral("\r\n数据导出成功,共 0条记录,是否现在就打开?    "));
}

TEST(GridExport, UnwritableFileIsAnError)
{
    auto ds = MakeSet(true);
    try {
        // The directory does not exist, so the file cannot be created, and the message starts with
        // its path.
        WriteExportFile(ds.get(), AllColumns(ds.get()), TExportFormat::Text, QStringLiteral("/nonexistent-dir/x.txt"));
        ADD_FAILURE() << "no error";
    } catch (const EqdError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("文件读写错误: /nonexistent-dir/x.txt"))) << e.what();
    }
}

TEST(GridExport, XlsxHoldsTitlesTextCellsAndRealNumbersInTheCurrentOrder)
{
    QTemporaryDir dir;
    auto ds = MakeSet(true);
    // The workbook follows the current sort, so rows come out as C03, B,2, A01.
    ds->SetSort(QStringLiteral("Code DESC"));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    EXPECT_EQ(WriteXlsxFile(ds.get(), AllColumns(ds.get()), path), 3);

    const QMap<QString, QString> cells = SheetTexts(path);
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("货号"));
    EXPECT_EQ(cells.value(QStringLiteral("C1")), QStringLiteral("金额"));
    EXPECT_EQ(cells.value(QStringLiteral("D1")), QStringLiteral("说明"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("C03")); // sorted descending
    EXPECT_EQ(cells.value(QStringLiteral("A3")), QStringLiteral("B,2"));
    EXPECT_EQ(cells.value(QStringLiteral("B3")), QStringLiteral("x<y>&z"));
    EXPECT_EQ(cells.value(QStringLiteral("A4")), QStringLiteral("A01"));
    EXPECT_EQ(cells.value(QStringLiteral("B4")), QStringLiteral("中文"));
    EXPECT_EQ(cells.value(QStringLiteral("D4")), QStringLiteral("a\tb"));

    // The amounts are numbers a sheet can sum, shown with the grid's picture ",0.00".
    TWorkbook book;
    book.Load(path);
    const TSheet sheet = book.Sheet(0);
    ASSERT_EQ(sheet.Rows.size(), 3);
    // TWorkbook rows leave out the title row; row 0 is C03, whose null amount stays empty.
    EXPECT_EQ(sheet.Rows[0][2], QVariant()) << "an empty amount stays empty";
    EXPECT_EQ(sheet.Rows[1][2].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(sheet.Rows[1][2].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(sheet.Rows[2][2].toDouble(), 1234.5);
    EXPECT_EQ(sheet.Rows[2][0].typeId(), QMetaType::QString) << "codes stay text";
    const QString xml = QString::fromUtf8(Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // C4 is the amount of A01, written as the raw number 1234.5 with a style index.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C4\" s=\"[0-9]+\"><v>1234.5</v></c>")))) << xml.toStdString();
    const QString styles = QString::fromUtf8(Unzip(path, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\""))) << styles.toStdString();
    // numFmtId 49 is the built-in text format of the spreadsheet format.
    EXPECT_TRUE(styles.contains(QStringLiteral("numFmtId=\"49\""))) << "text columns keep the text format";

    // Zero records: the titles only.
    auto empty = MakeSet(false);
    const QString emptyPath = dir.filePath(QStringLiteral("empty.xlsx"));
    EXPECT_EQ(WriteXlsxFile(empty.get(), AllColumns(empty.get()), emptyPath), 0);
    int count = 0;
    // Only the four title cells are written.
    const QMap<QString, QString> header = SheetTexts(emptyPath, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(header.value(QStringLiteral("B1")), QStringLiteral("品名"));
}

TEST(GridExport, NumberPicturesAndDatesInTheWorkbook)
{
    // A leading comma asks for thousands grouping (",0.00" gives "#,##0.00"), a trailing point is
    // dropped ("0." gives "0"), and an empty picture stays empty.
    const struct {
        const char* grid;
        const char* sheet;
    } pictures[] = {{",0.00", "#,##0.00"}, {"0.00", "0.00"}, {"0.", "0"}, {"0.000", "0.000"}, {"0.##", "0.##"},
                    {"#,##0.00", "#,##0.00"}, {"", ""}};
    for (const auto& p : pictures)
        EXPECT_EQ(ExcelNumberFormat(QString::fromLatin1(p.grid)), QString::fromLatin1(p.sheet)) << p.grid;

    auto ds = std::make_unique<TDataSet>();
    ds->AddField(TFieldKind::Date, QStringLiteral("BizDate"), 0, true, QStringLiteral("日期"));
    // The "0." picture gives the quantity column the "0" format in the sheet.
    ds->AddField(TFieldKind::Float, QStringLiteral("Qty"), 0, true, QStringLiteral("数量"))->DisplayFormat = QStringLiteral("0.");
    ds->AddField(TFieldKind::Integer, QStringLiteral("Id"), 0, true, QStringLiteral("编号"));
    std::vector<QVector<QVariant>> rows;
    rows.push_back({QDate(2024, 3, 9), 12.0, 7});
    ds->Load(std::move(rows));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
    WriteXlsxFile(ds.get(), AllColumns(ds.get()), path);
    TWorkbook book;
    book.Load(path);
    const TSheet sheet = book.Sheet(0);
    ASSERT_EQ(sheet.Rows.size(), 1);
    // The date is written as a date cell with the yyyy-mm-dd format, and TWorkbook reads it back
    // as that text.
    EXPECT_EQ(sheet.Rows[0][0], QVariant(QStringLiteral("2024-03-09"))) << "a date cell, read back as the date";
    EXPECT_EQ(sheet.Rows[0][1], QVariant(12.0));
    // An integer field reads back as a double.
    EXPECT_EQ(sheet.Rows[0][2], QVariant(7.0));
    const QString styles = QString::fromUtf8(Unzip(path, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"yyyy-mm-dd\"")));
}

TEST(GridExport, WizardChecksInOrder)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("there.txt"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fresh = dir.filePath(QStringLiteral("new.txt"));

    TScriptedPrompter p;
    TPrompterScope scope(&p);
    // CheckExport checks in order the columns, the format, the file name (blank counts as none)
    // and an existing file; each case reports the first check that fails, e.g. the first case has
    // no format either but gets NoColumns. Overwriting asks once: no keeps the file, and yes or a
    // new file goes on.
    const struct {
        int columns;
        TExportFormat format;
        QString file;
        bool answer;
        TExportProblem problem;
        const char* text; // nullptr: nothing shown
    } cases[] = {
        {0, TExportFormat::None, QString(), true, TExportProblem::NoColumns, "没有选择任何要导出的列,请返回上一步并选择."},
        {2, TExportFormat::None, QString(), true, TExportProblem::NoFormat, "必须指定要导出的格式."},
        {2, TExportFormat::Csv, QStringLiteral("  "), true, TExportProblem::NoFileName, "必须指定要导出的文件位置."},
        {2, TExportFormat::Csv, existing, false, TExportProblem::KeepExisting, "\r\n该文件已经存在,是否继续执行并覆盖文件?"},
        {2, TExportFormat::Csv, existing, true, TExportProblem::None, "\r\n该文件已经存在,是否继续执行并覆盖文件?"},
        {2, TExportFormat::Csv, fresh, false, TExportProblem::None, nullptr},
    };
    for (const auto& c : cases) {
        p.ClearShown();
        p.Answers.clear();
        // Each case gets exactly one scripted answer; only the existing-file cases use it.
        p.Answers << c.answer;
        EXPECT_EQ(CheckExport(c.columns, c.format, c.file), c.problem) << c.file.toStdString();
        if (c.text) {
            // Exactly one message is shown in each case that has text.
            ASSERT_EQ(p.All.size(), 1);
            EXPECT_EQ(p.Last(), QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(p.All.isEmpty());
        }
    }
}

TEST(GridExport, FormatsFiltersAndExtensions)
{
    EXPECT_EQ(ExportFormatCaptions(), (QStringList{"文本文件 (*.txt)", "Microsoft Excel电子表格 (*.xls)", "网页 (*.html)", "CSV文件 (*.csv)"}));
    EXPECT_EQ(ExportFileFilter(TExportFormat::Html), QStringLiteral("网页文件(*.htm;*.html)|*.htm;*.html"));
    EXPECT_EQ(ExportFileFilter(TExportFormat::Excel), QStringLiteral("Microsoft Excel 电子表格 (*.xls)|*.xls"));
    const struct {
        const char* in;
        TExportFormat f;
        const char* out;
    } cases[] = {
        {"C:\\data\\list.txt", TExportFormat::Csv, "C:\\data\\list.csv"},
        {"/tmp/a.b/list", TExportFormat::Html, "/tmp/a.b/list.html"},
        {"list.csv", TExportFormat::Excel, "list.xls"},
        {"", TExportFormat::Text, ""},
    };
    // The extension is replaced or added ("/tmp/a.b/list" gets .html, since the dot in the
    // directory is not an extension), and an empty name stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(ChangeExportExt(QString::fromUtf8(c.in), c.f), QString::fromUtf8(c.out));
}
