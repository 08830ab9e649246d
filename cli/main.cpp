// lzjxc-cli: administration from the command line.
#include "core/NewDatabase.h"
#include "data/Configer.h"
#include "data/DataDir.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Schema.h"
#include "reports/DefaultTemplates.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {
const char* kUsage =
    "用法: lzjxc-cli <命令> [选项]\n"
    "\n"
    "命令:\n"
    "  init   在空数据库中建立全部表和固定数据\n"
    "  check  报告数据库中缺少的表或字段\n"
    "  templates  为还没有打印样式的报表组添加默认打印样式\n"
    "\n"
    "选项:\n"
    "  --db FILE        SQLite 数据库文件 (init 时自动创建)\n"
    "  --pg CONNINFO    PostgreSQL 数据库, 如 \"host=127.0.0.1 port=5432 dbname=jxc user=jxc password=…\"\n"
    "  --data-dir DIR   cfg.ini 和默认数据库所在的目录\n"
    "  -h, --help       显示本说明\n"
    "\n"
    "不给 --db 或 --pg 时使用 cfg.ini 中设置的数据库.\n";

void Out(const QString& s) { std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData()); }
void Err(const QString& s) { std::fprintf(stderr, "lzjxc-cli: %s\n", s.toLocal8Bit().constData()); }

struct Options {
    QString command;
    QString db;
    QString pg;
};

Options Parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() {
            if (i + 1 >= args.size())
                throw EqdError(QStringLiteral("选项 %1 需要一个值").arg(a));
            return args[++i];
        };
        if (a == u"--db")
            o.db = value();
        else if (a == u"--pg")
            o.pg = value();
        else if (a == u"--data-dir")
            SetDataDirectoryOverride(value());
        else if (a == u"-h" || a == u"--help")
            o.command = QStringLiteral("help");
        else if (a.startsWith(u'-'))
            throw EqdError(QStringLiteral("未知选项 %1").arg(a));
        else if (o.command.isEmpty())
            o.command = a;
        else
            throw EqdError(QStringLiteral("多余的参数 %1").arg(a));
    }
    if (!o.db.isEmpty() && !o.pg.isEmpty())
        throw EqdError(QStringLiteral("--db 和 --pg 只能选一个"));
    return o;
}

QString ConnectionString(const Options& o)
{
    if (!o.db.isEmpty())
        return QStringLiteral("Provider=SQLite;Data Source=%1;").arg(QFileInfo(o.db).absoluteFilePath());
    if (!o.pg.isEmpty())
        return PgConnectionStringFromConninfo(o.pg);
    TConfiger cfg;
    const QString s = cfg.GetConnectionString();
    if (s.isEmpty())
        throw EqdError(QStringLiteral("cfg.ini 中没有数据库连接设置"));
    return s;
}

int Init(const Options& o)
{
    TDatabase db;
    db.Open(ConnectionString(o));
    const QStringList present = db.Handle().tables(QSql::Tables);
    for (const TTableDef& t : SchemaTables())
        for (const QString& p : present)
            if (p.compare(t.Name, Qt::CaseInsensitive) == 0)
                throw EqdError(QStringLiteral("数据库中已有表 %1, 只能初始化空数据库").arg(t.Name));
    CreateNewDatabase(db);
    Out(QStringLiteral("已建立 %1 个表、固定数据和默认打印样式.").arg(SchemaTables().size()));
    return 0;
}

int Check(const Options& o)
{
    TDatabase db;
    db.Open(ConnectionString(o));
    const QStringList problems = CheckSchema(db);
    for (const QString& p : problems)
        Out(p);
    if (!problems.isEmpty()) {
        Err(QStringLiteral("数据库不完整: %1 处缺失").arg(problems.size()));
        return 1;
    }
    const int version = DatabaseVersion(db);
    if (version > kSchemaVersion) {
        Err(QStringLiteral("数据库的版本(%1)比本程序(%2)新").arg(version).arg(kSchemaVersion));
        return 1;
    }
    Out(QStringLiteral("数据库完整 (版本 %1).").arg(version));
    return 0;
}

int Templates(const Options& o)
{
    TDatabase db;
    db.Open(ConnectionString(o));
    CheckDatabaseVersion(db);
    Out(QStringLiteral("已添加 %1 个默认打印样式.").arg(AddMissingTemplates(db)));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lzjxc"));
    try {
        const Options o = Parse(app.arguments());
        if (o.command == u"help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (o.command == u"init")
            return Init(o);
        if (o.command == u"check")
            return Check(o);
        if (o.command == u"templates")
            return Templates(o);
        std::fputs(kUsage, stderr);
        if (!o.command.isEmpty())
            Err(QStringLiteral("未知命令 %1").arg(o.command));
        return 1;
    } catch (const EqdError& e) {
        Err(e.Message());
        return 1;
    }
}
