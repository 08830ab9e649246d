#pragma once
// Purchase queries and summaries: the line list, bill sums, payment status per bill, day and
// month sums and the pivot summaries; each set owns its TBuyCondition (Condition()).
// The bill list of the finder is TBuySet (BuySet.h).
#include "BuySet.h"
#include "bills/TradeQueries.h"

#include <QList>

// Grid numbers and report groups of the purchase reports and summaries.
namespace BuyGrids {
inline constexpr int Finder = 212;
inline constexpr int Details = 215;
inline constexpr int BillSums = 244;
inline constexpr int Gathering = 252;
inline constexpr int DaySums = 240;
inline constexpr int MonthSums = 243;
inline constexpr int PriceOneSupplier = 260;
inline constexpr int PriceAllSuppliers = 261;
} // namespace BuyGrids
namespace BuyGroups {
inline constexpr int Bill = 1;
inline constexpr int Details = 7;
inline constexpr int BillSums = 41;
inline constexpr int Gathering = 47;
inline constexpr int DaySums = 37;
inline constexpr int MonthSums = 40;
} // namespace BuyGroups

// "采购明细表" (and the price history): one row per line. Fields: see TTradeDetails; the
// partner name column is SupplierName, the buyer BuymanName.
class TBuyDetails : public TTradeDetails {
    Q_OBJECT
public:
    explicit TBuyDetails(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return static_cast<TBuyCondition*>(m_condition); }
};

// "单据汇总表": one row per bill; BillFundFld is RecpFund "现付".
class TBuyBillSums : public TTradeBillSums {
    Q_OBJECT
public:
    explicit TBuyBillSums(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return static_cast<TBuyCondition*>(m_condition); }
};

// "付款汇总表": SettledFundFld is PaymentFund "付款"; OnlyOpen(true) keeps unsettled bills.
class TBuyGathering : public TTradeGathering {
    Q_OBJECT
public:
    explicit TBuyGathering(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return static_cast<TBuyCondition*>(m_condition); }
};

// "日采购汇总表": BizDate, Qty, Fund.
class TBuyDaySums : public TTradeDaySums {
    Q_OBJECT
public:
    explicit TBuyDaySums(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return static_cast<TBuyCondition*>(m_condition); }
};

// "月采购汇总表": YearX, MonthX, Qty, Fund.
class TBuyMonthSums : public TTradeMonthSums {
    Q_OBJECT
public:
    explicit TBuyMonthSums(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return static_cast<TBuyCondition*>(m_condition); }
};

// The purchase pivots: amount columns Jan..Dec ("1月".."12月"), Spring..Winter ("一季度".."四季度"),
// Monday..Sunday ("星期一".."星期日") and Total ("合计"). A line whose object is missing gets a
// row named "没找到相应的…Id=%d".
class TBuySumView : public TTradeSumView {
    Q_OBJECT
public:
    TBuyCondition* Condition() const { return static_cast<TBuyCondition*>(m_condition); }

protected:
    explicit TBuySumView(QObject* owner);
    // Runs a line query (key, date, amount[, quantity]) followed by the pivot clauses.
    std::vector<TSumLine> RunLines(const QString& select, bool withQty, bool categoryView, int keyColumn = 0) const;
};

// By supplier: SplrId, SplrName "供应商名称", SplrLinkman "联系人", SplrLinktel "联系电话".
class TBuySumSupplier : public TBuySumView {
    Q_OBJECT
public:
    explicit TBuySumSupplier(QObject* owner = nullptr);
    TField* SplrIdFld;
    TField* SplrNameFld;
    TField* SplrLinkmanFld;
    TField* SplrLinktelFld;

protected:
    void LoadObjects() override;
    std::vector<TSumLine> ReadLines() override;
    TField* KeyField() const override { return SplrIdFld; }
    TField* NameField() const override { return SplrNameFld; }
    QString MissingName(const QVariant& key) const override;
};

// By buyer: BuymanId, BuymanName "采购员".
class TBuySumBuyman : public TBuySumView {
    Q_OBJECT
public:
    explicit TBuySumBuyman(QObject* owner = nullptr);
    TField* BuymanIdFld;
    TField* BuymanNameFld;

protected:
    void LoadObjects() override;
    std::vector<TSumLine> ReadLines() override;
    TField* KeyField() const override { return BuymanIdFld; }
    TField* NameField() const override { return BuymanNameFld; }
    QString MissingName(const QVariant& key) const override;
};

// By goods item: WareId, WareCode "货号", the goods labels, WareUnit "单位", QtyTot "合计|数量",
// PriceAvg "合计|平均进价" (empty while the quantity sums to 0).
class TBuySumWare : public TBuySumView {
    Q_OBJECT
public:
    explicit TBuySumWare(QObject* owner = nullptr);
    TField* WareIdFld;
    TField* WareCodeFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* WareBrandFld;
    TField* WarePackageFld;
    TField* WareUnitFld;

protected:
    void LoadObjects() override;
    std::vector<TSumLine> ReadLines() override;
    TField* KeyField() const override { return WareIdFld; }
    TField* NameField() const override { return WareNameFld; }
    QString MissingName(const QVariant& key) const override;
};

// By goods category (only the goods filed directly in it): WarecataId, WarecataCode,
// WarecataName "类别"; lines of goods without a category collect in one row.
class TBuySumWarecata : public TBuySumView {
    Q_OBJECT
public:
    explicit TBuySumWarecata(QObject* owner = nullptr);
    TField* WarecataIdFld;
    TField* WarecataCodeFld;
    TField* WarecataNameFld;

protected:
    void LoadObjects() override;
    std::vector<TSumLine> ReadLines() override;
    TField* KeyField() const override { return WarecataCodeFld; }
    TField* NameField() const override { return WarecataNameFld; }
    QString MissingName(const QVariant& key) const override;
};

// By year: Year "年份".
class TBuySumYear : public TBuySumView {
    Q_OBJECT
public:
    explicit TBuySumYear(QObject* owner = nullptr);
    TField* YearFld;

protected:
    std::vector<TSumLine> ReadLines() override;
    TField* KeyField() const override { return YearFld; }
    QString MissingName(const QVariant&) const override { return QString(); }
};

// The five reports of the purchase reports window, in the order of its list.
const QList<TTradeReport>& BuyReports();
// The five objects of the purchase summary window ("供应商", "采购员", "货物", "货物类别", "年度").
const QList<TSumObject>& BuySumObjects();
