#include "SaleBill.h"

#include "bills/BillSave.h"
#include "data/Dialect.h"

#include <QSqlQuery>

namespace {
const TBillTables& T = BillTables::Sale;

const QString kInsertHeader = QStringLiteral(
    "insert into sale( Code, BizDate, ClientId, HouseId, TypeId, TaxRate, SalemanId, ShldFund, RecpFund, RecpBankId, Billman, "
    "BillTime,[Note],BizhongId, BizhongRate,  ShldFund1, RecpFund1, Id)values(:Code,:BizDate,:ClientId,:HouseId,:TypeId,:TaxRate,"
    ":SalemanId,:ShldFund,:RecpFund,:RecpBankId,:Billman,:BillTime,:Note,:BizhongId,:BizhongRate, :ShldFund1,:RecpFund1, :Id)");
const QString kUpdateHeader = QStringLiteral(
    "update sale set Code=:Code,BizDate=:BizDate,ClientId=:ClientId,HouseId=:HouseId,TypeId=:TypeId,TaxRate=:TaxRate,"
    "SalemanId=:SalemanId,ShldFund=:ShldFund,RecpFund=:RecpFund,RecpBankId=:RecpBankId,BillTime=:BillTime,[Note]=:Note,"
    "BizhongId=:BizhongId,BizhongRate=:BizhongRate, ShldFund1=:ShldFund1,RecpFund1=:RecpFund1 where Id=:Id and Billman=:Billman "
    "and CheckTime is null");
const QString kInsertLine = QStringLiteral(
    "insert into saledl(MastId, WareId, Color, [Size], Qty, Price, Fund, Price1, dlNote, dlId)values(:MastId,:WareId,:Color, :Size,"
    ":Qty,:Price,:Fund,:Price1,:dlNote,:dlId)");
const QString kUpdateLine = QStringLiteral(
    "update saledl set MastId=:MastId, WareId=:WareId, Color=:Color, [Size]=:Size, Qty=:Qty, Price=:Price, Fund=:Fund, "
    "Price1=:Price1, dlNote=:dlNote where dlId=:dlId");

TDBParameters HeaderParams(const RSale& b, const QString& billman)
{
    return {{QStringLiteral("Code"), b.Code},
            {QStringLiteral("BizDate"), DateParam(b.BizDate)},
            {QStringLiteral("ClientId"), IdParam(b.ClientId)},
            {QStringLiteral("HouseId"), IdParam(b.HouseId)},
            {QStringLiteral("TypeId"), IdParam(b.TypeId)},
            {QStringLiteral("TaxRate"), b.TaxRate},
            {QStringLiteral("SalemanId"), IdParam(b.SalemanId)},
            {QStringLiteral("ShldFund"), b.ShldFund},
            {QStringLiteral("RecpFund"), b.RecpFund},
            {QStringLiteral("RecpBankId"), IdParam(b.RecpBankId)},
            {QStringLiteral("Billman"), billman},
            {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
            {QStringLiteral("Note"), b.Note},
            {QStringLiteral("BizhongId"), IdParam(b.BizhongId)},
            {QStringLiteral("BizhongRate"), b.BizhongRate},
            {QStringLiteral("ShldFund1"), b.ShldFund1},
            {QStringLiteral("RecpFund1"), b.RecpFund1},
            {QStringLiteral("Id"), b.Id}};
}

TDBParameters LineParams(const RSaledl& l)
{
    return {{QStringLiteral("MastId"), l.MastId},  {QStringLiteral("WareId"), IdParam(l.WareId)},
            {QStringLiteral("Color"), l.Color},    {QStringLiteral("Size"), l.Size},
            {QStringLiteral("Qty"), l.Qty},        {QStringLiteral("Price"), l.Price},
            {QStringLiteral("Fund"), l.Fund},      {QStringLiteral("Price1"), l.Price1},
            {QStringLiteral("dlNote"), l.dlNote},  {QStringLiteral("dlId"), l.dlId}};
}
} // namespace

bool TSaleBill::Load(RSale& bill)
{
    TDatabase& db = Database();
    QSqlQuery q = db.Select(
        QStringLiteral("select m.*, h.Name as HouseName, u.Name as ClientName, e.Name as SalemanName, t.Name as TypeName, "
                       "b.Name as BizhongName, a.Name as RecpBankName from ((((((sale m left join warehouse h on h.Id=m.HouseId) "
                       "left join client u on u.Id=m.ClientId) left join employee e on e.Id=m.SalemanId) left join saletype t on "
                       "t.Id=m.TypeId) left join bizhong b on b.Id=m.BizhongId) left join fn_bank a on a.Id=m.RecpBankId) where m.Id=:Id"),
        {{QStringLiteral("Id"), bill.Id}});
    if (!q.next())
        return false;
    RSale b;
    b.Id = q.value(QStringLiteral("Id")).toInt();
    b.Code = q.value(QStringLiteral("Code")).toString();
    b.BizDate = VariantToDateTime(q.value(QStringLiteral("BizDate"))).date();
    b.HouseId = q.value(QStringLiteral("HouseId")).toInt();
    b.HouseName = q.value(QStringLiteral("HouseName")).toString();
    b.SalemanId = q.value(QStringLiteral("SalemanId")).toInt();
    b.SalemanName = q.value(QStringLiteral("SalemanName")).toString();
    b.ClientId = q.value(QStringLiteral("ClientId")).toInt();
    b.ClientName = q.value(QStringLiteral("ClientName")).toString();
    b.TypeId = q.value(QStringLiteral("TypeId")).toInt();
    b.TypeName = q.value(QStringLiteral("TypeName")).toString();
    b.BizhongId = q.value(QStringLiteral("BizhongId")).toInt();
    b.BizhongName = q.value(QStringLiteral("BizhongName")).toString();
    b.RecpBankId = q.value(QStringLiteral("RecpBankId")).toInt();
    b.RecpBankName = q.value(QStringLiteral("RecpBankName")).toString();
    b.ShldFund = q.value(QStringLiteral("ShldFund")).toDouble();
    b.RecpFund = q.value(QStringLiteral("RecpFund")).toDouble();
    b.ShldFund1 = q.value(QStringLiteral("ShldFund1")).toDouble();
    b.RecpFund1 = q.value(QStringLiteral("RecpFund1")).toDouble();
    b.TaxRate = q.value(QStringLiteral("TaxRate")).toInt();
    b.BizhongRate = q.value(QStringLiteral("BizhongRate")).toDouble();
    b.Note = q.value(QStringLiteral("Note")).toString();
    b.Billman = q.value(QStringLiteral("Billman")).toString();
    b.Checkman = q.value(QStringLiteral("Checkman")).toString();
    b.BillTime = VariantToDateTime(q.value(QStringLiteral("BillTime")));
    b.CheckTime = VariantToDateTime(q.value(QStringLiteral("CheckTime")));
    if (q.next())
        return false; // found means exactly one row
    q.finish();

    b.Lines = TradeLines::Load<RSaledl>(T, QStringLiteral("saledl"), b.Id, [](const QSqlQuery& d, RSaledl& l) { l.Cost = d.value(QStringLiteral("Cost")).toDouble(); });
    bill = std::move(b);
    return true;
}

bool TSaleBill::Save(RSale& bill, QString& message, const TSaleCheck& check)
{
    return BillSave::Run(
        T, bill, message, [](const RSale& b) { return BillExec(kInsertHeader, HeaderParams(b, b.Billman)); },
        [](const RSale& b) { return BillExec(kUpdateHeader, HeaderParams(b, BillStore::OperatorId())); },
        [](RSale& b, bool isNew, QString& msg) {
            return BillSave::WriteLines(T, b.Id, isNew, b.Lines, kInsertLine, kUpdateLine, LineParams, msg) &&
                   BillSave::WriteSizes(T, b.Lines);
        },
        check);
}

bool TSaleBill::Delete(const RSale& bill, QString& message) { return BillStore::Delete(T, bill.Id, message); }

bool TSaleBill::ToggleCheck(RSale& bill) { return BillStore::ToggleCheck(T, bill.Id, bill.Checkman, bill.CheckTime); }

int TSaleBill::PriorId(const RSale& bill) { return BillStore::PriorId(T, bill.Id); }

int TSaleBill::NextId(const RSale& bill) { return BillStore::NextId(T, bill.Id); }

bool TSaleBill::LastId(int& id) { return BillStore::LastId(T, id); }

void TSaleBill::ApplyRate(RSale& bill, double rate)
{
    for (RSaledl& l : bill.Lines) {
        l.Price = RoundPrice(l.Price1 * rate);
        l.Fund = RoundMoney(l.Price * l.Qty);
    }
    bill.BizhongRate = rate;
    bill.ShldFund = RoundMoney(bill.ShldFund1 * rate);
    bill.RecpFund = RoundMoney(bill.RecpFund1 * rate);
}

// ---- TSaledlSet --------------------------------------------------------------------------

TSaledlSet::TSaledlSet(QObject* owner) : TTradeDlSet(owner, TWidths{30, 50, 200, 30, 20, 20}, QStringLiteral("本币额")) {}
