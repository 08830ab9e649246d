// Reading worksheets (.xlsx written by libxlsxwriter, openpyxl and by hand, .xls written by
// xlwt, delimited text in UTF-8 and GBK), refusing broken files with a message, and importing
// goods, clients and employees.
#include "MasterFixture.h"
#include "SourceDir.h"

#include "data/TextCodec.h"
#include "masterdata/DictSets.h"
#include "masterdata/Importer.h"
#include "masterdata/PartnerSet.h"
#include "masterdata/WareSet.h"
#include "masterdata/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zlib.h>

namespace {
// A cell for the writers below: text, a number, or nothing.
struct TCell {
    // A cell left at None is never written, so the worksheet has no cell there and the reader is
    // expected to return a null value for it.
    enum Kind { None, Text, Number } kind = None;
    QString text;
    double number = 0;
    TCell() = default;
    // The plain-literal constructor lets the row tables below be written as brace lists of string
    // literals; decoding them as UTF-8 keeps the Chinese text intact.
    TCell(const char* t) : kind(Text), text(QString::fromUtf8(t)) {}
    TCell(const QString& t) : kind(Text), text(t) {}
    TCell(double n) : kind(Number), number(n) {}
};
using TRows = QVector<QVector<TCell>>;

// A workbook written by libxlsxwriter: shared strings, or inline strings in constant-memory mode.
void WriteXlsx(const QString& path, const TRows& rows, bool constantMemory = false, const QString& sheetName = QStringLiteral("Sheet1"))
{
    // Zero-initialising the options leaves every setting except constant_memory at its
    // libxlsxwriter default.
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes strings inline instead of into the
    // shared-string table, so one row table exercises both string paths of the reader.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    // encodeName gives the path in the local 8-bit file-name encoding that the C library expects.
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.toUtf8().constData());
    // A second, always empty worksheet is added so readers can check the sheet list, an empty
    // sheet with no titles, and the error for an index past the last sheet.
    workbook_add_worksheet(wb, "第二页");
    // Rows are written strictly top to bottom, which constant-memory mode needs because it flushes
    // each finished row. An empty row vector writes nothing and leaves a blank worksheet row.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const TCell& cell = rows[r][c];
            if (cell.kind == TCell::Text)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
            else if (cell.kind == TCell::Number)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number, nullptr);
        }
    // workbook_close writes the file and frees the workbook. ASSERT in a void helper only returns
    // from the helper, so a failure here still lets the calling test continue.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// A zip archive of stored (uncompressed) entries, written the simple way.
QByteArray StoredZip(const QList<QPair<QString, QByteArray>>& entries)
{
    // Little-endian 16-bit writer: for example 0x0800 is appended as the bytes 00 08.
    auto u16 = [](QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); };
    // A 32-bit value goes out as its low half, then its high half, so 0x04034b50 becomes 50 4B 03
    // 04.
    auto u32 = [&](QByteArray& b, quint32 v) {
        u16(b, quint16(v & 0xffff));
        u16(b, quint16(v >> 16));
    };
    QByteArray out, dir;
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        // crc32(0, Z_NULL, 0) yields zlib's initial CRC, which is then run over the whole entry.
        // Stored entries need the CRC of the raw bytes because no compression step exists.
        const quint32 crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // The local header's offset is kept for the matching central-directory record, which must
        // point back at it.
        const quint32 offset = quint32(out.size());
        // Local file header: the signature, then version 20 as the version needed to extract.
        u32(out, 0x04034b50u);
        u16(out, 20);
        // Flag bit 11 (0x0800) marks the entry name as UTF-8, needed for non-ASCII part names.
        u16(out, 0x0800);
        // Method 0 means stored; the two zeros after it are the DOS time and date.
        u16(out, 0);
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        // Compressed and uncompressed sizes are equal because stored data is copied as is.
        u32(out, quint32(data.size()));
        u32(out, quint32(data.size()));
        u16(out, quint16(n.size()));
        // No extra field, so the data starts right after the name.
        u16(out, 0);
        out.append(n).append(data);
        // Central-directory record for the same entry: version made by, version needed, flags,
        // method, time and date, CRC and sizes, mirroring the local header.
        u32(dir, 0x02014b50u);
        u16(dir, 20);
        u16(dir, 20);
        u16(dir, 0x0800);
        u16(dir, 0);
        u16(dir, 0);
        u16(dir, 0);
        u32(dir, crc);
        u32(dir, quint32(data.size()));
        u32(dir, quint32(data.size()));
        u16(dir, quint16(n.size()));
        u16(dir, 0);
        // Comment length, start disk, internal attributes and external attributes, all zero.
        u16(dir, 0);
        u16(dir, 0);
        u16(dir, 0);
        u32(dir, 0);
        // Offset of this entry's local header within the archive.
        u32(dir, offset);
        dir.append(n);
    }
    // The directory follows the last entry's data, so its offset is the archive length at this
    // point.
    const quint32 dirOffset = quint32(out.size());
    out.append(dir);
    // End-of-central-directory record: the signature, then zero for this disk and for the disk
    // holding the directory.
    u32(out, 0x06054b50u);
    u16(out, 0);
    u16(out, 0);
    // The entry count is written twice, once for this disk and once as the total. The 16-bit
    // fields limit the helper to 65535 entries, and the 32-bit sizes and offsets limit it to 4
    // GiB, since no zip64 records are written.
    u16(out, quint16(entries.size()));
    u16(out, quint16(entries.size()));
    u32(out, quint32(dir.size()));
    u32(out, dirOffset);
    // The archive comment is empty.
    u16(out, 0);
    return out;
}

// Writes the bytes and lets the QFile destructor close the file. A failed open ends only this
// helper, through the ASSERT.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Tests compare cells through CellText, so a number is checked by the text made from it rather
// than by its exact value.
QString Text(const QVariant& cell) { return CellText(cell); }

// The folder of the example workbooks in the source tree.
QString SourceFilesDir() { return SourceDir() + QStringLiteral("/app/files"); }
// Workbooks written by python3-xlwt and python3-openpyxl (data/make_workbooks.py).
QString FixturePath(const QString& name) { return SourceDir() + QStringLiteral("/tests/masterdata/data/") + name; }

// Database-backed fixture run once per engine through INSTANTIATE_DB_TEST at the end. Each test
// gets its own temporary directory, which is removed with the fixture.
class ImportTest : public DbTest {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Loads a workbook and returns one sheet. Sheet throws EqdError for an index past the last
    // sheet, as the reading tests check.
    TSheet ReadSheet(const QString& path, int index = 0)
    {
        TWorkbook book;
        book.Load(path);
        return book.Sheet(index);
    }
};
} // namespace

// ---------------------------------------------------------------- reading

TEST(Workbook, XlsxFromARealWriterKeepsTextNumbersAndEmptyCells)
{
    QTemporaryDir dir;
    // The third row is an empty vector, so the worksheet has a blank row 3 between the two data
    // rows. The title row is row 1.
    const TRows rows{
        {"品名", "条形码", "入库价", "备注", "库存下限"},
        {"碳膜电阻", 6901234567890.0, 12.5, TCell(), 100.0},
        {},
        {"螺丝 M3", "0012", TCell(), "含\"引号\", 逗号", -3.25},
    };
    // Each pass writes the same rows, first with shared strings and then with inline strings, and
    // expects identical results.
    for (bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const QString path = dir.filePath(constantMemory ? QStringLiteral("inline.xlsx") : QStringLiteral("shared.xlsx"));
        WriteXlsx(path, rows, constantMemory, QStringLiteral("货品表"));
        TWorkbook book;
        book.Load(path);
        EXPECT_EQ(book.Format(), TWorkbook::TFormat::Xlsx);
        EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("货品表"), QStringLiteral("第二页")}));
        const TSheet sheet = book.Sheet(0);
        EXPECT_EQ(sheet.Name, QStringLiteral("货品表"));
        EXPECT_EQ(sheet.Titles, (QStringList{QStringLiteral("品名"), QStringLiteral("条形码"), QStringLiteral("入库价"),
                                             QStringLiteral("备注"), QStringLiteral("库存下限")}));
        // ASSERT_GE rather than an exact count lets the reader either keep or drop the blank row
        // 3.
        ASSERT_GE(sheet.Rows.size(), 2);
        const QVector<QVariant>& first = sheet.Rows.first();
        EXPECT_EQ(first[0].toString(), QStringLiteral("碳膜电阻"));
        EXPECT_EQ(first[1].typeId(), QMetaType::Double);
        // 6901234567890 is a 13-digit number and must come out as all its digits, not in a form
        // such as 6.90123e+12.
        EXPECT_EQ(Text(first[1]), QStringLiteral("6901234567890")) << "no exponent";
        EXPECT_DOUBLE_EQ(first[2].toDouble(), 12.5);
        EXPECT_TRUE(first[3].isNull());
        EXPECT_EQ(Text(first[4]), QStringLiteral("100"));
        const QVector<QVariant>& last = sheet.Rows.last();
        EXPECT_EQ(last[0].toString(), QStringLiteral("螺丝 M3"));
        // The text cell "0012" keeps its leading zeros because it is stored as a string, not a
        // number.
        EXPECT_EQ(last[1].toString(), QStringLiteral("0012")) << "text stays text";
        EXPECT_TRUE(last[2].isNull());
        EXPECT_EQ(last[3].toString(), QStringLiteral("含\"引号\", 逗号"));
        EXPECT_DOUBLE_EQ(last[4].toDouble(), -3.25);
        // RowNumbers runs parallel to Rows and holds the 1-based worksheet row of each entry, so
        // the last data row reports 4.
        EXPECT_EQ(sheet.RowNumbers.last(), 4);
        EXPECT_TRUE(book.Sheet(1).Titles.isEmpty()) << "an empty worksheet";
        // Only two sheets exist, at indexes 0 and 1.
        EXPECT_THROW(book.Sheet(2), EqdError);
    }
}

// The same rows saved as .xls (xlwt), .xlsx (openpyxl) and .csv read alike: Chinese text, whole
// and fractional numbers, text that looks like a number, empty cells, dates, quotes.
TEST(Workbook, XlsXlsxAndCsvFromRealWritersReadAlike)
{
    const QStringList titles{QStringLiteral("品名"),   QStringLiteral("货号"), QStringLiteral("规格"),   QStringLiteral("入库价"),
                             QStringLiteral("库存下限"), QStringLiteral("条形码"), QStringLiteral("备注"), QStringLiteral("建档日期")};
    // Data rows by worksheet row number; "" = empty cell. Row 3 is blank.
    const QMap<int, QStringList> expected{
        {2,
         {QStringLiteral("碳膜电阻"), QStringLiteral("R-001"), QStringLiteral("1/4W 10KΩ"), QStringLiteral("0.012"), QStringLiteral("100"),
          QStringLiteral("6901234567890"), QStringLiteral("含\"引号\"和'单引号'"), QStringLiteral("2013-09-03")}},
        {4, {QStringLiteral("电解电容"), QStringLiteral("C-002"), QString(), QStringLiteral("1.5"), QString(), QString(), QString(), QString()}},
        {5,
         {QStringLiteral("螺丝 M3"), QStringLiteral("3"), QStringLiteral("不锈钢"), QStringLiteral("1200.25"), QStringLiteral("-5"),
          QStringLiteral("0012"), QStringLiteral("100%_纯"), QStringLiteral("2024-02-29 13:45:00")}},
    };
    const struct {
        const char* file;
        TWorkbook::TFormat format;
        bool typedNumbers; // workbooks keep numbers as numbers, text files as text
    } files[] = {{"goods.xls", TWorkbook::TFormat::Xls, true},
                 {"goods.xlsx", TWorkbook::TFormat::Xlsx, true},
                 {"goods.csv", TWorkbook::TFormat::Text, false}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        TWorkbook book;
        book.Load(FixturePath(QString::fromLatin1(f.file)));
        EXPECT_EQ(book.Format(), f.format);
        // A text file has only one sheet, so the second-sheet checks apply to the two workbook
        // formats only.
        if (f.format != TWorkbook::TFormat::Text) {
            EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("货品"), QStringLiteral("员工")}));
            const TSheet second = book.Sheet(1);
            EXPECT_EQ(second.Titles, (QStringList{QStringLiteral("姓名"), QStringLiteral("性别")}));
            ASSERT_EQ(second.Rows.size(), 1);
            EXPECT_EQ(second.Rows[0][1].toString(), QStringLiteral("男"));
            EXPECT_THROW(book.Sheet(2), EqdError);
        }
        const TSheet sheet = book.Sheet(0);
        EXPECT_EQ(sheet.Titles, titles);
        // Only rows with at least one non-null cell are collected, so the blank row 3 drops out
        // whether or not a reader keeps it.
        QMap<int, QStringList> got;
        for (int r = 0; r < sheet.Rows.size(); ++r) {
            QStringList cells;
            bool any = false;
            for (const QVariant& v : sheet.Rows[r]) {
                cells << Text(v);
                any = any || !v.isNull();
            }
            if (any)
                got.insert(sheet.RowNumbers[r], cells);
        }
        EXPECT_EQ(got, expected);
        // Empty cells are null, not empty text; numbers keep their kind where the file has one.
        ASSERT_GE(sheet.Rows.size(), 3);
        // indexOf turns worksheet row 4 back into a position in Rows; the ASSERT above guarantees
        // at least three rows.
        const QVector<QVariant>& capacitor = sheet.Rows[sheet.RowNumbers.indexOf(4)];
        EXPECT_TRUE(capacitor[2].isNull());
        EXPECT_TRUE(capacitor[7].isNull());
        const QVector<QVariant>& resistor = sheet.Rows[sheet.RowNumbers.indexOf(2)];
        // The barcode column is a Double in .xls and .xlsx but text in .csv, as typedNumbers
        // records for each file.
        EXPECT_EQ(resistor[5].typeId() == QMetaType::Double, f.typedNumbers);
        EXPECT_EQ(resistor[7].typeId(), QMetaType::QString) << "dates come as text";
    }
}

TEST(Workbook, DateFormatsOfXlsxCellsReadAsDates)
{
    // A worksheet whose numbers carry built-in and custom formats; only date formats turn
    // the number into a date.
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";
    const QByteArray workbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";
    // Style index s selects a cellXfs entry: 0 is General, 1 and 2 are the built-in date and
    // date-time formats 14 and 22, 3 is a custom date with quoted Chinese literals, 4 is a colour
    // section before 0.00, 5 is the quoted word day before 0, and 6 is the built-in time format
    // 20. Only entries 1, 2, 3 and 6 should produce dates. The letters inside [Red] and inside the
    // quoted text must not count as date codes.
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>
<numFmt numFmtId="165" formatCode="[Red]0.00"/><numFmt numFmtId="166" formatCode="&quot;day&quot; 0"/></numFmts>
<cellXfs count="7"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="22"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="20"/></cellXfs>
</styleSheet>)";
    // Builds workbook.xml with the given workbookPr attributes, so the same parts can be tried in
    // both date systems.
    const auto sheetWith = [](const char* date1904) -> QByteArray {
        return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr)") + date1904 + R"(/><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    };
    // Row 2 puts the same serial 41520 under different styles. C2 is 45351 plus 0.5729166667 of a
    // day, which is 13.75 hours, or 13:45.
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1" t="inlineStr"><is><t>b</t></is></c><c r="C1" t="inlineStr"><is><t>c</t></is></c>
<c r="D1" t="inlineStr"><is><t>d</t></is></c><c r="E1" t="inlineStr"><is><t>e</t></is></c><c r="F1" t="inlineStr"><is><t>f</t></is></c><c r="G1" t="inlineStr"><is><t>g</t></is></c></row>
<row r="2"><c r="A2" s="0"><v>41520</v></c><c r="B2" s="1"><v>41520</v></c><c r="C2" s="2"><v>45351.5729166667</v></c>
<c r="D2" s="3"><v>41520</v></c><c r="E2" s="4"><v>41520</v></c><c r="F2" s="5"><v>7</v></c><c r="G2" s="6"><v>0.75</v></c></row>
</sheetData></worksheet>)";
    QTemporaryDir dir;
    // In the 1900 system, serial 41520 is 2013-09-03. The 1904 system counts from a base 1462 days
    // later, so the same serial is 2017-09-04 and 45351.57 moves to 2028-03-01. The time-only 0.75
    // is 18:00:00 in both systems, because three quarters of 24 hours is 18.
    const struct {
        const char* what;
        const char* pr;
        QStringList cells;
    } cases[] = {
        {"1900 date system", "",
         {QStringLiteral("41520"), QStringLiteral("2013-09-03"), QStringLiteral("2024-02-29 13:45:00"), QStringLiteral("2013-09-03"),
          QStringLiteral("41520"), QStringLiteral("7"), QStringLiteral("18:00:00")}},
        {"1904 date system", " date1904=\"1\"",
         {QStringLiteral("41520"), QStringLiteral("2017-09-04"), QStringLiteral("2028-03-01 13:45:00"), QStringLiteral("2017-09-04"),
          QStringLiteral("41520"), QStringLiteral("7"), QStringLiteral("18:00:00")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases write to the same path, and each overwrites the previous file before loading.
        const QString path = dir.filePath(QStringLiteral("dates.xlsx"));
        WriteFile(path, StoredZip({{QStringLiteral("_rels/.rels"), rels},
                                   {QStringLiteral("xl/workbook.xml"), sheetWith(c.pr)},
                                   {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
                                   {QStringLiteral("xl/styles.xml"), styles},
                                   {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
        TWorkbook book;
        book.Load(path);
        const TSheet s = book.Sheet(0);
        ASSERT_EQ(s.Rows.size(), 1);
        QStringList cells;
        for (const QVariant& v : s.Rows[0])
            cells << Text(v);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(Workbook, BrokenXlsIsRefusedWithAMessage)
{
    // The scripted prompter replaces the real message boxes, so the warnings shown can be counted
    // and read.
    TScriptedPrompter prompter;
    TPrompterScope scope(&prompter);
    QTemporaryDir dir;
    QFile whole(FixturePath(QStringLiteral("goods.xls")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QByteArray scrambled = bytes;
    // Everything behind the compound-file header overwritten: sectors point nowhere.
    for (qsizetype i = 512; i < scrambled.size(); ++i)
        scrambled[i] = char(0xA5 ^ (i * 7));
    WriteFile(dir.filePath(QStringLiteral("scrambled.xls")), scrambled);
    // Keeps only the first 600 bytes: the header and a little of the first sector, with everything
    // it refers to missing.
    WriteFile(dir.filePath(QStringLiteral("header.xls")), bytes.left(600));
    // cut.xls is a truncated fixture, listed beside the two damaged copies made above.
    const QString files[] = {FixturePath(QStringLiteral("cut.xls")), dir.filePath(QStringLiteral("scrambled.xls")),
                             dir.filePath(QStringLiteral("header.xls"))};
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        // Clearing before each file makes All hold only the messages for that file.
        prompter.ClearShown();
        TWorkbook book;
        // Open reports refusal by returning false after showing one warning. Otherwise the damage
        // must come out as an EqdError when the sheets are read.
        bool refused = !book.Open(path);
        if (!refused) {
            // freexl may list the sheets and find the damage only in the cells.
            try {
                for (int i = 0; i < book.SheetNames().size(); ++i)
                    book.Sheet(i);
            } catch (const EqdError& e) {
                refused = true;
                EXPECT_TRUE(e.Message().contains(QStringLiteral("Excel 97-2003"))) << e.Message().toStdString();
            }
        } else {
            // A refused open shows exactly one warning, naming the file and the Excel 97-2003
            // format.
            ASSERT_EQ(prompter.All.size(), 1);
            EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
            EXPECT_TRUE(prompter.All[0].Text.contains(QFileInfo(path).fileName())) << prompter.All[0].Text.toStdString();
            EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("Excel 97-2003"))) << prompter.All[0].Text.toStdString();
        }
        EXPECT_TRUE(refused);
    }
}

TEST(Workbook, HandWrittenXlsxWithStoredPartsPrefixesAndRichText)
{
    QTemporaryDir dir;
    // The package relationship points to book/main.xml instead of the usual xl/workbook.xml, so
    // the reader has to follow the relationships rather than assume part names.
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/>
</Relationships>)";
    // Elements carry an x: prefix and the relationship id uses a rel: prefix. The chart sheet is
    // listed first, and sheetId differs from list order.
    const QByteArray workbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<x:sheets><x:sheet name="图表" sheetId="2" rel:id="rId9"/><x:sheet name="资料" sheetId="1" rel:id="rId7"/></x:sheets></x:workbook>)";
    // "/sheets/data.xml" is absolute from the package root, and "../strings.xml" is relative to
    // book/, so it resolves to strings.xml at the root. rId9 is a chartsheet with no part in the
    // archive.
    const QByteArray workbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/sheets/data.xml"/>
<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="../strings.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chart.xml"/>
</Relationships>)";
    // Item 1 is rich text made of two runs, the first with a preserved trailing space, followed by
    // a phonetic run that must not be joined into the value.
    const QByteArray strings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">
<si><t>姓名</t></si>
<si><r><rPr><b/></rPr><t xml:space="preserve">张 </t></r><r><t>三</t></r><rPh sb="0" eb="1"><t>ZHANG</t></rPh></si>
<si><t>联系电话</t></si>
</sst>)";
    // Row 1 is empty, the data start in column B, cells without addresses follow on.
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="2"><c r="B2" t="s"><v>0</v></c><c t="s"><v>2</v></c><c t="inlineStr"><is><t>在职</t></is></c></row>
<row r="3"><c r="B3" t="s"><v>1</v></c><c r="C3"><v>13800000000</v></c><c r="D3" t="b"><v>1</v></c></row>
<row><c r="B4" t="str"><v>公式结果</v></c><c r="D4" t="e"><v>#N/A</v></c></row>
<row r="6"><c r="C6"/></row>
</sheetData></worksheet>)";
    // Each part is stored uncompressed, which checks that the reader accepts method 0 entries.
    const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
    WriteFile(path, StoredZip({{QStringLiteral("_rels/.rels"), rels},
                               {QStringLiteral("book/main.xml"), workbook},
                               {QStringLiteral("book/_rels/main.xml.rels"), workbookRels},
                               {QStringLiteral("strings.xml"), strings},
                               {QStringLiteral("sheets/data.xml"), sheet}}));
    TWorkbook book;
    book.Load(path);
    // Only the worksheet is listed; the chart sheet drops out.
    EXPECT_EQ(book.SheetNames(), QStringList{QStringLiteral("资料")}) << "chart sheets hold no cells";
    const TSheet s = book.Sheet(0);
    // Row 1 does not exist, so row 2 supplies the titles. They start in column B, and the two
    // cells without addresses become C and D.
    EXPECT_EQ(s.Titles, (QStringList{QStringLiteral("姓名"), QStringLiteral("联系电话"), QStringLiteral("在职")}));
    ASSERT_EQ(s.Rows.size(), 3);
    // Row 3 holds the rich string, a plain number, and a boolean 1 that reads as TRUE.
    EXPECT_EQ(s.Rows[0][0].toString(), QStringLiteral("张 三")) << "runs joined, phonetic run left out";
    EXPECT_EQ(Text(s.Rows[0][1]), QStringLiteral("13800000000"));
    EXPECT_EQ(s.Rows[0][2].toString(), QStringLiteral("TRUE"));
    // A row without an r attribute follows row 3 and becomes row 4. Its t="str" formula result and
    // t="e" error keep their text, and its missing C cell is null.
    EXPECT_EQ(s.Rows[1][0].toString(), QStringLiteral("公式结果"));
    EXPECT_EQ(s.Rows[1][2].toString(), QStringLiteral("#N/A"));
    // Row 6 holds only an empty cell, yet it is still kept as a row.
    EXPECT_EQ(s.RowNumbers, (QVector<int>{3, 4, 6}));
}

TEST(Workbook, DelimitedTextInUtf8OrGbkWithItsDelimiterAndQuotes)
{
    QTemporaryDir dir;
    // The body has a quoted field that spans a line break and contains a comma, a blank line, an
    // empty field, and a field with doubled quotes.
    const QString body = QStringLiteral("姓名,联系电话,备注\r\n张三,010-1,\"多行\r\n备注, 含逗号\"\r\n\r\n李四,,\"说\"\"好\"\"\"\r\n");
    const struct {
        const char* what;
        QString file;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QStringLiteral("u.csv"), body.toUtf8()},
        {"UTF-8 with BOM", QStringLiteral("bom.csv"), QByteArray("\xEF\xBB\xBF") + body.toUtf8()},
        {"GBK", QStringLiteral("g.csv"), ToGbk(body)},
        {"semicolons", QStringLiteral("s.csv"), QString(body).replace(u',', u';').toUtf8()},
        {"tab-separated .xls of the program's own export", QStringLiteral("export.xls"), ToGbk(QString(body).replace(u',', u'\t'))},
        {"LF line ends", QStringLiteral("lf.txt"), QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
    };
    // Every case must read the same whatever the encoding, BOM, separator or line ending.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.filePath(c.file), c.bytes);
        TWorkbook book;
        book.Load(dir.filePath(c.file));
        // The tab-separated file named .xls is also expected as Text, so the format follows the
        // file's bytes and not only its extension.
        EXPECT_EQ(book.Format(), TWorkbook::TFormat::Text);
        // A text file becomes one sheet named after the file without its extension, so export.xls
        // gives export.
        EXPECT_EQ(book.SheetNames(), QStringList{QFileInfo(c.file).completeBaseName()});
        const TSheet s = book.Sheet(0);
        EXPECT_EQ(s.Titles, (QStringList{QStringLiteral("姓名"), QStringLiteral("联系电话"), QStringLiteral("备注")}));
        ASSERT_EQ(s.Rows.size(), 3);
        EXPECT_EQ(s.Rows[0][0].toString(), QStringLiteral("张三"));
        const QString note = s.Rows[0][2].toString();
        EXPECT_TRUE(note.startsWith(QStringLiteral("多行"))) << note.toStdString();
        // The separator inside the quoted note was replaced along with the others, so it reads as
        // a semicolon in s.csv and a tab in export.xls. The line break inside it may differ
        // between cases, so only the start and end are compared.
        EXPECT_TRUE(note.endsWith(c.file == QStringLiteral("s.csv") ? QStringLiteral("备注; 含逗号") : QStringLiteral("备注, 含逗号")) ||
                    note.endsWith(QStringLiteral("备注\t 含逗号")))
            << note.toStdString();
        // The blank line is kept as a row whose cells are null; the name 李四 therefore lands at
        // index 2.
        EXPECT_TRUE(s.Rows[1][0].isNull()) << "the blank line is an empty row";
        EXPECT_EQ(s.Rows[2][0].toString(), QStringLiteral("李四"));
        EXPECT_TRUE(s.Rows[2][1].isNull());
        // Each doubled quote inside a quoted field becomes one quote.
        EXPECT_EQ(s.Rows[2][2].toString(), QStringLiteral("说\"好\""));
    }
    // Input without a final line break still gives its last row, and empty input gives no rows at
    // all.
    EXPECT_EQ(ParseDelimitedText(QStringLiteral("a,b")), (QVector<QVector<QString>>{{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_TRUE(ParseDelimitedText(QString()).isEmpty());
}

TEST(Workbook, BrokenOrForeignFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    TScriptedPrompter prompter;
    TPrompterScope scope(&prompter);

    // A valid file is written first, and a damaged copy is then made from its bytes.
    const QString good = dir.filePath(QStringLiteral("good.xlsx"));
    WriteXlsx(good, {{"品名"}, {"电阻"}});
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QByteArray flipped = bytes;
    // Damage the deflated data of the worksheet part: its inflate or its CRC check fails.
    const QByteArray part("xl/worksheets/sheet1.xml");
    // The first occurrence of the part name is used. Bytes 8 to 15 past the end of that name are
    // XORed with 0x5a.
    const qsizetype at = bytes.indexOf(part);
    ASSERT_GT(at, 0);
    for (qsizetype i = at + part.size() + 8; i < at + part.size() + 16; ++i)
        flipped[i] = char(flipped[i] ^ 0x5a);

    // opens tells whether Open is expected to succeed. Explicit lengths keep the embedded NUL in
    // the bin.csv bytes, which would otherwise end the literal after "a,b". An empty .csv is the
    // only case that opens.
    const struct {
        const char* what;
        QString file;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"random bytes named .xlsx", QStringLiteral("random.xlsx"), QByteArray("\x01\x02garbage\xff\xfe", 13), false},
        {"half a workbook", QStringLiteral("half.xlsx"), bytes.left(bytes.size() / 2), false},
        {"the end cut off", QStringLiteral("cut.xlsx"), bytes.left(bytes.size() - 10), false},
        {"a zip without a workbook", QStringLiteral("other.xlsx"), StoredZip({{QStringLiteral("readme.txt"), QByteArray("hi")}}), false},
        {"an Excel 97-2003 header and nothing behind it", QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0'), false},
        {"a picture", QStringLiteral("photo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, '\0'), false},
        {"binary named .csv", QStringLiteral("bin.csv"), QByteArray("a,b\0c", 5), false},
        {"an empty csv", QStringLiteral("empty.csv"), QByteArray(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.filePath(c.file), c.bytes);
        prompter.ClearShown();
        TWorkbook book;
        EXPECT_EQ(book.Open(dir.filePath(c.file)), c.opens);
        if (!c.opens) {
            ASSERT_EQ(prompter.All.size(), 1);
            EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
            // Every refusal shows one warning that names the file.
            EXPECT_TRUE(prompter.All[0].Text.contains(c.file)) << prompter.All[0].Text.toStdString();
        }
    }
    // A damaged part is found when its worksheet is read.
    const QString damaged = dir.filePath(QStringLiteral("damaged.xlsx"));
    WriteFile(damaged, flipped);
    TWorkbook book;
    prompter.ClearShown();
    // A damaged part may pass Open and fail only when its sheet is read, so either outcome counts
    // as refused.
    bool refused = !book.Open(damaged);
    if (!refused) {
        try {
            book.Sheet(0);
        } catch (const EqdError&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);

    prompter.ClearShown();
    const QString missing = dir.filePath(QStringLiteral("没有.xlsx"));
    // A missing file is refused with a warning that contains its full path.
    EXPECT_FALSE(TWorkbook().Open(missing));
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n源文件%1不存在,请检查.").arg(missing));
    EXPECT_EQ(prompter.All.last().Kind, QStringLiteral("warning"));
    EXPECT_TRUE(TWorkbook::FileFilter().contains(QStringLiteral("*.xlsx")));
    // The trailing space makes sure the filter lists *.xls as a pattern of its own, not just as
    // the start of *.xlsx.
    EXPECT_TRUE(TWorkbook::FileFilter().contains(QStringLiteral("*.xls ")));
    EXPECT_TRUE(TWorkbook::FileFilter().contains(QStringLiteral("*.csv")));
}

// ---------------------------------------------------------------- importing

TEST_P(ImportTest, GoodsWorkbookWithMatchingTitlesImportsWithoutMapping)
{
    // Category 3 exists, so the first row keeps ClassId 3 while 99 in the third data row is
    // reported.
    Db().Execute(QStringLiteral("insert into wareclass(Id, Code, Name, SlfId, PrtId) values (3, '1.', '电子', 1, 0)"));
    const QString path = Path(QStringLiteral("goods.xlsx"));
    // The second data row holds only nulls, an empty string and a single space, and counts as
    // blank. Of five data rows, four convert.
    WriteXlsx(path, {
                        {"品名", "货号", "规格", "入库价", "类别ID", "成本编码", "条形码", "无关列"},
                        {"电阻", "R1", "1/4W", 0.012, 3.0, 2.0, 6901234567890.0, "x"},
                        {TCell(), "", TCell(), TCell(), TCell(), TCell(), TCell(), " "},
                        {"电容", "C1", TCell(), "1,200.50", 99.0, TCell(), "0012", TCell()},
                        {"螺丝", "S1", TCell(), TCell(), TCell(), TCell(), TCell(), TCell()},
                        {"垫片", "D1", TCell(), TCell(), TCell(), TCell(), TCell(), TCell()},
                    });
    TImporter importer(TImportKind::Ware);
    EXPECT_EQ(importer.Target()->RecordCount(), 0);
    QStringList labels;
    for (const TField* f : importer.TargetFields())
        labels << f->DisplayLabel;
    // This order defines the mapping below: one entry per target field, in this sequence.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("助查码"), QStringLiteral("货号"), QStringLiteral("品名"), QStringLiteral("规格"),
                                   QStringLiteral("品牌"), QStringLiteral("封装"), QStringLiteral("条形码"), QStringLiteral("单位"),
                                   QStringLiteral("入库价"), QStringLiteral("出库价"), QStringLiteral("库存下限"), QStringLiteral("库存上限"),
                                   QStringLiteral("备注"), QStringLiteral("类别ID"), QStringLiteral("成本编码")}));

    const TSheet sheet = ReadSheet(path);
    const QVector<int> mapping = importer.DefaultMapping(sheet.Titles);
    // Each entry gives the sheet column for the field, or -1 if no title matches. For example, 品名
    // (field 2) takes column 0 and 条形码 (field 6) takes column 6. The unrelated eighth column is
    // left unused.
    EXPECT_EQ(mapping, (QVector<int>{-1, 1, 0, 2, -1, -1, 6, -1, 3, -1, -1, -1, -1, 4, 5}));
    int lastProgress = 0;
    // The callback receives the number of data rows, blank row included, and the current position.
    // Its last call reports 5 of 5.
    EXPECT_EQ(importer.Convert(sheet, mapping, [&](int count, int pos) {
        EXPECT_EQ(count, 5);
        lastProgress = pos;
    }),
              4)
        << "the blank row is skipped";
    EXPECT_EQ(lastProgress, 5);
    ASSERT_EQ(importer.Remarks().size(), 1);
    // The remark uses the worksheet row of the row with category 99: the title is row 1 and the
    // blank row is row 3, so it is row 4.
    EXPECT_EQ(importer.Remarks().first(), QStringLiteral("第 4 行 电容: 类别ID 99 不存在,导入后不分类."));

    // Page 4: two rows deleted after the question.
    prompter.Answers.enqueue(false);
    // The scripted answer declines the confirmation, so nothing is deleted and false comes back.
    EXPECT_FALSE(importer.DeleteRows({2}));
    EXPECT_EQ(importer.RowCount(), 4);
    // Indexes are 0-based positions among the four converted rows, in any order. 3 and 2 remove
    // the last two rows, and 7 matches no row. This time the question is confirmed.
    EXPECT_TRUE(importer.DeleteRows({3, 2, 7}));
    EXPECT_EQ(prompter.All.last().Text, QStringLiteral("确定要删除所选中的行吗?"));
    EXPECT_EQ(importer.RowCount(), 2);

    // Import saves the remaining rows and shows the success message.
    ASSERT_TRUE(importer.Import());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n恭喜,数据导入成功.\t\t"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware")), 2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where Name in ('螺丝', '垫片')")), 0) << "deleted rows stay out";

    // The records are read back through the goods set and found by name to check each mapped
    // field.
    TWareSet goods;
    goods.OpenAll();
    ASSERT_TRUE(goods.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("电阻")));
    RWare r = goods.AsData();
    EXPECT_EQ(r.Code, QStringLiteral("R1"));
    EXPECT_EQ(r.PartNo, QStringLiteral("1/4W"));
    EXPECT_DOUBLE_EQ(r.InPrice, 0.012);
    EXPECT_EQ(r.ClassId, 3);
    EXPECT_EQ(r.CostId, 2);
    EXPECT_EQ(r.Barcode, QStringLiteral("6901234567890"));
    ASSERT_TRUE(goods.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("电容")));
    r = goods.AsData();
    EXPECT_EQ(r.ClassId, 0) << "an unknown category is not kept";
    // The text "1,200.50" with a thousands separator converts to 1200.5.
    EXPECT_DOUBLE_EQ(r.InPrice, 1200.5);
    EXPECT_EQ(r.Barcode, QStringLiteral("0012"));

    // Importing the same rows again makes duplicates: nothing checks names or codes.
    TImporter again(TImportKind::Ware);
    // Convert also runs without a progress callback.
    again.Convert(sheet, mapping);
    prompter.ClearShown();
    ASSERT_TRUE(again.Import());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware where Name='电阻'")), 2);
}

// Goods from each file format end up alike in the database, whatever engine.
TEST_P(ImportTest, GoodsFromXlsXlsxAndCsvImportAlike)
{
    // The table is emptied before each file, so every count and lookup covers one format only.
    for (const char* file : {"goods.xls", "goods.xlsx", "goods.csv"}) {
        SCOPED_TRACE(file);
        Db().Execute(QStringLiteral("delete from ware"));
        TWorkbook book;
        ASSERT_TRUE(book.Open(FixturePath(QString::fromLatin1(file))));
        const TSheet sheet = book.Sheet(0);
        TImporter importer(TImportKind::Ware);
        const QVector<int> mapping = importer.DefaultMapping(sheet.Titles);
        // Three of the four data rows convert; the blank row 3 is skipped.
        ASSERT_EQ(importer.Convert(sheet, mapping), 3) << "the blank row is skipped";
        ASSERT_TRUE(importer.Import());
        TWareSet goods;
        goods.OpenAll();
        ASSERT_EQ(goods.RecordCount(), 3);
        ASSERT_TRUE(goods.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("碳膜电阻")));
        RWare r = goods.AsData();
        EXPECT_EQ(r.Code, QStringLiteral("R-001"));
        EXPECT_EQ(r.PartNo, QStringLiteral("1/4W 10KΩ"));
        EXPECT_DOUBLE_EQ(r.InPrice, 0.012);
        EXPECT_DOUBLE_EQ(r.MinQty, 100);
        EXPECT_EQ(r.Barcode, QStringLiteral("6901234567890"));
        EXPECT_EQ(r.Note, QStringLiteral("含\"引号\"和'单引号'"));
        ASSERT_TRUE(goods.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("螺丝 M3")));
        r = goods.AsData();
        // In the workbooks this cell is the number 3, and it must come out as 3 without a
        // fraction.
        EXPECT_EQ(r.Code, QStringLiteral("3")) << "a number in a text column becomes its text";
        EXPECT_DOUBLE_EQ(r.InPrice, 1200.25);
        EXPECT_DOUBLE_EQ(r.MinQty, -5);
        EXPECT_EQ(r.Barcode, QStringLiteral("0012"));
        EXPECT_EQ(r.Note, QStringLiteral("100%_纯"));
        ASSERT_TRUE(goods.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("电解电容")));
        r = goods.AsData();
        EXPECT_TRUE(r.PartNo.isEmpty());
        // An empty quantity cell imports as 0, and an empty text cell as an empty string.
        EXPECT_DOUBLE_EQ(r.MinQty, 0);
    }
}

TEST_P(ImportTest, AValueTheFieldCannotTakeStopsTheConversionAtItsRow)
{
    const QString path = Path(QStringLiteral("bad.csv"));
    // The third data row, worksheet row 4, has abc as its price. The rows before it convert, and
    // the row after it is never reached.
    WriteFile(path, QStringLiteral("品名,入库价,成本编码\n甲,1.5,0\n乙,2,1\n丙,abc,0\n丁,3,0\n").toUtf8());
    TImporter importer(TImportKind::Ware);
    const TSheet sheet = ReadSheet(path);
    try {
        importer.Convert(sheet, importer.DefaultMapping(sheet.Titles));
        ADD_FAILURE() << "the conversion should stop";
    } catch (const EqdError& e) {
        // The message gives the worksheet row and the column title of the bad value.
        EXPECT_EQ(e.Message(), QStringLiteral("工作表第 4 行 \"入库价\" 列: \"abc\" 不是有效的数字."));
    }
    EXPECT_EQ(importer.RowCount(), 2) << "the rows converted before stay";
    // The target data set ends in Browse, so no half-filled record stays in edit after the error.
    EXPECT_EQ(importer.Target()->DataSet()->State(), TDataSetState::Browse);

    const struct {
        QString cost;
        bool ok;
    } costs[] = {{QStringLiteral("3"), true}, {QStringLiteral("4"), false}, {QStringLiteral("-1"), false}, {QStringLiteral("1.5"), false}};
    for (const auto& c : costs) {
        TImporter one(TImportKind::Ware);
        // Each value gets a freshly written file and a new importer.
        WriteFile(path, QStringLiteral("品名,成本编码\n甲,%1\n").arg(c.cost).toUtf8());
        const TSheet s = ReadSheet(path);
        if (c.ok)
            EXPECT_NO_THROW(one.Convert(s, one.DefaultMapping(s.Titles))) << c.cost.toStdString();
        else
            EXPECT_THROW(one.Convert(s, one.DefaultMapping(s.Titles)), EqdError) << c.cost.toStdString();
    }

    // Page 4 "上一步" empties the rows.
    importer.ClearRows();
    // ClearRows drops every converted row.
    EXPECT_EQ(importer.RowCount(), 0);
}

TEST_P(ImportTest, AFailingRowRollsTheWholeImportBack)
{
    // The database refuses one name outright and silently skips another.
    if (IsPg()) {
        // The trigger raises an error for one name and returns null for another, which makes
        // PostgreSQL skip that insert without an error.
        Db().Execute(QStringLiteral("create function refuse_employee() returns trigger as $$ begin "
                                    "if new.name = '坏人' then raise exception 'refused'; end if; "
                                    "if new.name = '跳过' then return null; end if; return new; end $$ language plpgsql"));
        Db().Execute(QStringLiteral("create trigger refuse_employee before insert on employee for each row execute function refuse_employee()"));
    } else {
        // For SQLite, raise(abort) fails the insert, while raise(ignore) silently drops the row.
        Db().Execute(QStringLiteral("create trigger refuse_bad before insert on employee when new.Name='坏人' begin select raise(abort, 'refused'); end"));
        Db().Execute(QStringLiteral("create trigger skip_one before insert on employee when new.Name='跳过' begin select raise(ignore); end"));
    }
    const QString path = Path(QStringLiteral("staff.csv"));
    for (const QString& bad : {QStringLiteral("坏人"), QStringLiteral("跳过")}) {
        SCOPED_TRACE(bad.toStdString());
        // The special name is the third data row. FailedRow and the message count data rows from
        // 1, not worksheet rows, so they say 3.
        WriteFile(path, QStringLiteral("姓名,性别,联系电话\n张三,男,1\n李四,女,2\n%1,男,3\n王五,男,4\n").arg(bad).toUtf8());
        TImporter importer(TImportKind::Employee);
        const TSheet sheet = ReadSheet(path);
        ASSERT_EQ(importer.Convert(sheet, importer.DefaultMapping(sheet.Titles)), 4);
        prompter.ClearShown();
        if (bad == QStringLiteral("坏人")) {
            // A refused row ends the import with the database error itself.
            EXPECT_THROW(importer.Import(), EDatabaseError);
        } else {
            // A silently skipped row is detected, and Import returns false after showing which row
            // was not saved.
            EXPECT_FALSE(importer.Import());
            EXPECT_EQ(importer.FailedRow(), 3);
            EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n第 3 行没有保存成功,全部数据都没有导入.\t"));
        }
        // The two rows saved before the failing one are rolled back as well.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from employee")), 0) << "no row of the import remains";
        EXPECT_EQ(importer.RowCount(), 4) << "the rows stay on page 4";
    }
    // Both failure paths leave no transaction open.
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(ImportTest, ClientsKeepAKnownDistrictByCodeOrNameAndReportTheOthers)
{
    // Districts are matched by code or by name: code 1.2. is id 2, and name 华东 is id 1.
    Db().Execute(QStringLiteral("insert into districts(Id, Code, Name, SlfId, PrtId) values "
                                "(1, '1.', '华东', 1, 0), (2, '1.2.', '上海', 2, 1)"));
    const QString path = Path(QStringLiteral("clients.csv"));
    // The file is GBK-encoded, so the reader must detect the encoding before matching any titles.
    WriteFile(path, ToGbk(QStringLiteral("客户名称,联系电话,传真号码,区域,法人代表\n"
                                         "甲商行,021-1,021-2,1.2.,老甲\n"
                                         "乙商行,,,华东,\n"
                                         "丙商行,,,火星,\n"
                                         "丁商行,,,,\n")));
    TImporter importer(TImportKind::Client);
    const TSheet sheet = ReadSheet(path);
    importer.Convert(sheet, importer.DefaultMapping(sheet.Titles));
    // Remarks cite worksheet rows: an unknown district on row 4 and an empty one on row 5.
    EXPECT_EQ(importer.Remarks(), (QStringList{QStringLiteral("第 4 行 丙商行: 没有找到区域 \"火星\",导入后没有区域."),
                                               QStringLiteral("第 5 行 丁商行: 没有填写区域,导入后没有区域.")}));
    // Without the district column nobody is named: no row was meant to have one.
    {
        TImporter unmapped(TImportKind::Client);
        QVector<int> mapping = unmapped.DefaultMapping(sheet.Titles);
        // Clearing the last mapping entry leaves the field that takes the district column
        // unmapped.
        mapping.last() = -1;
        unmapped.Convert(sheet, mapping);
        EXPECT_TRUE(unmapped.Remarks().isEmpty()) << unmapped.Remarks().join(u'|').toStdString();
    }
    // Rows with unknown or empty districts are still imported; their remarks are only notes.
    ASSERT_TRUE(importer.Import());

    TClientSet clients;
    clients.OpenAll();
    // A code and a name each resolve to their district. Both unmatched rows end with id 0 and no
    // district name.
    const struct {
        QString name;
        int district;
        QString distName;
    } expected[] = {{QStringLiteral("甲商行"), 2, QStringLiteral("上海")},
                    {QStringLiteral("乙商行"), 1, QStringLiteral("华东")},
                    {QStringLiteral("丙商行"), 0, QString()},
                    {QStringLiteral("丁商行"), 0, QString()}};
    for (const auto& e : expected) {
        ASSERT_TRUE(clients.DataSet()->Locate(QStringLiteral("Name"), e.name));
        EXPECT_EQ(clients.AsData().DistrictId, e.district) << e.name.toStdString();
        EXPECT_EQ(clients.AsData().DistName, e.distName) << e.name.toStdString();
    }
    ASSERT_TRUE(clients.DataSet()->Locate(QStringLiteral("Name"), QStringLiteral("甲商行")));
    EXPECT_EQ(clients.AsData().LawMan, QStringLiteral("老甲")) << "only the import fills the legal representative";
    EXPECT_EQ(clients.AsData().Fax, QStringLiteral("021-2"));
}

TEST_P(ImportTest, RowsWithoutANameAreNotImported)
{
    const QString path = Path(QStringLiteral("suppliers.csv"));
    WriteFile(path, QStringLiteral("供应商名称,联系人\n甲,张\n,李\n").toUtf8());
    TImporter importer(TImportKind::Supplier);
    const TSheet sheet = ReadSheet(path);
    importer.Convert(sheet, importer.DefaultMapping(sheet.Titles));
    // One nameless row stops the whole import before anything is saved. The message counts it as
    // row 2.
    EXPECT_FALSE(importer.Import());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n第 2 行的 供应商名称 是空白,必须填写. 请删除该行或在源文件中补上后再导入.\t"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from supplier")), 0);
    // DeleteRows takes 0-based indexes, so 1 removes the row reported as row 2.
    ASSERT_TRUE(importer.DeleteRows({1}));
    EXPECT_TRUE(importer.Import());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from supplier")), 1);

    // A new importer with no converted rows refuses to import.
    TImporter nothing(TImportKind::Supplier);
    prompter.ClearShown();
    EXPECT_FALSE(nothing.Import());
    EXPECT_EQ(prompter.Last(), QStringLiteral("\r\n没有可以导入的数据.\t"));
}

TEST_P(ImportTest, TheExampleWorkbooksBesideTheProgramMapCompletely)
{
    const struct {
        TImportKind kind;
        const char* file;
    } kinds[] = {{TImportKind::Ware, "ware.xlsx"},
                 {TImportKind::Supplier, "supplier.xlsx"},
                 {TImportKind::Client, "client.xlsx"},
                 {TImportKind::Employee, "employee.xlsx"}};
    // The environment variable points the example lookup at the source tree; it is removed after
    // the loop.
    qputenv("LZJXC_FILES_DIR", SourceFilesDir().toUtf8());
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.file);
        TImporter importer(k.kind);
        EXPECT_EQ(importer.ExampleFileName(), QString::fromLatin1(k.file));
        ASSERT_TRUE(QFileInfo::exists(importer.ExamplePath())) << importer.ExamplePath().toStdString();
        TWorkbook book;
        ASSERT_TRUE(book.Open(importer.ExamplePath()));
        const TSheet sheet = book.Sheet(0);
        const QVector<int> mapping = importer.DefaultMapping(sheet.Titles);
        // The example titles must match every target field, with no field left at -1 and no extra
        // column.
        EXPECT_FALSE(mapping.contains(-1)) << "every target field has its column";
        EXPECT_EQ(sheet.Titles.size(), importer.TargetFields().size());
        EXPECT_GT(importer.Convert(sheet, mapping), 0);
        EXPECT_TRUE(importer.Import());
    }
    qunsetenv("LZJXC_FILES_DIR");
    // Each example workbook holds two goods and two employees, and the barcode text keeps all its
    // digits.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from ware")), 2);
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Barcode from ware where Name='碳膜电阻'")).toString(), QStringLiteral("6901234567890"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from employee")), 2);
}

// Runs every ImportTest once for each database engine the fixture provides, so both trigger
// branches above are exercised.
INSTANTIATE_DB_TEST(ImportTest);
