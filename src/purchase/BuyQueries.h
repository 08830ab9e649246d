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

// The purchase sets: TSided gives each its TBuyCondition (Condition()).
// "采购明细表" (and the price history): one row per line. Fields: see TTradeDetails; the
// partner name column is SupplierName, the buyer BuymanName.
using TBuyDetails = TSided<TTradeDetails, TBuyCondition, BuySide>;
// "单据汇总表": one row per bill; BillFundFld is RecpFund "现付".
using TBuyBillSums = TSided<TTradeBillSums, TBuyCondition, BuySide>;
// "付款汇总表": SettledFundFld is PaymentFund "付款"; OnlyOpen(true) keeps unsettled bills.
using TBuyGathering = TSided<TTradeGathering, TBuyCondition, BuySide>;
// "日采购汇总表": BizDate, Qty, Fund.
using TBuyDaySums = TSided<TTradeDaySums, TBuyCondition, BuySide>;
// "月采购汇总表": YearX, MonthX, Qty, Fund.
using TBuyMonthSums = TSided<TTradeMonthSums, TBuyCondition, BuySide>;

// The purchase pivots: amount columns Jan..Dec ("1月".."12月"), Spring..Winter ("一季度".."四季度"),
// Monday..Sunday ("星期一".."星期日") and Total ("合计"). Each reads its lines straight from the
// bills; a line whose object is missing gets a row named "没找到相应的…Id=%d".
class TBuySumView : public TSided<TTradeSumView, TBuyCondition, BuySide> {
    Q_OBJECT
protected:
    explicit TBuySumView(QObject* owner) : TSided(owner) {}
    std::vector<TSumLine> ReadLines() override;
    QString MissingName(const QVariant& key) const override;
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
};

// By buyer: BuymanId, BuymanName "采购员".
class TBuySumBuyman : public TBuySumView {
    Q_OBJECT
public:
    explicit TBuySumBuyman(QObject* owner = nullptr);
    TField* BuymanIdFld;
    TField* BuymanNameFld;
};

// By goods item; PriceAvg "合计|平均进价" is empty while the quantity sums to 0.
using TBuySumWare = TTradeSumWare<TBuySumView>;
// By goods category (only the goods filed directly in it); lines of goods without a category
// collect in one row.
using TBuySumWarecata = TTradeSumWarecata<TBuySumView>;
// By year.
using TBuySumYear = TTradeSumYear<TBuySumView>;

// The five reports of the purchase reports window, in the order of its list.
const QList<TTradeReport>& BuyReports();
// The five objects of the purchase summary window ("供应商", "采购员", "货物", "货物类别", "年度").
const QList<TSumObject>& BuySumObjects();
