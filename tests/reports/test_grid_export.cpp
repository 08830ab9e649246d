// Export files of the grid, compared byte for byte, and the .xlsx workbook read back.
#include "ScriptedPrompter.h"

#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/TextCodec.h"
#include "reports/GridExport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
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

QVector<TExportColumn> AllColumns(TDataSet* ds)
{
    QVector<TExportColumn> cols;
    for (TField* f : ds->Fields())
        cols.append({f, f->DisplayLabel});
    return cols;
}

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
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        ADD_FAILURE() << "unzip -p " << member.toStdString() << " failed (is the Debian package unzip installed?) "
                      << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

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
    const QString sst = QString::fromUtf8(Unzip(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QStringList strings;
    const QRegularExpression si(QStringLiteral("<si><t[^>]*>(.*?)</t></si>"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = si.globalMatch(sst); it.hasNext();)
        strings << XmlText(it.next().captured(1));
    const QString sheet = QString::fromUtf8(Unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QMap<QString, QString> cells;
    const QRegularExpression any(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)"));
    int count = 0, styled = 0;
    for (auto it = any.globalMatch(sheet); it.hasNext();) {
        const auto m = it.next();
        ++count;
        if (m.captured(2).contains(QStringLiteral(" s=\"1\"")))
            ++styled;
        if (m.captured(2).contains(QStringLiteral("t=\"s\""))) {
            const QRegularExpression v(QStringLiteral("<v>([0-9]+)</v>"));
            const int index = v.match(m.captured(4)).captured(1).toInt();
            cells.insert(m.captured(1), strings.value(index));
        } else {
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
    ds->SetRecNo(1);
    const QByteArray lines[] = {
        Gbk("货号\t品名\t金额\t说明\t\r\n"),
        Gbk("A01\t中文\t1,234.50\ta\tb\t\r\n"),
        Gbk("B,2\tx<y>&z\t0.50\tc,d\t\r\n"),
        Gbk("C03\t\t\t\t\r\n"),
    };
    const QByteArray tabbed = lines[0] + lines[1] + lines[2] + lines[3];
    for (TExportFormat f : {TExportFormat::Text, TExportFormat::Excel}) {
        const QString path = dir.filePath(QStringLiteral("out.%1").arg(ExportDefaultExt(f)));
        EXPECT_EQ(WriteExportFile(ds.get(), AllColumns(ds.get()), f, path), 3);
        EXPECT_EQ(ReadAll(path), tabbed);
    }
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    EXPECT_EQ(WriteExportFile(ds.get(), AllColumns(ds.get()), TExportFormat::Csv, csv), 3);
    EXPECT_EQ(ReadAll(csv), Gbk("货号,品名,金额,说明,\r\nA01,中文,1,234.50,a\tb,\r\nB,2,x<y>&z,0.50,c,d,\r\nC03,,,,\r\n"));

    // GBK, not UTF-8: 中文 is D6D0 CEC4.
    EXPECT_TRUE(ReadAll(csv).contains(QByteArray("\xD6\xD0\xCE\xC4")));
    EXPECT_FALSE(ReadAll(csv).contains(QByteArray("\xE4\xB8\xAD")));
    // Every line ends with CR LF and there is no bare LF.
    EXPECT_EQ(ReadAll(csv).count("\n"), ReadAll(csv).count("\r\n"));
    // The cursor did not move.
    EXPECT_EQ(ds->RecNo(), 1);
}

TEST(GridExport, HtmlLineStructure)
{
    QTemporaryDir dir;
    auto ds = MakeSet(true);
    QVector<TExportColumn> cols = {{ds->FieldByName(QStringLiteral("Name")), QStringLiteral("收入|品名")},
                                   {ds->FieldByName(QStringLiteral("Fund")), QStringLiteral("金额")}};
    const QString path = dir.filePath(QStringLiteral("t.html"));
    EXPECT_EQ(WriteExportFile(ds.get(), cols, TExportFormat::Html, path), 3);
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
        {TExportFormat::Text, "货号\t品名\t金额\t说明\t\r\n"},
        {TExportFormat::Excel, "货号\t品名\t金额\t说明\t\r\n"},
        {TExportFormat::Csv, "货号,品名,金额,说明,\r\n"},
        {TExportFormat::Html, "<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table>\r\n<tr>\r\n"
                              "<td nowrap>货号&nbsp;</td>\r\n<td nowrap>品名&nbsp;</td>\r\n<td nowrap>金额&nbsp;</td>\r\n"
                              "<td nowrap>说明&nbsp;</td>\r\n</table>\r\n</body>\r\n</html>\r\n"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("zero.") + ExportDefaultExt(c.format));
        // An old file is replaced, not appended to.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that must go away\r\n");
        old.close();
        EXPECT_EQ(WriteExportFile(ds.get(), AllColumns(ds.get()), c.format, path), 0);
        EXPECT_EQ(ReadAll(path), Gbk(c.expected)) << ExportDefaultExt(c.format).toStdString();
    }
    TScriptedPrompter p;
    TPrompterScope scope(&p);
    p.Answers << false;
    EXPECT_FALSE(AskOpenExport(0));
    EXPECT_EQ(p.Last(), QStringLiteral("\r\n数据导出成功,共 0条记录,是否现在就打开?    "));
}

TEST(GridExport, UnwritableFileIsAnError)
{
    auto ds = MakeSet(true);
    try {
        WriteExportFile(ds.get(), AllColumns(ds.get()), TExportFormat::Text, QStringLiteral("/nonexistent-dir/x.txt"));
        ADD_FAILURE() << "no error";
    } catch (const EqdError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("文件读写错误: /nonexistent-dir/x.txt"))) << e.what();
    }
}

TEST(GridExport, XlsxHoldsTitlesAndTextCellsInTheCurrentOrder)
{
    QTemporaryDir dir;
    auto ds = MakeSet(true);
    ds->SetSort(QStringLiteral("Code DESC"));
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    EXPECT_EQ(WriteXlsxFile(ds.get(), AllColumns(ds.get()), path), 3);

    int count = 0, styled = 0;
    const QMap<QString, QString> cells = SheetTexts(path, &count, &styled);
    EXPECT_EQ(cells.value(QStringLiteral("A1")), QStringLiteral("货号"));
    EXPECT_EQ(cells.value(QStringLiteral("D1")), QStringLiteral("说明"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")), QStringLiteral("C03")); // sorted descending
    EXPECT_EQ(cells.value(QStringLiteral("A3")), QStringLiteral("B,2"));
    EXPECT_EQ(cells.value(QStringLiteral("B3")), QStringLiteral("x<y>&z"));
    EXPECT_EQ(cells.value(QStringLiteral("A4")), QStringLiteral("A01"));
    EXPECT_EQ(cells.value(QStringLiteral("B4")), QStringLiteral("中文"));
    EXPECT_EQ(cells.value(QStringLiteral("C4")), QStringLiteral("1,234.50")); // the grid's text, not a number
    EXPECT_EQ(cells.value(QStringLiteral("D4")), QStringLiteral("a\tb"));
    EXPECT_EQ(count, 16);
    // Every cell carries the text format, and so does every column of the sheet.
    EXPECT_EQ(styled, count);
    const QString styles = QString::fromUtf8(Unzip(path, QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QRegularExpression(QStringLiteral("<cellXfs count=\"2\">.*<xf numFmtId=\"49\""))));
    const QString sheet = QString::fromUtf8(Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("max=\"16384\""))) << sheet.left(600).toStdString();
    const qsizetype cols = sheet.count(QRegularExpression(QStringLiteral("<col ")));
    EXPECT_EQ(cols, 5); // one per exported column and one for the rest
    EXPECT_EQ(sheet.count(QRegularExpression(QStringLiteral("<col [^>]*style=\"1\""))), cols);

    // Zero records: the titles only.
    auto empty = MakeSet(false);
    const QString emptyPath = dir.filePath(QStringLiteral("empty.xlsx"));
    EXPECT_EQ(WriteXlsxFile(empty.get(), AllColumns(empty.get()), emptyPath), 0);
    const QMap<QString, QString> header = SheetTexts(emptyPath, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(header.value(QStringLiteral("B1")), QStringLiteral("品名"));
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
        p.Answers << c.answer;
        EXPECT_EQ(CheckExport(c.columns, c.format, c.file), c.problem) << c.file.toStdString();
        if (c.text) {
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
    for (const auto& c : cases)
        EXPECT_EQ(ChangeExportExt(QString::fromUtf8(c.in), c.f), QString::fromUtf8(c.out));
}
