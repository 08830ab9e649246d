// Database administration: init, check, templates, demo.
#include "CliCommon.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/DataDir.h"
#include "data/Errors.h"
#include "data/Schema.h"
#include "demo/DemoData.h"
#include "reports/DefaultTemplates.h"
#include "setup/NewDatabase.h"

#include <QFileInfo>

#include <cstdio>

namespace {
// For a SQLite connection, a true result from EnsureDatabaseFile ends the command here. Otherwise
// the database is opened and must contain none of the schema's tables before CreateNewDatabase
// runs.
int Init(const TCliOptions& o)
{
    const QString connStr = CliConnectionString(o);
    if (ConnStringValue(connStr, QStringLiteral("Provider")).compare(u"SQLite", Qt::CaseInsensitive) == 0 &&
        EnsureDatabaseFile(ConnStringValue(connStr, QStringLiteral("Data Source")), CreateNewDatabase)) {
        Out(QStringLiteral("已建立 %1 个表、固定数据和默认打印样式.").arg(SchemaTables().size()));
        return 0;
    }
    TDatabase db;
    db.Open(connStr);
    const QStringList present = db.Handle().tables(QSql::Tables);
    // Names are compared without case, so an existing table "Sale" blocks a schema table "sale".
    for (const TTableDef& t : SchemaTables())
        for (const QString& p : present)
            if (p.compare(t.Name, Qt::CaseInsensitive) == 0)
                throw EqdError(QStringLiteral("数据库中已有表 %1, 只能初始化空数据库").arg(t.Name));
    CreateNewDatabase(db);
    Out(QStringLiteral("已建立 %1 个表、固定数据和默认打印样式.").arg(SchemaTables().size()));
    return 0;
}

int Check(const TCliOptions& o)
{
    TDatabase db;
    db.Open(CliConnectionString(o));
    // Damage first: a damaged catalog also makes tables look missing.
    const QStringList damage = db.IntegrityProblems(false);
    for (const QString& p : damage)
        Out(p);
    if (!damage.isEmpty()) {
        Err(QStringLiteral("数据库已损坏: %1 处问题, 请从备份恢复.").arg(damage.size()));
        return 1;
    }
    const QStringList problems = CheckSchema(db);
    for (const QString& p : problems)
        Out(p);
    if (!problems.isEmpty()) {
        Err(QStringLiteral("数据库不完整: %1 处缺失").arg(problems.size()));
        return 1;
    }
    // Only a newer schema is rejected; an older one is still reported as complete.
    const int version = DatabaseVersion(db);
    if (version > kSchemaVersion) {
        Err(QStringLiteral("数据库的版本(%1)比本程序(%2)新").arg(version).arg(kSchemaVersion));
        return 1;
    }
    Out(QStringLiteral("数据库完整 (版本 %1).").arg(version));
    return 0;
}

int Templates(const TCliOptions& o)
{
    TDatabase db;
    db.Open(CliConnectionString(o));
    // The version check runs before any template is written.
    CheckDatabaseVersion(db);
    // Prints how many templates AddMissingTemplates reports adding.
    Out(QStringLiteral("已添加 %1 个默认打印样式.").arg(AddMissingTemplates(db)));
    return 0;
}

int Demo(const TCliOptions& o)
{
    TDatabase db;
    // With --db, the file is made absolute and created and initialized if needed, before opening.
    if (!o.db.isEmpty())
        EnsureDatabaseFile(QFileInfo(o.db).absoluteFilePath(), CreateNewDatabase);
    db.Open(CliConnectionString(o));
    if (DatabaseVersion(db) == 0)
        CreateNewDatabase(db); // an empty server database
    CheckDatabaseVersion(db);
    // The scope keeps db for the rest of the command, as LoadGlobalOptions, LoadOperator and
    // GenerateDemo are called without a database.
    TDatabaseScope scope(&db);
    LoadGlobalOptions();
    // If operator "sa" cannot be loaded, only its login id is set.
    if (!LoadOperator(CurrentOperator(), QStringLiteral("sa")))
        CurrentOperator().LoginId = QStringLiteral("sa");
    TDemoOptions options;
    // --lines is required. --seed defaults to 1 and is cast to unsigned 64 bits, so -1 becomes
    // 2^64-1.
    options.Lines = o.Int(QStringLiteral("lines"), true);
    options.Seed = quint64(o.Int(QStringLiteral("seed"), false, 1));
    options.CarryMonthly = o.Flag(QStringLiteral("carry-monthly"));
    // Progress goes to stderr, leaving stdout with only the final summary.
    options.Progress = [](std::int64_t done, std::int64_t total) {
        std::fprintf(stderr, "演示数据: %lld/%lld 行\n", static_cast<long long>(done), static_cast<long long>(total));
    };
    const TDemoResult r = GenerateDemo(options);
    Out(QStringLiteral("已生成 %1 张单据, %2 行明细, %3 张收款单和付款单; 业务最多的仓库是 %4.")
            .arg(r.Bills)
            .arg(r.Lines)
            .arg(r.Settlements)
            .arg(r.BusiestHouse));
    // A carry count is printed only when carrying actually took place.
    if (r.CarryPoints > 0)
        Out(QStringLiteral("已按月结转 %1 次.").arg(r.CarryPoints));
    return 0;
}

// Each registrar is a static object, so its command is added to the list before main runs.
const TCliCommandRegistrar kInit(QStringLiteral("init"), QStringLiteral("  init   在空数据库中建立全部表和固定数据"), Init);
const TCliCommandRegistrar kCheck(QStringLiteral("check"), QStringLiteral("  check  检查数据库是否损坏, 报告缺少的表或字段"), Check);
const TCliCommandRegistrar kTemplates(QStringLiteral("templates"),
                                      QStringLiteral("  templates  为还没有打印样式的报表组添加默认打印样式"), Templates);
// carry-monthly is registered as a flag, so the parser does not consume a value after it.
const TCliCommandRegistrar kDemo(QStringLiteral("demo"),
                                 QStringLiteral("  demo --lines N [--seed S] [--carry-monthly]  生成演示数据库 (约 N 行单据明细, 同一种子结果相同);\n"
                                                "         --carry-monthly: 除最后一个月外每月月底结转库存"),
                                 Demo, {QStringLiteral("carry-monthly")});
} // namespace
