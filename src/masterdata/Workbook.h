#pragma once
// Reading worksheets for the master-data import, without a spreadsheet program:
//  - Excel workbooks (.xlsx: a zip of XML parts, read with zlib's inflate and QXmlStreamReader);
//  - Excel 97-2003 workbooks (.xls, the compound-file format) through freexl;
//  - delimited text (.csv with commas, semicolons or tabs; .txt; and the tab-separated ".xls"
//    files the program's own grid export writes), in UTF-8 or GBK.
// Cells formatted as dates read as text "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss"
// in both workbook formats, the way a delimited file carries them.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The entries of a zip archive held in memory.
class TZipArchive {
public:
    // Reads the central directory; throws EqdError when the bytes are no usable zip archive.
    void Load(const QByteArray& bytes);
    QStringList Names() const;
    bool Contains(const QString& name) const;
    // The entry's bytes (stored or deflated), checked against its CRC; throws EqdError.
    QByteArray Read(const QString& name) const;

private:
    struct Entry {
        quint16 Method = 0;
        quint16 Flags = 0;
        quint32 Crc = 0;
        quint32 CompressedSize = 0;
        quint32 Size = 0;
        quint32 LocalOffset = 0;
    };
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};

// One worksheet: the first row that holds anything gives the column titles (a blank title
// becomes "F" and the column's number), the rows below it are the data. A cell is a QString,
// a double (numeric cells of a workbook) or null (empty); dates are text (see above).
struct TSheet {
    QString Name;
    QStringList Titles;
    QVector<QVector<QVariant>> Rows;
    QVector<int> RowNumbers; // each data row's number in the worksheet (1-based)
    int ColumnCount() const { return int(Titles.size()); }
};

// A cell as text: numbers without exponent or trailing zeros ("6901234567890", "12.5").
QString CellText(const QVariant& cell);
// Parses delimited text (RFC 4180 quoting; the delimiter is whichever of comma, semicolon
// and tab the first line holds most of, comma when none).
QVector<QVector<QString>> ParseDelimitedText(const QString& text);

class TWorkbook {
public:
    enum class TFormat { None, Xlsx, Xls, Text };

    // Opens a file and lists its worksheets. A missing file shows "\r\n源文件%s不存在,请检查."
    // and one that cannot be read says why (both as warnings); false then.
    bool Open(const QString& path);
    // The same without messages: throws EqdError with the reason.
    void Load(const QString& path);

    QString FileName() const { return m_path; }
    TFormat Format() const { return m_format; }
    QStringList SheetNames() const { return m_sheetNames; }
    // Reads worksheet index; throws EqdError when its part is missing or broken.
    TSheet Sheet(int index) const;

    // The open dialog's filter.
    static QString FileFilter();

private:
    void LoadXlsx();
    void LoadXls();
    TSheet ReadXlsxSheet(int index) const;
    TSheet ReadXlsSheet(int index) const;
    TSheet ReadTextSheet() const;

    QString m_path;
    TFormat m_format = TFormat::None;
    QByteArray m_bytes;
    TZipArchive m_zip;
    QStringList m_sheetNames;
    QStringList m_sheetParts;    // zip entry of each worksheet
    QStringList m_sharedStrings; // xlsx shared string table
    // xlsx cell styles (the s attribute) that show a number as a date or time: 0 none,
    // 1 date, 2 date and time, 3 time.
    QVector<int> m_styleDateKind;
    bool m_date1904 = false;
};
