/*
 * Stores salesman commission bills: a salemancut header and salemancutdl lines that each point at
 * one sales bill, plus the formula list, the line grid and the bill list. A line comes from
 * LineOfSale with the sales bill's signed amounts, and the grid keeps one line per sales bill.
 * SumLines totals the lines into Fundt, Qtyt and Billt, and EvalCommission turns those totals
 * through a formula into Cutfund. Save writes header and lines in one transaction under a gate
 * lock and refuses a sales bill another commission bill holds. Update and Delete only touch an
 * unchecked bill made by the current operator.
 */
#include "SalemancutBill.h"

#include "bills/BillConditions.h"
#include "data/Dialect.h"
#include "data/Errors.h"
#include "data/Helpers.h"

namespace BillTables {
const TBillTables Salemancut{QStringLiteral("salemancut"), QStringLiteral("salemancutdl"), QString(), BillPrefix::Salemancut, 65};
}

namespace {
// A short alias for the table description. Save, ToggleCheck and the Id navigation pass it to the
// shared bill helpers.
const TBillTables& T = BillTables::Salemancut;

// On insert, the stamped Code, BillTime and Billman are stored. The Note parameter fills the Notex
// column.
const QString kInsertHeader = QStringLiteral(
    "insert into salemancut(Code,BizDate,SalemanId,Fundt,Qtyt,Billt,FormulaId,Cutfund,Billman,BillTime,[Notex],Id)values(:Code,:BizDate,"
    ":SalemanId,:Fundt,:Qtyt,:Billt,:FormulaId,:Cutfund,:Billman,:BillTime,:Note,:Id)");
// The update changes nothing unless the row exists, was made by the Billman passed and is
// unchecked. Save treats any count other than 1 as a refusal.
const QString kUpdateHeader = QStringLiteral(
    "update salemancut set Code=:Code,BizDate=:BizDate,SalemanId=:SalemanId,Fundt=:Fundt,Qtyt=:Qtyt,Billt=:Billt,FormulaId=:FormulaId, "
    "Cutfund=:Cutfund, BillTime=:BillTime,[Notex]=:Note  where Id=:Id and Billman=:Billman and CheckTime is null");

// Dates and ids go through the shared parameter helpers. The same list serves insert and update,
// and Save swaps in the current operator as Billman before the update.
TDBParameters HeaderParams(const RSalemancut& b)
{
    return {{QStringLiteral("Code"), b.Code},
            {QStringLiteral("BizDate"), DateParam(b.BizDate)},
            {QStringLiteral("SalemanId"), IdParam(b.SalemanId)},
            {QStringLiteral("Fundt"), b.Fundt},
            {QStringLiteral("Qtyt"), b.Qtyt},
            {QStringLiteral("Billt"), b.Billt},
            {QStringLiteral("FormulaId"), IdParam(b.FormulaId)},
            {QStringLiteral("Cutfund"), b.Cutfund},
            {QStringLiteral("Billman"), b.Billman},
            {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
            {QStringLiteral("Note"), b.Notex},
            {QStringLiteral("Id"), b.Id}};
}

// The sales bill's columns of a line. Amounts are signed by the sales type, as the picker shows
// them: a changed bill sums its lines again, and a return must not turn into a sale on the way.
const QString kLineColumns = QStringLiteral(
    "b.Code as SaleCode, b.BizDate as SaleDate, t.Sign*b.ShldFund1 as ShldFund1, t.Sign*b.RecpFund1 as RecpFund1, t.Sign*b.ShldFund as "
    "ShldFund, t.Sign*b.RecpFund as RecpFund, b.[Note] as SaleNote, (select sum(Qty) from saledl where MastId=b.Id) as Qtyt, z.Name as "
    "BizhongName, e.Name as SalemanName");
// These joins supply kLineColumns: the sales type gives Sign, the employee gives the salesman name
// and the currency gives its name. They are left joins, so a line still comes back when a
// reference is missing.
const QString kLineJoins = QStringLiteral(
    "left join saletype t on t.Id=b.TypeId left join employee e on e.Id=b.SalemanId left join bizhong z on z.Id=b.BizhongId");

// Reads by position, so every query fed here must start with dlId, MastId and SaleId, followed by
// kLineColumns in its order. Column 9, the sales bill's Note, becomes dlNote, and column 10, the
// quantity sum, becomes Qty.
RSalemancutdl ReadLine(const TQueryRows& d)
{
    RSalemancutdl l;
    l.dlId = d.value(0).toInt();
    l.MastId = d.value(1).toInt();
    l.SaleId = d.value(2).toInt();
    l.SaleCode = d.value(3).toString();
    l.SaleDate = VariantToDateTime(d.value(4)).date();
    l.ShldFund1 = d.value(5).toDouble();
    l.RecpFund1 = d.value(6).toDouble();
    l.ShldFund = d.value(7).toDouble();
    l.RecpFund = d.value(8).toDouble();
    l.dlNote = d.value(9).toString();
    l.Qty = d.value(10).toDouble();
    l.BizhongName = d.value(11).toString();
    l.SalemanName = d.value(12).toString();
    return l;
}

// The sales bill of a line that another commission bill already holds: its code and that bill's.
bool TakenElsewhere(const RSalemancut& b, QString& message)
{
    // Runs one query per line and stops at the first sales bill found in a commission bill other
    // than b, so message names only that one. For a new bill, Save has already stamped b.Id, so
    // the MastId test compares against the id this bill will get.
    for (const RSalemancutdl& l : b.Lines) {
        TQueryRows q = Database().Select(QStringLiteral("select m.Code from salemancutdl d, salemancut m where d.MastId=m.Id and "
                                                        "d.SaleId=:SaleId and d.MastId<>:MastId"),
                                         {{QStringLiteral("SaleId"), l.SaleId}, {QStringLiteral("MastId"), b.Id}});
        if (q.next()) {
            message = QStringLiteral("销货单%1已经在提成单%2中计提过提成, 不能再计提.").arg(l.SaleCode, q.value(0).toString());
            return true;
        }
    }
    return false;
}
} // namespace

bool TSalemancutBill::Load(RSalemancut& bill)
{
    TDatabase& db = Database();
    // Reads one header by Id, together with the salesman and formula names. When no row matches,
    // false is returned and bill is left untouched.
    TQueryRows q = db.Select(QStringLiteral("select m.*, c.Name as SalemanName, b.Name as FormulaName  from ((salemancut m left join employee "
                                           "c on c.Id=m.SalemanId)  left join salemancutformula b on b.Id=m.FormulaId)  where m.Id=:Id"),
                            {{QStringLiteral("Id"), bill.Id}});
    if (!q.next())
        return false;
    // The values are filled into a fresh record and moved into bill only at the end, so a failed
    // load never leaves bill half filled.
    RSalemancut b;
    b.Id = q.value(QStringLiteral("Id")).toInt();
    b.Code = q.value(QStringLiteral("Code")).toString();
    b.BizDate = VariantToDateTime(q.value(QStringLiteral("BizDate"))).date();
    b.SalemanId = q.value(QStringLiteral("SalemanId")).toInt();
    b.SalemanName = q.value(QStringLiteral("SalemanName")).toString();
    b.Fundt = q.value(QStringLiteral("Fundt")).toDouble();
    b.Qtyt = q.value(QStringLiteral("Qtyt")).toDouble();
    b.Billt = q.value(QStringLiteral("Billt")).toInt();
    b.FormulaId = q.value(QStringLiteral("FormulaId")).toInt();
    b.FormulaName = q.value(QStringLiteral("FormulaName")).toString();
    b.Cutfund = q.value(QStringLiteral("Cutfund")).toDouble();
    b.Billman = q.value(QStringLiteral("Billman")).toString();
    b.BillTime = VariantToDateTime(q.value(QStringLiteral("BillTime")));
    b.Checkman = q.value(QStringLiteral("Checkman")).toString();
    b.CheckTime = VariantToDateTime(q.value(QStringLiteral("CheckTime")));
    b.Notex = q.value(QStringLiteral("Notex")).toString();
    // The header result is released before the line query runs.
    q.finish();

    // Lines carry the current figures of their sales bills, read through the join rather than from
    // stored copies, and come ordered by dlId.
    TQueryRows d = db.Select(QStringLiteral("select d.dlId, d.MastId, d.SaleId, %1 from salemancutdl d left join sale b on b.Id=d.SaleId %2 "
                                            "where d.MastId=:MastId order by d.dlId")
                                 .arg(kLineColumns, kLineJoins),
                             {{QStringLiteral("MastId"), b.Id}});
    while (d.next())
        b.Lines.append(ReadLine(d));
    bill = std::move(b);
    return true;
}

// Builds a line for a sales bill: the two zeros fill dlId and MastId, so Save inserts it as a new
// line. Returns false when no sales bill has that Id.
bool TSalemancutBill::LineOfSale(int saleId, RSalemancutdl& line)
{
    TQueryRows q = Database().Select(
        QStringLiteral("select 0, 0, b.Id, %1 from sale b %2 where b.Id=:Id").arg(kLineColumns, kLineJoins), {{QStringLiteral("Id"), saleId}});
    if (!q.next())
        return false;
    line = ReadLine(q);
    return true;
}

bool TSalemancutBill::Save(RSalemancut& bill, QString& message)
{
    message.clear();
    // A copy to restore on failure. Before anything can fail, a new bill is stamped with Id,
    // BillTime, Code and Billman, and its lines get MastId and dlId.
    const RSalemancut before = bill;
    bool ok = false;
    try {
        TTransaction tr;
        ok = [&] {
            // Commission saves one after another, so two bills never take the same sales bill.
            Database().LockGate(QStringLiteral("salemancut"), true);
            // An Id of 0 or below marks a bill that has never been saved.
            const bool isNew = bill.Id <= 0;
            if (isNew) {
                bill.Id = Database().NewId(T.Master);
                bill.BillTime = StampBillTime(bill.BizDate);
                bill.Code = StampBillCode(T.Prefix, T.Master, bill.BizDate);
                bill.Billman = BillStore::OperatorId();
            }
            // This runs after the new Id is stamped, because the query excludes the bill's own Id.
            if (TakenElsewhere(bill, message))
                return false;
            if (isNew) {
                if (BillExec(kInsertHeader, HeaderParams(bill)) != 1) {
                    message = BillText::InsertFailed;
                    return false;
                }
            } else {
                // Billman is replaced by the operator, so the update's where clause matches only
                // when the current operator made the bill. A failed update takes its reason from
                // UpdateRefusal.
                TDBParameters p = HeaderParams(bill);
                for (TDBParameter& param : p)
                    if (param.Name == u"Billman")
                        param.Value = BillStore::OperatorId();
                if (BillExec(kUpdateHeader, p) != 1) {
                    message = BillStore::UpdateRefusal(T, bill.Id);
                    return false;
                }
                QString kept = QStringLiteral("-1, -2");
                for (const RSalemancutdl& l : bill.Lines)
                    if (l.dlId > 0)
                        kept += QStringLiteral(", %1").arg(l.dlId);
                // Its count is not checked, because a bill may have no removed lines.
                BillExec(QStringLiteral("delete from salemancutdl where MastId=%1 and dlId not in (%2)").arg(bill.Id).arg(kept));
            }
            // New dlIds come from NewId once and are then counted up. For example, three new lines
            // with NewId giving 40 get 40, 41 and 42.
            int next = 0;
            for (RSalemancutdl& l : bill.Lines) {
                // Every line, old or new, is tied to this bill's Id, which for a new bill was only
                // just assigned.
                l.MastId = bill.Id;
                int n;
                if (l.dlId < 1) {
                    if (next == 0)
                        next = Database().NewId(T.Lines, QStringLiteral("dlId"));
                    l.dlId = next++;
                    n = BillExec(QStringLiteral("insert into salemancutdl( MastId, SaleId, dlId)values(:MastId,:SaleId,:dlId)"),
                                 {{QStringLiteral("MastId"), l.MastId}, {QStringLiteral("SaleId"), IdParam(l.SaleId)}, {QStringLiteral("dlId"), l.dlId}});
                } else {
                    // Stored lines are written again with the current MastId and SaleId. A count
                    // other than 1 means the line row is gone, and the save fails.
                    n = BillExec(QStringLiteral("update salemancutdl set MastId=:MastId, SaleId=:SaleId where dlId=:dlId"),
                                 {{QStringLiteral("MastId"), l.MastId}, {QStringLiteral("SaleId"), IdParam(l.SaleId)}, {QStringLiteral("dlId"), l.dlId}});
                }
                if (n != 1) {
                    message = BillText::InsertFailed;
                    return false;
                }
            }
            return true;
        }();
        // Without Commit, the transaction object ends uncommitted when this scope is left, whether
        // by a refusal or an exception.
        if (ok)
            tr.Commit();
    } catch (...) {
        // On an exception, the stamped values are undone before rethrowing, so the caller sees the
        // bill as it was.
        bill = before;
        throw;
    }
    if (!ok)
        bill = before;
    return ok;
}

bool TSalemancutBill::Delete(const RSalemancut& bill, QString& message)
{
    message.clear();
    TDatabase& db = Database();
    {
        // The lines go first, then the header, but only if it is unchecked and the operator made
        // it. When the header delete counts anything but 1, the block ends without Commit, so the
        // line delete is not committed either.
        TTransaction tr(db);
        BillExec(QStringLiteral("delete from salemancutdl where MastId=:Id"), {{QStringLiteral("Id"), bill.Id}});
        const int n = BillExec(QStringLiteral("delete from salemancut where Id=:Id and Billman=:Billman and CheckTime is null"),
                               {{QStringLiteral("Id"), bill.Id}, {QStringLiteral("Billman"), BillStore::OperatorId()}});
        if (n == 1) {
            tr.Commit();
            return true;
        }
    }
    // Outside the transaction, the row is read again to explain the refusal: gone, another maker
    // (tested first), checked by someone, or otherwise unknown.
    TQueryRows q = db.Select(QStringLiteral("select CheckTime, Billman, Checkman from salemancut where Id=:Id"), {{QStringLiteral("Id"), bill.Id}});
    if (!q.next()) {
        message = BillText::RecordGone;
        return false;
    }
    // A valid CheckTime marks a checked bill, and a null one reads as invalid.
    const bool checked = VariantToDateTime(q.value(0)).isValid();
    const QString billman = q.value(1).toString();
    const QString checkman = q.value(2).toString();
    if (billman != BillStore::OperatorId())
        message = QStringLiteral("操作员%1不是单据的编制人%2,不允许删除.").arg(BillStore::OperatorId(), billman);
    else if (checked)
        message = QStringLiteral("单据已经被其他用户%1审核,不允许删除.").arg(checkman);
    else
        message = BillText::Unknown;
    return false;
}

// Check state and navigation come from the shared bill helpers on the salemancut tables.
// ToggleCheck hands them the bill's Checkman and CheckTime.
bool TSalemancutBill::ToggleCheck(RSalemancut& bill) { return BillStore::ToggleCheck(T, bill.Id, bill.Checkman, bill.CheckTime); }

int TSalemancutBill::PriorId(const RSalemancut& bill) { return BillStore::PriorId(T, bill.Id); }

int TSalemancutBill::NextId(const RSalemancut& bill) { return BillStore::NextId(T, bill.Id); }

bool TSalemancutBill::LastId(int& id) { return BillStore::LastId(T, id); }

// The formula sees Fundt, Qtyt and Billt, in that order. A failure returns false with the message
// and leaves cutfund as it was. Otherwise the result is rounded as money.
bool TSalemancutBill::EvalCommission(const RSalecutFormula& formula, const RSalemancut& bill, double& cutfund, QString& message)
{
    double v = 0;
    if (!EvalCommissionExpr(formula.Expression, {bill.Fundt, bill.Qtyt, double(bill.Billt)}, v, message))
        return false;
    cutfund = RoundMoney(v);
    return true;
}

// Totals come from the lines in hand, not the database. Fundt sums the signed local-currency
// ShldFund, Qtyt sums the quantities and Billt counts the lines. For example, a sale of 100.00 and
// a return of 30.00 give Fundt 70.00 and Billt 2.
void TSalemancutBill::SumLines(RSalemancut& bill)
{
    double fund = 0, qty = 0;
    for (const RSalemancutdl& l : bill.Lines) {
        fund += l.ShldFund;
        qty += l.Qty;
    }
    bill.Fundt = RoundMoney(fund);
    bill.Qtyt = RoundQty(qty);
    bill.Billt = int(bill.Lines.size());
}

// ---- TSalecutFormulaSet ---------------------------------------------------------------------

TSalecutFormulaSet::TSalecutFormulaSet(QObject* owner) : TRecordSet(owner)
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    NameFld = AddField(TFieldKind::WideString, QStringLiteral("Name"), 50, true, QStringLiteral("方案名称"));
    ExpressionFld = AddField(TFieldKind::WideString, QStringLiteral("Expression"), -1, true, QStringLiteral("表达式"));
    NotexFld = AddField(TFieldKind::WideString, QStringLiteral("Notex"), 255, true, QStringLiteral("公式说明"));
}

int TSalecutFormulaSet::OpenAll() { return Open(QStringLiteral("select * from salemancutformula order by Id")); }

RSalecutFormula TSalecutFormulaSet::AsData() const
{
    RSalecutFormula f;
    // A closed or empty set yields a default-constructed record.
    if (!m_ds->Active() || m_ds->IsEmpty())
        return f;
    f.Id = IdFld->AsInteger();
    f.Name = NameFld->AsString();
    f.Expression = ExpressionFld->AsString();
    f.Notex = NotexFld->AsString();
    return f;
}

bool TSalecutFormulaSet::SaveFormula(RSalecutFormula& formula)
{
    TDatabase& db = Database();
    // Works on a copy, so formula keeps its old Id if the write fails. It is updated only after
    // Commit.
    RSalecutFormula f = formula;
    int n = 0;
    {
        TTransaction tr(db);
        const bool isNew = f.Id <= 0;
        // A new formula takes its Id before the insert, so one parameter list serves both
        // statements.
        if (isNew)
            f.Id = db.NewId(QStringLiteral("salemancutformula"));
        const TDBParameters p{{QStringLiteral("Name"), f.Name},
                              {QStringLiteral("Expression"), f.Expression},
                              {QStringLiteral("Notex"), f.Notex},
                              {QStringLiteral("Id"), f.Id}};
        n = db.ExecSql(isNew ? QStringLiteral("insert into salemancutformula(Name, Expression, Notex, Id)values(:Name, :Expression, :Notex, :Id)")
                             : QStringLiteral("update salemancutformula set Name=:Name, Expression=:Expression, Notex=:Notex where Id=:Id"),
                       p);
        // Returning here ends the transaction without Commit.
        if (n != 1)
            return false;
        tr.Commit();
    }
    formula = f;
    // After the commit, an open local set is brought in line: the row with this Id is edited, or a
    // new one is appended, and then posted. A closed set is left alone.
    if (m_ds->Active()) {
        EditOrAppend(QStringLiteral("Id"), f.Id);
        IdFld->SetValue(f.Id);
        NameFld->SetValue(f.Name);
        ExpressionFld->SetValue(f.Expression);
        NotexFld->SetValue(f.Notex);
        m_ds->Post();
    }
    return true;
}

bool TSalecutFormulaSet::DeleteFormula(int id, QString& message)
{
    message.clear();
    TDatabase& db = Database();
    // A formula used by any commission bill is kept, and the message gives how many bills use it.
    const int used = db.Scalar(QStringLiteral("select count(*) from salemancut where FormulaId=:Id"), {{QStringLiteral("Id"), id}}).toInt();
    if (used > 0) {
        message = QStringLiteral("已有%1张提成单使用该方案, 不能删除.").arg(used);
        return false;
    }
    // A count other than 1 is taken to mean the formula is already gone.
    if (db.ExecSql(QStringLiteral("delete from salemancutformula where Id=:Id"), {{QStringLiteral("Id"), id}}) != 1) {
        message = BillText::RecordGone;
        return false;
    }
    // The local row is removed only after the database delete succeeds.
    DeleteLocal(QStringLiteral("Id"), id);
    return true;
}

// Reads straight from the database, not the open set. Returns false when no formula has that Id,
// and formula stays untouched in that case.
bool TSalecutFormulaSet::FindFormula(int id, RSalecutFormula& formula)
{
    TQueryRows q = Database().Select(QStringLiteral("select * from salemancutformula where Id=:Id"), {{QStringLiteral("Id"), id}});
    if (!q.next())
        return false;
    formula.Id = q.value(QStringLiteral("Id")).toInt();
    formula.Name = q.value(QStringLiteral("Name")).toString();
    formula.Expression = q.value(QStringLiteral("Expression")).toString();
    formula.Notex = q.value(QStringLiteral("Notex")).toString();
    return true;
}

// ---- TSalemancutdlSet -----------------------------------------------------------------------

TSalemancutdlSet::TSalemancutdlSet(QObject* owner) : TQdClientDataSet(owner)
{
    // Amount columns share one format, with thousands separators and two decimals. They are read
    // only because they come from the sales bill.
    auto money = [this](const QString& name, const QString& label) {
        TField* f = AddField(TFieldKind::Float, name, true, label);
        f->DisplayFormat = QStringLiteral(",0.00");
        f->ReadOnly = true;
        return f;
    };
    // dlId, MastId and SaleId are added with the flag false, like the other id columns. SaleId is
    // what AddLine matches on.
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    SaleIdFld = AddField(TFieldKind::Integer, QStringLiteral("SaleId"), false, QStringLiteral("SaleId"));
    SaleCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SaleCode"), 30, true, QStringLiteral("销货单号"));
    SaleDateFld = AddField(TFieldKind::Date, QStringLiteral("SaleDate"), true, QStringLiteral("销货日期"));
    SalemanNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SalemanName"), 30, true, QStringLiteral("销售员"));
    BizhongNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BizhongName"), 30, true, QStringLiteral("币种"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("销售数量"));
    QtyFld->ReadOnly = true;
    ShldFundFld = money(QStringLiteral("ShldFund"), QStringLiteral("销售金额(本币)"));
    ShldFund1Fld = money(QStringLiteral("ShldFund1"), QStringLiteral("销售金额"));
    RecpFundFld = money(QStringLiteral("RecpFund"), QStringLiteral("现结金额(本币)"));
    RecpFund1Fld = money(QStringLiteral("RecpFund1"), QStringLiteral("现结金额"));
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    // The sales bill texts are shown read only, which leaves dlNote as the one shown column that
    // can be written.
    for (TField* f : {SaleCodeFld, SaleDateFld, SalemanNameFld, BizhongNameFld})
        f->ReadOnly = true;
    CreateDataSet();
}

RSalemancutdls TSalemancutdlSet::AsDatas()
{
    // Reads every grid row into a line record, in grid order. Save then inserts the rows whose
    // dlId is below 1 and updates the rest.
    return ReadAllLines<RSalemancutdl>(m_ds, [this](RSalemancutdl& l) {
        l.dlId = dlIdFld->AsInteger();
        l.MastId = MastIdFld->AsInteger();
        l.SaleId = SaleIdFld->AsInteger();
        l.SaleCode = SaleCodeFld->AsString();
        l.SaleDate = SaleDateFld->AsDate();
        l.SalemanName = SalemanNameFld->AsString();
        l.BizhongName = BizhongNameFld->AsString();
        l.Qty = QtyFld->AsFloat();
        l.ShldFund = ShldFundFld->AsFloat();
        l.ShldFund1 = ShldFund1Fld->AsFloat();
        l.RecpFund = RecpFundFld->AsFloat();
        l.RecpFund1 = RecpFund1Fld->AsFloat();
        l.dlNote = dlNoteFld->AsString();
    });
}

namespace {
void WriteLine(TSalemancutdlSet& s, const RSalemancutdl& l)
{
    s.dlIdFld->SetValue(l.dlId);
    s.MastIdFld->SetValue(l.MastId);
    s.SaleIdFld->SetValue(l.SaleId);
    s.SaleCodeFld->SetValue(l.SaleCode);
    // An invalid date is written as null, so a line without a sales date shows empty.
    s.SaleDateFld->SetValue(l.SaleDate.isValid() ? QVariant(l.SaleDate) : QVariant());
    s.SalemanNameFld->SetValue(l.SalemanName);
    s.BizhongNameFld->SetValue(l.BizhongName);
    s.QtyFld->SetValue(l.Qty);
    s.ShldFundFld->SetValue(l.ShldFund);
    s.ShldFund1Fld->SetValue(l.ShldFund1);
    s.RecpFundFld->SetValue(l.RecpFund);
    s.RecpFund1Fld->SetValue(l.RecpFund1);
    s.dlNoteFld->SetValue(l.dlNote);
}
} // namespace

void TSalemancutdlSet::SetAsDatas(const RSalemancutdls& lines)
{
    // Writes each line through WriteLine, the same mapping AddLine uses.
    WriteAllLines(m_ds, lines, [this](const RSalemancutdl& l, int) { WriteLine(*this, l); });
}

int TSalemancutdlSet::AddLine(const RSalemancutdl& line)
{
    // Opens the in-memory set on first use, so a line can be added to a grid that was never
    // filled.
    if (!m_ds->Active())
        m_ds->CreateDataSet();
    // A row being edited is posted first, so the scan below and the append do not lose it.
    if (m_ds->State() == TDataSetState::Edit || m_ds->State() == TDataSetState::Insert)
        m_ds->Post();
    // Keeps one line per sales bill. If SaleId is already in the grid, that row becomes current
    // and its index is returned. Otherwise the line is appended and -1 is returned, so -1 means
    // the line was added.
    for (int r = 0; r < m_ds->RecordCount(); ++r)
        if (m_ds->ValueAt(r, SaleIdFld->Index()).toInt() == line.SaleId) {
            m_ds->SetRecNo(r);
            return r;
        }
    m_ds->Append();
    WriteLine(*this, line);
    m_ds->Post();
    return -1;
}

// ---- TSalemancutSet -------------------------------------------------------------------------

TSalemancutWhere::TSalemancutWhere(QObject* owner) : TCustomWhere(owner)
{
    // BillId and SalemanId are filters set in code, and the two dates hold the period that Search
    // fills.
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("BillId"));
    BizDate1Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate1"), true, QStringLiteral("开始日期"));
    BizDate2Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate2"), true, QStringLiteral("截止日期"));
    SalemanIdFld = AddField(TFieldKind::Integer, QStringLiteral("SalemanId"), false, QStringLiteral("SalemanId"));
    CreateDataSet();
    Clear();
}

TSalemancutSet::TSalemancutSet(QObject* owner) : TQuerySet(owner), m_where(new TSalemancutWhere(this))
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), 20, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    SalemanNameFld = AddField(TFieldKind::WideString, QStringLiteral("SalemanName"), 30, true, QStringLiteral("业务员"));
    FundtFld = AddField(TFieldKind::Currency, QStringLiteral("Fundt"), -1, true, QStringLiteral("总销售额"));
    QtytFld = AddField(TFieldKind::Float, QStringLiteral("Qtyt"), -1, true, QStringLiteral("总销售量"));
    BilltFld = AddField(TFieldKind::Integer, QStringLiteral("Billt"), -1, true, QStringLiteral("销售单数"));
    CutfundFld = AddField(TFieldKind::Currency, QStringLiteral("Cutfund"), -1, true, QStringLiteral("销售提成"));
    FormulaNameFld = AddField(TFieldKind::WideString, QStringLiteral("FormulaName"), 50, true, QStringLiteral("提成方案"));
    BillmanFld = AddField(TFieldKind::WideString, QStringLiteral("Billman"), 20, true, QStringLiteral("制单人"));
    BillTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
    CheckmanFld = AddField(TFieldKind::WideString, QStringLiteral("Checkman"), 20, true, QStringLiteral("审核人"));
    CheckTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
    NotexFld = AddField(TFieldKind::WideString, QStringLiteral("Notex"), 255, true, QStringLiteral("备注"));
}

int TSalemancutSet::Search(const QDate& begin, const QDate& end)
{
    // SetSearchPeriod writes begin and end into the two date fields before the list opens with
    // them.
    SetSearchPeriod(m_where, m_where->BizDate1Fld, m_where->BizDate2Fld, begin, end);
    return OpenWhere();
}

int TSalemancutSet::OpenWhere()
{
    TConditionText t;
    // The clauses read the where record as it stands, with BizDate1 and BizDate2 bounding
    // m.BizDate from below and above.
    t.NullableId(m_where->BillIdFld, QStringLiteral("m.Id=%1"));
    t.DateFrom(m_where->BizDate1Fld, QStringLiteral("m.BizDate"));
    t.DateTo(m_where->BizDate2Fld, QStringLiteral("m.BizDate"));
    t.Id(m_where->SalemanIdFld, QStringLiteral("m.SalemanId=%1"));
    // Left joins keep bills whose salesman or formula is gone. Rows are ordered by date, then by
    // Id.
    return Open(TCustomWhere::ApplyWhere(QStringLiteral("select m.*, c.Name as SalemanName, f.Name as FormulaName  from ((salemancut m left join "
                                                        "employee c on c.Id=m.SalemanId)  left join salemancutformula f on f.Id=m.FormulaId) "
                                                        "%where order by m.BizDate, m.Id"),
                                         t.Value()),
                t.Params());
}
