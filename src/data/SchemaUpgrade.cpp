#include "SchemaUpgrade.h"

#include "Database.h"
#include "Errors.h"
#include "Schema.h"

#include "reports/DefaultTemplates.h"

#include <QSqlRecord>

namespace {
bool HasColumn(TDatabase& db, const QString& table, const QString& column)
{
    TQueryRows q = db.Select(QStringLiteral("select * from %1 where 1=0").arg(table));
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The lines that move stock get copies of their bill's warehouse, date and type, filled from
// the bills, and the goods index that covers them replaces the one over the bill key.
void CopyBillColumnsToLines(TDatabase& db)
{
    struct Copy {
        const char* Lines;
        const char* Bills;
        QList<QPair<QString, QString>> Columns; // line column, bill column
    };
    const QList<Copy> copies{
        {"saledl", "sale", {{"dlHouseId", "HouseId"}, {"dlBizDate", "BizDate"}, {"dlTypeId", "TypeId"}}},
        {"buydl", "buy", {{"dlHouseId", "HouseId"}, {"dlBizDate", "BizDate"}, {"dlTypeId", "TypeId"}}},
        {"movedl", "move", {{"dlOutId", "OutId"}, {"dlInId", "InId"}, {"dlBizDate", "BizDate"}}},
        {"regulatedl", "regulate", {{"dlHouseId", "HouseId"}, {"dlBizDate", "BizDate"}}},
    };
    const TSqlDialect& d = db.Dialect();
    for (const Copy& c : copies) {
        const QString lines = QString::fromLatin1(c.Lines);
        const TTableDef* def = SchemaTable(lines);
        // Only the missing ones: the step may meet a database that has them already.
        QStringList sets;
        for (const auto& [column, billColumn] : c.Columns) {
            if (!HasColumn(db, lines, column))
                db.Execute(QStringLiteral("alter table %1 add column %2 %3").arg(lines, column, ColumnType(*def->Column(column), d.Engine())));
            sets << QStringLiteral("%1=m.%2").arg(column, billColumn);
        }
        // The goods indexes are made after the fill, which is faster than keeping them up to date
        // through it.
        QStringList goodsIndexes;
        for (const QString& columns : def->Indexes)
            if (columns.startsWith(QStringLiteral("WareId,")))
                goodsIndexes << columns;
        for (const QString& columns : QStringList{QStringLiteral("WareId,MastId,Qty")} + goodsIndexes)
            db.Execute(QStringLiteral("drop index if exists ") + d.IdentifierQuote(IndexName(lines, columns)));
        db.Execute(QStringLiteral("update %1 set %2 from %3 m where m.Id=%1.MastId").arg(lines, sets.join(u','), QString::fromLatin1(c.Bills)));
        for (const QString& columns : goodsIndexes)
            db.Execute(IndexSql(lines, columns, false, d));
    }
}
} // namespace

const std::vector<TSchemaStep>& SchemaSteps()
{
    // Version 1 is the first schema; its successors add their steps here.
    static const std::vector<TSchemaStep> steps{
        {1, QStringLiteral("更新调拨单和存货明细账的默认打印样式"), [](TDatabase& db) { RenewRetiredDefaults(db); }},
        {2, QStringLiteral("结转库存按结转点、仓库和货品建立索引"),
         [](TDatabase& db) {
             // Both dropped first: the step may meet a database that has the new one already.
             for (const char* columns : {"MastId,HouseId", "MastId,HouseId,WareId"})
                 db.Execute(QStringLiteral("drop index if exists ") +
                            db.Dialect().IdentifierQuote(IndexName(QStringLiteral("carrystock"), QString::fromLatin1(columns))));
             db.Execute(IndexSql(QStringLiteral("carrystock"), QStringLiteral("MastId,HouseId,WareId"), false, db.Dialect()));
         }},
        {3, QStringLiteral("销售明细表留出写入成本的空间"),
         [](TDatabase& db) {
             for (const QString& sql : db.Dialect().FillFactorSql(QStringLiteral("saledl"), kSaleLineFillFactor))
                 db.Execute(sql);
         }},
        {4, QStringLiteral("往来单据按往来单位和日期建立索引"),
         [](TDatabase& db) {
             // The partner's own index is part of the new one. Both dropped first: the step may
             // meet a database that has the new one already.
             const QString wide = QString::fromLatin1(kPartnerDateIndex);
             for (const QString& table : PartnerBillTables()) {
                 for (const QString& columns : {QStringLiteral("ClientId"), wide})
                     db.Execute(QStringLiteral("drop index if exists ") + db.Dialect().IdentifierQuote(IndexName(table, columns)));
                 db.Execute(IndexSql(table, wide, false, db.Dialect()));
             }
         }},
        {5, QStringLiteral("结转点记下其后单据的起始编号"),
         [](TDatabase& db) {
             // Left empty for the points already made: their readers look the keys up instead.
             // Only the missing ones: the step may meet a database that has them already.
             for (const QString& column : CarryFirstBillColumns())
                 if (!HasColumn(db, QStringLiteral("carry"), column))
                     db.Execute(QStringLiteral("alter table carry add column %1 integer").arg(column));
         }},
        {6, QStringLiteral("库存明细记下所属单据的仓库、日期和类别"), [](TDatabase& db) { CopyBillColumnsToLines(db); }},
    };
    return steps;
}

bool SchemaIsOlder(TDatabase& db, int target)
{
    const int version = DatabaseVersion(db);
    return version > 0 && version < target;
}

void UpgradeSchema(TDatabase& db, const TCalcProgressEvent& progress, const std::vector<TSchemaStep>& steps, int target)
{
    const int from = DatabaseVersion(db);
    if (from == 0)
        throw EDatabaseError(QStringLiteral("该数据库不是本系统的数据库(没有版本信息),无法升级."));
    if (from > target)
        throw EDatabaseError(QStringLiteral("数据库的版本(%1)比本程序(%2)新,请使用新版程序打开该数据库.").arg(from).arg(target));
    std::vector<const TSchemaStep*> todo;
    for (int v = from; v < target; ++v) {
        const TSchemaStep* found = nullptr;
        for (const TSchemaStep& s : steps)
            if (s.From == v)
                found = &s;
        if (!found || !found->Apply)
            throw EDatabaseError(QStringLiteral("本程序缺少从版本 %1 升级到版本 %2 的步骤.").arg(v).arg(v + 1));
        todo.push_back(found);
    }
    if (todo.empty())
        return;
    const int count = int(todo.size());
    if (progress)
        progress(count, 0);
    TTransaction tr(db);
    for (int i = 0; i < count; ++i) {
        const TSchemaStep& s = *todo[size_t(i)];
        try {
            s.Apply(db);
        } catch (const EqdError& e) {
            throw EDatabaseError(QStringLiteral("数据库从版本 %1 升级到版本 %2 (%3) 时失败:\r\n%4")
                                     .arg(s.From)
                                     .arg(s.From + 1)
                                     .arg(s.Description, e.Message()));
        }
        if (progress)
            progress(count, i + 1);
    }
    db.Execute(QStringLiteral("delete from dbversion"));
    db.Execute(QStringLiteral("insert into dbversion (Version) values (:v)"), {{QStringLiteral("v"), target}});
    tr.Commit();
}

void UpgradeSchema(TDatabase& db, const TCalcProgressEvent& progress) { UpgradeSchema(db, progress, SchemaSteps(), kSchemaVersion); }
