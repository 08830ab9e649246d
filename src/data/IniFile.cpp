/*
 * Keeps an INI file as a list of raw byte lines and edits that list in memory. FindSection marks
 * the run of lines that belong to one section, and FindKey searches within that run; every read,
 * write and delete goes through this pair. Names are decoded with the file's encoding only in
 * order to compare them, while values stay as stored bytes. Nothing reaches the disk until Save
 * writes every line back.
 */
#include "IniFile.h"

#include "Errors.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// "[name]" (surrounding blanks allowed) gives true and the name between the brackets.
bool ParseHeader(const QByteArray& line, QByteArray& name)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    // Anything after the first ']' is ignored, so "[a] x" names a; a line without ']' is not a
    // header.
    const qsizetype close = t.indexOf(']');
    if (close < 0)
        return false;
    name = t.mid(1, close - 1).trimmed();
    return true;
}

// Only a first non-blank ';' or '#' makes a comment, so a key line with ';' later in it is still a
// key.
bool IsComment(const QByteArray& line)
{
    qsizetype n = 0;
    while (n < line.size() && IsSpace(line[n]))
        ++n;
    return n < line.size() && (line[n] == ';' || line[n] == '#');
}

} // namespace

TIniFile::TIniFile(const QString& path) : m_path(path) { Reload(); }

void TIniFile::Reload()
{
    // Cleared first, so a missing or empty file leaves an empty document that will be saved as
    // GBK.
    m_lines.clear();
    m_utf8 = false;
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EqdError(QStringLiteral("无法读取设置文件%1:%2")
                           .arg(QDir::toNativeSeparators(m_path), file.errorString()));
    QByteArray data = file.readAll();
    if (data.startsWith(kUtf8Bom)) {
        m_utf8 = true;
        data.remove(0, kUtf8Bom.size());
    }
    if (data.isEmpty())
        return;
    // Dropping one final newline keeps split from adding an empty last line, which Save would
    // write back as an extra line. The '\r' strip below lets LF and CR LF files read alike.
    if (data.endsWith('\n'))
        data.chop(1);
    m_lines = data.split('\n');
    for (QByteArray& line : m_lines)
        if (line.endsWith('\r'))
            line.chop(1);
}

QByteArray TIniFile::Encode(const QString& text) const { return m_utf8 ? text.toUtf8() : ToGbk(text); }

QString TIniFile::Decode(const QByteArray& bytes) const
{
    return m_utf8 ? QString::fromUtf8(bytes) : FromGbk(bytes);
}

TIniFile::TRange TIniFile::FindSection(const QString& section) const
{
    TRange range;
    const bool top = section.trimmed().isEmpty();
    range.found = top;
    qsizetype n = 0;
    if (!top) {
        // Only the first header that matches case-insensitively counts; keys under a later header
        // with the same name are never found.
        for (; n < m_lines.size(); ++n) {
            QByteArray name;
            if (ParseHeader(m_lines[n], name)
                && Decode(name).compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
                range.header = n;
                range.found = true;
                ++n;
                break;
            }
        }
        if (!range.found) {
            range.end = m_lines.size();
            return range;
        }
    }
    for (; n < m_lines.size(); ++n) {
        QByteArray name;
        if (ParseHeader(m_lines[n], name))
            break;
    }
    range.end = n;
    return range;
}

qsizetype TIniFile::FindKey(const TRange& range, const QString& key) const
{
    if (!range.found)
        return -1;
    const QString wanted = key.trimmed();
    for (qsizetype n = range.header + 1; n < range.end; ++n) {
        const QByteArray& line = m_lines[n];
        // Comment lines are skipped even when they hold '=', so ";a=1" does not define a key.
        if (IsComment(line))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        if (Decode(line.left(eq).trimmed()).compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    }
    return -1;
}

bool TIniFile::SectionExists(const QString& section) const
{
    const TRange range = FindSection(section);
    // The header >= 0 test excludes the lines before the first header, so a blank section name
    // gives false.
    return range.found && range.header >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(FindSection(section), key) >= 0;
}

QByteArray TIniFile::ReadRaw(const QString& section, const QString& key, const QByteArray& def) const
{
    const qsizetype n = FindKey(FindSection(section), key);
    if (n < 0)
        return def;
    const QByteArray& line = m_lines[n];
    return line.mid(line.indexOf('=') + 1);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const qsizetype n = FindKey(FindSection(section), key);
    if (n < 0)
        return def;
    const QByteArray& line = m_lines[n];
    return Decode(line.mid(line.indexOf('=') + 1));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const qsizetype n = FindKey(FindSection(section), key);
    if (n < 0)
        return def;
    const QByteArray& line = m_lines[n];
    bool ok = false;
    // The value is trimmed before parsing: " 42 " gives 42, while "4x" or an empty value fails and
    // returns def.
    const int value = line.mid(line.indexOf('=') + 1).trimmed().toInt(&ok, 10);
    return ok ? value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero value is true, so "2" and "-1" both read as true. def is passed on as 1 or 0,
    // so a missing key returns it unchanged.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::CheckName(const QString& name, bool isSection)
{
    const QString t = name.trimmed();
    // Names with surrounding blanks are refused because lookups trim them and would never find
    // them again. Empty names are refused too, so WriteRaw never writes into the lines before the
    // first section.
    bool bad = t.isEmpty() || t != name || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'));
    // A ']' would end the header early. A key holding '=' would split at the wrong place on
    // reading, and one starting with '[', ';' or '#' would read back as a header or a comment.
    if (isSection)
        bad = bad || name.contains(QLatin1Char(']'));
    else
        bad = bad || name.contains(QLatin1Char('=')) || name.startsWith(QLatin1Char('['))
              || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#'));
    if (bad)
        throw EqdError(QStringLiteral("设置项名称无效:%1").arg(name));
}

void TIniFile::WriteRaw(const QString& section, const QString& key, const QByteArray& value)
{
    // A '\r' would be cut off on reading or end the line, just like '\n'.
    if (value.contains('\n') || value.contains('\r'))
        throw EqdError(QStringLiteral("设置值不能包含换行符"));
    CheckName(section, true);
    CheckName(key, false);

    TRange range = FindSection(section);
    const qsizetype at = FindKey(range, key);
    if (at >= 0) {
        QByteArray& line = m_lines[at];
        line = line.left(line.indexOf('=') + 1) + value; // keeps the key as spelled in the file
        return;
    }
    const QByteArray entry = Encode(key) + '=' + value;
    if (!range.found) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QByteArray());
        m_lines.append('[' + Encode(section) + ']');
        m_lines.append(entry);
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    qsizetype pos = range.end;
    // The backing up stops at the line just after the header, so an empty section gets the key
    // directly below it.
    while (pos > range.header + 1 && m_lines[pos - 1].trimmed().isEmpty())
        --pos;
    m_lines.insert(pos, entry);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    WriteRaw(section, key, Encode(value));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteRaw(section, key, QByteArray::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteRaw(section, key, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype n = FindKey(FindSection(section), key);
    if (n >= 0)
        m_lines.removeAt(n);
}

void TIniFile::Save()
{
    QByteArray data;
    if (m_utf8)
        data += kUtf8Bom;
    for (const QByteArray& line : m_lines) {
        data += line;
        data += "\r\n";
    }
    const QString dir = QFileInfo(m_path).absolutePath();
    // The folder is created when it is missing, since QSaveFile writes a temporary file beside the
    // target before commit puts it in place.
    QDir().mkpath(dir);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EqdError(QStringLiteral("无法保存设置文件%1:%2")
                           .arg(QDir::toNativeSeparators(m_path), file.errorString()));
}
