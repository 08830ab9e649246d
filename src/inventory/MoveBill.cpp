#include "MoveBill.h"

#include "bills/BillSave.h"
#include "bills/TradeLines.h"
#include "data/Dialect.h"

#include <QSqlQuery>

namespace {
const TBillTables& T = BillTables::Move;

const QString kInsertHeader = QStringLiteral(
    "insert into move(Code,BizDate,InId,OutId,HandmanId, WareFund, Billman, BillTime, [Note], Id)values(:Code,:BizDate,:InId,:OutId,"
    ":HandmanId, :Fund, :Billman, :BillTime, :Note, :Id)");
const QString kUpdateHeader = QStringLiteral(
    "update move set BizDate=:BizDate,InId=:InId,OutId=:OutId,HandmanId=:HandmanId,WareFund=:Fund, [Note]=:Note where Id=:Id and "
    "Billman=:Billman and CheckTime is null");
const QString kInsertLine = QStringLiteral(
    "insert into movedl(MastId, WareId, Color, [Size], Qty, Price, Fund, dlNote, dlOutId, dlInId, dlBizDate, dlId)values(:MastId,"
    ":WareId,:Color,:Size,:Qty,:Price,:Fund,:dlNote,:dlOutId,:dlInId,:dlBizDate,:dlId)");
const QString kUpdateLine = QStringLiteral(
    "update movedl set MastId=:MastId, WareId=:WareId, Color=:Color, [Size]=:Size, Qty=:Qty, Price=:Price, Fund=:Fund, "
    "dlNote=:dlNote, dlOutId=:dlOutId, dlInId=:dlInId, dlBizDate=:dlBizDate where dlId=:dlId");

QVariant FundParam(const RMove& b)
{
    return b.WareFund ? QVariant(*b.WareFund) : QVariant(QMetaType(QMetaType::Double));
}

// A line carries its bill's two warehouses and date (see the goods indexes of the lines).
TDBParameters LineParams(const RMove& b, const RMovedl& l)
{
    return {{QStringLiteral("MastId"), l.MastId},         {QStringLiteral("WareId"), IdParam(l.WareId)},
            {QStringLiteral("Color"), l.Color},           {QStringLiteral("Size"), l.Size},
            {QStringLiteral("Qty"), l.Qty},               {QStringLiteral("Price"), l.Price},
            {QStringLiteral("Fund"), l.Fund},             {QStringLiteral("dlNote"), l.dlNote},
            {QStringLiteral("dlOutId"), IdParam(b.OutId)}, {QStringLiteral("dlInId"), IdParam(b.InId)},
            {QStringLiteral("dlBizDate"), DateParam(b.BizDate)}, {QStringLiteral("dlId"), l.dlId}};
}
} // namespace

bool TMoveBill::Load(RMove& bill)
{
    TDatabase& db = Database();
    TQueryRows q = db.Select(QStringLiteral("select p.*, h1.Name as InName, h2.Name as OutName, e.Name as HandmanName from (((move p left join "
                                           "warehouse h1 on p.InId=h1.Id) left join warehouse h2 on p.OutId=h2.Id) left join employee e on "
                                           "p.HandmanId=e.Id) where p.Id=:Id"),
                            {{QStringLiteral("Id"), bill.Id}});
    if (!q.next())
        return false;
    RMove b;
    b.Id = q.value(QStringLiteral("Id")).toInt();
    b.Code = q.value(QStringLiteral("Code")).toString();
    b.BizDate = VariantToDateTime(q.value(QStringLiteral("BizDate"))).date();
    b.InId = q.value(QStringLiteral("InId")).toInt();
    b.InName = q.value(QStringLiteral("InName")).toString();
    b.OutId = q.value(QStringLiteral("OutId")).toInt();
    b.OutName = q.value(QStringLiteral("OutName")).toString();
    b.HandmanId = q.value(QStringLiteral("HandmanId")).toInt();
    b.HandmanName = q.value(QStringLiteral("HandmanName")).toString();
    const QVariant fund = q.value(QStringLiteral("WareFund"));
    if (!fund.isNull())
        b.WareFund = fund.toDouble();
    b.Billman = q.value(QStringLiteral("Billman")).toString();
    b.BillTime = VariantToDateTime(q.value(QStringLiteral("BillTime")));
    b.Checkman = q.value(QStringLiteral("Checkman")).toString();
    b.CheckTime = VariantToDateTime(q.value(QStringLiteral("CheckTime")));
    b.Note = q.value(QStringLiteral("Note")).toString();
    if (q.next())
        return false;
    q.finish();

    const QHash<int, QVector<RDlSize>> sizes = BillStore::LoadSizes(T, b.Id);
    TQueryRows d = TradeLines::Select(QStringLiteral("movedl"), b.Id);
    while (d.next()) {
        RMovedl l;
        TradeLines::ReadStored(d, l);
        l.Sizes = sizes.value(l.dlId);
        b.Lines.append(std::move(l));
    }
    bill = std::move(b);
    return true;
}

bool TMoveBill::Save(RMove& bill, QString& message, const TMoveCheck& check)
{
    return BillSave::Run(
        T, bill, message,
        [](const RMove& b) {
            return BillExec(kInsertHeader, {{QStringLiteral("Code"), b.Code},
                                            {QStringLiteral("BizDate"), DateParam(b.BizDate)},
                                            {QStringLiteral("InId"), IdParam(b.InId)},
                                            {QStringLiteral("OutId"), IdParam(b.OutId)},
                                            {QStringLiteral("HandmanId"), IdParam(b.HandmanId)},
                                            {QStringLiteral("Fund"), FundParam(b)},
                                            {QStringLiteral("Billman"), b.Billman},
                                            {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
                                            {QStringLiteral("Note"), b.Note},
                                            {QStringLiteral("Id"), b.Id}});
        },
        [](const RMove& b) {
            return BillExec(kUpdateHeader, {{QStringLiteral("BizDate"), DateParam(b.BizDate)},
                                            {QStringLiteral("InId"), IdParam(b.InId)},
                                            {QStringLiteral("OutId"), IdParam(b.OutId)},
                                            {QStringLiteral("HandmanId"), IdParam(b.HandmanId)},
                                            {QStringLiteral("Fund"), FundParam(b)},
                                            {QStringLiteral("Note"), b.Note},
                                            {QStringLiteral("Id"), b.Id},
                                            {QStringLiteral("Billman"), BillStore::OperatorId()}});
        },
        [](RMove& b, bool isNew, QString& msg) {
            return BillSave::WriteLines(T, b.Id, isNew, b.Lines, kInsertLine, kUpdateLine,
                                        [&b](const RMovedl& l) { return LineParams(b, l); }, msg) &&
                   BillSave::WriteSizes(T, b.Lines);
        },
        check);
}

bool TMoveBill::Delete(const RMove& bill, QString& message) { return BillStore::Delete(T, bill.Id, message); }

bool TMoveBill::ToggleCheck(RMove& bill) { return BillStore::ToggleCheck(T, bill.Id, bill.Checkman, bill.CheckTime); }

int TMoveBill::PriorId(const RMove& bill) { return BillStore::PriorId(T, bill.Id); }

int TMoveBill::NextId(const RMove& bill) { return BillStore::NextId(T, bill.Id); }

bool TMoveBill::LastId(int& id) { return BillStore::LastId(T, id); }

// ---- TMovedlSet --------------------------------------------------------------------------

TMovedlSet::TMovedlSet(QObject* owner) : TStoredDlSet(owner)
{
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    Ware.Declare(*this, 50, 100, 250, 50, 50, 30);
    ColorFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Color"), 10, true, QStringLiteral("颜色"));
    SizeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Size"), 10, true, QStringLiteral("尺码"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    PriceFld = AddField(TFieldKind::Float, QStringLiteral("Price"), true, QStringLiteral("单价"));
    FundFld = AddField(TFieldKind::Float, QStringLiteral("Fund"), true, QStringLiteral("金额"));
    FundFld->DisplayFormat = QStringLiteral("0.00");
    FundFld->ReadOnly = true;
    // As long as movedl.dlNote holds: a longer note would fail the save on PostgreSQL.
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    SizeKeyFld = AddField(TFieldKind::Integer, QStringLiteral("SizeKey"), false, QStringLiteral("SizeKey"));
    CreateDataSet();
    m_ds->BeforePost = [this](TDataSet&) { FundFld->SetValue(RoundMoney(QtyFld->AsFloat() * PriceFld->AsFloat())); };
}

RMovedls TMovedlSet::AsDatas()
{
    return ReadAllLines<RMovedl>(m_ds, [this](RMovedl& l) { ReadStored(l); });
}

void TMovedlSet::SetAsDatas(const RMovedls& lines)
{
    m_sizes.clear();
    WriteAllLines(m_ds, lines, [this](const RMovedl& l, int) { WriteStored(l); });
}
