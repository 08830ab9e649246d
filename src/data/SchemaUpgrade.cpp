#include "SchemaUpgrade.h"

#include "Database.h"
#include "Errors.h"
#include "Schema.h"

#include "reports/DefaultTemplates.h"

#include <QSqlRecord>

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
             QSqlRecord present;
             {
                 TQueryRows q = db.Select(QStringLiteral("select * from carry where 1=0"));
                 present = q.record();
             }
             for (const QString& column : CarryFirstBillColumns()) {
                 bool found = false;
                 for (int i = 0; i < present.count() && !found; ++i)
                     found = present.fieldName(i).compare(column, Qt::CaseInsensitive) == 0;
                 if (!found)
                     db.Execute(QStringLiteral("alter table carry add column %1 integer").arg(column));
             }
         }},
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
