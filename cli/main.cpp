// lzjxc-cli: administration from the command line.
#include "core/AppInfo.h"
#include "core/NewDatabase.h"
#include "core/Operator.h"
#include "data/Configer.h"
#include "data/DataDir.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "data/Prompter.h"
#include "data/Schema.h"
#include "inventory/CostCalc.h"
#include "inventory/DemoData.h"
#include "inventory/StockCarrier.h"
#include "inventory/StockSet.h"
#include "reports/DefaultTemplates.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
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
    "  demo --lines N [--seed S]  生成演示数据库 (约 N 行单据明细, 同一种子结果相同)\n"
    "  stock --house H [--date yyyy-mm-dd]  仓库的库存报表 (CSV)\n"
    "  layers --house H --ware W  货品在仓库中的当前成本层 (CSV)\n"
    "  carry --date yyyy-mm-dd    库存结转至该日并写入销售成本\n"
    "  uncarry --date yyyy-mm-dd  反结转: 删除该日及以后的结转点\n"
    "  fill-costs                 重新计算没有成本的销售明细的成本\n"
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
    QHash<QString, QString> values; // --lines, --seed, --house, --ware, --date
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
        else if (a == u"--lines" || a == u"--seed" || a == u"--house" || a == u"--ware" || a == u"--date")
            o.values.insert(a.mid(2), value());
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
// ---- stock engine commands ------------------------------------------------------------

qint64 IntValue(const Options& o, const QString& name, bool required, qint64 def = 0)
{
    if (!o.values.contains(name)) {
        if (required)
            throw EqdError(QStringLiteral("缺少选项 --%1").arg(name));
        return def;
    }
    bool ok = false;
    const qint64 v = o.values.value(name).toLongLong(&ok);
    if (!ok)
        throw EqdError(QStringLiteral("--%1 需要一个整数").arg(name));
    return v;
}

QDate DateValue(const Options& o, bool required)
{
    if (!o.values.contains(QStringLiteral("date"))) {
        if (required)
            throw EqdError(QStringLiteral("缺少选项 --date"));
        return {};
    }
    const QDate d = QDate::fromString(o.values.value(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw EqdError(QStringLiteral("--date 需要 yyyy-mm-dd 格式的日期"));
    return d;
}

// An open business database as the programs see it: options loaded, operator sa, messages
// on stderr.
struct TBizSession {
    explicit TBizSession(const Options& o)
    {
        db.Open(ConnectionString(o));
        CheckDatabaseVersion(db);
        LoadGlobalOptions();
        if (!LoadOperator(CurrentOperator(), QStringLiteral("sa")))
            CurrentOperator().LoginId = QStringLiteral("sa");
    }
    TDatabase db;
    TDatabaseScope scope{&db};
    TConsolePrompter console;
    TPrompterScope prompts{&console};
};

// Plain decimal text: no exponent, no trailing zeros.
QString Plain(double v, int decimals)
{
    QString s = QString::number(RoundHalfEven(v, decimals), 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == u"-0" ? QStringLiteral("0") : s;
}

QString CsvText(const QString& s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n'))
        return s;
    return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void OutUtf8(const QString& line) { std::fprintf(stdout, "%s\n", line.toUtf8().constData()); }

TCalcProgressEvent StderrProgress(const QString& what)
{
    return [what, last = -1](int count, int position) mutable {
        const int percent = count > 0 ? int(qint64(position) * 100 / count) : 100;
        if (percent != last && (percent % 10 == 0 || position == count)) {
            last = percent;
            std::fprintf(stderr, "%s %d/%d (%d%%)\n", what.toUtf8().constData(), position, count, percent);
        }
    };
}

int Demo(const Options& o)
{
    TDatabase db;
    if (!o.db.isEmpty())
        EnsureDatabaseFile(QFileInfo(o.db).absoluteFilePath(), CreateNewDatabase);
    db.Open(ConnectionString(o));
    if (DatabaseVersion(db) == 0)
        CreateNewDatabase(db); // an empty server database
    CheckDatabaseVersion(db);
    TDatabaseScope scope(&db);
    LoadGlobalOptions();
    if (!LoadOperator(CurrentOperator(), QStringLiteral("sa")))
        CurrentOperator().LoginId = QStringLiteral("sa");
    TDemoOptions options;
    options.Lines = IntValue(o, QStringLiteral("lines"), true);
    options.Seed = quint64(IntValue(o, QStringLiteral("seed"), false, 1));
    options.Progress = [](std::int64_t done, std::int64_t total) {
        std::fprintf(stderr, "演示数据: %lld/%lld 行\n", static_cast<long long>(done), static_cast<long long>(total));
    };
    const TDemoResult r = GenerateDemo(options);
    Out(QStringLiteral("已生成 %1 张单据, %2 行明细; 业务最多的仓库是 %3.").arg(r.Bills).arg(r.Lines).arg(r.BusiestHouse));
    return 0;
}

int Stock(const Options& o)
{
    TBizSession session(o);
    TStockSet stock;
    stock.Where()->HouseIdFld->SetValue(int(IntValue(o, QStringLiteral("house"), true)));
    const QDate date = DateValue(o, false);
    if (date.isValid())
        stock.Where()->EndDateFld->SetValue(date);
    stock.Where()->SortStringFld->SetValue(QStringLiteral("WareId"));
    stock.Calculate();
    const TGlobalOptions& g = GlobalOptions();
    OutUtf8(QStringLiteral("WareId,WareCode,StockQty,AvgPrice,CostFund"));
    TDataSet* ds = stock.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        OutUtf8(QStringLiteral("%1,%2,%3,%4,%5")
                    .arg(ds->ValueAt(r, stock.WareIdFld->Index()).toInt())
                    .arg(CsvText(ds->ValueAt(r, stock.WareCodeFld->Index()).toString()),
                         Plain(ds->ValueAt(r, stock.StockQtyFld->Index()).toDouble(), std::max(g.QtyDecimals, 6)),
                         Plain(ds->ValueAt(r, stock.AvgPriceFld->Index()).toDouble(), std::max(g.PriceDecimals, 6)),
                         Plain(ds->ValueAt(r, stock.CostFundFld->Index()).toDouble(), 4)));
    std::fprintf(stderr, "用时 %f 秒\n", stock.ElapsedSeconds());
    return 0;
}

int Layers(const Options& o)
{
    TBizSession session(o);
    const int house = int(IntValue(o, QStringLiteral("house"), true));
    const int ware = int(IntValue(o, QStringLiteral("ware"), true));
    const QVariant costId = session.db.Scalar(QStringLiteral("select CostId from ware where Id=:Id"), {{QStringLiteral("Id"), ware}});
    if (!costId.isValid())
        throw EqdError(QStringLiteral("找不到货品 %1").arg(ware));
    TCostCalc calc;
    calc.LoadWareMoves(house, ware);
    calc.CalcWare(house, ware, costId.toInt());
    OutUtf8(QStringLiteral("StockQty,InPrice,CostFund"));
    for (const TCostLayer& l : calc.Layers())
        OutUtf8(QStringLiteral("%1,%2,%3").arg(Plain(l.StockQty, 6), Plain(l.InPrice, 6), Plain(l.CostFund, 4)));
    return 0;
}

int Carry(const Options& o)
{
    TBizSession session(o);
    const QDate date = DateValue(o, true);
    TStockCarrier carrier;
    carrier.OnProgress = StderrProgress(QStringLiteral("结转"));
    carrier.CarryForward(date);
    Out(QStringLiteral("已结转至 %1.").arg(DateText(date)));
    return 0;
}

int Uncarry(const Options& o)
{
    TBizSession session(o);
    const QDate date = DateValue(o, true);
    TStockCarrier carrier;
    carrier.UndoCarry(date);
    Out(QStringLiteral("已删除 %1 个结转点.").arg(carrier.Removed()));
    return 0;
}

int FillCosts(const Options& o)
{
    TBizSession session(o);
    FillMissingSaleCosts(StderrProgress(QStringLiteral("销售成本")));
    Out(QStringLiteral("销售成本已更新."));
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
        if (o.command == u"demo")
            return Demo(o);
        if (o.command == u"stock")
            return Stock(o);
        if (o.command == u"layers")
            return Layers(o);
        if (o.command == u"carry")
            return Carry(o);
        if (o.command == u"uncarry")
            return Uncarry(o);
        if (o.command == u"fill-costs")
            return FillCosts(o);
        std::fputs(kUsage, stderr);
        if (!o.command.isEmpty())
            Err(QStringLiteral("未知命令 %1").arg(o.command));
        return 1;
    } catch (const EqdError& e) {
        Err(e.Message());
        return 1;
    }
}
