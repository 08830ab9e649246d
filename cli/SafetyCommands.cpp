// Data safety: backup, restore, clearing and upgrade scripts.
#include "CliCommon.h"

#include "core/Backup.h"
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/TextCodec.h"
#include "data/Upgrade.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Backup and restore work on any database of the engine, also one that is not (yet) ours.
struct TPlainSession {
    // Four data-safety commands. backup and restore turn the file name into an absolute path, then
    // open a TPlainSession, which only opens the connection, so they also work on a database that
    // is not set up as business data. Each writes a one-row CSV summary. clear and upgrade-script
    // open a full TBizSession. clear needs exactly one of --business or --all plus --yes and lists
    // the row count for each cleared table. upgrade-script reads and decodes the script file, then
    // runs it with confirmations answered by --yes.
    explicit TPlainSession(const TCliOptions& o) { db.Open(CliConnectionString(o)); }
    TDatabase db;
    // Members are built in declaration order, so db exists before the scope that takes its address
    // and outlives it when the session is destroyed; console and prompts follow the same rule.
    TDatabaseScope scope{&db};
    TConsolePrompter console;
    TPrompterScope prompts{&console};
};

int Backup(const TCliOptions& o)
{
    // The path is resolved before connecting, so a relative --to is reported in full in the
    // output.
    const QString file = QFileInfo(o.Text(QStringLiteral("to"), true)).absoluteFilePath();
    TPlainSession session(o);
    BackupTo(file);
    OutUtf8(QStringLiteral("File,Bytes"));
    // The size is read after BackupTo returns, so it is the size of the file just written.
    OutUtf8(QStringLiteral("%1,%2").arg(CsvText(file)).arg(QFileInfo(file).size()));
    return 0;
}

int Restore(const TCliOptions& o)
{
    const QString file = QFileInfo(o.Text(QStringLiteral("from"), true)).absoluteFilePath();
    TPlainSession session(o);
    RestoreFrom(file, StderrProgress(QStringLiteral("恢复")));
    OutUtf8(QStringLiteral("File,Version"));
    // The version is read through the same connection after the restore.
    OutUtf8(QStringLiteral("%1,%2").arg(CsvText(file)).arg(DatabaseVersion(session.db)));
    return 0;
}

int Clear(const TCliOptions& o)
{
    const bool business = o.Flag(QStringLiteral("business"));
    const bool all = o.Flag(QStringLiteral("all"));
    // The test is true both when neither flag is given and when both are, and either case is
    // refused.
    if (business == all)
        throw EqdError(QStringLiteral("必须选择要清除的数据范围: --business 或 --all"));
    // Both checks come before the session opens, so a refused clear never connects to the
    // database.
    if (!o.Flag(QStringLiteral("yes")))
        throw EqdError(QStringLiteral("数据清除之后将不可恢复! 确认要清除时请加上 --yes"));
    TBizSession session(o);
    const auto counts = ClearData(all);
    OutUtf8(QStringLiteral("Table,Rows"));
    for (const auto& c : counts)
        OutUtf8(QStringLiteral("%1,%2").arg(c.first).arg(c.second));
    return 0;
}

int UpgradeScript(const TCliOptions& o)
{
    const QString path = o.Text(QStringLiteral("file"), true);
    QFile f(path);
    // The script is read before the session opens, so an unreadable file fails without connecting.
    if (!f.open(QIODevice::ReadOnly))
        throw EqdError(QStringLiteral("无法读取升级脚本 %1").arg(path));
    const QByteArray bytes = f.readAll();
    const QString script = FromUtf8OrGbk(bytes);
    TBizSession session(o);
    // Confirmations in the script are answered by --yes; without it they stop the script.
    TConsolePrompter answers(o.Flag(QStringLiteral("yes")));
    // This scope is created after the session's own, so during RunScript prompts go to answers
    // instead of the session console; it is destroyed first when the function returns.
    TPrompterScope scope(&answers);
    if (!RunScript(script, StderrProgress(QStringLiteral("升级")), o.Text(QStringLiteral("dir"), false)))
        throw EqdError(QStringLiteral("升级脚本没有执行, 数据库保持原样."));
    OutUtf8(QStringLiteral("File,Lines"));
    // Lines counts the parts split on '\n', so a trailing newline adds one: "a\nb\n" gives 3.
    OutUtf8(QStringLiteral("%1,%2").arg(CsvText(QFileInfo(path).absoluteFilePath())).arg(script.split(u'\n').size()));
    return 0;
}

const TCliCommandRegistrar kBackup(QStringLiteral("backup"), QStringLiteral("  backup --to FILE  把数据库备份到文件 (SQLite 在线备份, PostgreSQL 用 pg_dump)"), Backup);
const TCliCommandRegistrar kRestore(QStringLiteral("restore"),
                                    QStringLiteral("  restore --from FILE  用备份文件替换当前数据库 (先检查文件, 失败时数据库保持原样)"), Restore);
const TCliCommandRegistrar kClear(QStringLiteral("clear"),
                                  QStringLiteral("  clear --business|--all --yes  清除业务数据 (各类单据) 或所有数据 (含基础资料)"), Clear,
                                  {QStringLiteral("business"), QStringLiteral("all"), QStringLiteral("yes")});
const TCliCommandRegistrar kUpgradeScript(QStringLiteral("upgrade-script"),
                                          QStringLiteral("  upgrade-script --file SCRIPT [--dir DIR] [--yes]  执行升级脚本 (DIR: 旧数据库所在目录)"),
                                          UpgradeScript);
} // namespace
