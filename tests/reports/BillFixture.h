/*
 * Builds three in-memory record sets for one purchase bill: a one-row header with Id 7, lineCount
 * generated lines, and a one-row condition record whose BillId is also 7. Each set gets its fields
 * before CreateDataSet, and only then are rows appended and posted. As the lines are made, Total
 * and TotalQty add up their amounts and quantities, and the header's ShldFund1 receives the same
 * total. Sets() hands out the data sets in the order header, lines, condition.
 */
#pragma once
// A purchase bill as the bill window hands it to a print job: d0 the header row, d1 the lines,
// d2 the condition record, all in memory. Fields and labels follow the purchase bill sets.
#include "data/RecordSet.h"

#include <QDate>
#include <QList>

class TPurchaseBillFixture {
public:
    // With a lineCount of zero the lines set stays empty, and Total, TotalQty and ShldFund1 are 0.
    explicit TPurchaseBillFixture(int lineCount = 100)
    {
        TDataSet* h = Head.DataSet();
        Head.AddField(TFieldKind::Integer, QStringLiteral("Id"), false, QStringLiteral("ID"));
        Head.AddField(TFieldKind::String, QStringLiteral("Code"), true, QStringLiteral("单号"));
        Head.AddField(TFieldKind::Date, QStringLiteral("BizDate"), true, QStringLiteral("日期"));
        Head.AddFieldDef(TFieldKind::String, QStringLiteral("SupplierName"), 50, true, QStringLiteral("供应商"));
        Head.AddField(TFieldKind::String, QStringLiteral("HouseName"), true, QStringLiteral("仓库"));
        Head.AddField(TFieldKind::String, QStringLiteral("BuymanName"), true, QStringLiteral("采购员"));
        Head.AddField(TFieldKind::String, QStringLiteral("TypeName"), true, QStringLiteral("类别"));
        Head.AddField(TFieldKind::Currency, QStringLiteral("ShldFund1"), true, QStringLiteral("折后货款"));
        Head.AddField(TFieldKind::Currency, QStringLiteral("RecpFund1"), true, QStringLiteral("现结金额"));
        Head.AddField(TFieldKind::String, QStringLiteral("Billman"), true, QStringLiteral("制单人"));
        Head.AddField(TFieldKind::String, QStringLiteral("Checkman"), true, QStringLiteral("审核人"));
        Head.AddFieldDef(TFieldKind::String, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
        Head.CreateDataSet();

        TDataSet* d = Lines.DataSet();
        Lines.AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
        Lines.AddFieldDef(TFieldKind::String, QStringLiteral("WareCode"), 30, true, QStringLiteral("货号"));
        Lines.AddFieldDef(TFieldKind::String, QStringLiteral("WareName"), 50, true, QStringLiteral("品名"));
        Lines.AddFieldDef(TFieldKind::String, QStringLiteral("WarePartNo"), 50, true, QStringLiteral("规格"));
        Lines.AddField(TFieldKind::String, QStringLiteral("WareUnit"), true, QStringLiteral("单位"));
        Lines.AddField(TFieldKind::Float, QStringLiteral("WareInPrice"), true, QStringLiteral("入库价"));
        Lines.AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
        Lines.AddField(TFieldKind::Float, QStringLiteral("Price1"), true, QStringLiteral("单价"));
        TField* fund = Lines.AddField(TFieldKind::Float, QStringLiteral("Fund1"), true, QStringLiteral("金额"));
        // Only Fund1 gets a display format, so only the amounts show with two decimals.
        fund->DisplayFormat = QStringLiteral("0.00");
        Lines.AddFieldDef(TFieldKind::String, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
        Lines.CreateDataSet();

        double total = 0;
        for (int i = 1; i <= lineCount; ++i) {
            const double qty = i % 7 + 1;
            const double price = 10 + i * 0.5;
            d->Append();
            d->FieldByName(QStringLiteral("dlId"))->SetValue(i);
            // Codes are padded to four digits, e.g. W0001; lines past 9999 get longer codes.
            d->FieldByName(QStringLiteral("WareCode"))->SetValue(QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0')));
            d->FieldByName(QStringLiteral("WareName"))->SetValue(WareName(i));
            // Part numbers run from Φ6mm to Φ25mm, since 6 + i % 20 lies between 6 and 25.
            d->FieldByName(QStringLiteral("WarePartNo"))->SetValue(QStringLiteral("Φ%1mm").arg(6 + i % 20));
            d->FieldByName(QStringLiteral("WareUnit"))->SetValue(QStringLiteral("吨"));
            d->FieldByName(QStringLiteral("WareInPrice"))->SetValue(price);
            d->FieldByName(QStringLiteral("Qty"))->SetValue(qty);
            d->FieldByName(QStringLiteral("Price1"))->SetValue(price);
            d->FieldByName(QStringLiteral("Fund1"))->SetValue(qty * price);
            d->Post();
            // Total adds the same product that is stored in Fund1, so it equals the sum of that
            // column.
            total += qty * price;
            TotalQty += qty;
        }
        Total = total;

        h->Append();
        h->FieldByName(QStringLiteral("Id"))->SetValue(7);
        h->FieldByName(QStringLiteral("Code"))->SetValue(QStringLiteral("CG24050001"));
        h->FieldByName(QStringLiteral("BizDate"))->SetValue(QDate(2024, 5, 8));
        h->FieldByName(QStringLiteral("SupplierName"))->SetValue(QStringLiteral("华东钢材贸易有限公司"));
        h->FieldByName(QStringLiteral("HouseName"))->SetValue(QStringLiteral("一号仓库"));
        h->FieldByName(QStringLiteral("BuymanName"))->SetValue(QStringLiteral("王采购"));
        h->FieldByName(QStringLiteral("TypeName"))->SetValue(QStringLiteral("进货"));
        // RecpFund1 stays at 1000.0 whatever the total.
        h->FieldByName(QStringLiteral("ShldFund1"))->SetValue(total);
        h->FieldByName(QStringLiteral("RecpFund1"))->SetValue(1000.0);
        h->FieldByName(QStringLiteral("Billman"))->SetValue(QStringLiteral("张制单"));
        h->FieldByName(QStringLiteral("Checkman"))->SetValue(QStringLiteral("李审核"));
        h->FieldByName(QStringLiteral("Note"))->SetValue(QStringLiteral("月初备货"));
        h->Post();

        Condition.AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("BillId"));
        Condition.CreateDataSet();
        Condition.DataSet()->Append();
        // BillId matches the header's Id, 7.
        Condition.DataSet()->FieldByName(QStringLiteral("BillId"))->SetValue(7);
        Condition.DataSet()->Post();
    }

    // Static, so a test can compute the expected name of line i without a fixture.
    static QString WareName(int i) { return QStringLiteral("螺纹钢筋%1号").arg(i); }

    QList<TDataSet*> Sets() const { return {Head.DataSet(), Lines.DataSet(), Condition.DataSet()}; }

    TQdClientDataSet Head;
    TQdClientDataSet Lines;
    TQdClientDataSet Condition;
    double Total = 0;
    double TotalQty = 0;
};
