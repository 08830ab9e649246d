#include "Workbook.h"

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <zlib.h>

namespace {
// Refuse parts that would unpack to more than this (a damaged or hostile archive).
constexpr quint32 kMaxPartSize = 256u * 1024u * 1024u;
// Excel's own limits.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

quint16 U16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

quint32 U32(const QByteArray& b, qsizetype at)
{
    return quint32(U16(b, at)) | quint32(U16(b, at + 2)) << 16;
}

[[noreturn]] void Broken(const QString& why) { throw EqdError(QStringLiteral("文件不是有效的 Excel 工作簿(.xlsx): %1").arg(why)); }

QString DirOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// A relationship target relative to the folder of the part that names it.
QString ResolvePart(const QString& baseDir, const QString& target)
{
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
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name() == u"id" && (a.namespaceUri().contains(u"relationships") || a.prefix() == u"r"))
            return a.value().toString();
    return {};
}

// "B12" -> column 1, row 12 (1-based row); false when malformed.
bool ParseCellRef(QStringView ref, int& column, int& row)
{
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
    const QString end = xml.name().toString();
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

bool Blank(const QVariant& v) { return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()); }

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
    if (maxCol < 0)
        return sheet;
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
        sheet.Titles << (title.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : title);
    }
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
} // namespace

// ---------------------------------------------------------------- zip

void TZipArchive::Load(const QByteArray& bytes)
{
    m_bytes = bytes;
    m_entries.clear();
    m_order.clear();
    const qsizetype n = bytes.size();
    if (n < 22)
        Broken(QStringLiteral("文件太短"));
    // The end record sits in the last 22 bytes plus at most a 64 KB comment.
    qsizetype eocd = -1;
    for (qsizetype at = n - 22; at >= 0 && at >= n - 22 - 65535; --at)
        if (U32(bytes, at) == 0x06054b50u) {
            eocd = at;
            break;
        }
    if (eocd < 0)
        Broken(QStringLiteral("没有找到压缩包目录"));
    const quint16 count = U16(bytes, eocd + 10);
    const quint32 dirSize = U32(bytes, eocd + 12);
    const quint32 dirOffset = U32(bytes, eocd + 16);
    if (dirOffset == 0xFFFFFFFFu || count == 0xFFFF)
        Broken(QStringLiteral("不支持 ZIP64 格式"));
    if (qsizetype(dirOffset) + qsizetype(dirSize) > eocd)
        Broken(QStringLiteral("压缩包目录位置有误"));
    qsizetype at = dirOffset;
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
        const QString name = (e.Flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        if (!m_entries.contains(name))
            m_order << name;
        m_entries.insert(name, e);
        at += 46 + nameLen + extraLen + commentLen;
    }
}

QStringList TZipArchive::Names() const { return m_order; }

bool TZipArchive::Contains(const QString& name) const { return m_entries.contains(name); }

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
    if (e.Method == 0) {
        out = m_bytes.mid(dataAt, e.CompressedSize);
    } else if (e.Method == 8) {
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
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()));
    if (quint32(crc) != e.Crc)
        Broken(QStringLiteral("%1 校验失败").arg(name));
    return out;
}

// ---------------------------------------------------------------- text

QString CellText(const QVariant& cell)
{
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
        if (tab > comma && tab >= semicolon)
            delimiter = u'\t';
        else if (semicolon > comma)
            delimiter = u';';
    }
    QVector<QVector<QString>> rows;
    QVector<QString> row;
    QString field;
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
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    return rows;
}

// ---------------------------------------------------------------- workbook

QString TWorkbook::FileFilter()
{
    return QStringLiteral("Excel文件(*.xlsx *.xls);;CSV文件(*.csv);;文本文件(*.txt);;所有文件(*.*)");
}

bool TWorkbook::Open(const QString& path)
{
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
    m_path = path;
    m_format = TFormat::None;
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_sharedStrings.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EqdError(QStringLiteral("文件打不开: %1").arg(file.errorString()));
    if (file.size() > qint64(kMaxPartSize))
        throw EqdError(QStringLiteral("文件太大"));
    m_bytes = file.readAll();
    file.close();

    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (m_bytes.startsWith(oleMagic))
        throw EqdError(QStringLiteral("这是 Excel 97-2003 工作簿(.xls),本程序不能直接读取. 请在 Excel 或 WPS 中把它另存为 .xlsx 或 .csv 文件后再导入."));
    if (m_bytes.startsWith(zipMagic)) {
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
        const QHash<QString, TRel> rels = ReadRels(m_zip, workbook);
        for (const TRel& r : rels)
            if (r.Type.endsWith(QStringLiteral("/sharedStrings")) && m_zip.Contains(r.Target)) {
                QXmlStreamReader xml(m_zip.Read(r.Target));
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == u"si")
                        m_sharedStrings << ReadRichText(xml);
                }
                if (xml.hasError())
                    Broken(xml.errorString());
            }
        QXmlStreamReader xml(m_zip.Read(workbook));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                const QString name = xml.attributes().value(QStringLiteral("name")).toString();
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
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"csv" && suffix != u"txt" && suffix != u"xls" && suffix != u"tsv")
        throw EqdError(QStringLiteral("无法识别文件的格式. 请选择 Excel 工作簿(.xlsx)或 CSV 文件(.csv)."));
    if (m_bytes.contains('\0'))
        throw EqdError(QStringLiteral("文件不是文本文件,无法识别其格式. 请选择 Excel 工作簿(.xlsx)或 CSV 文件(.csv)."));
    m_format = TFormat::Text;
    m_sheetNames << QFileInfo(path).completeBaseName();
}

TSheet TWorkbook::Sheet(int index) const
{
    if (index < 0 || index >= m_sheetNames.size())
        throw EqdError(QStringLiteral("没有第 %1 个工作表").arg(index + 1));
    return m_format == TFormat::Xlsx ? ReadXlsxSheet(index) : ReadTextSheet();
}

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
                if (!ref.isEmpty() && ParseCellRef(ref, refCol, refRow))
                    col = refCol;
                else if (ref.isEmpty())
                    ++col;
                else
                    Broken(QStringLiteral("单元格地址 %1 有误").arg(ref));
                if (col >= kMaxColumns)
                    Broken(QStringLiteral("列太多"));
                const QString type = attrs.value(QStringLiteral("t")).toString();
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
                if (!hasValue)
                    continue;
                QVariant cell;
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
                    cell = okNumber ? QVariant(d) : QVariant(value);
                }
                if (!Blank(cell) || cell.typeId() == QMetaType::Double)
                    cells[col] = cell;
            }
        }
    }
    if (xml.hasError())
        Broken(QStringLiteral("工作表 %1: %2").arg(m_sheetNames[index], xml.errorString()));
    return GridToSheet(m_sheetNames[index], grid);
}
