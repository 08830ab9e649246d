/*
 * Shared plumbing for every bill kind. Thread-local scopes can replace how new bill codes and
 * times are stamped and can route statements through a cache of prepared queries; BillExec and
 * BillScalar are the entry points that choose that cache or the database itself. The BillStore
 * statements cover refusal reasons, deleting a bill with its lines and sizes, toggling approval,
 * neighbour ids, and reading and writing size rows. The file also holds typed null parameters, the
 * carry-forward date gate, the goods columns of line sets, and the money, price and quantity
 * rounding.
 */
#include "BillCore.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "data/Prompter.h"
#include "data/RecordSet.h"

#include <QSqlError>
#include <cmath>
#include <QSqlRecord>

namespace BillTables {
// Each constant names the master, line and size tables, the code prefix, and the check right that
// ToggleCheck passes to CheckRight. Buy and Regulate share the same right.
const TBillTables Buy{QStringLiteral("buy"), QStringLiteral("buydl"), QStringLiteral("buydlsizes"), BillPrefix::Buy, 55};
const TBillTables Sale{QStringLiteral("sale"), QStringLiteral("saledl"), QStringLiteral("saledlsizes"), BillPrefix::Sale, 53};
const TBillTables Move{QStringLiteral("move"), QStringLiteral("movedl"), QStringLiteral("movedlsizes"), BillPrefix::Move, 54};
const TBillTables Regulate{QStringLiteral("regulate"), QStringLiteral("regulatedl"), QStringLiteral("regulatedlsizes"),
                           BillPrefix::Regulate, 55};
} // namespace BillTables

// ---- stamping --------------------------------------------------------------------------

namespace {
// The innermost active scopes of this thread. Null means the default code and time are used and
// statements run directly.
thread_local TBillStamp* currentStamp = nullptr;
thread_local TStatementCache* currentCache = nullptr;
} // namespace

// Remembers the scope that was active and installs its own stamp; the destructor restores the
// remembered one. Scopes must therefore end in reverse order of creation.
TBillStampScope::TBillStampScope(TBillStamp stamp) : m_prev(currentStamp), m_stamp(std::make_unique<TBillStamp>(std::move(stamp)))
{
    currentStamp = m_stamp.get();
}

TBillStampScope::~TBillStampScope() { currentStamp = m_prev; }

QString StampBillCode(const QString& prefix, const QString& table, const QDate& bizDate)
{
    // An installed stamp's Code function takes over. With no stamp, or an empty function,
    // NewBillCode numbers the bill from prefix and table.
    if (currentStamp && currentStamp->Code)
        return currentStamp->Code(prefix, table, bizDate);
    return NewBillCode(prefix, table);
}

QDateTime StampBillTime(const QDate& bizDate)
{
    if (currentStamp && currentStamp->Time)
        return currentStamp->Time(bizDate);
    // Whole seconds: the columns keep no fractions and the record must equal what is stored.
    const QDateTime now = QDateTime::currentDateTime();
    // Example: a current time of 10:15:30.750 becomes 10:15:30.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// ---- prepared statements ----------------------------------------------------------------


TStatementCache::TStatementCache(TDatabase& db) : m_db(db) {}

TStatementCache::~TStatementCache()
{
    for (QSqlQuery* q : std::as_const(m_queries))
        delete q;
}

// Queries are cached by their untranslated text, so the same text with other values reuses one
// prepared query. The dialect translation runs only the first time.
QSqlQuery& TStatementCache::Prepared(const QString& sql, const TDBParameters& params)
{
    CheckStorableText(params);
    QSqlQuery* q = m_queries.value(sql);
    if (!q) {
        // Not being connected, or a failed prepare, throws before anything is cached, so the next
        // call tries again.
        if (!m_db.Connected())
            throw EDatabaseError(QStringLiteral("数据库尚未连接"));
        auto made = std::make_unique<QSqlQuery>(m_db.Handle());
        made->setForwardOnly(true);
        if (!made->prepare(m_db.Dialect().Translate(sql)))
            throw EDatabaseError(SqlErrorText(made->lastError()) + QStringLiteral("\r\n") + sql, made->lastError().nativeErrorCode());
        // From here the cache owns the query and deletes it in its destructor. The returned
        // reference stays valid until then.
        q = made.release();
        m_queries.insert(sql, q);
    }
    for (const TDBParameter& p : params)
        q->bindValue(u':' + p.Name, m_db.Dialect().ToDb(p.Value));
    // A failed execution throws with the driver's text, the original statement and the native
    // error code.
    if (!q->exec())
        throw EDatabaseError(SqlErrorText(q->lastError()) + QStringLiteral("\r\n") + sql, q->lastError().nativeErrorCode());
    return *q;
}

int TStatementCache::Exec(const QString& sql, const TDBParameters& params)
{
    QSqlQuery& q = Prepared(sql, params);
    // The row count is read before finish, which frees the result so the cached query can run
    // again.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant TStatementCache::Scalar(const QString& sql, const TDBParameters& params)
{
    QSqlQuery& q = Prepared(sql, params);
    QVariant v;
    // Only the first column of the first row is returned. With no row, ThrowIfStepFailed inspects
    // the query; if it does not throw, the result is an invalid QVariant.
    if (q.next())
        v = q.value(0);
    else
        ThrowIfStepFailed(q, sql);
    q.finish();
    return v;
}

// Installs itself per thread like the stamp scope. The cache and all its prepared queries are
// destroyed with the scope.
TStatementCacheScope::TStatementCacheScope(TDatabase& db) : m_cache(std::make_unique<TStatementCache>(db)), m_prev(currentCache)
{
    currentCache = m_cache.get();
}

TStatementCacheScope::~TStatementCacheScope() { currentCache = m_prev; }

namespace {
// A cache bound to another database object is ignored, so statements for that database run
// directly.
TStatementCache* CacheFor(TDatabase& db) { return currentCache && &currentCache->Db() == &db ? currentCache : nullptr; }
} // namespace

int BillExec(const QString& sql, const TDBParameters& params)
{
    TDatabase& db = Database();
    if (TStatementCache* c = CacheFor(db))
        return c->Exec(sql, params);
    return db.ExecSql(sql, params);
}

QVariant BillScalar(const QString& sql, const TDBParameters& params)
{
    TDatabase& db = Database();
    if (TStatementCache* c = CacheFor(db))
        return c->Scalar(sql, params);
    return db.Scalar(sql, params);
}

// Keys of 0 or less become a null of integer type, so an unset reference is stored as null.
// DateParam and DateTimeParam do the same for invalid values.
QVariant IdParam(int id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int)); }

QVariant DateParam(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

QVariant DateTimeParam(const QDateTime& dt) { return dt.isValid() ? QVariant(dt) : QVariant(QMetaType(QMetaType::QDateTime)); }

// ---- carry-forward lock -----------------------------------------------------------------

void LockCarryGate(bool exclusive) { Database().LockGate(QStringLiteral("carry"), exclusive); }

// With no carry rows the max is null and is read back as an invalid date.
QDate LastCarryDate() { return VariantToDateTime(BillScalar(QStringLiteral("select max(EndDate) from carry"))).date(); }

// Allows an invalid date, any date while nothing has been carried, and any date strictly after the
// last carry end. A date equal to the last end is refused, and the message names both dates and
// the action.
bool CarryAllows(const QDate& date, const QString& action, QString& message)
{
    if (!date.isValid())
        return true;
    const QDate last = LastCarryDate();
    if (!last.isValid() || date > last)
        return true;
    message = QStringLiteral("库存已经结转至%1,日期在%1及以前的单据不能再%2(本单据日期%3).\r\n"
                             "结转前的数据不再允许更改,如确需%2,请先反结转.")
                  .arg(DateText(last), action, DateText(date));
    return false;
}

// ---- shared statements --------------------------------------------------------------------

namespace BillStore {

QString OperatorId() { return CurrentOperator().LoginId; }

// Explains why an update touched no row. It checks in this order: row gone, then approved (by whom
// and when), then another maker, and otherwise gives the generic failure text.
QString UpdateRefusal(const TBillTables& t, int id)
{
    TQueryRows q = Database().Select(QStringLiteral("select CheckTime, Checkman, Billman from %1 where Id=:Id").arg(t.Master),
                                    {{QStringLiteral("Id"), id}});
    if (!q.next())
        return BillText::BillGone;
    const QDateTime checkTime = VariantToDateTime(q.value(0));
    const QString checkman = q.value(1).toString();
    const QString billman = q.value(2).toString();
    if (checkTime.isValid())
        return QStringLiteral("单据已经被用户%1在%2时审核.").arg(checkman, DateTimeToText(checkTime));
    if (billman != OperatorId())
        return QStringLiteral("操作员%1不是单据的编制人%2,不允许修改.").arg(OperatorId(), billman);
    return BillText::UpdateFailed;
}

QDate StoredDate(const TBillTables& t, int id)
{
    return VariantToDateTime(BillScalar(QStringLiteral("select BizDate from %1 where Id=:Id").arg(t.Master), {{QStringLiteral("Id"), id}}))
        .date();
}

void DeleteDroppedLines(const TBillTables& t, int mastId, const QVector<int>& keptIds)
{
    // The list starts with -1 and -2 so that "not in (...)" is never empty. With keptIds {7, 9},
    // every line of the bill except 7 and 9 is deleted.
    QString kept = QStringLiteral("-1, -2");
    for (int id : keptIds)
        kept += QStringLiteral(", %1").arg(id);
    // Size rows first: they refer to the lines.
    if (!t.Sizes.isEmpty())
        BillExec(QStringLiteral("delete from %1 where BilldlId in (select dlId from %2 where MastId=%3 and dlId not in (%4))")
                 .arg(t.Sizes, t.Lines)
                 .arg(mastId)
                 .arg(kept));
    BillExec(QStringLiteral("delete from %1 where MastId=%2 and dlId not in (%3)").arg(t.Lines).arg(mastId).arg(kept));
}

bool Delete(const TBillTables& t, int id, QString& message, const std::function<bool(int, QString&)>& guard)
{
    message.clear();
    TDatabase& db = Database();
    try {
        {
            TTransaction tr(db);
            // For carried kinds the carry gate is locked and the date stored in the table is
            // checked, not the caller's. The guard, if given, may then refuse with its own
            // message.
            if (t.Carried) {
                LockCarryGate();
                if (!CarryAllows(StoredDate(t, id), QStringLiteral("删除"), message))
                    return false;
            }
            if (guard && !guard(id, message))
                return false;
            if (!t.Sizes.isEmpty())
                BillExec(QStringLiteral("delete from %1 where BilldlId in (select dlId from %2 where MastId=%3)").arg(t.Sizes, t.Lines).arg(id));
            BillExec(QStringLiteral("delete from %1 where MastId=:Id").arg(t.Lines), {{QStringLiteral("Id"), id}});
            // Sizes, then lines, then the master. The master delete requires this operator as
            // maker and no approval, so Commit happens only when exactly that row was deleted.
            const int n = BillExec(QStringLiteral("delete from %1 where Id=:Id and Billman=:Billman and CheckTime is null").arg(t.Master),
                                   {{QStringLiteral("Id"), id}, {QStringLiteral("Billman"), OperatorId()}});
            if (n == 1) {
                tr.Commit();
                return true;
            }
        }
        // Rolled back; say why.
        TQueryRows q = db.Select(QStringLiteral("select CheckTime, Billman, Checkman from %1 where Id=:Id").arg(t.Master),
                                {{QStringLiteral("Id"), id}});
        if (!q.next()) {
            message = BillText::RecordGone;
            return false;
        }
        const bool checked = VariantToDateTime(q.value(0)).isValid();
        const QString billman = q.value(1).toString();
        const QString checkman = q.value(2).toString();
        // The maker is part of the delete condition, so another operator is the usual reason
        // even before approval.
        if (billman != OperatorId())
            message = QStringLiteral("操作员%1不是单据的编制人%2,不允许删除.").arg(OperatorId(), billman);
        else if (checked)
            message = QStringLiteral("单据已经被其他用户%1审核,不允许删除.").arg(checkman);
        else
            message = BillText::Unknown;
        return false;
    } catch (const EAbort&) {
        throw;
    } catch (const EqdError& e) {
        message = e.Message();
        return false;
    }
}

bool ToggleCheck(const TBillTables& t, int id, QString& checkman, QDateTime& checkTime)
{
    // Nothing is written when CheckRight refuses the table's check right.
    if (!CheckRight(t.CheckRight, false))
        return false;
    const QString op = OperatorId();
    QString newMan = QString::fromLatin1("", 0); // withdrawn: an empty text, not NULL
    QDateTime newTime;
    // An unapproved bill is approved by the current operator at the server's time. An approved
    // bill is withdrawn only by its own checker, and the time is then written as null. Any other
    // checker gets an information message and nothing changes.
    if (checkman.isEmpty()) {
        newMan = op;
        newTime = Database().ServerNow();
    } else if (checkman != op) {
        ShowInfo(BillText::NotChecker);
        return false;
    }
    const int n = BillExec(QStringLiteral("update %1 set Checkman=:Checkman, CheckTime=:CheckTime where Id=:Id").arg(t.Master),
                           {{QStringLiteral("Checkman"), newMan}, {QStringLiteral("CheckTime"), DateTimeParam(newTime)}, {QStringLiteral("Id"), id}});
    // The caller's checkman and time change only when the update hit one row.
    if (n != 1)
        return false;
    checkman = newMan;
    checkTime = newTime;
    return true;
}

int PriorId(const TBillTables& t, int id)
{
    // max over no rows is null and is read back as 0, so 0 means there is no earlier bill; NextId
    // does the same.
    return BillScalar(QStringLiteral("select max(Id) from %1 where Id<:Id").arg(t.Master), {{QStringLiteral("Id"), id}}).toInt();
}

int NextId(const TBillTables& t, int id)
{
    return BillScalar(QStringLiteral("select min(Id) from %1 where Id>:Id").arg(t.Master), {{QStringLiteral("Id"), id}}).toInt();
}

bool LastId(const TBillTables& t, int& id)
{
    id = BillScalar(QStringLiteral("select max(Id) from %1").arg(t.Master)).toInt();
    // For an empty table id becomes 0 and the result is false.
    return id >= 1;
}

bool SaveSizes(const TBillTables& t, int dlId, const QVector<RDlSize>& sizes)
{
    bool ok = true;
    for (const RDlSize& s : sizes) {
        const TDBParameters key{{QStringLiteral("BilldlId"), dlId}, {QStringLiteral("SizeId"), s.SizeId}};
        // A nonzero quantity updates the existing row, or inserts one under a new Id when none
        // matched. A zero quantity deletes the row.
        if (s.Qty != 0) {
            int n = BillExec(QStringLiteral("update %1 set Qty=:Qty where BilldlId=:BilldlId and SizeId=:SizeId").arg(t.Sizes),
                             TDBParameters{{QStringLiteral("Qty"), s.Qty}} + key);
            if (n == 0) {
                const int id = Database().NewId(t.Sizes);
                n = BillExec(QStringLiteral("insert into %1(Qty, BilldlId, SizeId, Id)values(:Qty,:BilldlId,:SizeId,:Id)").arg(t.Sizes),
                             TDBParameters{{QStringLiteral("Qty"), s.Qty}} + key + TDBParameters{{QStringLiteral("Id"), id}});
            }
            ok = n == 1;
        } else {
            BillExec(QStringLiteral("delete from %1 where BilldlId=:BilldlId and SizeId=:SizeId").arg(t.Sizes), key);
        }
    }
    return ok;
}

QHash<int, QVector<RDlSize>> LoadSizes(const TBillTables& t, int mastId)
{
    QHash<int, QVector<RDlSize>> out;
    // Returns the size rows of all lines of one bill, grouped by the line's dlId and in row-Id
    // order within each line. The MastId filter drops sizes of other bills.
    TQueryRows q = Database().Select(QStringLiteral("select z.Id, z.BilldlId, z.SizeId, z.Qty from (%1 z left join %2 d on z.BilldlId=d.dlId)  "
                                                   "where d.MastId=:MastId order by z.Id")
                                        .arg(t.Sizes, t.Lines),
                                    {{QStringLiteral("MastId"), mastId}});
    while (q.next())
        out[q.value(1).toInt()].append(RDlSize{q.value(0).toInt(), q.value(2).toInt(), q.value(3).toInt()});
    return out;
}

void ReadLineWare(const TQueryRows& q, RLineWare& w)
{
    w.WareId = q.value(QStringLiteral("WareId")).toInt();
    w.WareCode = q.value(QStringLiteral("WareCode")).toString();
    w.WareName = q.value(QStringLiteral("WareName")).toString();
    w.WarePartNo = q.value(QStringLiteral("WarePartNo")).toString();
    w.WareBrand = q.value(QStringLiteral("WareBrand")).toString();
    w.WarePackage = q.value(QStringLiteral("WarePackage")).toString();
    w.WareUnit = q.value(QStringLiteral("WareUnit")).toString();
    w.WareInPrice = q.value(QStringLiteral("WareInPrice")).toDouble();
    w.WareOutPrice = q.value(QStringLiteral("WareOutPrice")).toDouble();
    w.WareCostId = q.value(QStringLiteral("WareCostId")).toInt();
}

} // namespace BillStore

// ---- line-set goods columns ----------------------------------------------------------------

namespace {
QString Caption(const QString& setting, const char16_t* fallback)
{
    // A blank or whitespace-only option falls back to the built-in caption. Otherwise the option
    // is used exactly as set, without trimming.
    return setting.trimmed().isEmpty() ? QString::fromUtf16(fallback) : setting;
}
} // namespace

QString WareNameCaption() { return Caption(GlobalOptions().WareNameLabel, u"品名"); }
QString WarePartNoCaption() { return Caption(GlobalOptions().WarePartNoLabel, u"规格"); }
QString WareBrandCaption() { return Caption(GlobalOptions().WareBrandLabel, u"品牌"); }
QString WarePackageCaption() { return Caption(GlobalOptions().WarePackageLabel, u"封装"); }

void TLineWareFields::Declare(TQdClientDataSet& set, int codeWidth, int nameWidth, int partNoWidth, int brandWidth, int packageWidth,
                              int unitWidth)
{
    WareId = set.AddField(TFieldKind::Integer, QStringLiteral("WareId"), false, QStringLiteral("WareId"));
    WareCode = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), codeWidth, true, QStringLiteral("货号"));
    WareName = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), nameWidth, true, WareNameCaption());
    WarePartNo = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePartNo"), partNoWidth, true, WarePartNoCaption());
    WareBrand = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareBrand"), brandWidth, true, WareBrandCaption());
    WarePackage = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePackage"), packageWidth, true, WarePackageCaption());
    WareUnit = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareUnit"), unitWidth, true, QStringLiteral("单位"));
    WareInPrice = set.AddField(TFieldKind::Float, QStringLiteral("WareInPrice"), true, QStringLiteral("入库价"));
    WareOutPrice = set.AddField(TFieldKind::Float, QStringLiteral("WareOutPrice"), true, QStringLiteral("出库价"));
    WareCostId = set.AddField(TFieldKind::Integer, QStringLiteral("WareCostId"), false, QStringLiteral("WareCostId"));
    // Every goods column except WareId and WareCostId is marked read-only.
    for (TField* f : {WareCode, WareName, WarePartNo, WareBrand, WarePackage, WareUnit, WareInPrice, WareOutPrice})
        f->ReadOnly = true;
}

// Write and Read mirror each other over the same ten fields.
void TLineWareFields::Write(const RLineWare& w) const
{
    WareId->SetValue(w.WareId);
    WareCode->SetValue(w.WareCode);
    WareName->SetValue(w.WareName);
    WarePartNo->SetValue(w.WarePartNo);
    WareBrand->SetValue(w.WareBrand);
    WarePackage->SetValue(w.WarePackage);
    WareUnit->SetValue(w.WareUnit);
    WareInPrice->SetValue(w.WareInPrice);
    WareOutPrice->SetValue(w.WareOutPrice);
    WareCostId->SetValue(w.WareCostId);
}

void TLineWareFields::Read(RLineWare& w) const
{
    w.WareId = WareId->AsInteger();
    w.WareCode = WareCode->AsString();
    w.WareName = WareName->AsString();
    w.WarePartNo = WarePartNo->AsString();
    w.WareBrand = WareBrand->AsString();
    w.WarePackage = WarePackage->AsString();
    w.WareUnit = WareUnit->AsString();
    w.WareInPrice = WareInPrice->AsFloat();
    w.WareOutPrice = WareOutPrice->AsFloat();
    w.WareCostId = WareCostId->AsInteger();
}

// Money always rounds to 2 decimals. Prices and quantities round to the decimals set in the global
// options.
double RoundMoney(double v) { return RoundByFormat(v, 2); }
double RoundPrice(double v) { return RoundByFormat(v, GlobalOptions().PriceDecimals); }
double RoundQty(double v) { return RoundByFormat(v, GlobalOptions().QtyDecimals); }

