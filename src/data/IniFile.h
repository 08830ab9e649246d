#pragma once
// A small INI reader/writer that keeps values byte for byte: a value is every byte after the
// first '=' up to the line end (only a trailing '\r' is dropped), with no trimming and no
// comment or quote handling, because scrambled values may hold spaces, '=', ';', '#', quotes
// and high bytes. Section and key names compare case-insensitively, as on Windows.
// Text is GBK (a file made on a Chinese Windows reads right); a file that starts with a UTF-8
// byte order mark is read and written as UTF-8 instead. Lines end with CR LF when written.
// Lines the class does not understand (comments, blank lines) are kept as they are.
#include <QByteArray>
#include <QList>
#include <QString>

class TIniFile {
public:
    // Reads path when it exists; a missing file is an empty one. An existing file that
    // cannot be read throws EqdError.
    explicit TIniFile(const QString& path);

    const QString& FileName() const { return m_path; }
    // Reads the file again, dropping unsaved changes.
    void Reload();

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // The value's bytes exactly as stored; def when the key is missing.
    QByteArray ReadRaw(const QString& section, const QString& key, const QByteArray& def = {}) const;
    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    // Decimal integer (surrounding spaces allowed); def when missing or not a number.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // True for any non-zero integer, false for 0; def when missing or not a number.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Changes the value in place when the key exists (keeping the order of keys and sections),
    // else appends the key to its section, else appends the section. A value holding a line
    // break throws EqdError("设置值不能包含换行符"). Nothing is written to disk until Save.
    void WriteRaw(const QString& section, const QString& key, const QByteArray& value);
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file atomically (a crash leaves the old file or the new one, never half).
    void Save();

private:
    struct TRange {
        qsizetype header = -1; // line of "[section]", -1 for the lines before the first section
        qsizetype end = 0;     // one past the section's last line
        bool found = false;
    };

    QByteArray Encode(const QString& text) const;
    QString Decode(const QByteArray& bytes) const;
    TRange FindSection(const QString& section) const;
    // Line index of key within range, -1 when absent.
    qsizetype FindKey(const TRange& range, const QString& key) const;
    static void CheckName(const QString& name, bool isSection);

    QString m_path;
    QList<QByteArray> m_lines; // without line ends
    bool m_utf8 = false;
};
