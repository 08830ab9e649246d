#pragma once
// Backup, restore and data clearing. The backup plan lives in the one row of table [backup];
// closing the main window runs AutoBackup.
#include "data/RecordSet.h"
#include "data/SchemaUpgrade.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace BackupPlan {
constexpr int Never = 0;
constexpr int EveryExit = 1;
constexpr int Monday = 2;
constexpr int FirstOfMonth = 3;
} // namespace BackupPlan

// The captions of the plans, in TypeId order.
QStringList BackupPlanCaptions();

struct TBackupSettings {
    int TypeId = BackupPlan::Never;
    QString BackDir;
};

TBackupSettings LoadBackupSettings();
// Stores plan and directory (given a trailing separator); throws EDatabaseError on failure.
void SaveBackupSettings(const TBackupSettings& settings);
// dir with the platform's separator at the end (an empty text stays empty).
QString WithTrailingSeparator(const QString& dir);

// The automatic backup file of a day: directory + "bak" + yyyymmdd + ".bak". An empty
// directory stands for the data folder.
QString AutoBackupFileName(const QString& dir, const QDate& day);
// Whether the plan backs up on an exit on day.
bool AutoBackupDue(int typeId, const QDate& day);

// Backs the current database up to path (replacing a file there). Throws EqdError.
void BackupTo(const QString& path, const TCalcProgressEvent& progress = {});
// Replaces the current database by the backup in path, all or nothing. Throws EqdError.
void RestoreFrom(const QString& path, const TCalcProgressEvent& progress = {});
// The exit-time plan check; a failure is shown and does not stop the program from closing.
// Returns the file written, or an empty text when none was.
QString AutoBackup(const QDate& today = QDate::currentDate(), const TCalcProgressEvent& progress = {});

// A database made by an earlier build of this program: an automatic backup beside it, then the
// schema steps up to this program's version. Returns the backup file; throws EqdError (the
// database keeps its old version then).
QString UpgradeOldDatabase(TDatabase& db, const TCalcProgressEvent& progress = {});
QString UpgradeOldDatabase(TDatabase& db, const TCalcProgressEvent& progress, const std::vector<TSchemaStep>& steps, int target);

// The tables emptied by data clearing, in the order they are emptied.
QStringList ClearedTables(bool all);
// Empties the business data (all = false) or everything including the master data, in one
// transaction; on an error everything is rolled back and the error passed on. Returns the rows
// deleted from each table, in ClearedTables order.
QList<QPair<QString, int>> ClearData(bool all);
// The window's OK: choice -1 (none), 0 (business data) or 1 (everything). Asks the operator;
// returns true when the data was cleared, false when the window should stay open.
bool ConfirmClearData(int choice);
