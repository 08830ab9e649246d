#pragma once
// The two management reports of the finance page: the profit summary ("经营利润汇总表": gross
// profit of sales beside the other income and the expenses of a period, item by item) and the
// cost rates ("成本率报表": a period's purchases against its sales, per goods category or item).
// Both are computed on demand into in-memory sets.
#include "data/RecordSet.h"

#include <QDate>

class TProfitWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TProfitWhere(QObject* owner = nullptr);
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* ClientIdFld;
    TField* HouseIdFld;
    TField* SalemanIdFld;
    TField* TypeIdFld; // 1 sales, 2 returns
    // The chosen names, for printing.
    TField* ClientNameLkpFld;
    TField* HouseNameLkpFld;
    TField* SalemanNameLkpFld;
    TField* TypeNameLkpFld;
};

// Rows: 销货/小计 (sales amount, stored cost of the goods sold), then one 其他收入 row per income
// item and one 费用开支 row per expense item, every item listed also without amounts. Amounts
// booked without an item come in a last row of their kind, "(未指定项目)".
class TProfitSumset : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TProfitSumset(QObject* owner = nullptr);
    TProfitWhere* Where() const { return m_where; }
    void Build();
    // The footer totals: sales - cost + income - expenses is TotalProfit.
    double TotalFund() const { return SumField(FundFld); }
    double TotalCost() const { return SumField(CostFld); }
    double TotalProfit() const { return SumField(ProfitFld); }

    TField* TypeNameFld;
    TField* ItemNameFld;
    TField* FundFld;
    TField* CostFld;
    TField* ProfitFld;

private:
    TProfitWhere* m_where;
};

class TCostRateWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TCostRateWhere(QObject* owner = nullptr);
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* HouseIdFld;
    TField* HouseNameLkpFld;
    TField* BuymanIdFld;
    TField* BuymanNameLkpFld;
    TField* SalemanIdFld;
    TField* SalemanNameLkpFld;
    TField* WareClassIdFld; // the chosen category's path code
    TField* WarecataNameLkpFld;
};

// What both cost-rate sets share: the condition, the sales amount, the published totals and
// the rate columns. CostRate = BuyFund / SaleFund x 100 (empty without sales), Percent the
// row's share of all purchases.
class TCostRateSet : public TQdClientDataSet {
    Q_OBJECT
public:
    TCostRateWhere* Where() const { return m_where; }
    virtual void Build() = 0;

    double SaleFund = 0;
    double TotalBuyFund = 0;
    QString TotalCostRate; // "25.00%", empty without sales

    TField* BuyFundFld;
    TField* CostRateFld;
    TField* CostRateCalcFld;
    TField* PercentFld;

protected:
    explicit TCostRateSet(QObject* owner);
    void DeclareRates();
    // Sales and purchase conditions with their parameters; goods narrows both to the chosen
    // category's goods (alias w).
    QString SaleConditions(bool goods) const;
    QString BuyConditions(bool goods) const;
    void ReadSaleFund(bool goods);
    // Sets BuyFund, CostRate and Percent of the row being appended.
    void SetRates(double buyFund);
    void Finish(qint64 elapsedMs);

    TCostRateWhere* m_where;
};

class TWareClassCostRateSet : public TCostRateSet {
    Q_OBJECT
public:
    explicit TWareClassCostRateSet(QObject* owner = nullptr);
    // One row per category (with its sub-categories' purchases) in tree order, narrowed to the
    // chosen category, then "未归类" for goods without a category.
    void Build() override;

    TField* WareClassIdFld;
    TField* WareClassPathFld;
};

class TWareCostRateSet : public TCostRateSet {
    Q_OBJECT
public:
    explicit TWareCostRateSet(QObject* owner = nullptr);
    // One row per goods item (narrowed to the chosen category) in Id order.
    void Build() override;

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
};
