/*
 * Reads spreadsheets for import into a uniform TSheet of titles and rows: .xlsx through a small
 * in-memory ZIP reader plus QXmlStreamReader, .xls through freexl, and CSV/TSV/TXT through a
 * delimiter-sniffing text parser. Open or Load must run first; Load sniffs the leading bytes and
 * records the format and sheet names. For xlsx it also records the sheet parts, shared strings,
 * per-style date kinds and the 1904 flag. Sheet(index) then dispatches on that format: each reader
 * fills a TCellGrid keyed by 1-based row and 0-based column, and GridToSheet takes titles from the
 * first non-blank row. Failures travel as EqdError, which Open turns into a warning.
 */
#include "Workbook.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/TextCodec.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <map>
#include <zlib.h>

namespace {
// Refuse parts that would unpack to more than this (a damaged or hostile archive).
constexpr quint32 kMaxPartSize = 256u * 1024u * 1024u;
// Excel's own limits.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// Little-endian read of two bytes starting at at; the caller must already have checked that at + 1
// lies inside b. Example: bytes 0x34 then 0x12 give 0x1234.
quint16 U16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

// Two U16 reads, low half first, so the four bytes are taken little-endian, the byte order of the
// ZIP headers read below.
quint32 U32(const QByteArray& b, qsizetype at)
{
    return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16;
}

// Every ZIP and xlsx failure leaves through here as an EqdError with the reason appended to a
// fixed prefix; Open catches it and shows the message.
[[noreturn]] void Broken(const QString& why) { throw EqdError(QStringLiteral("文件不是有效的 Excel 工作簿(.xlsx): %1").arg(why)); }

// Folder part of a ZIP path, empty for a top-level part; used both to find the .rels part and to
// resolve relative targets.
QString DirOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target relative to the folder of the part that names it.
QString ResolvePart(const QString& baseDir, const QString& target)
{
    // A leading slash makes the target package-absolute, so the base folder is dropped; a '..' at
    // the root is ignored rather than failing. Example: base xl/worksheets with target
    // ../sharedStrings.xml gives xl/sharedStrings.xml.
    QStringList parts;
    if (!target.startsWith(u'/') && !baseDir.isEmpty())
        parts = baseDir.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
        if (p == u".")
            continue;
        if (p == u"..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << p;
    }
    return parts.join(u'/');
}

// The relationships of a part: Id -> (Type, resolved target).
struct TRel {
    QString Type;
    QString Target;
};
// The rels part sits in a _rels folder beside its part, e.g. xl/workbook.xml gives
// xl/_rels/workbook.xml.rels, while an empty part name gives _rels/.rels for the package itself. A
// missing rels part yields an empty map, not an error.
QHash<QString, TRel> ReadRels(const TZipArchive& zip, const QString& part)
{
    const QString dir = DirOf(part);
    const QString name = part.mid(dir.isEmpty() ? 0 : dir.size() + 1);
    const QString relsPart = (dir.isEmpty() ? QString() : dir + u'/') + QStringLiteral("_rels/") + name + QStringLiteral(".rels");
    QHash<QString, TRel> rels;
    if (!zip.Contains(relsPart))
        return rels;
    QXmlStreamReader xml(zip.Read(relsPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            const QString mode = a.value(QStringLiteral("TargetMode")).toString();
            // External targets are not parts of the package, so they are left out; when an Id
            // repeats, the later relationship replaces the earlier one.
            if (mode.compare(QStringLiteral("External"), Qt::CaseInsensitive) != 0)
                rels.insert(a.value(QStringLiteral("Id")).toString(),
                            {a.value(QStringLiteral("Type")).toString(), ResolvePart(dir, a.value(QStringLiteral("Target")).toString())});
        }
    }
    if (xml.hasError())
        Broken(xml.errorString());
    return rels;
}

// The r:id attribute, whatever prefix the writer gave the relationships namespace.
QString RelId(const QXmlStreamAttributes& attrs)
{
    // Takes an attribute whose local name is id and whose namespace URI contains "relationships"
    // or whose prefix is literally r; a plain id without either is not taken.
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name() == u"id" && (a.namespaceUri().contains(u"relationships") || a.prefix() == u"r"))
            return a.value().toString();
    return {};
}

// "B12" -> column 1, row 12 (1-based row); false when malformed.
bool ParseCellRef(QStringView ref, int& column, int& row)
{
    // Letters are read as bijective base 26: B gives 2, so column 1; AA gives 1*26+1 = 27, so
    // column 26. The running check against kMaxColumns stops a long run of letters from
    // overflowing col.
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const QChar c = ref[i].toUpper();
        if (c < u'A' || c > u'Z')
            return false;
        col = col * 26 + (c.unicode() - u'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    // A reference with no letters or with nothing after them is malformed; the rest must be a
    // whole integer from 1 to kMaxRows, so B0 and B12x fail.
    if (col == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows)
        return false;
    column = col - 1;
    row = r;
    return true;
}

// The text of an <si> or <is> element: its <t> runs, leaving out phonetic runs (<rPh>).
QString ReadRichText(QXmlStreamReader& xml)
{
    QString text;
    // The reader must be on the opening si or is element; its name is kept so that the loop stops
    // at the first end tag of that name.
    const QString end = xml.name().toString();
    // Counts the open rPh and phoneticPr elements, so that t runs inside them add nothing to the
    // text.
    int skipDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                ++skipDepth;
            else if (xml.name() == u"t" && skipDepth == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                --skipDepth;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// Rows of cells by row and column, turned into a sheet.
using TCellGrid = std::map<int, std::map<int, QVariant>>;

// Null values, invalid values and strings that are empty after trimming count as blank; a number,
// including 0, never does.
bool Blank(const QVariant& v) { return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()); }

// The column span comes from non-blank cells only, so empty outer columns are trimmed: cells only
// in columns 2 to 4 give width 3, with column 2 first. The first row holding a non-blank cell
// supplies the titles; rows above it are dropped, and every later row becomes a data row, even an
// empty one.
TSheet GridToSheet(const QString& name, const TCellGrid& grid)
{
    TSheet sheet;
    sheet.Name = name;
    int minCol = kMaxColumns, maxCol = -1;
    for (const auto& [r, cells] : grid)
        for (const auto& [c, v] : cells)
            if (!Blank(v)) {
                minCol = std::min(minCol, c);
                maxCol = std::max(maxCol, c);
            }
    // With no non-blank cell anywhere, the sheet keeps its name but gets no titles and no rows.
    if (maxCol < 0)
        return sheet;
    // This loop always stops on a row, because maxCol >= 0 means that some row holds a non-blank
    // cell.
    auto it = grid.begin();
    for (; it != grid.end(); ++it) {
        bool any = false;
        for (const auto& [c, v] : it->second)
            any = any || !Blank(v);
        if (any)
            break;
    }
    const int width = maxCol - minCol + 1;
    for (int c = 0; c < width; ++c) {
        const auto cell = it->second.find(c + minCol);
        const QString title = cell == it->second.end() ? QString() : CellText(cell->second).trimmed();
        // An empty title becomes F1, F2 and so on by its position within the trimmed span, so the
        // third column of the span is F3 whatever its sheet column.
        sheet.Titles << (title.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : title);
    }
    // Each data row is width long, with absent cells left as invalid QVariants; RowNumbers keeps
    // the grid's 1-based row key, which for xlsx is the row number the sheet itself gives.
    for (++it; it != grid.end(); ++it) {
        QVector<QVariant> row(width);
        for (const auto& [c, v] : it->second)
            if (c >= minCol && c <= maxCol)
                row[c - minCol] = v;
        sheet.Rows.append(row);
        sheet.RowNumbers.append(it->first);
    }
    return sheet;
}

// ---- dates in xlsx: a number shown through a date format

enum TDateKind { kNoDate = 0, kDate = 1, kDateTime = 2, kTime = 3 };

// The built-in number formats that show dates and times (ECMA-376 18.8.30, with the ids the
// Chinese editions of Excel use for their own date formats).
int BuiltinDateKind(int id)
{
    // Ids not listed here read as plain numbers; the caller checks the workbook's custom numFmt
    // ids before this table.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return kDate;
    if (id == 22)
        return kDateTime;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return kTime;
    return kNoDate;
}

// A custom format code: date parts (y, d, or 年/月/日) and time parts (h, s) outside quoted
// text, escapes and [...] sections ([Red], [$-804]); "m" alone could be months or minutes.
int CustomDateKind(const QString& code)
{
    // Example: yyyy"年"m"月"d"日" keeps y, m and d outside the quotes, so it is a date; [h]:mm:ss
    // loses the bracket but keeps s, so it is a time; 0.00 has neither, so it is kNoDate.
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is literal (or a fill/space width)
        } else if (c == u'[') {
            ++bracket;
        } else if (c == u']') {
            bracket = std::max(0, bracket - 1);
        } else if (bracket == 0) {
            plain += c.toLower();
        }
    }
    // Only the first ';' section is looked at. Because m is ambiguous it never counts on its own:
    // mm:ss is a time through its s, while a format of m or mmm alone is not a date.
    const QString section = plain.section(u';', 0, 0);
    const bool date = section.contains(u'y') || section.contains(u'd');
    const bool time = section.contains(u'h') || section.contains(u's');
    return date ? (time ? kDateTime : kDate) : (time ? kTime : kNoDate);
}

// Excel's day number as text of the kind; false when out of range.
bool SerialToText(double serial, int kind, bool date1904, QString& out)
{
    // Infinite, NaN, negative and very large serials are refused, so the caller keeps the raw
    // number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return false;
    qint64 days = qint64(std::floor(serial));
    // The fraction of the day is rounded to whole seconds, and a fraction that rounds up to 86400
    // carries into the next day: 0.999999999 gives day 1 at 00:00:00.
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    // In the 1904 system day 0 is 1904-01-01. In the 1900 system days from 61 on count from
    // 1899-12-30, so 61 gives 1900-03-01.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days); // past Excel's phantom 1900-02-29
    else
        date = QDate(1899, 12, 31).addDays(days - 1);
    // Hours, minutes and seconds are taken from the rounded seconds and zero-padded to two digits
    // each; half a day (0.5) gives 12:00:00.
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // kNoDate reaches default and returns false, so a number under a style that is not a date
    // format stays a number.
    switch (kind) {
    case kDate:
        out = date.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    case kDateTime:
        out = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
        return true;
    case kTime:
        out = time;
        return true;
    default:
        return false;
    }
}

// ---- xls through freexl

QString FreexlReason(int rc)
{
    // Maps freexl return codes to the reasons shown after BrokenXls's prefix; codes not listed are
    // shown by their number.
    switch (rc) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件打不开");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return QStringLiteral("文件头已损坏");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return QStringLiteral("文件不完整或已损坏");
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("文件的分配表已损坏");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("没有找到工作簿内容");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("共享文字表已损坏");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
    case FREEXL_BIFF_UNSELECTED_SHEET:
        return QStringLiteral("没有这个工作表");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字的编码无法识别");
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("数字单元格已损坏");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已严重损坏");
    default:
        return QStringLiteral("无法读取(代码 %1)").arg(rc);
    }
}

[[noreturn]] void BrokenXls(const QString& why)
{
    throw EqdError(QStringLiteral("文件不是有效的 Excel 97-2003 工作簿(.xls): %1").arg(why));
}

// An open freexl handle, closed on every way out (freexl wants a close even after a failed open).
class TXlsFile {
public:
    // On a failed open the handle is closed before throwing; since a throwing constructor never
    // runs the destructor, this is the only close. Close resets m_handle, so a second close does
    // nothing.
    explicit TXlsFile(const QString& path)
    {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            Close();
            BrokenXls(FreexlReason(rc));
        }
        // A workbook that reports the BIFF password flag is refused with a message of its own
        // instead of BrokenXls's generic prefix.
        unsigned int password = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED) {
            Close();
            throw EqdError(QStringLiteral("这个 Excel 工作簿设有密码保护. 请在 Excel 或 WPS 中取消密码后再导入."));
        }
    }
    ~TXlsFile() { Close(); }
    TXlsFile(const TXlsFile&) = delete;
    TXlsFile& operator=(const TXlsFile&) = delete;
    // The handle is valid only while this object lives; each method below opens, uses and closes
    // its own TXlsFile within one scope.
    const void* Handle() const { return m_handle; }
    // Any code other than FREEXL_OK throws through BrokenXls; the destructor still closes the
    // handle as the stack unwinds.
    void Check(int rc) const
    {
        if (rc != FREEXL_OK)
            BrokenXls(FreexlReason(rc));
    }

private:
    void Close()
    {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
    }
    const void* m_handle = nullptr;
};

} // namespace

// ---------------------------------------------------------------- zip

void TZipArchive::Load(const QByteArray& bytes)
{
    // Keeps its own copy of the bytes for Read and rebuilds the entry table from scratch, so a
    // second Load replaces everything from the first.
    m_bytes = bytes;
    m_entries.clear();
    m_order.clear();
    const qsizetype n = bytes.size();
    // 22 bytes is the end record with an empty comment, so shorter input cannot hold one.
    if (n < 22)
        Broken(QStringLiteral("文件太短"));
    // The end record sits in the last 22 bytes plus at most a 64 KB comment.
    qsizetype eocd = -1;
    // Scans backward from the latest position at which the record could start, so the last match
    // wins, and gives up once it is past the largest possible comment.
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at)
        if (U32(bytes, at) == 0x06054b50u) {
            eocd = at;
            break;
        }
    if (eocd < 0)
        Broken(QStringLiteral("没有找到压缩包目录"));
    // Entry count, directory size and directory offset are read at fixed offsets within the end
    // record.
    const quint16 count = U16(bytes, eocd + 10);
    const quint32 dirSize = U32(bytes, eocd + 12);
    const quint32 dirOffset = U32(bytes, eocd + 16);
    // All-ones values mark ZIP64 archives, which are refused.
    if (dirOffset == 0xFFFFFFFFu || count == 0xFFFF)
        Broken(QStringLiteral("不支持 ZIP64 格式"));
    // The directory must end at or before the end record.
    if (qsizetype(dirOffset) + qsizetype(dirSize) > eocd)
        Broken(QStringLiteral("压缩包目录位置有误"));
    qsizetype at = dirOffset;
    // Each entry's 46-byte fixed header is checked against the buffer end before it is read; the
    // name, extra and comment lengths then move at on to the next entry.
    for (int i = 0; i < count; ++i) {
        if (at + 46 > n || U32(bytes, at) != 0x02014b50u)
            Broken(QStringLiteral("压缩包目录有误"));
        Entry e;
        e.Flags = U16(bytes, at + 8);
        e.Method = U16(bytes, at + 10);
        e.Crc = U32(bytes, at + 16);
        e.CompressedSize = U32(bytes, at + 20);
        e.Size = U32(bytes, at + 24);
        const quint16 nameLen = U16(bytes, at + 28);
        const quint16 extraLen = U16(bytes, at + 30);
        const quint16 commentLen = U16(bytes, at + 32);
        e.LocalOffset = U32(bytes, at + 42);
        if (at + 46 + nameLen > n)
            Broken(QStringLiteral("压缩包目录有误"));
        const QByteArray rawName = bytes.mid(at + 46, nameLen);
        // Flag bit 0x0800 marks a UTF-8 name; otherwise the name bytes are taken as Latin-1.
        const QString name = (e.Flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // A repeated name keeps its first place in m_order but the data of the later entry.
        if (!m_entries.contains(name))
            m_order << name;
        m_entries.insert(name, e);
        at += 46 + nameLen + extraLen + commentLen;
    }
}

QStringList TZipArchive::Names() const { return m_order; }

bool TZipArchive::Contains(const QString& name) const { return m_entries.contains(name); }

// Checks run in order: the entry exists, is not encrypted (flag bit 0x0001), is not ZIP64, fits
// kMaxPartSize and has its local header in range. The data start then uses the local header's own
// name and extra lengths, which may differ from the directory's.
QByteArray TZipArchive::Read(const QString& name) const
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        Broken(QStringLiteral("缺少 %1").arg(name));
    const Entry& e = it.value();
    if (e.Flags & 0x0001)
        Broken(QStringLiteral("%1 已加密").arg(name));
    if (e.Size == 0xFFFFFFFFu || e.CompressedSize == 0xFFFFFFFFu || e.LocalOffset == 0xFFFFFFFFu)
        Broken(QStringLiteral("不支持 ZIP64 格式"));
    if (e.Size > kMaxPartSize)
        Broken(QStringLiteral("%1 太大").arg(name));
    const qsizetype local = e.LocalOffset;
    if (local + 30 > m_bytes.size() || U32(m_bytes, local) != 0x04034b50u)
        Broken(QStringLiteral("%1 的位置有误").arg(name));
    const qsizetype dataAt = local + 30 + U16(m_bytes, local + 26) + U16(m_bytes, local + 28);
    if (dataAt + qsizetype(e.CompressedSize) > m_bytes.size())
        Broken(QStringLiteral("%1 不完整").arg(name));
    QByteArray out;
    // Stored entries (method 0) are copied as they are; only deflate (method 8) is inflated, and
    // any other method is refused.
    if (e.Method == 0) {
        out = m_bytes.mid(dataAt, e.CompressedSize);
    } else if (e.Method == 8) {
        // The output is sized from the directory's uncompressed size and inflated in a single
        // Z_FINISH call, as raw deflate (negative window bits) without a zlib header. Anything
        // short of Z_STREAM_END with exactly Size bytes produced fails.
        out.resize(qsizetype(e.Size));
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            Broken(QStringLiteral("无法解压"));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_bytes.constData() + dataAt));
        z.avail_in = e.CompressedSize;
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = e.Size;
        const int rc = inflate(&z, Z_FINISH);
        const uLong produced = z.total_out;
        inflateEnd(&z);
        if (rc != Z_STREAM_END || produced != e.Size)
            Broken(QStringLiteral("%1 解压失败").arg(name));
    } else {
        Broken(QStringLiteral("%1 的压缩方式(%2)不支持").arg(name).arg(e.Method));
    }
    // The CRC of the unpacked bytes must equal the directory's value; this also applies to stored
    // entries.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()));
    if (quint32(crc) != e.Crc)
        Broken(QStringLiteral("%1 校验失败").arg(name));
    return out;
}

// ---------------------------------------------------------------- text

QString CellText(const QVariant& cell)
{
    // Whole doubles below 1e15 print without a decimal point, so 12.0 gives 12; other doubles use
    // 15 significant digits, so 0.1 stays 0.1. Any other type goes through QVariant::toString.
    if (cell.isNull() || !cell.isValid())
        return {};
    if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Float) {
        const double v = cell.toDouble();
        if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    return cell.toString();
}

QVector<QVector<QString>> ParseDelimitedText(const QString& text)
{
    // The delimiter: whichever of , ; and tab the first line holds most of, outside quotes.
    QChar delimiter = u',';
    {
        int comma = 0, semicolon = 0, tab = 0;
        bool quoted = false;
        // Quotes are tracked here only so that delimiters and line breaks inside a quoted field do
        // not count toward the first line.
        for (const QChar c : text) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && (c == u'\n' || c == u'\r'))
                break;
            else if (!quoted && c == u',')
                ++comma;
            else if (!quoted && c == u';')
                ++semicolon;
            else if (!quoted && c == u'\t')
                ++tab;
        }
        // Ties favour comma, then tab: a first line a;b,c has one comma and one semicolon and
        // stays comma, while a\tb;c gives tab, since tab > comma and tab >= semicolon.
        if (tab > comma && tab >= semicolon)
            delimiter = u'\t';
        else if (semicolon > comma)
            delimiter = u';';
    }
    QVector<QVector<QString>> rows;
    QVector<QString> row;
    QString field;
    // quoted means inside a quoted field; fieldStarted means the field already has content, so a
    // quote that comes later is literal text rather than an opening quote.
    bool quoted = false, fieldStarted = false;
    const qsizetype n = text.size();
    auto endField = [&] {
        row.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        rows.append(row);
        row.clear();
    };
    // Inside quotes a doubled quote becomes one literal quote and a single quote ends the quoting;
    // text after the closing quote joins the same field. Example: "a""b",c gives the fields a"b
    // and c.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CRLF, a lone CR and a lone LF each end one row; a line break inside quotes stays in
            // the field.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The last row needs no trailing line break, and a file ending in one adds no empty row; empty
    // input gives no rows.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

// ---------------------------------------------------------------- workbook

QString TWorkbook::FileFilter()
{
    // A Qt file-dialog filter: ';;' separates the entries and the first one is the default.
    return QStringLiteral("Excel 或 CSV 文件(*.xls *.xlsx *.csv);;Excel文件(*.xls *.xlsx);;CSV文件(*.csv);;文本文件(*.txt);;所有文件(*)");
}

bool TWorkbook::Open(const QString& path)
{
    // Open is the non-throwing entry point: a blank or missing path, or any EqdError from Load,
    // becomes a warning through Prompter and a false result.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        Prompter().Warning(QStringLiteral("\r\n源文件%1不存在,请检查.").arg(path));
        return false;
    }
    try {
        Load(path);
    } catch (const EqdError& e) {
        Prompter().Warning(QStringLiteral("\r\n不能读取文件 %1:\r\n%2\t").arg(QFileInfo(path).fileName(), e.Message()));
        return false;
    }
    return true;
}

void TWorkbook::Load(const QString& path)
{
    // Every member is reset before reading, so nothing from a previously loaded file survives.
    m_path = path;
    m_format = TFormat::None;
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_sharedStrings.clear();
    m_styleDateKind.clear();
    m_date1904 = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EqdError(QStringLiteral("文件打不开: %1").arg(file.errorString()));
    // The whole file is read into memory, so the cap on a single unpacked part applies to the file
    // as well.
    if (file.size() > qint64(kMaxPartSize))
        throw EqdError(QStringLiteral("文件太大"));
    m_bytes = file.readAll();
    file.close();

    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The format is decided by content first: the oleMagic prefix means .xls and the zipMagic
    // prefix means .xlsx, whatever the extension. Only files without either prefix fall back to
    // the suffix.
    if (m_bytes.startsWith(oleMagic)) {
        LoadXls();
        return;
    }
    if (m_bytes.startsWith(zipMagic)) {
        LoadXlsx();
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A file with an .xls suffix but without the oleMagic prefix is also read as text.
    if (suffix != u"csv" && suffix != u"txt" && suffix != u"xls" && suffix != u"tsv")
        throw EqdError(QStringLiteral("无法识别文件的格式. 请选择 Excel 工作簿(.xls 或 .xlsx)或 CSV 文件(.csv)."));
    // A NUL byte marks binary content, which the text path refuses.
    if (m_bytes.contains('\0'))
        throw EqdError(QStringLiteral("文件不是文本文件,无法识别其格式. 请选择 Excel 工作簿(.xls 或 .xlsx)或 CSV 文件(.csv)."));
    m_format = TFormat::Text;
    // A text file has one sheet, named from the file name without its last suffix: goods.list.csv
    // gives goods.list.
    m_sheetNames << QFileInfo(path).completeBaseName();
}

void TWorkbook::LoadXls()
{
    // freexl reads the file itself; the bytes read above only told the format.
    m_bytes.clear();
    // The handle is opened only to list the sheets and is closed on return; ReadXlsSheet opens the
    // file again, so the file must still be there when Sheet is called.
    TXlsFile xls(m_path);
    unsigned int count = 0;
    xls.Check(freexl_get_info(xls.Handle(), FREEXL_BIFF_SHEET_COUNT, &count));
    // Sheet indexes are passed as unsigned short, hence the cap below 0xFFFF; a sheet without a
    // name gets Sheet1, Sheet2 and so on by position.
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        xls.Check(freexl_get_worksheet_name(xls.Handle(), static_cast<unsigned short>(i), &name));
        m_sheetNames << (name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(i + 1));
    }
    if (m_sheetNames.isEmpty())
        BrokenXls(QStringLiteral("没有工作表"));
    m_format = TFormat::Xls;
}

void TWorkbook::LoadXlsx()
{
    // The order matters: shared strings and styles are read here, before any sheet, because
    // ReadXlsxSheet indexes into m_sharedStrings and m_styleDateKind.
    m_zip.Load(m_bytes);
    // The workbook part: named by the package relationships, usually xl/workbook.xml.
    QString workbook;
    for (const TRel& r : ReadRels(m_zip, QString()))
        if (r.Type.endsWith(QStringLiteral("/officeDocument")))
            workbook = r.Target;
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    if (!m_zip.Contains(workbook))
        Broken(QStringLiteral("缺少工作簿内容"));
    // The workbook's own relationships map sheet r:ids to parts and name the sharedStrings and
    // styles parts; a relation whose target is absent from the archive is skipped.
    const QHash<QString, TRel> rels = ReadRels(m_zip, workbook);
    for (const TRel& r : rels) {
        if (r.Type.endsWith(QStringLiteral("/sharedStrings")) && m_zip.Contains(r.Target)) {
            QXmlStreamReader xml(m_zip.Read(r.Target));
            while (!xml.atEnd()) {
                xml.readNext();
                // Each si is one shared string, stored by position; a cell of type s holds that
                // index.
                if (xml.isStartElement() && xml.name() == u"si")
                    m_sharedStrings << ReadRichText(xml);
            }
            if (xml.hasError())
                Broken(xml.errorString());
        } else if (r.Type.endsWith(QStringLiteral("/styles")) && m_zip.Contains(r.Target)) {
            // Which cell styles show numbers as dates: custom formats by their code, the
            // others by their built-in id.
            QHash<int, int> customKinds;
            QXmlStreamReader xml(m_zip.Read(r.Target));
            // Only xf entries inside cellXfs count, and their position is the s index that cells
            // carry, so m_styleDateKind[s] is that style's date kind. customKinds holds only the
            // numFmt elements read so far, so they must come before cellXfs.
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"numFmt") {
                    const auto a = xml.attributes();
                    customKinds.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                       CustomDateKind(a.value(QStringLiteral("formatCode")).toString()));
                } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                    inCellXfs = false;
                } else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf") {
                    const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
                    // A custom id takes precedence over the built-in table, so a workbook that
                    // redefines id 14 is judged by its own format code.
                    m_styleDateKind << (customKinds.contains(id) ? customKinds.value(id) : BuiltinDateKind(id));
                    // Skips the xf's children so that elements nested inside it are not read.
                    xml.skipCurrentElement();
                }
            }
            if (xml.hasError())
                Broken(xml.errorString());
        }
    }
    QXmlStreamReader xml(m_zip.Read(workbook));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"workbookPr") {
            // date1904 accepts 1 or true in any case; when it is absent the 1900 system applies.
            const QString v = xml.attributes().value(QStringLiteral("date1904")).toString().toLower();
            m_date1904 = v == u"1" || v == u"true";
        } else if (xml.isStartElement() && xml.name() == u"sheet") {
            const QString name = xml.attributes().value(QStringLiteral("name")).toString();
            // A sheet whose r:id has no relation, or whose relation is not a worksheet, enters
            // neither list, so indexes count worksheets only and m_sheetNames and m_sheetParts
            // stay parallel.
            const auto rel = rels.find(RelId(xml.attributes()));
            // Chart sheets and dialog sheets hold no cells.
            if (rel == rels.end() || !rel->Type.endsWith(QStringLiteral("/worksheet")))
                continue;
            m_sheetNames << name;
            m_sheetParts << rel->Target;
        }
    }
    if (xml.hasError())
        Broken(xml.errorString());
    if (m_sheetNames.isEmpty())
        Broken(QStringLiteral("没有工作表"));
    m_format = TFormat::Xlsx;
}

TSheet TWorkbook::Sheet(int index) const
{
    // The index is 0-based, while the message shows it 1-based; any format other than Xlsx or Xls
    // is read as text.
    if (index < 0 || index >= m_sheetNames.size())
        throw EqdError(QStringLiteral("没有第 %1 个工作表").arg(index + 1));
    switch (m_format) {
    case TFormat::Xlsx:
        return ReadXlsxSheet(index);
    case TFormat::Xls:
        return ReadXlsSheet(index);
    default:
        return ReadTextSheet();
    }
}

TSheet TWorkbook::ReadXlsSheet(int index) const
{
    // Each call opens its own handle, so sheets can be read in any order at the cost of reopening
    // the file.
    TXlsFile xls(m_path);
    xls.Check(freexl_select_active_worksheet(xls.Handle(), static_cast<unsigned short>(index)));
    unsigned int rows = 0;
    unsigned short columns = 0;
    xls.Check(freexl_worksheet_dimensions(xls.Handle(), &rows, &columns));
    TCellGrid grid;
    // The reported size may be a count or the last index: read one more and stop at the edge.
    for (unsigned int r = 0; r <= rows && r < unsigned(kMaxRows); ++r) {
        for (unsigned int c = 0; c <= columns && c < unsigned(kMaxColumns); ++c) {
            FreeXL_CellValue v{};
            const int rc = freexl_get_cell_value(xls.Handle(), r, static_cast<unsigned short>(c), &v);
            // Stepping past the last valid column ends this row; the row loop carries on, so a row
            // past the edge simply adds nothing.
            if (rc == FREEXL_ILLEGAL_CELL_ROW_COL)
                break;
            xls.Check(rc);
            QVariant cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                // Integers become doubles so that every number takes the same path through Blank
                // and CellText.
                cell = double(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // UTF-8 whatever the workbook's code page; dates as yyyy-MM-dd[ hh:mm:ss].
                cell = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                break;
            default:
                // Any other cell type adds nothing, and continue moves on to the next column.
                continue;
            }
            // A number is kept even when it is 0, while a blank string is dropped; rows are stored
            // 1-based to match xlsx row numbers.
            if (!Blank(cell) || cell.typeId() == QMetaType::Double)
                grid[int(r) + 1][int(c)] = cell;
        }
    }
    return GridToSheet(m_sheetNames[index], grid);
}

// Empty fields become invalid QVariants so that Blank treats them as empty; every other field
// stays a string, numbers included. The bytes are decoded through FromUtf8OrGbk.
TSheet TWorkbook::ReadTextSheet() const
{
    TCellGrid grid;
    const QVector<QVector<QString>> rows = ParseDelimitedText(FromUtf8OrGbk(m_bytes));
    for (int r = 0; r < rows.size(); ++r) {
        auto& cells = grid[r + 1];
        for (int c = 0; c < rows[r].size(); ++c)
            cells[c] = rows[r][c].isEmpty() ? QVariant() : QVariant(rows[r][c]);
    }
    return GridToSheet(m_sheetNames.first(), grid);
}

// Three nested loops walk row, c and the cell's children; each inner loop stops at its own end
// tag, so the loop around it carries on from there.
TSheet TWorkbook::ReadXlsxSheet(int index) const
{
    const QString part = m_sheetParts[index];
    QXmlStreamReader xml(m_zip.Read(part));
    TCellGrid grid;
    int rowNo = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const QString r = xml.attributes().value(QStringLiteral("r")).toString();
            bool ok = false;
            const int n = r.toInt(&ok);
            // A row without a usable r takes the previous row number plus one, while a present r
            // sets it directly, so rows may jump, e.g. 1, 2 and then 10.
            rowNo = ok ? n : rowNo + 1;
            if (rowNo < 1 || rowNo > kMaxRows)
                Broken(QStringLiteral("行号有误"));
            int col = -1;
            auto& cells = grid[rowNo];
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"row")
                    break;
                if (!xml.isStartElement() || xml.name() != u"c")
                    continue;
                const auto attrs = xml.attributes();
                const QString ref = attrs.value(QStringLiteral("r")).toString();
                int refCol = 0, refRow = 0;
                // A valid r sets the column, and the row part of r is ignored in favour of the row
                // element's number. A cell without r takes the next column after the previous
                // cell, starting at 0, and a malformed r is fatal.
                if (!ref.isEmpty() && ParseCellRef(ref, refCol, refRow))
                    col = refCol;
                else if (ref.isEmpty())
                    ++col;
                else
                    Broken(QStringLiteral("单元格地址 %1 有误").arg(ref));
                if (col >= kMaxColumns)
                    Broken(QStringLiteral("列太多"));
                const QString type = attrs.value(QStringLiteral("t")).toString();
                // A missing s reads as 0, the first cellXfs entry, so that entry's date kind still
                // applies.
                const int style = attrs.value(QStringLiteral("s")).toInt();
                QString value;
                bool hasValue = false;
                QString inlineText;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isEndElement() && xml.name() == u"c")
                        break;
                    if (!xml.isStartElement())
                        continue;
                    if (xml.name() == u"v") {
                        value = xml.readElementText();
                        hasValue = true;
                    } else if (xml.name() == u"is") {
                        inlineText = ReadRichText(xml);
                        hasValue = true;
                    }
                }
                // A c with neither v nor is, such as a formatted empty cell, adds nothing.
                if (!hasValue)
                    continue;
                QVariant cell;
                // By t: s indexes the shared strings, inlineStr takes the is text, b becomes TRUE
                // or FALSE, and str, e and d keep the raw text. Anything else, including a missing
                // t, is tried as a number, and under a date style it becomes date text through
                // SerialToText.
                if (type == u"s") {
                    bool okIndex = false;
                    const int si = value.trimmed().toInt(&okIndex);
                    if (!okIndex || si < 0 || si >= m_sharedStrings.size())
                        Broken(QStringLiteral("共享文字的序号有误"));
                    cell = m_sharedStrings[si];
                } else if (type == u"inlineStr") {
                    cell = inlineText;
                } else if (type == u"b") {
                    cell = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (type == u"str" || type == u"e" || type == u"d") {
                    cell = value;
                } else {
                    bool okNumber = false;
                    const double d = value.trimmed().toDouble(&okNumber);
                    // Text that does not parse as a number is kept as its string, and only a
                    // parsed number is offered to SerialToText.
                    cell = okNumber ? QVariant(d) : QVariant(value);
                    QString dateText;
                    if (okNumber && style >= 0 && style < m_styleDateKind.size() &&
                        SerialToText(d, m_styleDateKind[style], m_date1904, dateText))
                        cell = dateText;
                }
                // As in the xls reader, a numeric 0 is kept while a blank string is dropped.
                if (!Blank(cell) || cell.typeId() == QMetaType::Double)
                    cells[col] = cell;
            }
        }
    }
    // An XML error anywhere, including one that ended an inner loop through atEnd, is reported
    // here with the sheet's name.
    if (xml.hasError())
        Broken(QStringLiteral("工作表 %1: %2").arg(m_sheetNames[index], xml.errorString()));
    return GridToSheet(m_sheetNames[index], grid);
}
