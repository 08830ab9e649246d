#include "BuyBill.h"

#include "bills/BillSave.h"
#include "data/Dialect.h"

#include <QSqlQuery>

namespace {
const TBillTables& T = BillTables::Buy;

const QString kInsertHeader = QStringLiteral(
    "insert into buy( Code, BizDate, ClientId, HouseId, TypeId, TaxRate, BuymanId, ShldFund, RecpFund, RecpBankId, Billman, "
    "BillTime,[Note],BizhongId, BizhongRate,  ShldFund1, RecpFund1, Id)values(:Code,:BizDate,:ClientId,:HouseId,:TypeId,:TaxRate,"
    ":BuymanId,:ShldFund,:RecpFund,:RecpBankId,:Billman,:BillTime,:Note,:BizhongId,:BizhongRate, :ShldFund1,:RecpFund1, :Id)");
const QString kUpdateHeader = QStringLiteral(
    "update buy set Code=:Code,BizDate=:BizDate,ClientId=:ClientId,HouseId=:HouseId,TypeId=:TypeId,TaxRate=:TaxRate,"
    "BuymanId=:BuymanId,ShldFund=:ShldFund,RecpFund=:RecpFund,RecpBankId=:RecpBankId,BillTime=:BillTime,[Note]=:Note,"
    "BizhongId=:BizhongId,BizhongRate=:BizhongRate, ShldFund1=:ShldFund1,RecpFund1=:RecpFund1 where Id=:Id and Billman=:Billman "
    "and CheckTime is null");
const QString kInsertLine = QStringLiteral(
    "insert into buydl(MastId, WareId, Color, [Size], Qty, Price, Fund, Price1, dlNote, dlId)values(:MastId,:WareId,:Color,:Size,"
    ":Qty,:Price,:Fund,:Price1,:dlNote,:dlId)");
const QString kUpdateLine = QStringLiteral(
    "update buydl set MastId=:MastId, WareId=:WareId, Color=:Color, [Size]=:Size, Qty=:Qty, Price=:Price, Fund=:Fund, "
    "Price1=:Price1, dlNote=:dlNote where dlId=:dlId");

TDBParameters HeaderParams(const RBuy& b, const QString& billman)
{
    return {{QStringLiteral("Code"), b.Code},
            {QStringLiteral("BizDate"), DateParam(b.BizDate)},
            {QStringLiteral("ClientId"), IdParam(b.SupplierId)},
            {QStringLiteral("HouseId"), IdParam(b.HouseId)},
            {QStringLiteral("TypeId"), IdParam(b.TypeId)},
            {QStringLiteral("TaxRate"), b.TaxRate},
            {QStringLiteral("BuymanId"), IdParam(b.BuymanId)},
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

TDBParameters LineParams(const RBuydl& l)
{
    return {{QStringLiteral("MastId"), l.MastId},  {QStringLiteral("WareId"), IdParam(l.WareId)},
            {QStringLiteral("Color"), l.Color},    {QStringLiteral("Size"), l.Size},
            {QStringLiteral("Qty"), l.Qty},        {QStringLiteral("Price"), l.Price},
            {QStringLiteral("Fund"), l.Fund},      {QStringLiteral("Price1"), l.Price1},
            {QStringLiteral("dlNote"), l.dlNote},  {QStringLiteral("dlId"), l.dlId}};
}
} // namespace

bool TBuyBill::Load(RBuy& bill)
{
    TDatabase& db = Database();
    QSqlQuery q = db.Select(
        QStringLiteral("select m.*, h.Name as HouseName, u.Name as SupplierName, e.Name as BuymanName, t.Name as TypeName, "
                       "b.Name as BizhongName, a.Name as RecpBankName from ((((((buy m left join warehouse h on h.Id=m.HouseId) "
                       "left join supplier u on u.Id=m.ClientId) left join employee e on e.Id=m.BuymanId) left join buytype t on "
                       "t.Id=m.TypeId) left join bizhong b on b.Id=m.BizhongId) left join fn_bank a on a.Id=m.RecpBankId) where m.Id=:Id"),
        {{QStringLiteral("Id"), bill.Id}});
    if (!q.next())
        return false;
    RBuy b;
    b.Id = q.value(QStringLiteral("Id")).toInt();
    b.Code = q.value(QStringLiteral("Code")).toString();
    b.BizDate = VariantToDateTime(q.value(QStringLiteral("BizDate"))).date();
    b.HouseId = q.value(QStringLiteral("HouseId")).toInt();
    b.HouseName = q.value(QStringLiteral("HouseName")).toString();
    b.BuymanId = q.value(QStringLiteral("BuymanId")).toInt();
    b.BuymanName = q.value(QStringLiteral("BuymanName")).toString();
    b.SupplierId = q.value(QStringLiteral("ClientId")).toInt();
    b.SupplierName = q.value(QStringLiteral("SupplierName")).toString();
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

    b.Lines = TradeLines::Load<RBuydl>(T, QStringLiteral("buydl"), b.Id, [](const QSqlQuery&, RBuydl&) {});
    bill = std::move(b);
    return true;
}

bool TBuyBill::Save(RBuy& bill, QString& message, const TBuyCheck& check)
{
    return BillSave::Run(
        T, bill, message, [](const RBuy& b) { return BillExec(kInsertHeader, HeaderParams(b, b.Billman)); },
        [](const RBuy& b) { return BillExec(kUpdateHeader, HeaderParams(b, BillStore::OperatorId())); },
        [](RBuy& b, bool isNew, QString& msg) {
            return BillSave::WriteLines(T, b.Id, isNew, b.Lines, kInsertLine, kUpdateLine, LineParams, msg) &&
                   BillSave::WriteSizes(T, b.Lines);
        },
        check);
}

bool TBuyBill::Delete(const RBuy& bill, QString& message) { return BillStore::Delete(T, bill.Id, message); }

bool TBuyBill::ToggleCheck(RBuy& bill) { return BillStore::ToggleCheck(T, bill.Id, bill.Checkman, bill.CheckTime); }

int TBuyBill::PriorId(const RBuy& bill) { return BillStore::PriorId(T, bill.Id); }

int TBuyBill::NextId(const RBuy& bill) { return BillStore::NextId(T, bill.Id); }

bool TBuyBill::LastId(int& id) { return BillStore::LastId(T, id); }

void TBuyBill::ApplyRate(RBuy& bill, double rate)
{
    for (RBuydl& l : bill.Lines) {
        l.Price = RoundPrice(l.Price1 * rate);
        l.Fund = RoundMoney(l.Price * l.Qty);
    }
    bill.BizhongRate = rate;
    bill.ShldFund = RoundMoney(bill.ShldFund1 * rate);
    bill.RecpFund = RoundMoney(bill.RecpFund1 * rate);
}

// ---- TBuydlSet --------------------------------------------------------------------------

TBuydlSet::TBuydlSet(QObject* owner) : TTradeDlSet(owner, TWidths{30, 30, 200, 30, 20, 10}, QStringLiteral("本币金额")) {}
