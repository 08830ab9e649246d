/*
 * Stores and lists the finance bills that have no lines. Income and expense share one record type,
 * one select and one save path, and are told apart by the TFnBillKind constant passed in; bank
 * transfers have their own record and fixed tables. Load joins the master row to its lookup names
 * and fills a record by Id. Save copies and normalizes the record and hands it to SaveBill, which
 * writes it in one transaction and gives it back to the caller only on success. The list sets
 * build a where clause from their condition fields and open the matching select ordered by date
 * and Id.
 */
#include "FnBills.h"

#include "bills/BillConditions.h"
#include "bills/BillHeader.h"
#include "core/Operator.h"
#include "data/Dialect.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "masterdata/MasterSet.h"

namespace FnKinds {
// The store functions get income's master table, prefix and item table from this constant; Outlay
// below fills the same slots for expense.
const TFnBillKind Income{{QStringLiteral("fn_income"), QString(), QString(), BillPrefix::Income, 59},
                         QStringLiteral("fn_income_item"), 26};
const TFnBillKind Outlay{{QStringLiteral("fn_outlay"), QString(), QString(), BillPrefix::Outlay, 60},
                         QStringLiteral("fn_outlay_item"), 27};
} // namespace FnKinds

namespace {
// Shown whenever a delete touches a number of rows other than one.
const QString kDeleteRefused = QStringLiteral("单据已经被删除.");

QString FnSelect(const TFnBillKind& k)
{
    // Left joins keep a bill whose item, account, client or handler is missing, with a null name.
    // The text ends in a space so a where clause and an order by can be appended directly.
    return QStringLiteral("select m.*, i.Name as ItemName, b.Name as BankName, c.Name as ClientName, e.Name as HandmanName  from "
                          "((((%1 m left join %2 i on i.Id=m.ItemId)  left join fn_bank b on b.Id=m.BankId)  left join client c on "
                          "c.Id=m.ClientId)  left join employee e on e.Id=m.HandmanId) ")
        .arg(k.Tables.Master, k.ItemTable);
}

// A stored value is rounded to the money columns' four places before it is compared or written.
double Money4(double v) { return RoundByFormat(v, 4); }

bool DeleteById(const QString& table, int id, QString& message)
{
    message.clear();
    // The table name is formatted into the text, while the Id goes as a bound parameter.
    const int n = Database().ExecSql(QStringLiteral("delete from %1 where Id=:Id").arg(table), {{QStringLiteral("Id"), id}});
    if (n != 1)
        message = kDeleteRefused;
    return n == 1;
}

// Found when exactly one row of select has the record's Id; readOwn reads the kind's own columns.
template <class R>
bool LoadBill(const QString& select, R& bill, void (*readOwn)(const TQueryRows& q, R& b))
{
    // Narrows the select to one Id. The handler columns are read here for every kind, so readOwn
    // reads only what belongs to the kind.
    std::optional<R> b = BillStore::LoadHeader<R>(select + QStringLiteral(" where m.Id=:Id"), bill.Id, [readOwn](const TQueryRows& q, R& r) {
        r.HandmanId = q.value(QStringLiteral("HandmanId")).toInt();
        r.HandmanName = q.value(QStringLiteral("HandmanName")).toString();
        readOwn(q, r);
    });
    // On a miss, bill is left as it was, Id included.
    if (!b)
        return false;
    bill = std::move(*b);
    return true;
}

// Writes b, the record as it is to be stored, in one transaction: an update by Id, or a new
// bill keyed and coded under the table's lock, so that two workstations never share them. bill
// takes b only when one row was written.
template <class R>
bool SaveBill(const TBillTables& t, R& bill, R b, const QString& insertSql, const QString& updateSql,
              TDBParameters (*ownParams)(const R& r), QString& message)
{
    message.clear();
    const auto params = [ownParams](const R& r) {
        // These are the columns every kind has, joined with ownParams; update and insert get the
        // same list, Id included either way.
        return TDBParameters{{QStringLiteral("Code"), r.Code},
                             {QStringLiteral("BizDate"), DateParam(r.BizDate)},
                             {QStringLiteral("HandmanId"), IdParam(r.HandmanId)},
                             {QStringLiteral("Billman"), r.Billman},
                             {QStringLiteral("BillTime"), DateTimeParam(r.BillTime)},
                             {QStringLiteral("Note"), r.Note},
                             {QStringLiteral("Id"), r.Id}} +
               ownParams(r);
    };
    // Commit is reached only after exactly one row was written; every earlier return leaves tr
    // uncommitted.
    TTransaction tr;
    int n;
    // A positive Id means an existing bill, updated in place; zero or negative means a new one.
    if (b.Id > 0) {
        n = BillExec(updateSql, params(b));
        if (n != 1)
            message = BillText::BillGone;
    } else {
        // The key and code are taken inside the transaction and before the insert that uses them.
        b.Id = Database().NewId(t.Master);
        b.Code = StampBillCode(t.Prefix, t.Master, b.BizDate);
        // A maker or time already set on the record is kept; only empty ones are filled.
        if (b.Billman.isEmpty())
            b.Billman = BillStore::OperatorId();
        if (!b.BillTime.isValid())
            b.BillTime = StampBillTime(b.BizDate);
        // A new bill always starts unapproved, whatever approver the record carried.
        b.Checkman.clear();
        b.CheckTime = QDateTime();
        n = BillExec(insertSql, params(b));
        if (n != 1)
            message = BillText::InsertFailed;
    }
    if (n != 1)
        return false;
    tr.Commit();
    // The caller's record changes only here, taking the new Id, Code, maker and time. After a
    // failure it keeps its old Id, so a retry inserts again.
    bill = std::move(b);
    return true;
}
} // namespace

// ---- income and expense ----------------------------------------------------------------------

bool TFnBillStore::Load(const TFnBillKind& k, RFnBill& bill)
{
    // Fund is read as stored, in local currency, next to the typed Fund1 and its rate.
    return LoadBill<RFnBill>(FnSelect(k), bill, [](const TQueryRows& q, RFnBill& b) {
        b.ItemId = q.value(QStringLiteral("ItemId")).toInt();
        b.BankId = q.value(QStringLiteral("BankId")).toInt();
        b.ClientId = q.value(QStringLiteral("ClientId")).toInt();
        b.ItemName = q.value(QStringLiteral("ItemName")).toString();
        b.BankName = q.value(QStringLiteral("BankName")).toString();
        b.ClientName = q.value(QStringLiteral("ClientName")).toString();
        b.Fund = q.value(QStringLiteral("Fund")).toDouble();
        b.Fund1 = q.value(QStringLiteral("Fund1")).toDouble();
        b.BizhongId = q.value(QStringLiteral("BizhongId")).toInt();
        b.BizhongRate = q.value(QStringLiteral("BizhongRate")).toDouble();
    });
}

bool TFnBillStore::Save(const TFnBillKind& k, RFnBill& bill, QString& message)
{
    RFnBill b = bill;
    // A rate of 0 counts as 1, so an unset rate stores Fund equal to Fund1.
    if (b.BizhongRate == 0)
        b.BizhongRate = 1;
    // Fund1 100 at rate 6.5 gives Fund 650. This is worked on the copy b, so bill sees the rate
    // and Fund only if the save succeeds.
    b.Fund = Money4(b.Fund1 * b.BizhongRate);
    const QString& t = k.Tables.Master;
    return SaveBill<RFnBill>(
        k.Tables, bill, std::move(b),
        QStringLiteral("insert into %1(Code,BizDate,ItemId,BankId,Fund,BizhongId,BizhongRate,Fund1,ClientId,HandmanId,Billman,BillTime,"
                       "[Note], Id)values(:Code,:BizDate,:ItemId,:BankId,:Fund,:BizhongId,:BizhongRate,:Fund1,:ClientId,:HandmanId,"
                       ":Billman,:BillTime,:Note, :Id)")
            .arg(t),
        QStringLiteral("update %1 set Code=:Code,BizDate=:BizDate,ItemId=:ItemId,BankId=:BankId,Fund=:Fund,BizhongId=:BizhongId,"
                       "BizhongRate=:BizhongRate,Fund1=:Fund1,ClientId=:ClientId,HandmanId=:HandmanId,Billman=:Billman,"
                       "BillTime=:BillTime,[Note]=:Note where Id=:Id")
            .arg(t),
        [](const RFnBill& r) {
            // Ids go through IdParam and amounts and the rate as plain numbers, added after the
            // common columns built in SaveBill.
            return TDBParameters{{QStringLiteral("ItemId"), IdParam(r.ItemId)},     {QStringLiteral("BankId"), IdParam(r.BankId)},
                                 {QStringLiteral("Fund"), r.Fund},                  {QStringLiteral("BizhongId"), IdParam(r.BizhongId)},
                                 {QStringLiteral("BizhongRate"), r.BizhongRate},    {QStringLiteral("Fund1"), r.Fund1},
                                 {QStringLiteral("ClientId"), IdParam(r.ClientId)}};
        },
        message);
}

bool TFnBillStore::Delete(const TFnBillKind& k, const RFnBill& bill, QString& message)
{
    // One delete by Id on the kind's master table.
    return DeleteById(k.Tables.Master, bill.Id, message);
}

bool TFnBillStore::ToggleCheck(const TFnBillKind& k, RFnBill& bill)
{
    // The approver and approval time are written back into bill.
    return BillStore::ToggleCheck(k.Tables, bill.Id, bill.Checkman, bill.CheckTime);
}

// Navigation goes by Id within the kind's master table.
int TFnBillStore::PriorId(const TFnBillKind& k, const RFnBill& bill) { return BillStore::PriorId(k.Tables, bill.Id); }
int TFnBillStore::NextId(const TFnBillKind& k, const RFnBill& bill) { return BillStore::NextId(k.Tables, bill.Id); }
bool TFnBillStore::LastId(const TFnBillKind& k, int& id) { return BillStore::LastId(k.Tables, id); }

// ---- lists ---------------------------------------------------------------------------------------

TFnBillWhere::TFnBillWhere(bool full, QObject* owner) : TCustomWhere(owner)
{
    // These three conditions exist in both lists.
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    BizDate1Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate1"), true, QStringLiteral("开始日期"));
    BizDate2Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate2"), true, QStringLiteral("截止日期"));
    // FnConditions tests CodeFld and ItemIdFld for null to tell the lists apart, then uses the
    // other expense fields without checks, so they are added all together or not at all.
    if (full) {
        CodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Code"), 20, true, QStringLiteral("单号"));
        ItemIdFld = AddField(TFieldKind::Integer, QStringLiteral("ItemId"), false, QStringLiteral("ItemId"));
        ItemNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ItemName"), 30, true, QStringLiteral("费用项目"));
        BankIdFld = AddField(TFieldKind::Integer, QStringLiteral("BankId"), false, QStringLiteral("BankId"));
        BankNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BankName"), 50, true, QStringLiteral("账户"));
        Fund1Fld = AddField(TFieldKind::Float, QStringLiteral("Fund1"), true, QStringLiteral("金额从"));
        Fund2Fld = AddField(TFieldKind::Float, QStringLiteral("Fund2"), true, QStringLiteral("金额至"));
        ClientIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), false, QStringLiteral("ClientId"));
        ClientNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientName"), 50, true, QStringLiteral("单位名称"));
        HandmanIdFld = AddField(TFieldKind::Integer, QStringLiteral("HandmanId"), false, QStringLiteral("HandmanId"));
        HandmanNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HandmanName"), 30, true, QStringLiteral("经手人"));
    }
    // Every field is added before CreateDataSet, and Clear then empties the conditions.
    CreateDataSet();
    Clear();
}

namespace {
// A period and an amount range include both their ends, in every list: an expense of the end
// date belongs to the period the operator asked for.
TConditionText FnConditions(const TFnBillWhere* w)
{
    TConditionText t;
    t.NullableId(w->BillIdFld, QStringLiteral("m.Id=%1"));
    if (w->CodeFld)
        t.Contains(w->CodeFld, {QStringLiteral("m.Code")});
    t.DateFrom(w->BizDate1Fld, QStringLiteral("m.BizDate"));
    t.DateTo(w->BizDate2Fld, QStringLiteral("m.BizDate"));
    // A non-null ItemIdFld marks the expense list, whose bank, amount, client and handler fields
    // were added with it.
    if (w->ItemIdFld) {
        t.Id(w->ItemIdFld, QStringLiteral("m.ItemId=%1"));
        t.Id(w->BankIdFld, QStringLiteral("m.BankId=%1"));
        // The bounds go into the SQL text with four decimals, so 12.5 becomes "m.Fund >= 12.5000".
        // They are compared with Fund, the local-currency amount, not with the typed Fund1.
        if (!w->Fund1Fld->IsNull())
            t.Add(QStringLiteral("m.Fund >= ") + QString::number(w->Fund1Fld->AsFloat(), 'f', 4));
        if (!w->Fund2Fld->IsNull())
            t.Add(QStringLiteral("m.Fund <= ") + QString::number(w->Fund2Fld->AsFloat(), 'f', 4));
        t.Id(w->ClientIdFld, QStringLiteral("m.ClientId=%1"));
        t.Id(w->HandmanIdFld, QStringLiteral("m.HandmanId=%1"));
    }
    return t;
}
} // namespace

TFnBillSet::TFnBillSet(const TFnBillKind& kind, TFnBillWhere* where, QObject* owner) : TQuerySet(owner), m_kind(kind), m_where(where)
{
    // The subclasses create the where object without an owner; this set takes it as its child.
    m_where->setParent(this);
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("编号"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), 20, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    ItemIdFld = AddField(TFieldKind::Integer, QStringLiteral("ItemId"), -1, false, QStringLiteral("ItemId"));
    ItemNameFld = AddField(TFieldKind::WideString, QStringLiteral("ItemName"), 30, true, QStringLiteral("项目"));
    BankIdFld = AddField(TFieldKind::Integer, QStringLiteral("BankId"), -1, false, QStringLiteral("BankId"));
    BankNameFld = AddField(TFieldKind::WideString, QStringLiteral("BankName"), 50, true, QStringLiteral("账户"));
    FundFld = AddField(TFieldKind::Currency, QStringLiteral("Fund"), -1, true, QStringLiteral("金额"));
    ClientIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), -1, false, QStringLiteral("ClientId"));
    ClientNameFld = AddField(TFieldKind::WideString, QStringLiteral("ClientName"), 50, true, QStringLiteral("单位名称"));
    FundCnCalcFld = AddClosingColumns(*this, QStringLiteral("FundCnCalc"));
    // Recalculated for each row from Fund, the local-currency amount.
    m_ds->OnCalcFields = [this](TDataSet&) { FundCnCalcFld->SetValue(MoneyInWords(FundFld->AsFloat())); };
    // Widths that let the columns an operator reads fit a screen.
    for (const auto& [f, w] : {std::pair{CodeFld, 12}, {BizDateFld, 10}, {ItemNameFld, 10}, {BankNameFld, 10}, {FundFld, 11},
                               {ClientNameFld, 16}, {HandmanNameFld, 7}, {BillmanFld, 7}, {BillTimeFld, 18}, {CheckmanFld, 7},
                               {CheckTimeFld, 18}, {NoteFld, 20}})
        f->DisplayWidth = w;
}

// Uses the same FnConditions as OpenWhere, so the text shown matches the rows opened.
QString TFnBillSet::ConditionText() const { return FnConditions(m_where).Value(); }

int TFnBillSet::OpenWhere()
{
    // Pending edits in the condition fields are posted first so the query sees them.
    m_where->PostEdits();
    const TConditionText t = FnConditions(m_where);
    // Ordering by BizDate, then Id, keeps same-day bills in the order their keys were allocated;
    // returns what Open returns.
    return Open(FnSelect(m_kind) + TCustomWhere::MakeWhere(t.Value()) + QStringLiteral(" order by m.BizDate, m.Id"), t.Params());
}

int TFnBillSet::Search(const QDate& date1, const QDate& date2)
{
    SetSearchPeriod(m_where, m_where->BizDate1Fld, m_where->BizDate2Fld, date1, date2);
    return OpenWhere();
}

RFnBill TFnBillSet::AsData() const
{
    // Only the list's columns are set here; Fund1, BizhongId and BizhongRate are not among them.
    // Save recomputes Fund from Fund1, so load the bill by Id before saving it.
    RFnBill b;
    b.Id = IdFld->AsInteger();
    b.Code = CodeFld->AsString();
    b.BizDate = BizDateFld->AsDate();
    b.ItemId = ItemIdFld->AsInteger();
    b.ItemName = ItemNameFld->AsString();
    b.BankId = BankIdFld->AsInteger();
    b.BankName = BankNameFld->AsString();
    b.Fund = FundFld->AsFloat();
    b.ClientId = ClientIdFld->AsInteger();
    b.ClientName = ClientNameFld->AsString();
    ReadClosingColumns(b);
    return b;
}

// ---- transfers -----------------------------------------------------------------------------------

namespace {
// Transfers use these fixed tables instead of a kind constant.
const TBillTables kTransfer{QStringLiteral("fn_bnktransfer"), QString(), QString(), BillPrefix::BnkTransfer, 58};

// fn_bank is joined twice: b1 for the account paid into and b2 for the one drawn from.
const QString kTransferSelect = QStringLiteral(
    "select m.*, b1.Name as InName, b2.Name as OutName, e.Name as HandmanName  from (((fn_bnktransfer m left join fn_bank b1 on "
    "b1.Id=m.InId)  left join fn_bank b2 on b2.Id=m.OutId)  left join employee e on e.Id=m.HandmanId) ");
} // namespace

const TBillTables& TBnkTransferBill::Tables() { return kTransfer; }

bool TBnkTransferBill::Load(RBnkTransfer& bill)
{
    return LoadBill<RBnkTransfer>(kTransferSelect, bill, [](const TQueryRows& q, RBnkTransfer& b) {
        b.InId = q.value(QStringLiteral("InId")).toInt();
        b.OutId = q.value(QStringLiteral("OutId")).toInt();
        b.InName = q.value(QStringLiteral("InName")).toString();
        b.OutName = q.value(QStringLiteral("OutName")).toString();
        b.OutFund = q.value(QStringLiteral("OutFund")).toDouble();
        b.InFund = q.value(QStringLiteral("InFund")).toDouble();
        b.Exchange = q.value(QStringLiteral("Exchange")).toBool();
    });
}

bool TBnkTransferBill::Save(RBnkTransfer& bill, QString& message)
{
    RBnkTransfer b = bill;
    // Out 500 with in 480 and no exchange stores 500 twice. b is a copy, so bill shows this only
    // after a successful save.
    if (!b.Exchange)
        b.InFund = b.OutFund;
    return SaveBill<RBnkTransfer>(
        kTransfer, bill, std::move(b),
        QStringLiteral("insert into fn_bnktransfer(Code,BizDate,InId,OutId,OutFund,InFund, Exchange,HandmanId,Billman,BillTime,[Note],Id)"
                       "values(:Code,:BizDate,:InId,:OutId,:OutFund,:InFund,:Exchange,:HandmanId,:Billman,:BillTime,:Note,:Id)"),
        QStringLiteral("update fn_bnktransfer set Code=:Code,BizDate=:BizDate,InId=:InId,OutId=:OutId,OutFund=:OutFund, InFund=:InFund, "
                       "Exchange=:Exchange,HandmanId=:HandmanId,Billman=:Billman,BillTime=:BillTime,[Note]=:Note where Id=:Id"),
        [](const RBnkTransfer& r) {
            // Exchange is bound as a bool beside the two amounts.
            return TDBParameters{{QStringLiteral("InId"), IdParam(r.InId)},   {QStringLiteral("OutId"), IdParam(r.OutId)},
                                 {QStringLiteral("OutFund"), r.OutFund},      {QStringLiteral("InFund"), r.InFund},
                                 {QStringLiteral("Exchange"), r.Exchange}};
        },
        message);
}

// Same rule as the income and expense delete: true only when exactly one row went.
bool TBnkTransferBill::Delete(const RBnkTransfer& bill, QString& message) { return DeleteById(kTransfer.Master, bill.Id, message); }

// The approver and time are written back into bill.
bool TBnkTransferBill::ToggleCheck(RBnkTransfer& bill) { return BillStore::ToggleCheck(kTransfer, bill.Id, bill.Checkman, bill.CheckTime); }
int TBnkTransferBill::PriorId(const RBnkTransfer& bill) { return BillStore::PriorId(kTransfer, bill.Id); }
int TBnkTransferBill::NextId(const RBnkTransfer& bill) { return BillStore::NextId(kTransfer, bill.Id); }
bool TBnkTransferBill::LastId(int& id) { return BillStore::LastId(kTransfer, id); }

TBnkTransferWhere::TBnkTransferWhere(QObject* owner) : TCustomWhere(owner)
{
    // The transfer list is filtered by bill and dates only.
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    BizDate1Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate1"), true, QStringLiteral("开始日期"));
    BizDate2Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate2"), true, QStringLiteral("截止日期"));
    CreateDataSet();
    Clear();
}

// The where object is created with this set as its owner.
TBnkTransferSet::TBnkTransferSet(QObject* owner) : TQuerySet(owner), m_where(new TBnkTransferWhere(this))
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("编号"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), 20, true, QStringLiteral("手工单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    InIdFld = AddField(TFieldKind::Integer, QStringLiteral("InId"), -1, false, QStringLiteral("InId"));
    InNameFld = AddField(TFieldKind::WideString, QStringLiteral("InName"), 50, true, QStringLiteral("存入账户"));
    OutIdFld = AddField(TFieldKind::Integer, QStringLiteral("OutId"), -1, false, QStringLiteral("OutId"));
    OutNameFld = AddField(TFieldKind::WideString, QStringLiteral("OutName"), 50, true, QStringLiteral("取出账户"));
    OutFundFld = AddField(TFieldKind::Currency, QStringLiteral("OutFund"), -1, true, QStringLiteral("取出金额"));
    InFundFld = AddField(TFieldKind::Currency, QStringLiteral("InFund"), -1, true, QStringLiteral("存入金额"));
    FundCnCalcFld = AddClosingColumns(*this, QStringLiteral("FundCnCalc"));
    // The amount in words comes from OutFund, the amount drawn.
    m_ds->OnCalcFields = [this](TDataSet&) { FundCnCalcFld->SetValue(MoneyInWords(OutFundFld->AsFloat())); };
    for (const auto& [f, w] : {std::pair{CodeFld, 12}, {BizDateFld, 10}, {InNameFld, 12}, {OutNameFld, 12}, {OutFundFld, 11},
                               {InFundFld, 11}, {HandmanNameFld, 7}, {BillmanFld, 7}, {BillTimeFld, 18}, {CheckmanFld, 7},
                               {CheckTimeFld, 18}, {NoteFld, 20}})
        f->DisplayWidth = w;
}

// The same Id and date helpers FnConditions uses, written out inline because transfers have no
// other conditions.
int TBnkTransferSet::OpenWhere()
{
    m_where->PostEdits();
    TConditionText t;
    t.NullableId(m_where->BillIdFld, QStringLiteral("m.Id=%1"));
    t.DateFrom(m_where->BizDate1Fld, QStringLiteral("m.BizDate"));
    t.DateTo(m_where->BizDate2Fld, QStringLiteral("m.BizDate"));
    return Open(kTransferSelect + TCustomWhere::MakeWhere(t.Value()) + QStringLiteral(" order by m.BizDate, m.Id"), t.Params());
}

int TBnkTransferSet::Search(const QDate& date1, const QDate& date2)
{
    SetSearchPeriod(m_where, m_where->BizDate1Fld, m_where->BizDate2Fld, date1, date2);
    return OpenWhere();
}

RBnkTransfer TBnkTransferSet::AsData() const
{
    // Exchange is not a list column and stays false here, so saving this record unchanged would
    // set InFund to OutFund.
    RBnkTransfer b;
    b.Id = IdFld->AsInteger();
    b.Code = CodeFld->AsString();
    b.BizDate = BizDateFld->AsDate();
    b.InId = InIdFld->AsInteger();
    b.InName = InNameFld->AsString();
    b.OutId = OutIdFld->AsInteger();
    b.OutName = OutNameFld->AsString();
    b.OutFund = OutFundFld->AsFloat();
    b.InFund = InFundFld->AsFloat();
    ReadClosingColumns(b);
    return b;
}
