/*
 * Reads the connection settings from section [db] of an ini file, turns them into a connection
 * string and writes them back, with passwords, the database file name and the finished string
 * passed through ScrambleString/UnscrambleString. The constructor loads everything once. Apply
 * checks and builds the string before it touches the file, then reloads the file from disk, writes
 * every key and keeps the result in memory; Save adds the write to disk. GetConnectionString picks
 * its source from providerIdx at call time, and for DIP it asks an HTTP service through
 * FetchDipConnection on every call.
 */
#include "Configer.h"

#include "Errors.h"
#include "Prompter.h"
#include "TextCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// Section and key names shared by the reading and writing paths; [Login]/LastLoginId belongs to
// the static helpers, which keep it apart from the [db] settings.
const QString kDb = QStringLiteral("db");
const QString kLogin = QStringLiteral("Login");
const QString kLastLoginId = QStringLiteral("LastLoginId");
const QString kConnStr = QStringLiteral("ConnStr");

// Runs before any string is built, so the first offending value in the caller's order picks the
// message.
void RejectSemicolon(const QString& value, const QString& what)
{
    if (value.contains(QLatin1Char(';')))
        throw EqdError(QStringLiteral("%1不能包含分号(;)").arg(what));
}

} // namespace

TConfiger::TConfiger(const QString& iniPath) : ini(iniPath) { Load(); }

void TConfiger::Load()
{
    // Without settings the program starts on its own database file, so that a first start
    // reaches the login instead of a connection failure.
    providerIdx = ini.ReadInteger(kDb, QStringLiteral("providerIdx"), ProviderFile);
    // Any value outside 0..2 read from a hand-edited file (for example 7 or -1) falls back to the
    // file database, so the switches further down only ever see the three known providers.
    if (providerIdx < ProviderServer || providerIdx > ProviderDip)
        providerIdx = ProviderFile;
    defaultCon = ini.ReadBool(kDb, QStringLiteral("defaultCon"), true);
    mssqlServer = ini.ReadString(kDb, QStringLiteral("mssqlServer"));
    mssqlPort = ini.ReadInteger(kDb, QStringLiteral("mssqlPort"), 5432);
    mssqlDb = ini.ReadString(kDb, QStringLiteral("mssqlDb"));
    mssqlUser = ini.ReadString(kDb, QStringLiteral("mssqlUser"));
    // These three values are read raw and unscrambled; the other values are plain strings.
    mssqlPw = UnscrambleString(ini.ReadRaw(kDb, QStringLiteral("mssqlPw")));
    jetfile = UnscrambleString(ini.ReadRaw(kDb, QStringLiteral("jetfile")));
    jetUser = ini.ReadString(kDb, QStringLiteral("jetUser"));
    jetPw = UnscrambleString(ini.ReadRaw(kDb, QStringLiteral("jetPw")));
    dipUrl = ini.ReadString(kDb, QStringLiteral("dipUrl"));
    dipUser = ini.ReadString(kDb, QStringLiteral("dipUser"));
}

QString TConfiger::BuildConnectionString() const
{
    // ProviderDip reaches default and stores an empty ConnStr, because its parameters come from
    // the service when GetConnectionString runs.
    switch (providerIdx) {
    case ProviderServer:
        RejectSemicolon(mssqlServer, QStringLiteral("服务器名"));
        RejectSemicolon(mssqlDb, QStringLiteral("数据库名"));
        RejectSemicolon(mssqlUser, QStringLiteral("用户名"));
        RejectSemicolon(mssqlPw, QStringLiteral("密码"));
        // One multi-argument arg call fills %1..%5 in a single pass, so a '%' inside a value is
        // not substituted again. Example: server db1, port 5432, database shop, user u, password p
        // gives "...Data Source=db1;Port=5432;Initial Catalog=shop;User ID=u;Password=p;...".
        return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;"
                              "Password=%5;Persist Security Info=False")
            .arg(mssqlServer, QString::number(mssqlPort), mssqlDb, mssqlUser, mssqlPw);
    case ProviderFile:
        RejectSemicolon(jetfile, QStringLiteral("数据库文件名"));
        RejectSemicolon(jetUser, QStringLiteral("用户名"));
        RejectSemicolon(jetPw, QStringLiteral("密码"));
        // SQLite has no users or passwords; they are kept so the settings read back as entered.
        return QStringLiteral("Provider=SQLite;Data Source=%1;User ID=%2;Password=%3;Persist Security Info=True")
            .arg(jetfile, jetUser, jetPw);
    default:
        return {};
    }
}

void TConfiger::Save()
{
    // Apply throws before it writes anything for a value with ';', so ini.Save() is then never
    // reached.
    Apply();
    ini.Save();
}

void TConfiger::Apply()
{
    // Checked first so that a refused value leaves the file untouched.
    const QString connStr = BuildConnectionString();

    // Another part of the program may have written the file since it was read (the last
    // login id); start from what is on disk so that is not lost.
    ini.Reload();
    ini.WriteString(kDb, QStringLiteral("mssqlServer"), mssqlServer);
    ini.WriteInteger(kDb, QStringLiteral("mssqlPort"), mssqlPort);
    ini.WriteString(kDb, QStringLiteral("mssqlDb"), mssqlDb);
    ini.WriteString(kDb, QStringLiteral("mssqlUser"), mssqlUser);
    ini.WriteRaw(kDb, QStringLiteral("mssqlPw"), ScrambleString(mssqlPw));
    ini.WriteRaw(kDb, QStringLiteral("jetfile"), ScrambleString(jetfile));
    ini.WriteString(kDb, QStringLiteral("jetUser"), jetUser);
    ini.WriteRaw(kDb, QStringLiteral("jetPw"), ScrambleString(jetPw));
    ini.WriteString(kDb, QStringLiteral("dipUrl"), dipUrl);
    ini.WriteString(kDb, QStringLiteral("dipUser"), dipUser);
    ini.WriteInteger(kDb, QStringLiteral("providerIdx"), providerIdx);
    ini.WriteBool(kDb, QStringLiteral("defaultCon"), defaultCon);
    // This stored string is what GetConnectionString returns for a server database, and for a file
    // database when defaultCon is off.
    ini.WriteRaw(kDb, kConnStr, ScrambleString(connStr));
    SetClientAlias();
}

QString TConfiger::GetConnectionString()
{
    // With defaultCon set, jetfile and the stored string are ignored; the path is worked out again
    // from the current data folder on each call.
    if (providerIdx == ProviderFile && defaultCon)
        return QStringLiteral("Provider=SQLite;Data Source=%1;Persist Security Info=True")
            .arg(DefaultDatabasePath());
    // A network request on each call, with no caching; an empty result means the request failed or
    // the answer had the wrong shape.
    if (providerIdx == ProviderDip)
        return FetchDipConnection(dipUrl, dipUser);
    return UnscrambleString(ini.ReadRaw(kDb, kConnStr));
}

QString TConfiger::LastLoginId(const QString& iniPath)
{
    // Uses a TIniFile of its own, separate from any TConfiger's ini, which is why Apply reloads
    // the file before it writes.
    return TIniFile(iniPath).ReadString(kLogin, kLastLoginId);
}

void TConfiger::SetLastLoginId(const QString& id, const QString& iniPath)
{
    TIniFile file(iniPath);
    file.WriteString(kLogin, kLastLoginId, id);
    file.Save();
}

QString FetchDipConnection(const QString& url, const QString& user, int timeoutMs)
{
    const QString failure = QStringLiteral("无法获得DIP连接信息,请检查网络是否畅通.");
    // Without an application object no event loop can run, so the same failure message is shown as
    // for a network error.
    if (!QCoreApplication::instance()) {
        Prompter().Info(failure);
        return {};
    }

    // The user name is percent-encoded, so "a b&c" becomes "a%20b%26c" and cannot add query
    // parameters; url is used as given.
    const QString address =
        QStringLiteral("%1?user=%2").arg(url, QString::fromLatin1(QUrl::toPercentEncoding(user)));
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(address, QUrl::TolerantMode)};
    QNetworkReply* reply = manager.get(request); // owned by manager

    // The loop quits on the first of two events: the reply finishes or the single-shot timer
    // fires. ExcludeUserInputEvents keeps clicks and keys out while other events still run.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    // After a timeout the reply is still unfinished, so ok is false.
    bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (ok) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A reply with no status attribute counts as success; an HTTP answer must have a 2xx
        // status.
        ok = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
    }
    // Stops a timed-out request so that it does not run on after the function returns.
    if (!reply->isFinished())
        reply->abort();
    if (!ok) {
        Prompter().Info(failure);
        return {};
    }

    // Only one trailing line break is dropped, so "a\nb\nc\nd\ne\n" gives five lines while a blank
    // sixth line or a missing line gives empty without a message.
    QString text = FromUtf8OrGbk(reply->readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() != 5)
        return {};
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%5;User ID=%3;"
                          "Password=%4;Persist Security Info=True")
        .arg(lines[0], lines[1], lines[2], lines[3], lines[4]);
}
