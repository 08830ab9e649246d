#pragma once
// The stock list (one warehouse at a date, every goods item costed), the stock warnings (goods
// outside their limits over all warehouses) and the quick totals summed without costing.
#include "data/RecordSet.h"

#include <QDate>
#include <QHash>

class QSqlQuery;
class TConditionText;

// The goods columns every stock report starts with: WareId (hidden), WareLookId, WareCode,
// WareName, WarePartNo, WareBrand, WarePackage, WareUnit, WareBarCode, WareMinQty, WareMaxQty.
void DeclareGoods(TQdClientDataSet& set, TField*& id, TField*& lookId, TField*& code, TField*& name, TField*& partNo, TField*& brand,
                  TField*& package, TField*& unit, TField*& barcode, TField*& minQty, TField*& maxQty);
// "select" of those columns, then CostId, from ware w left-joined to its category c.
QString GoodsColumnsSql();
// A row of a set declared by DeclareGoods with the goods columns of the query filled.
QVector<QVariant> GoodsRow(const TQueryRows& q, const TDataSet* ds);
// The goods narrowing of the stock reports: category (path code prefix) and the texts.
void NarrowGoods(TConditionText& conditions, const TField* cataCode, const TField* lookId, const TField* name, const TField* partNo,
                 const TField* code);

class TStockWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TStockWhere(QObject* owner = nullptr);
    TField* WareIdFld;
    TField* WareCodeFld;
    TField* WarecataCodeFld;
    TField* WareLookIdFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* EndDateFld;
    TField* HouseIdFld;
    TField* SortStringFld;
    // What a printed list shows of its conditions (the window fills them beside the ids).
    TField* HouseNameLkpFld;
    TField* WarecataNameLkpFld;
    TField* SortCaptionLkpFld;
};

class TStockSet : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TStockSet(QObject* owner = nullptr);
    TStockWhere* Where() const { return m_where; }
    // Replays the warehouse of Where up to its end date (none: the whole history) and lists
    // the narrowed goods in the sort order with their stock, unit cost and value.
    void Calculate();
    // Hides the rows whose stock is exactly 0 (negative rows stay).
    void HideZero(bool on);
    // The rows' sort for a sort string: names of the goods columns as the list calls them
    // (WareCode) or as the goods table does (Code), each optionally followed by ASC or DESC.
    // Other names are left out, so a stored sort that no longer fits never stops the list.
    QString SortText(const QString& sortString) const;
    // Seconds the last Calculate took.
    double ElapsedSeconds() const { return LostTime / 1000.0; }

    TField* WareIdFld;
    TField* WareLookIdFld;
    TField* WareCodeFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* WareBrandFld;
    TField* WarePackageFld;
    TField* WareUnitFld;
    TField* WareBarCodeFld;
    TField* WareMinQtyFld;
    TField* WareMaxQtyFld;
    TField* StockQtyFld;
    TField* AvgPriceFld;
    TField* CostFundFld;

private:
    TStockWhere* m_where;
};

// Per goods item the summed quantity and value of all movements up to a date, without costing.
// Sales enter at their stored cost, so the value is as current as the last cost fill.
class TWareCalc_ : public TQuerySet {
    Q_OBJECT
public:
    explicit TWareCalc_(QObject* owner = nullptr);
    struct TTotals {
        double Qty = 0;
        double Fund = 0;
        double Price = 0;
    };
    // houseId <= 0: all warehouses (transfers cancel out); an invalid date: all dates.
    void Load(int houseId, const QDate& date);
    // Quantity by the quantity format, value by money, unit price |value/quantity| by the price
    // format when the quantity is not 0.
    TTotals Totals(int wareId) const;

private:
    QHash<int, QPair<double, double>> m_sums;
};

class TStockWarning : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TStockWarning(QObject* owner = nullptr);
    // Goods with a lower limit above their total stock or an upper limit below it (limits of
    // 0 are not examined), over all warehouses and dates.
    void Calculate();

    TField* WareIdFld;
    TField* WareLookIdFld;
    TField* WareCodeFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* WareBrandFld;
    TField* WarePackageFld;
    TField* WareUnitFld;
    TField* WareBarCodeFld;
    TField* WareMinQtyFld;
    TField* WareMaxQtyFld;
    TField* StockQtyFld;
};
