/*
 * Reads the trade-line columns that purchase and sales lines share and defines the editable line
 * set for both kinds of bill. Select returns a bill's rows joined with their goods, and Read turns
 * one row into a line and derives Fund1. TTradeDlSet declares the in-memory columns and recomputes
 * both amounts each time a row is posted.
 */
#include "TradeLines.h"

#include "data/Database.h"

TQueryRows TradeLines::Select(const QString& lineTable, int mastId)
{
    // The left join keeps a line whose goods row is missing, with null goods columns.
    return Database().Select(
        QStringLiteral("select d.*, w.Code as WareCode, w.Name as WareName, w.PartNo as WarePartNo, w.Brand as WareBrand, w.Package as "
                       "WarePackage, w.Unit as WareUnit, w.InPrice as WareInPrice, w.OutPrice as WareOutPrice, w.CostId as WareCostId "
                       "FROM %1 AS d left JOIN ware AS w ON d.WareId=w.Id where MastId=:MastId order by d.dlId")
            .arg(lineTable),
        {{QStringLiteral("MastId"), mastId}});
}

void TradeLines::Read(const TQueryRows& d, RTradeLine& l)
{
    ReadStored(d, l);
    l.Price1 = d.value(QStringLiteral("Price1")).toDouble();
    // Fund1 is not stored, so it is derived here. Example: Qty 3 and Price1 2.5 give 7.5.
    l.Fund1 = RoundMoney(l.Qty * l.Price1);
}

TTradeDlSet::TTradeDlSet(QObject* owner, const TWidths& w, const QString& fundLabel) : TStoredDlSet(owner)
{
    // Fields are declared in display order; dlId, MastId and SizeKey are hidden.
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    Ware.Declare(*this, w.Code, w.Name, w.PartNo, w.Brand, w.Package, w.Unit);
    ColorFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Color"), 10, true, QStringLiteral("颜色"));
    SizeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Size"), 10, true, QStringLiteral("尺码"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    PriceFld = AddField(TFieldKind::Float, QStringLiteral("Price"), true, QStringLiteral("本币价"));
    FundFld = AddField(TFieldKind::Float, QStringLiteral("Fund"), true, fundLabel);
    Price1Fld = AddField(TFieldKind::Float, QStringLiteral("Price1"), true, QStringLiteral("单价"));
    Fund1Fld = AddField(TFieldKind::Float, QStringLiteral("Fund1"), true, QStringLiteral("金额"));
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    SizeKeyFld = AddField(TFieldKind::Integer, QStringLiteral("SizeKey"), false, QStringLiteral("SizeKey"));
    // These three are computed in BeforePost, so they cannot be edited by hand.
    PriceFld->ReadOnly = FundFld->ReadOnly = Fund1Fld->ReadOnly = true;
    CreateDataSet();
    m_ds->BeforePost = [this](TDataSet&) {
        // Every post recomputes both amounts from the current quantity and prices, so an edited
        // Qty changes Fund and Fund1 together.
        Fund1Fld->SetValue(RoundMoney(QtyFld->AsFloat() * Price1Fld->AsFloat()));
        FundFld->SetValue(RoundMoney(QtyFld->AsFloat() * PriceFld->AsFloat()));
    };
}

void TTradeDlSet::ReadCommon(RTradeLine& l)
{
    ReadStored(l);
    l.Price1 = Price1Fld->AsFloat();
    // Fund1 is read from the row, where BeforePost has already set it.
    l.Fund1 = Fund1Fld->AsFloat();
}

void TTradeDlSet::WriteCommon(const RTradeLine& l)
{
    WriteStored(l);
    // Fund1 is not written, because BeforePost derives it when the row is posted.
    Price1Fld->SetValue(l.Price1);
}
