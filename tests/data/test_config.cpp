// Settings file, scrambling, data folder, GBK text and the DIP fetch.
#include "data/Configer.h"
#include "data/DataDir.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Prompter.h"
#include "data/TextCodec.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// Failure messages then show a QString as quoted text and a QByteArray as space-separated hex,
// which keeps GBK and scrambled bytes readable.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QByteArray& b, std::ostream* os) { *os << b.toHex(' ').toStdString(); }

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to
    // empty content instead of failing here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // An ASSERT in a void helper only returns from the helper; the calling test goes on after a
    // failed write.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

// Runs fn, expecting EqdError with exactly message.
void ExpectEqdError(const std::function<void()>& fn, const QString& message)
{
    try {
        fn();
        // Reached only when fn returned normally; an exception other than EqdError is not caught
        // here and escapes to the test.
        ADD_FAILURE() << "no EqdError, expected " << message.toStdString();
    } catch (const EqdError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

// Records texts instead of showing them: Info goes to infos, every other kind to others, and each
// question is answered no, so the DIP tests can tell the failure message apart from anything else.
class TRecordingPrompter : public IPrompter {
public:
    QStringList infos, others;
    void Info(const QString& text) override { infos << text; }
    void Warning(const QString& text) override { others << text; }
    void Error(const QString& text) override { others << text; }
    bool OkCancel(const QString& text) override { others << text; return false; }
    bool YesNo(const QString& text) override { others << text; return false; }
    bool InputText(const QString&, const QString& prompt, QString&) override { others << prompt; return false; }
};

void EnsureApp()
{
    // QCoreApplication keeps references to argc and argv, so they must outlive it; the application
    // itself is created once, only when none exists yet, and serves the event loop the DIP fetch
    // runs.
    static int argc = 1;
    static char name[] = "test_data";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        static QCoreApplication app(argc, argv);
}

// Keeps the data folder choice of a test from leaking into the next.
class TDataDirGuard {
public:
    // Whether the variable was set is kept apart from its value, because an unset variable and an
    // empty one both give an empty qgetenv result.
    TDataDirGuard() : m_override(DataDirectoryOverride()), m_env(qgetenv("LZJXC_DATA_DIR")), m_hadEnv(qEnvironmentVariableIsSet("LZJXC_DATA_DIR")) {}
    ~TDataDirGuard()
    {
        // Restores the override and either puts the old variable back or unsets it, so a test that
        // set it leaves nothing for the next.
        SetDataDirectoryOverride(m_override);
        if (m_hadEnv)
            qputenv("LZJXC_DATA_DIR", m_env);
        else
            qunsetenv("LZJXC_DATA_DIR");
    }

private:
    QString m_override;
    QByteArray m_env;
    bool m_hadEnv;
};

} // namespace

// ---------------------------------------------------------------- GBK text

TEST(TextCodec, GbkBytesOfChinese)
{
    // Each Chinese character becomes two bytes and ASCII stays one byte, so the two strings give 4
    // and 6 + 3 bytes.
    EXPECT_EQ(ToGbk(QStringLiteral("岚舟")), QByteArray("\xE1\xB0\xD6\xDB"));
    EXPECT_EQ(ToGbk(QStringLiteral("进销存abc")), QByteArray("\xBD\xF8\xCF\xFA\xB4\xE6" "abc"));
    EXPECT_EQ(FromGbk(QByteArray("\xE1\xB0\xD6\xDB")), QStringLiteral("岚舟"));
    // Outside GBK: GB18030 still keeps it (four bytes) instead of turning it into '?'.
    const QString rare = QString::fromUcs4(U"\U00020000");
    EXPECT_EQ(ToGbk(rare).size(), 4);
    // The round trip proves the four bytes decode back to the same code point, not just that four
    // bytes were produced.
    EXPECT_EQ(FromGbk(ToGbk(rare)), rare);
}

TEST(TextCodec, Utf8OrGbk)
{
    const QString text = QStringLiteral("服务器\n5432");
    // Plain UTF-8, GBK and UTF-8 with a byte order mark all give the same text; the mark is
    // dropped.
    EXPECT_EQ(FromUtf8OrGbk(text.toUtf8()), text);
    EXPECT_EQ(FromUtf8OrGbk(ToGbk(text)), text);
    EXPECT_EQ(FromUtf8OrGbk(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
    // A UTF-8 sequence cut off at the end is not valid UTF-8.
    EXPECT_EQ(FromUtf8OrGbk(QByteArray("ab\xE5\xB2")), FromGbk(QByteArray("ab\xE5\xB2")));
}

// ---------------------------------------------------------------- scrambling

TEST(Scramble, FixedMasksByPosition)
{
    // Stored cfg.ini files depend on these exact values: the first byte uses the key's
    // second letter, the tenth byte its first, the eleventh its second again.
    const QByteArray zeros(12, '\0');
    EXPECT_EQ(ScrambleText(zeros), QByteArray("\x07\x04\x08\x01\x07\x04\x07\x01\x01\x04\x07\x04", 12));
    EXPECT_EQ(ScrambleText("abc"), QByteArray("ffk"));
    // Empty input gives empty output, so an empty setting is stored as an empty value.
    EXPECT_TRUE(ScrambleText(QByteArray()).isEmpty());
}

TEST(Scramble, RoundTripsAndChangesEveryByte)
{
    // Covers empty text, blanks at both ends, characters that mean something in an ini line, a
    // whole connection string and all printable ASCII.
    const QString texts[] = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("岚舟进销存管理系统"),
        QStringLiteral("  spaces at both ends  "),
        QStringLiteral("a=b;c#d\"e'f[g]"),
        QStringLiteral("Provider=PostgreSQL;Data Source=服务器;Port=5432;Password= p;w "),
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz~!@$%^&*()_+`-={}|:<>?,./"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray plain = ToGbk(text);
        // ScrambleString encodes to GBK first, so its length is the GBK length: the nine Chinese
        // characters here give 18 bytes.
        const QByteArray scrambled = ScrambleString(text);
        ASSERT_EQ(scrambled.size(), plain.size());
        // No byte keeps its plain value, so not even a blank stays readable in the file.
        for (qsizetype n = 0; n < plain.size(); ++n)
            EXPECT_NE(scrambled[n], plain[n]) << "byte " << n;
        EXPECT_EQ(UnscrambleString(scrambled), text);
        // Scrambling twice returns the input, so one function serves both directions at the byte
        // level.
        EXPECT_EQ(ScrambleText(ScrambleText(plain)), plain);
        // Printable text never turns into a line break, so it can live in an ini line.
        EXPECT_FALSE(scrambled.contains('\n') || scrambled.contains('\r'));
    }
}

// ---------------------------------------------------------------- ini file

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("cfg.ini"));
    }
};

TEST_F(IniFileTest, RawValuesRoundTripByteForByte)
{
    // Each value would break a naive ini parser: blanks at the ends, extra '=', comment markers,
    // quotes, brackets and control bytes; the scrambled password and the run of bytes 0x80 to 0xFF
    // check that raw bytes are never reinterpreted as text.
    QList<QByteArray> values = {
        QByteArray(),
        QByteArray("  leading and trailing  "),
        QByteArray("a=b=c"),
        QByteArray(";not a comment"),
        QByteArray("#not a comment"),
        QByteArray("\"quoted\" 'single'"),
        QByteArray("[not a section]"),
        QByteArray("tab\there\x01\x7f"),
        ScrambleString(QStringLiteral(" 密码=;# ")),
    };
    QByteArray high;
    for (int c = 0x80; c <= 0xFF; ++c)
        high += char(c);
    values << high;

    TIniFile ini(path);
    // n % 3 spreads the ten values over sections s0 to s2, so writes interleave between sections;
    // k4, for example, goes to s1.
    for (int n = 0; n < values.size(); ++n)
        ini.WriteRaw(QStringLiteral("s%1").arg(n % 3), QStringLiteral("k%1").arg(n), values[n]);
    ini.Save();

    // A second TIniFile reads the saved file, so the check covers Save and parsing together, not
    // the first object's memory.
    TIniFile again(path);
    for (int n = 0; n < values.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(again.ValueExists(QStringLiteral("s%1").arg(n % 3), QStringLiteral("k%1").arg(n)));
        // The default "missing" differs from every value, so even the empty value must really be
        // found to pass.
        EXPECT_EQ(again.ReadRaw(QStringLiteral("s%1").arg(n % 3), QStringLiteral("k%1").arg(n), "missing"), values[n]);
    }
}

TEST_F(IniFileTest, EditsKeepLayoutAndWriteCrLf)
{
    // A hand-made file with LF endings, a comment, blanks around '=', a line without '=' and a
    // blank line before the next section.
    WriteAll(path, "; made by hand\n"
                   "[DB]\n"
                   "Server = old\n"
                   "junk line\n"
                   "Port=1\n"
                   "\n"
                   "[Other]\n"
                   "x=1\n");
    TIniFile ini(path);
    // Lookups ignore case, so "db"/"server" updates the existing "[DB]" line and keeps its
    // spelling; the new key lands after the section's last entry but before its blank line, the
    // new section is appended after a blank line, and Save writes every line with CR LF.
    ini.WriteString(QStringLiteral("db"), QStringLiteral("server"), QStringLiteral("new"));
    ini.WriteInteger(QStringLiteral("db"), QStringLiteral("added"), 7);
    ini.WriteBool(QStringLiteral("Login"), QStringLiteral("flag"), true);
    ini.Save();
    EXPECT_EQ(ReadAll(path), QByteArray("; made by hand\r\n"
                                        "[DB]\r\n"
                                        "Server =new\r\n" // the blank after "=" belonged to the old value
                                        "junk line\r\n"
                                        "Port=1\r\n"
                                        "added=7\r\n"
                                        "\r\n"
                                        "[Other]\r\n"
                                        "x=1\r\n"
                                        "\r\n"
                                        "[Login]\r\n"
                                        "flag=1\r\n"));

    // Deleting with yet another spelling still finds the key, and a read then falls back to the
    // default -1.
    ini.DeleteKey(QStringLiteral("DB"), QStringLiteral("PORT"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("db"), QStringLiteral("port")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("db"), QStringLiteral("port"), -1), -1);
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndFirstMatchWins)
{
    // Of two sections spelled [Db] and [db] only the first is searched, so "other" in the second
    // is never seen; a key above every section is reached with an empty section name.
    WriteAll(path, "top=0\r\n[Db]\r\nKey=first\r\nkey=second\r\n[db]\r\nkey=third\r\nother=x\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DB"), QStringLiteral("KEY")), QStringLiteral("first"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("db"), QStringLiteral("other")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("dB")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("none")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("none"), QStringLiteral("key"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(ini.ReadRaw(QString(), QStringLiteral("top")), QByteArray("0"));
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    // ReadInteger trims blanks (" 42 " gives 42) and accepts only decimal, so "abc", "", "0x10"
    // and a missing key give the default 99; ReadBool gives its default for those same keys and
    // true for any nonzero number, -3 included.
    WriteAll(path, "[s]\r\none=1\r\nzero=0\r\nneg=-3\r\nspaced= 42 \r\ntext=abc\r\nempty=\r\nhex=0x10\r\n");
    TIniFile ini(path);
    const QString s = QStringLiteral("s");
    struct Case { const char* key; int asInt; bool asBoolDefFalse; bool asBoolDefTrue; };
    const Case cases[] = {
        {"one", 1, true, true},       {"zero", 0, false, false},   {"neg", -3, true, true},
        {"spaced", 42, true, true},   {"text", 99, false, true},   {"empty", 99, false, true},
        {"hex", 99, false, true},     {"missing", 99, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ini.ReadInteger(s, QLatin1String(c.key), 99), c.asInt);
        EXPECT_EQ(ini.ReadBool(s, QLatin1String(c.key), false), c.asBoolDefFalse);
        EXPECT_EQ(ini.ReadBool(s, QLatin1String(c.key), true), c.asBoolDefTrue);
    }
}

TEST_F(IniFileTest, LineBreakInValueIsRefused)
{
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("ok"));
    // The value is refused with EqdError before anything is stored, so the earlier "ok" is still
    // read back afterwards.
    ExpectEqdError([&] { ini.WriteRaw(QStringLiteral("s"), QStringLiteral("k"), "a\nb"); },
                   QStringLiteral("设置值不能包含换行符"));
    ExpectEqdError([&] { ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("a\r")); },
                   QStringLiteral("设置值不能包含换行符"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("ok"));
}

TEST_F(IniFileTest, GbkAndUtf8BomFiles)
{
    // Written by Notepad on a Chinese Windows: GBK, CR LF.
    WriteAll(path, QByteArray("[db]\r\nmssqlServer=") + ToGbk(QStringLiteral("岚舟服务器")) + "\r\n");
    TIniFile gbk(path);
    EXPECT_EQ(gbk.ReadString(QStringLiteral("db"), QStringLiteral("mssqlServer")), QStringLiteral("岚舟服务器"));
    gbk.WriteString(QStringLiteral("db"), QStringLiteral("mssqlDb"), QStringLiteral("账套"));
    // A file read as GBK is written back in GBK, so the new value appears as GBK bytes and the
    // file keeps one encoding.
    gbk.Save();
    EXPECT_TRUE(ReadAll(path).contains(ToGbk(QStringLiteral("账套"))));

    // Newer Notepad saves UTF-8; with a byte order mark the file stays UTF-8.
    WriteAll(path, QByteArray("\xEF\xBB\xBF[db]\r\nmssqlServer=") + QStringLiteral("岚舟").toUtf8() + "\r\n");
    TIniFile utf8(path);
    EXPECT_EQ(utf8.ReadString(QStringLiteral("db"), QStringLiteral("mssqlServer")), QStringLiteral("岚舟"));
    utf8.WriteString(QStringLiteral("db"), QStringLiteral("mssqlDb"), QStringLiteral("账套"));
    utf8.Save();
    const QByteArray saved = ReadAll(path);
    // With a byte order mark the mark is kept at the start and the new line is written in UTF-8.
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF[db]\r\n"));
    EXPECT_TRUE(saved.contains(QStringLiteral("mssqlDb=账套\r\n").toUtf8()));
}

TEST_F(IniFileTest, SaveFailureIsReported)
{
    // A plain file named "plain" stands where the folder must be, so Save cannot create cfg.ini
    // and has to throw instead of dropping the settings.
    WriteAll(dir.filePath(QStringLiteral("plain")), "x");
    TIniFile ini(dir.filePath(QStringLiteral("plain/cfg.ini")));
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_THROW(ini.Save(), EqdError);
}

// ---------------------------------------------------------------- data folder

TEST(DataDir, ResolutionOrder)
{
    TDataDirGuard guard;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString program = tmp.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    const QString fromEnv = tmp.filePath(QStringLiteral("env/data"));
    const QString fromOption = tmp.filePath(QStringLiteral("option/data"));

    qputenv("LZJXC_DATA_DIR", QFile::encodeName(fromEnv));
    // The override set in code wins over LZJXC_DATA_DIR, which wins over the program folder; the
    // chosen folder is created, and CfgIniPath and DefaultDatabasePath follow it.
    SetDataDirectoryOverride(fromOption);
    EXPECT_EQ(DataDirectoryFor(program), fromOption);
    EXPECT_TRUE(QFileInfo(fromOption).isDir()); // created
    EXPECT_EQ(CfgIniPath(), fromOption + QStringLiteral("/cfg.ini"));
    EXPECT_EQ(DefaultDatabasePath(), fromOption + QStringLiteral("/qdjxc32.db"));

    SetDataDirectoryOverride(QString());
    EXPECT_EQ(DataDirectoryFor(program), fromEnv);
    EXPECT_TRUE(QFileInfo(fromEnv).isDir());

    qunsetenv("LZJXC_DATA_DIR");
    EXPECT_EQ(DataDirectoryFor(program), program);
    // The program folder is tested by writing to it, and the empty listing shows the probe was
    // removed again.
    EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "the write probe must not stay behind";

    // Without an argument the folder of the running application is used, or the current folder
    // when no QCoreApplication exists, made absolute and cleaned.
    const QString expected = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    EXPECT_EQ(DataDirectory(), QDir::cleanPath(QFileInfo(expected).absoluteFilePath()));
}

TEST(DataDir, RelativeOverrideBecomesAbsolute)
{
    TDataDirGuard guard;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    // A relative override is resolved against the current folder and "./" is dropped; the old
    // current folder is restored before checking so a failed check cannot leave it changed.
    SetDataDirectoryOverride(QStringLiteral("rel/./dir"));
    const QString got = DataDirectory();
    QDir::setCurrent(old);
    EXPECT_EQ(got, QDir(tmp.path()).canonicalPath() + QStringLiteral("/rel/dir"));
}

TEST(DataDir, UnusableProgramFolderFallsBackToUserData)
{
    TDataDirGuard guard;
    SetDataDirectoryOverride(QString());
    qunsetenv("LZJXC_DATA_DIR");
    QStandardPaths::setTestModeEnabled(true); // keeps the real user folder untouched
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The program folder does not exist, so the user data location with "lzjxc" appended is used,
    // and the missing program path is not created.
    const QString got = DataDirectoryFor(tmp.filePath(QStringLiteral("no/such/program/dir")));
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lzjxc");
    // Test mode stays on until the expected path is computed, so both paths come from the same
    // test location.
    QStandardPaths::setTestModeEnabled(false);
    EXPECT_EQ(got, QDir::cleanPath(expected));
    EXPECT_TRUE(QFileInfo(got).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("no"))));
}

// Before, a start where no folder could be written ended at once ("无法创建数据目录").
TEST(DataDir, NoWritableFolderStillGivesOneToReadFrom)
{
    TDataDirGuard guard;
    SetDataDirectoryOverride(QString());
    qunsetenv("LZJXC_DATA_DIR");
    const QByteArray oldXdg = qgetenv("XDG_DATA_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A user folder under a plain file can never be made, even by root.
    WriteAll(tmp.filePath(QStringLiteral("blocker")), "x");
    // XDG_DATA_HOME is pointed under a plain file, so the user folder can never be created either.
    qputenv("XDG_DATA_HOME", QFile::encodeName(tmp.filePath(QStringLiteral("blocker/share"))));
    QString got;
    EXPECT_NO_THROW(got = DataDirectoryFor(QStringLiteral("/proc/1"))); // a folder nobody can write
    if (hadXdg)
        qputenv("XDG_DATA_HOME", oldXdg);
    else
        qunsetenv("XDG_DATA_HOME");
    // Even when nothing can be created, DataDirectoryFor does not throw and still returns the user
    // folder path.
    EXPECT_EQ(got, tmp.filePath(QStringLiteral("blocker/share/lzjxc")));

    // An explicit override is returned as given even when it cannot be written;
    // DataDirectoryWritable reports that separately.
    SetDataDirectoryOverride(QStringLiteral("/proc/1"));
    EXPECT_EQ(DataDirectory(), QStringLiteral("/proc/1"));
    EXPECT_FALSE(DataDirectoryWritable());
    SetDataDirectoryOverride(tmp.path());
    EXPECT_TRUE(DataDirectoryWritable());
}

// ---------------------------------------------------------------- settings

class ConfigerTest : public ::testing::Test {
protected:
    // Built before SetUp changes the override and destroyed after the test, so each test's data
    // folder choice is undone.
    TDataDirGuard guard;
    QTemporaryDir dir;
    QString path;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("cfg.ini"));
        // Points the data folder at the temporary folder, so DefaultDatabasePath and the pathless
        // LastLoginId calls land there.
        SetDataDirectoryOverride(dir.path());
    }
};

TEST_F(ConfigerTest, DefaultsWithoutFile)
{
    TConfiger cfg(path);
    EXPECT_EQ(cfg.providerIdx, TConfiger::ProviderFile);
    EXPECT_TRUE(cfg.defaultCon);
    EXPECT_EQ(cfg.mssqlPort, 5432);
    EXPECT_FALSE(cfg.SmartConnect);
    for (const QString* s : {&cfg.mssqlServer, &cfg.mssqlDb, &cfg.mssqlUser, &cfg.mssqlPw, &cfg.jetfile,
                             &cfg.jetUser, &cfg.jetPw, &cfg.dipUrl, &cfg.dipUser})
        EXPECT_TRUE(s->isEmpty());
    // With no file the default file database path makes up the connection string, and Persist
    // Security Info is True.
    EXPECT_EQ(cfg.GetConnectionString(),
              QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=True").arg(DefaultDatabasePath()));
    EXPECT_TRUE(TConfiger::LastLoginId(path).isEmpty());
    EXPECT_FALSE(QFile::exists(path)) << "reading must not create the file";
}

TEST_F(ConfigerTest, SaveAndReadBackEveryField)
{
    TConfiger cfg(path);
    cfg.mssqlServer = QStringLiteral("db.岚舟.lan");
    cfg.mssqlPort = 6543;
    cfg.mssqlDb = QStringLiteral("账套 2024");
    cfg.mssqlUser = QStringLiteral("管理员");
    cfg.mssqlPw = QStringLiteral(" p=w#\"'密码 ");
    cfg.jetfile = QStringLiteral("/数据/账本 a=b.db");
    cfg.jetUser = QStringLiteral("u");
    cfg.jetPw = QStringLiteral("  ");
    cfg.dipUrl = QStringLiteral("http://dip.example/conn");
    cfg.dipUser = QStringLiteral("张三");
    cfg.providerIdx = 0;
    cfg.defaultCon = false;
    cfg.SmartConnect = true;
    cfg.Save();

    const QByteArray file = ReadAll(path);
    // The password and the connection string are stored scrambled, so neither appears as plain
    // text.
    EXPECT_FALSE(file.contains(ToGbk(QStringLiteral("密码")))) << "password stored readable";
    EXPECT_FALSE(file.contains("Provider=")) << "connection string stored readable";
    // Keys in their fixed order, the connection string last.
    qsizetype last = -1;
    for (const char* key : {"mssqlServer=", "mssqlPort=6543", "mssqlDb=", "mssqlUser=", "mssqlPw=", "jetfile=",
                            "jetUser=u", "jetPw=", "dipUrl=", "dipUser=", "providerIdx=0", "defaultCon=0", "ConnStr="}) {
        const qsizetype at = file.indexOf(QByteArray(QByteArray("\r\n") + key));
        EXPECT_GT(at, last) << key;
        last = at;
    }

    TConfiger back(path);
    EXPECT_EQ(back.mssqlServer, cfg.mssqlServer);
    EXPECT_EQ(back.mssqlPort, 6543);
    EXPECT_EQ(back.mssqlDb, cfg.mssqlDb);
    EXPECT_EQ(back.mssqlUser, cfg.mssqlUser);
    EXPECT_EQ(back.mssqlPw, cfg.mssqlPw);
    EXPECT_EQ(back.jetfile, cfg.jetfile);
    EXPECT_EQ(back.jetUser, cfg.jetUser);
    EXPECT_EQ(back.jetPw, cfg.jetPw);
    EXPECT_EQ(back.dipUrl, cfg.dipUrl);
    EXPECT_EQ(back.dipUser, cfg.dipUser);
    EXPECT_EQ(back.providerIdx, 0);
    EXPECT_FALSE(back.defaultCon);
    // SmartConnect was set true yet reads back false: it is not carried through the file.
    EXPECT_FALSE(back.SmartConnect);
}

TEST_F(ConfigerTest, StoredConnectionStringPerProvider)
{
    struct Case { int provider; bool defaultCon; QString expected; };
    const QString defaultDb = dir.path() + QStringLiteral("/qdjxc32.db");
    // Provider 0 builds a PostgreSQL string from the server fields and keeps the password's
    // blanks; provider 1 builds an SQLite string from jetfile with its user and password.
    const Case cases[] = {
        {0, true, QStringLiteral("Provider=PostgreSQL;Data Source=srv;Port=5433;Initial Catalog=账套;User ID=sa;"
                                 "Password= 秘 密 ;Persist Security Info=False")},
        {1, false, QStringLiteral("Provider=SQLite;Data Source=/data/账本.db;User ID=ju;Password=jp;"
                                  "Persist Security Info=True")},
        // The default file database wins whatever jetfile holds.
        {1, true, QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=True").arg(defaultDb)},
    };
    for (const Case& c : cases) {
        // The trace value is provider × 10 + defaultCon, so the cases show as 0 + 1, 10 and 11.
        SCOPED_TRACE(c.provider * 10 + c.defaultCon);
        // Removing the file first keeps one case's stored values from carrying into the next.
        QFile::remove(path);
        TConfiger cfg(path);
        cfg.mssqlServer = QStringLiteral("srv");
        cfg.mssqlPort = 5433;
        cfg.mssqlDb = QStringLiteral("账套");
        cfg.mssqlUser = QStringLiteral("sa");
        cfg.mssqlPw = QStringLiteral(" 秘 密 ");
        cfg.jetfile = QStringLiteral("/data/账本.db");
        cfg.jetUser = QStringLiteral("ju");
        cfg.jetPw = QStringLiteral("jp");
        cfg.providerIdx = c.provider;
        cfg.defaultCon = c.defaultCon;
        cfg.Save();
        EXPECT_EQ(cfg.GetConnectionString(), c.expected);
        // Reading the file back must give the same string, so the stored ConnStr matches the one
        // built in memory.
        EXPECT_EQ(TConfiger(path).GetConnectionString(), c.expected);
    }
}

TEST_F(ConfigerTest, DipProviderStoresNoConnectionString)
{
    TConfiger cfg(path);
    cfg.mssqlServer = QStringLiteral("srv");
    cfg.providerIdx = 0;
    cfg.Save();
    cfg.providerIdx = 2;
    cfg.Save();
    TIniFile ini(path);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("db"), QStringLiteral("ConnStr")));
    // Saving with provider 2 after provider 0 leaves ConnStr present but empty, rather than
    // deleting the key or keeping the old string.
    EXPECT_TRUE(ini.ReadRaw(QStringLiteral("db"), QStringLiteral("ConnStr")).isEmpty());
}

TEST_F(ConfigerTest, SemicolonInConnectionValueIsRefused)
{
    TConfiger cfg(path);
    cfg.mssqlServer = QStringLiteral("srv");
    cfg.Save();
    const QByteArray before = ReadAll(path);

    struct Case { int provider; QString TConfiger::*field; QString message; };
    const Case cases[] = {
        {0, &TConfiger::mssqlPw, QStringLiteral("密码不能包含分号(;)")},
        {1, &TConfiger::jetPw, QStringLiteral("密码不能包含分号(;)")},
        {0, &TConfiger::mssqlServer, QStringLiteral("服务器名不能包含分号(;)")},
        {0, &TConfiger::mssqlDb, QStringLiteral("数据库名不能包含分号(;)")},
        {0, &TConfiger::mssqlUser, QStringLiteral("用户名不能包含分号(;)")},
        {1, &TConfiger::jetfile, QStringLiteral("数据库文件名不能包含分号(;)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TConfiger edit(path);
        edit.providerIdx = c.provider;
        // The member pointer lets one loop set whichever field the case names; the case's provider
        // decides which fields are checked.
        edit.*c.field = QStringLiteral("a;b");
        ExpectEqdError([&] { edit.Save(); }, c.message);
        // The file is unchanged after a refused Save, so every check runs before anything is
        // written.
        EXPECT_EQ(ReadAll(path), before);
    }

    // Values the chosen provider does not use are not checked.
    TConfiger dip(path);
    dip.providerIdx = 2;
    dip.mssqlPw = QStringLiteral("a;b");
    EXPECT_NO_THROW(dip.Save());
}

TEST_F(ConfigerTest, LastLoginIdSurvivesALaterSave)
{
    // This object read the file before the login id existed; its later Save must keep the id
    // written meanwhile.
    TConfiger cfg(path); // read before the login id is written
    TConfiger::SetLastLoginId(QStringLiteral("老王 01"), path);
    EXPECT_EQ(TConfiger::LastLoginId(path), QStringLiteral("老王 01"));
    cfg.mssqlServer = QStringLiteral("srv");
    cfg.Save();
    EXPECT_EQ(TConfiger::LastLoginId(path), QStringLiteral("老王 01"));
    EXPECT_EQ(TConfiger(path).mssqlServer, QStringLiteral("srv"));

    // Without a path the data folder's cfg.ini is used.
    TConfiger::SetLastLoginId(QStringLiteral("x"));
    EXPECT_EQ(TConfiger::LastLoginId(), QStringLiteral("x"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("cfg.ini"))));
}

TEST_F(ConfigerTest, ReadsWindowsMadeGbkFile)
{
    // Key names in other letter cases, GBK values, scrambled password, jetfile and ConnStr, plus a
    // [login] section, as a file from Windows would hold.
    const QByteArray file = QByteArray("[DB]\r\n"
                                       "PROVIDERIDX=1\r\n"
                                       "defaultcon=0\r\n"
                                       "MsSqlServer=")
                            + ToGbk(QStringLiteral("总部服务器")) + "\r\n"
                            + "mssqlport=15432\r\n"
                            + "mssqlPw=" + ScrambleString(QStringLiteral("岚舟 =;#")) + "\r\n"
                            + "jetfile=" + ScrambleString(QStringLiteral("D:\\账本\\qdjxc32.db")) + "\r\n"
                            + "jetUser=" + ToGbk(QStringLiteral("会计")) + "\r\n"
                            + "ConnStr=" + ScrambleString(QStringLiteral("Provider=SQLite;Data Source=D:\\x.db")) + "\r\n"
                            + "\r\n[login]\r\nlastloginid=" + ToGbk(QStringLiteral("出纳")) + "\r\n";
    WriteAll(path, file);
    TConfiger cfg(path);
    EXPECT_EQ(cfg.providerIdx, 1);
    EXPECT_FALSE(cfg.defaultCon);
    EXPECT_EQ(cfg.mssqlServer, QStringLiteral("总部服务器"));
    EXPECT_EQ(cfg.mssqlPort, 15432);
    EXPECT_EQ(cfg.mssqlPw, QStringLiteral("岚舟 =;#"));
    EXPECT_EQ(cfg.jetfile, QStringLiteral("D:\\账本\\qdjxc32.db"));
    EXPECT_EQ(cfg.jetUser, QStringLiteral("会计"));
    // For provider 1 with defaultCon 0 the stored ConnStr is returned as it is, not rebuilt from
    // jetfile.
    EXPECT_EQ(cfg.GetConnectionString(), QStringLiteral("Provider=SQLite;Data Source=D:\\x.db"));
    EXPECT_EQ(TConfiger::LastLoginId(path), QStringLiteral("出纳"));
}

TEST_F(ConfigerTest, UnknownProviderReadsAsFile)
{
    // A provider index outside the known ones reads back as the file provider.
    WriteAll(path, "[db]\r\nproviderIdx=7\r\n");
    EXPECT_EQ(TConfiger(path).providerIdx, TConfiger::ProviderFile);
}

// ---------------------------------------------------------------- DIP fetch

namespace {

// Answers each request on 127.0.0.1 with a fixed response; runs in the test's thread and is
// served by the event loop the fetch runs while it waits.
class TTinyHttpServer {
public:
    explicit TTinyHttpServer(QByteArray body, int status = 200, bool answer = true)
        : m_body(std::move(body)), m_status(status), m_answer(answer)
    {
        // Port 0 lets the system pick a free port; Url reads the chosen one back.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Each socket gets its own buffer that collects data over several readyRead calls
                // until the header's blank line arrives; with answer false the server never
                // replies, which makes the fetch time out.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0 || !m_answer)
                        return;
                    // Only the request line, up to the first CR LF, is recorded.
                    requests << buffer->left(buffer->indexOf("\r\n"));
                    socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(m_status) + " X\r\n"
                                  + "Content-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    // Connection: close with a disconnect lets the client read the body to its
                    // end.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString Url(const QString& path = QStringLiteral("/dip")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QList<QByteArray> requests; // request lines

private:
    QTcpServer m_server;
    QByteArray m_body;
    int m_status;
    bool m_answer;
};

const QString kDipFailure = QStringLiteral("无法获得DIP连接信息,请检查网络是否畅通.");

} // namespace

TEST(DipFetch, FiveLinesGiveConnectionString)
{
    EnsureApp();
    const QString expected = QStringLiteral("Provider=PostgreSQL;Data Source=10.0.0.5;Port=5432;"
                                            "Initial Catalog=账套;User ID=dipuser;Password=s3 cret;"
                                            "Persist Security Info=True");
    // The same five lines as UTF-8 with CR LF, as UTF-8 with LF and no final break, and as GBK;
    // line by line they give the host, port, user, password and catalog.
    const QByteArray bodies[] = {
        QStringLiteral("10.0.0.5\r\n5432\r\ndipuser\r\ns3 cret\r\n账套\r\n").toUtf8(),
        QStringLiteral("10.0.0.5\n5432\ndipuser\ns3 cret\n账套").toUtf8(),
        ToGbk(QStringLiteral("10.0.0.5\r\n5432\r\ndipuser\r\ns3 cret\r\n账套")),
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toHex().toStdString());
        TTinyHttpServer server(body);
        TRecordingPrompter prompter;
        TPrompterScope scope(&prompter);
        EXPECT_EQ(FetchDipConnection(server.Url(), QStringLiteral("张三 a&b")), expected);
        EXPECT_TRUE(prompter.infos.isEmpty());
        ASSERT_EQ(server.requests.size(), 1);
        // The user name is percent-encoded, the blank as %20 and '&' as %26, so it stays one query
        // value.
        EXPECT_EQ(server.requests[0], QByteArray("GET /dip?user=%E5%BC%A0%E4%B8%89%20a%26b HTTP/1.1"));
    }
}

TEST(DipFetch, OtherShapesGiveEmptyWithoutMessage)
{
    EnsureApp();
    // Anything but exactly five lines gives an empty result with no message, unlike a network
    // failure, which shows one.
    const QByteArray bodies[] = {
        "a\r\nb\r\nc\r\nd\r\n",             // four lines
        "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n",   // six lines
        "a\nb\nc\nd\ne\n\n",                // a second line end makes a sixth, empty line
        "",
    };
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        TTinyHttpServer server(body);
        TRecordingPrompter prompter;
        TPrompterScope scope(&prompter);
        EXPECT_EQ(FetchDipConnection(server.Url(), QStringLiteral("u")), QString());
        EXPECT_EQ(server.requests.size(), 1);
        EXPECT_TRUE(prompter.infos.isEmpty());
        EXPECT_TRUE(prompter.others.isEmpty());
    }
}

TEST(DipFetch, FailedRequestsShowTheMessage)
{
    EnsureApp();
    const QByteArray five = "a\nb\nc\nd\ne\n";

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // The probe closes at the end of the block, leaving a port that nothing listens on.
        closedPort = probe.serverPort();
    }
    {
        SCOPED_TRACE("nothing listening");
        TRecordingPrompter prompter;
        TPrompterScope scope(&prompter);
        EXPECT_EQ(FetchDipConnection(QStringLiteral("http://127.0.0.1:%1/dip").arg(closedPort), QStringLiteral("u")),
                  QString());
        EXPECT_EQ(prompter.infos, QStringList{kDipFailure});
    }
    {
        SCOPED_TRACE("HTTP error status with a five-line body");
        // An error status fails the fetch even though the body has five lines.
        TTinyHttpServer server(five, 500);
        TRecordingPrompter prompter;
        TPrompterScope scope(&prompter);
        EXPECT_EQ(FetchDipConnection(server.Url(), QStringLiteral("u")), QString());
        EXPECT_EQ(prompter.infos, QStringList{kDipFailure});
    }
    {
        SCOPED_TRACE("no answer within the time limit");
        TTinyHttpServer server(five, 200, false);
        TRecordingPrompter prompter;
        TPrompterScope scope(&prompter);
        // The third argument limits the wait to 300 ms, so the unanswered request ends quickly.
        EXPECT_EQ(FetchDipConnection(server.Url(), QStringLiteral("u"), 300), QString());
        EXPECT_EQ(prompter.infos, QStringList{kDipFailure});
    }
    {
        SCOPED_TRACE("no address configured");
        TRecordingPrompter prompter;
        TPrompterScope scope(&prompter);
        // An empty address is reported with the same message as a network failure.
        EXPECT_EQ(FetchDipConnection(QString(), QStringLiteral("u")), QString());
        EXPECT_EQ(prompter.infos, QStringList{kDipFailure});
    }
}

TEST_F(ConfigerTest, DipProviderFetchesWithStoredAddressAndUser)
{
    EnsureApp();
    TTinyHttpServer server("h\n1\nl\np\nd\n");
    TConfiger cfg(path);
    cfg.providerIdx = 2;
    cfg.dipUrl = server.Url(QStringLiteral("/conn.php"));
    cfg.dipUser = QStringLiteral("shop1");
    cfg.Save();
    TConfiger back(path);
    // With provider 2, GetConnectionString fetches from the stored dipUrl for the stored dipUser
    // and builds the string from the five lines, h, 1, l, p and d.
    EXPECT_EQ(back.GetConnectionString(), QStringLiteral("Provider=PostgreSQL;Data Source=h;Port=1;Initial Catalog=d;"
                                                         "User ID=l;Password=p;Persist Security Info=True"));
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0], QByteArray("GET /conn.php?user=shop1 HTTP/1.1"));
}
