/*
 * Stores and lists the other-receivable and other-payable bills, driven by one of two TShldSide
 * descriptions that name the tables, the partner alias, the code prefix and the rights. ShldStore
 * reads a bill into an RShld, validates and writes it with one insert or one conditional update,
 * and deletes it after checking maker and approval. Approval and neighbour lookups go to BillStore
 * through a TBillTables built from the side. TShldSet opens the bill list from its TShldWhere
 * conditions with the same select text that Load uses, and walks that list for the finder.
 */
#include "ShldBill.h"

#include "bills/BillConditions.h"
#include "bills/BillCore.h"
#include "data/Dialect.h"
#include "data/Helpers.h"

#include <cmath>

namespace ShldSide {
// The receivable description. IsClient true makes Invalid report a missing partner as a client,
// and 61 and 22 fill CheckRight and NewRight in that field order.
const TShldSide In{true,
                   QStringLiteral("fn_shouldin"),
                   QStringLiteral("fn_shouldin_item"),
                   QStringLiteral("client"),
                   QStringLiteral("ClientName"),
                   BillPrefix::Shouldin,
                   61,
                   22,
                   QStringLiteral("其他应收"),
                   QStringLiteral("应收项目")};
// The payable description, in the same field order as In. IsClient false switches the
// missing-partner message to the supplier text.
const TShldSide Out{false,
                    QStringLiteral("fn_shouldout"),
                    QStringLiteral("fn_shouldout_item"),
                    QStringLiteral("supplier"),
                    QStringLiteral("SupplierName"),
                    BillPrefix::Shouldout,
                    62,
                    23,
                    QStringLiteral("其他应付"),
                    QStringLiteral("应付项目")};
} // namespace ShldSide

namespace {
// The shared bill statements (approval, neighbours, refusal reasons) keyed on the table.
TBillTables Tables(const TShldSide& s) { return {s.Table, QString(), QString(), s.Prefix, s.CheckRight}; }

// Shared by Load and the list. The names are left-joined, so a bill whose partner, item or handler
// row is missing still comes back, with that name null. The partner name is aliased as the side's
// PartnerName, which is the column Load and ClientNameFld read.
QString SelectText(const TShldSide& s)
{
    // The partner table is always joined on m.ClientId, on the payable side too.
    return QStringLiteral("select m.*, c.Name as %1, i.Name as ItemName, e.Name as HandmanName  from (((%2 m left join %3 c on "
                          "c.Id=m.ClientId)  left join %4 i on i.Id=m.ItemId)  left join employee e on e.Id=m.HandmanId) ")
        .arg(s.PartnerName, s.Table, s.PartnerTable, s.ItemTable);
}

// True only for a positive id that matches exactly one row, so an unset key of 0 counts as missing
// without a query being run.
bool Exists(const QString& table, int id)
{
    return id > 0 && BillScalar(QStringLiteral("select count(*) from %1 where Id=:Id").arg(table), {{QStringLiteral("Id"), id}}).toInt() == 1;
}

// Used by both the insert and the update. Keys go through IdParam, so a key of 0 is stored as
// null, and an invalid date or time becomes a typed null.
TDBParameters Params(const RShld& b)
{
    return {{QStringLiteral("Code"), b.Code},
            {QStringLiteral("BizDate"), DateParam(b.BizDate)},
            {QStringLiteral("ClientId"), IdParam(b.ClientId)},
            {QStringLiteral("ItemId"), IdParam(b.ItemId)},
            {QStringLiteral("Fund"), b.Fund},
            {QStringLiteral("BizhongId"), IdParam(b.BizhongId)},
            {QStringLiteral("BizhongRate"), b.BizhongRate},
            {QStringLiteral("Fund1"), b.Fund1},
            {QStringLiteral("Sign"), b.Sign},
            {QStringLiteral("HandmanId"), IdParam(b.HandmanId)},
            {QStringLiteral("Billman"), b.Billman},
            {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
            {QStringLiteral("Note"), b.Note},
            {QStringLiteral("Id"), b.Id}};
}

// Why the bill cannot be stored as it stands; empty when it can.
QString Invalid(const TShldSide& s, const RShld& b)
{
    // The checks run in this order and the first failure gives the message. A bill with neither
    // partner nor item reports only the partner.
    if (!b.BizDate.isValid())
        return QStringLiteral("单据日期不能为空.");
    if (!Exists(s.PartnerTable, b.ClientId))
        return s.IsClient ? QStringLiteral("所选客户不存在,请重新选择.") : QStringLiteral("所选供应商不存在,请重新选择.");
    if (!Exists(s.ItemTable, b.ItemId))
        return QStringLiteral("所选项目不存在,请重新选择.");
    if (b.Sign != 1 && b.Sign != -1)
        return QStringLiteral("方向只能是增加或减少.");
    // isfinite rejects NaN and infinity, so a NaN rate is reported here and not as a non-positive
    // rate. The amount must also stay under 1e13 in size.
    if (!std::isfinite(b.Fund1) || !std::isfinite(b.BizhongRate) || std::fabs(b.Fund1) >= 1e13)
        return QStringLiteral("金额不是有效的数值.");
    if (b.BizhongRate <= 0)
        return QStringLiteral("汇率必须大于0.");
    return QString();
}
} // namespace

namespace ShldStore {

// On no row this returns false and leaves bill untouched, because the fields are filled into a
// local copy first.
bool Load(const TShldSide& s, RShld& bill)
{
    TQueryRows q = Database().Select(SelectText(s) + QStringLiteral(" where m.Id=:Id"), {{QStringLiteral("Id"), bill.Id}});
    if (!q.next())
        return false;
    RShld b;
    b.Id = q.value(QStringLiteral("Id")).toInt();
    b.Code = q.value(QStringLiteral("Code")).toString();
    b.BizDate = VariantToDateTime(q.value(QStringLiteral("BizDate"))).date();
    b.ClientId = q.value(QStringLiteral("ClientId")).toInt();
    b.ClientName = q.value(s.PartnerName).toString();
    b.ItemId = q.value(QStringLiteral("ItemId")).toInt();
    b.ItemName = q.value(QStringLiteral("ItemName")).toString();
    b.HandmanId = q.value(QStringLiteral("HandmanId")).toInt();
    b.HandmanName = q.value(QStringLiteral("HandmanName")).toString();
    b.Fund = q.value(QStringLiteral("Fund")).toDouble();
    b.Fund1 = q.value(QStringLiteral("Fund1")).toDouble();
    b.Sign = q.value(QStringLiteral("Sign")).toInt();
    b.BizhongId = q.value(QStringLiteral("BizhongId")).toInt();
    b.BizhongRate = q.value(QStringLiteral("BizhongRate")).toDouble();
    b.Billman = q.value(QStringLiteral("Billman")).toString();
    b.BillTime = VariantToDateTime(q.value(QStringLiteral("BillTime")));
    b.Checkman = q.value(QStringLiteral("Checkman")).toString();
    b.CheckTime = VariantToDateTime(q.value(QStringLiteral("CheckTime")));
    b.Note = q.value(QStringLiteral("Note")).toString();
    bill = std::move(b);
    return true;
}

bool Save(const TShldSide& s, RShld& bill, QString& message)
{
    message = Invalid(s, bill);
    if (!message.isEmpty())
        return false;
    // Works on a copy, so after any refusal the caller's bill keeps the values as typed.
    RShld b = bill;
    b.Fund1 = RoundMoney(b.Fund1);
    // Fund is derived from the already rounded Fund1, and any Fund the caller set is ignored.
    // Example: Fund1 10.5 at rate 0.333 gives 3.4965, stored as 3.50.
    b.Fund = RoundMoney(b.Fund1 * b.BizhongRate);
    if (b.Id > 0) {
        // An approved bill is locked; the statement says so itself, so that a window left
        // open on another workstation cannot change a bill approved meanwhile.
        const int n = BillExec(QStringLiteral("update %1 set Code=:Code,BizDate=:BizDate,ClientId=:ClientId,ItemId=:ItemId,Fund=:Fund,"
                                              "BizhongId=:BizhongId,BizhongRate=:BizhongRate, Fund1=:Fund1, Sign=:Sign,HandmanId=:HandmanId,"
                                              "Billman=:Billman,BillTime=:BillTime,[Note]=:Note where Id=:Id and CheckTime is null")
                                   .arg(s.Table),
                               Params(b));
        // No row is updated when the bill was deleted or approved meanwhile. UpdateRefusal reads
        // the row again to choose the reason.
        if (n != 1) {
            message = BillStore::UpdateRefusal(Tables(s), b.Id);
            return false;
        }
    } else {
        // The key and the code are taken under the table's allocation lock.
        TTransaction tr;
        b.Id = Database().NewId(s.Table);
        b.Code = StampBillCode(s.Prefix, s.Table, b.BizDate);
        // The maker is the current operator's login id. A new bill always starts unapproved,
        // whatever the caller's Checkman and CheckTime held.
        b.Billman = BillStore::OperatorId();
        // An active TBillStampScope decides the code and time. Without one, the time is now, in
        // whole seconds.
        b.BillTime = StampBillTime(b.BizDate);
        b.Checkman.clear();
        b.CheckTime = QDateTime();
        if (BillExec(QStringLiteral("insert into %1(Code,BizDate,ClientId,ItemId,Fund,BizhongId,BizhongRate,Fund1,Sign,HandmanId,Billman,"
                                    "BillTime,[Note],Id)values(:Code,:BizDate,:ClientId,:ItemId,:Fund,:BizhongId,:BizhongRate,:Fund1,:Sign,"
                                    ":HandmanId,:Billman,:BillTime,:Note,:Id)")
                         .arg(s.Table),
                     Params(b)) != 1) {
            // Returning here skips Commit, so the transaction is not committed.
            message = BillText::InsertFailed;
            return false;
        }
        tr.Commit();
    }
    // Only on success are the stored values copied back: the rounded amounts and, for a new bill,
    // the Id and code.
    bill = std::move(b);
    return true;
}

// The row is read first so that each refusal can give its own reason: bill gone, already approved,
// or another maker. In each of these cases nothing is deleted.
bool Delete(const TShldSide& s, const RShld& bill, QString& message)
{
    message.clear();
    TQueryRows q = Database().Select(QStringLiteral("select CheckTime, Billman from %1 where Id=:Id").arg(s.Table), {{QStringLiteral("Id"), bill.Id}});
    if (!q.next()) {
        message = BillText::BillGone;
        return false;
    }
    if (VariantToDateTime(q.value(0)).isValid()) {
        message = QStringLiteral("单据已经审核,不允许删除.");
        return false;
    }
    if (q.value(1).toString() != BillStore::OperatorId()) {
        message = QStringLiteral("对不起, 您不是该单据的编制人,不允许删除.");
        return false;
    }
    q.finish();
    // CheckTime is tested again in the delete itself. A bill approved between the read and this
    // statement is therefore left in place and gets the record-gone message.
    if (BillExec(QStringLiteral("delete from %1 where Id=:Id and CheckTime is null").arg(s.Table), {{QStringLiteral("Id"), bill.Id}}) != 1) {
        message = BillText::RecordGone;
        return false;
    }
    return true;
}

// Tables leaves the line and size tables empty, so BillStore works on the bill table alone, with
// the side's prefix and check right.
bool ToggleCheck(const TShldSide& s, RShld& bill) { return BillStore::ToggleCheck(Tables(s), bill.Id, bill.Checkman, bill.CheckTime); }

// Returns 0 when no lower Id exists; NextId returns 0 when no higher one exists.
int PriorId(const TShldSide& s, int id) { return BillStore::PriorId(Tables(s), id); }

int NextId(const TShldSide& s, int id) { return BillStore::NextId(Tables(s), id); }

bool LastId(const TShldSide& s, int& id) { return BillStore::LastId(Tables(s), id); }

} // namespace ShldStore

// ---- the list --------------------------------------------------------------------------------

TShldWhere::TShldWhere(QObject* owner) : TCustomWhere(owner)
{
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    BizDate1Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate1"), true, QStringLiteral("开始日期"));
    BizDate2Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate2"), true, QStringLiteral("截止日期"));
    // The dataset is created only after its three fields are declared. Clear then empties them, so
    // an OpenWhere with nothing set lists every bill.
    CreateDataSet();
    Clear();
}

TShldSet::TShldSet(const TShldSide& side, QObject* owner) : TQuerySet(owner), m_side(side), m_where(new TShldWhere(this))
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), -1, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    ClientIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), -1, false, QStringLiteral("ClientId"));
    // The field is named after the side's alias so that it binds to the select's column on either
    // side.
    ClientNameFld = AddField(TFieldKind::WideString, side.PartnerName, -1, true, QStringLiteral("对方单位"));
    ItemIdFld = AddField(TFieldKind::Integer, QStringLiteral("ItemId"), -1, false, QStringLiteral("ItemId"));
    ItemNameFld = AddField(TFieldKind::WideString, QStringLiteral("ItemName"), -1, true, side.ItemCaption);
    FundFld = AddField(TFieldKind::Currency, QStringLiteral("Fund"), -1, true, QStringLiteral("金额"));
    SignFld = AddField(TFieldKind::Integer, QStringLiteral("Sign"), -1, true, QStringLiteral("方向"));
    HandmanIdFld = AddField(TFieldKind::Integer, QStringLiteral("HandmanId"), -1, false, QStringLiteral("HandmanId"));
    HandmanNameFld = AddField(TFieldKind::WideString, QStringLiteral("HandmanName"), -1, true, QStringLiteral("经手人"));
    BillmanFld = AddField(TFieldKind::WideString, QStringLiteral("Billman"), -1, true, QStringLiteral("制单人"));
    BillTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
    CheckmanFld = AddField(TFieldKind::WideString, QStringLiteral("Checkman"), -1, true, QStringLiteral("审核人"));
    CheckTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
    NoteFld = AddField(TFieldKind::WideString, QStringLiteral("Note"), -1, true, QStringLiteral("备注"));
    FundCnCalcFld = AddField(TFieldKind::WideString, QStringLiteral("FundCnCalc"), -1, true, QStringLiteral("金额(大写)"));
    FundCnCalcFld->Calculated = true;
    // The amount in words is computed per row from Fund, the local-currency amount, not from the
    // typed Fund1.
    m_ds->OnCalcFields = [this](TDataSet&) { FundCnCalcFld->SetValue(MoneyInWords(FundFld->AsFloat())); };
}

int TShldSet::OpenWhere()
{
    // Pending edits in the condition record are posted first, so a value just typed is part of the
    // query.
    m_where->PostEdits();
    TConditionText t;
    // A null bill id means any bill. Any other value, 0 included, filters on m.Id equal to it.
    t.NullableId(m_where->BillIdFld, QStringLiteral("m.Id=%1"));
    // The start date is included and the end date excluded. A period from the first of one month
    // to the first of the next therefore lists exactly that month.
    t.DateFrom(m_where->BizDate1Fld, QStringLiteral("m.BizDate"));
    // The end date itself is left out.
    if (!m_where->BizDate2Fld->IsNull() && m_where->BizDate2Fld->AsDate().isValid())
        t.Add(QStringLiteral("m.BizDate < %1").arg(Database().DateLiteral(m_where->BizDate2Fld->AsDate())));
    // MakeWhere turns the leading " and " into " where ". With no conditions every bill is listed.
    return Open(SelectText(m_side) + TCustomWhere::MakeWhere(t.Value()) + QStringLiteral(" order by m.BizDate, m.Id"), t.Params());
}

int TShldSet::Search(const QDate& begin, const QDate& end)
{
    // The period replaces all other conditions, a bill id included.
    SetSearchPeriod(m_where, m_where->BizDate1Fld, m_where->BizDate2Fld, begin, end);
    return OpenWhere();
}

// Moves the cursor one row back and reports the Id there. Returns false only when the list is
// closed or empty.
bool TShldSet::PriorId(int& id)
{
    if (!Active() || m_ds->IsEmpty())
        return false;
    m_ds->Prior();
    id = IdFld->AsInteger();
    return true;
}

// Moves one row forward, with the same rules as PriorId.
bool TShldSet::NextId(int& id)
{
    if (!Active() || m_ds->IsEmpty())
        return false;
    m_ds->Next();
    id = IdFld->AsInteger();
    return true;
}

// Reports the current row's Id without moving the cursor.
bool TShldSet::CurrentId(int& id) const
{
    if (!Active() || m_ds->IsEmpty())
        return false;
    id = IdFld->AsInteger();
    return true;
}
