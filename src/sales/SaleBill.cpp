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

    const QHash<int, QVector<RDlSize>> sizes = BillStore::LoadSizes(T, b.Id);
    QSqlQuery d = db.Select(
        QStringLiteral("select d.*, w.Code as WareCode, w.Name as WareName, w.PartNo as WarePartNo, w.Brand as WareBrand, w.Package as "
                       "WarePackage, w.Unit as WareUnit, w.InPrice as WareInPrice, w.OutPrice as WareOutPrice, w.CostId as WareCostId "
                       "FROM saledl AS d left JOIN ware AS w ON d.WareId=w.Id where MastId=:MastId order by d.dlId"),
        {{QStringLiteral("MastId"), b.Id}});
    while (d.next()) {
        RSaledl l;
        BillStore::ReadLineWare(d, l);
        l.dlId = d.value(QStringLiteral("dlId")).toInt();
        l.MastId = d.value(QStringLiteral("MastId")).toInt();
        l.Color = d.value(QStringLiteral("Color")).toString();
        l.Size = d.value(QStringLiteral("Size")).toString();
        l.Qty = d.value(QStringLiteral("Qty")).toDouble();
        l.Price = d.value(QStringLiteral("Price")).toDouble();
        l.Fund = d.value(QStringLiteral("Fund")).toDouble();
        l.Price1 = d.value(QStringLiteral("Price1")).toDouble();
        l.Fund1 = RoundMoney(l.Qty * l.Price1);
        l.dlNote = d.value(QStringLiteral("dlNote")).toString();
        l.Cost = d.value(QStringLiteral("Cost")).toDouble();
        l.Sizes = sizes.value(l.dlId);
        b.Lines.append(std::move(l));
    }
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

TSaledlSet::TSaledlSet(QObject* owner) : TQdClientDataSet(owner)
{
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    Ware.Declare(*this, 30, 50, 200, 30, 20, 20);
    ColorFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Color"), 10, true, QStringLiteral("颜色"));
    SizeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Size"), 10, true, QStringLiteral("尺码"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    PriceFld = AddField(TFieldKind::Float, QStringLiteral("Price"), true, QStringLiteral("本币价"));
    FundFld = AddField(TFieldKind::Float, QStringLiteral("Fund"), true, QStringLiteral("本币额"));
    Price1Fld = AddField(TFieldKind::Float, QStringLiteral("Price1"), true, QStringLiteral("单价"));
    Fund1Fld = AddField(TFieldKind::Float, QStringLiteral("Fund1"), true, QStringLiteral("金额"));
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    SizeKeyFld = AddField(TFieldKind::Integer, QStringLiteral("SizeKey"), false, QStringLiteral("SizeKey"));
    PriceFld->ReadOnly = FundFld->ReadOnly = Fund1Fld->ReadOnly = true;
    CreateDataSet();
    m_ds->BeforePost = [this](TDataSet&) {
        Fund1Fld->SetValue(RoundMoney(QtyFld->AsFloat() * Price1Fld->AsFloat()));
        FundFld->SetValue(RoundMoney(QtyFld->AsFloat() * PriceFld->AsFloat()));
    };
}

RSaledls TSaledlSet::AsDatas()
{
    return ReadAllLines<RSaledl>(m_ds, [this](RSaledl& l) {
        l.dlId = dlIdFld->AsInteger();
        l.MastId = MastIdFld->AsInteger();
        Ware.Read(l);
        l.Color = ColorFld->AsString();
        l.Size = SizeFld->AsString();
        l.Qty = QtyFld->AsFloat();
        l.Price = PriceFld->AsFloat();
        l.Fund = FundFld->AsFloat();
        l.Price1 = Price1Fld->AsFloat();
        l.Fund1 = Fund1Fld->AsFloat();
        l.dlNote = dlNoteFld->AsString();
        const int key = SizeKeyFld->AsInteger();
        if (key > 0 && key <= m_sizes.size())
            l.Sizes = m_sizes[key - 1];
    });
}

void TSaledlSet::SetAsDatas(const RSaledls& lines)
{
    m_sizes.clear();
    WriteAllLines(m_ds, lines, [this](const RSaledl& l, int) {
        dlIdFld->SetValue(l.dlId);
        MastIdFld->SetValue(l.MastId);
        Ware.Write(l);
        ColorFld->SetValue(l.Color);
        SizeFld->SetValue(l.Size);
        QtyFld->SetValue(l.Qty);
        PriceFld->SetValue(l.Price);
        FundFld->SetValue(l.Fund);
        Price1Fld->SetValue(l.Price1);
        dlNoteFld->SetValue(l.dlNote);
        if (!l.Sizes.isEmpty()) {
            m_sizes.append(l.Sizes);
            SizeKeyFld->SetValue(int(m_sizes.size()));
        }
    });
}
