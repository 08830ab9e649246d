/*
 * Stores the backup plan, runs the plan at exit, copies a database before a schema upgrade and
 * clears data, all through the connection from Database(). AutoBackup reads the settings, asks
 * AutoBackupDue whether the day qualifies, names the file with AutoBackupFileName and copies with
 * BackupTo. UpgradeOldDatabase copies the database beside itself before any schema step runs.
 * ClearData deletes the ClearedTables list in order inside one transaction.
 */
#include "Backup.h"

#include "data/DataDir.h"
#include "data/Database.h"
#include "data/DbCopy.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Prompter.h"
#include "data/Schema.h"

#include <QDateTime>

#include <QDir>

QStringList BackupPlanCaptions()
{
    return {QStringLiteral("不备份"), QStringLiteral("每次系统退出时备份"), QStringLiteral("每周星期一备份"), QStringLiteral("每月一号备份")};
}

TBackupSettings LoadBackupSettings()
{
    TBackupSettings s;
    TQueryRows q = Database().Select(QStringLiteral("select TypeId, BackDir from [backup]"));
    // Only the first row is read; an empty table leaves the defaults (Never, empty directory).
    if (q.next()) {
        s.TypeId = q.value(0).toInt();
        s.BackDir = q.value(1).toString();
    }
    q.finish();
    return s;
}

QString WithTrailingSeparator(const QString& dir)
{
    // Both separators count as a trailing one, so "/data/" is not given a second separator while
    // "D:\bk" becomes "D:\bk" plus the separator.
    const QString t = dir.trimmed();
    if (t.isEmpty() || t.endsWith(QDir::separator()) || t.endsWith(u'/'))
        return t;
    return t + QDir::separator();
}

void SaveBackupSettings(const TBackupSettings& settings)
{
    const TDBParameters params{{QStringLiteral("TypeId"), settings.TypeId},
                               {QStringLiteral("BackDir"), WithTrailingSeparator(settings.BackDir)}};
    // A database that lost its one row gets it back instead of silently keeping nothing.
    if (Database().ExecSql(QStringLiteral("update [backup] set TypeId=:TypeId, BackDir=:BackDir"), params) == 0)
        Database().Execute(QStringLiteral("insert into [backup] (TypeId, BackDir) values (:TypeId, :BackDir)"), params);
}

QString AutoBackupFileName(const QString& dir, const QDate& day)
{
    QString folder = WithTrailingSeparator(dir);
    // An empty or blank directory falls back to the data folder; for "D:\bk" the name is
    // "D:\bk\bak", the eight-digit day, then ".bak".
    if (folder.isEmpty())
        folder = WithTrailingSeparator(QDir::toNativeSeparators(DataDirectory()));
    return QStringLiteral("%1bak%2.bak").arg(folder, day.toString(QStringLiteral("yyyyMMdd")));
}

bool AutoBackupDue(int typeId, const QDate& day)
{
    // Qt numbers Monday as day 1; Never and any unknown TypeId fall to default and never back up.
    switch (typeId) {
    case BackupPlan::EveryExit:
        return true;
    case BackupPlan::Monday:
        return day.dayOfWeek() == 1;
    case BackupPlan::FirstOfMonth:
        return day.day() == 1;
    default:
        return false;
    }
}

void BackupTo(const QString& path, const TCalcProgressEvent& progress) { CopyDatabaseTo(Database(), path, progress); }

void RestoreFrom(const QString& path, const TCalcProgressEvent& progress) { ReplaceDatabaseFrom(Database(), path, progress); }

QString AutoBackup(const QDate& today, const TCalcProgressEvent& progress)
{
    try {
        const TBackupSettings s = LoadBackupSettings();
        if (!AutoBackupDue(s.TypeId, today))
            return {};
        const QString file = AutoBackupFileName(s.BackDir, today);
        BackupTo(file, progress);
        return file;
    } catch (const EqdError& e) {
        // Only EqdError is caught; it is shown and an empty text returned so closing continues.
        ShowInfo(e.Message());
    }
    return {};
}

QString UpgradeOldDatabase(TDatabase& db, const TCalcProgressEvent& progress, const std::vector<TSchemaStep>& steps, int target)
{
    const int from = DatabaseVersion(db);
    // The backup name carries the version being upgraded from and the current time to the second.
    const QString file =
        SiblingBackupPath(db, QStringLiteral("v%1-%2").arg(from).arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))));
    CopyDatabaseTo(db, file);
    UpgradeSchema(db, progress, steps, target);
    return file;
}

QString UpgradeOldDatabase(TDatabase& db, const TCalcProgressEvent& progress)
{
    return UpgradeOldDatabase(db, progress, SchemaSteps(), kSchemaVersion);
}

QStringList ClearedTables(bool all)
{
    // Detail and size tables come before the header tables they belong to, and with all the master
    // tables are appended after the business tables.
    QStringList t{"carrystock", "carryshldin", "carryshldout", "carry",       "paymentdl",      "payment",    "receiptdl",
                  "receipt",    "buydlsizes",  "buydl",        "buy",         "salemancutdl",   "salemancut", "saledlsizes",
                  "saledl",     "sale",        "movedlsizes",  "movedl",      "move",           "regulatedlsizes",
                  "regulatedl", "regulate",    "fn_shouldin",  "fn_shouldout", "fn_income",     "fn_outlay",  "fn_bnktransfer"};
    if (all)
        t << QStringList{"fn_bank", "employee", "client", "supplier", "ware", "warehouse", "wareclass"};
    return t;
}

QList<QPair<QString, int>> ClearData(bool all)
{
    TDatabase& db = Database();
    QList<QPair<QString, int>> counts;
    TTransaction tr(db);
    for (const QString& table : ClearedTables(all))
        counts.append({table, db.ExecSql(QStringLiteral("delete from ") + table)});
    tr.Commit();
    return counts;
}

bool ConfirmClearData(int choice)
{
    // A choice of -1 (nothing selected) keeps the window open with a message.
    if (choice != 0 && choice != 1) {
        ShowInfo(QStringLiteral("必须选择要清除的数据范围!"));
        return false;
    }
    if (!ConfirmDelete(QStringLiteral("所选中的数据")))
        return false;
    // The per-table counts are not used here.
    ClearData(choice == 1);
    return true;
}
