#pragma once
// Sales queries and summaries: the line list, bill sums with cost and gross profit, receipt
// status per bill, day and month sums, the line rows of the pivots (TSaleCords) and the seven
// pivot views; each set owns its TSaleCondition (Condition()). The bill list is TSaleSet.
// Costs are the stored line costs (saledl.Cost); nothing here computes them.
#include "SaleSet.h"
#include "bills/TradeQueries.h"

#include <QList>

// Grid numbers and report groups of the sales reports and summaries.
// Only the detail grid's number is fixed by the older program; the other report grids take
// numbers no other grid uses.
namespace SaleGrids {
inline constexpr int Finder = 220;
inline constexpr int Details = 221;
inline constexpr int BillSums = 245;
inline constexpr int Gathering = 241;
inline constexpr int DaySums = 242;
inline constexpr int MonthSums = 289;
inline constexpr int PriceOneClient = 262;
inline constexpr int PriceAllClients = 263;
} // namespace SaleGrids
namespace SaleGroups {
inline constexpr int Bill = 2;
inline constexpr int Details = 15;
inline constexpr int BillSums = 42;
inline constexpr int Gathering = 46;
inline constexpr int DaySums = 38;
inline constexpr int MonthSums = 39;
} // namespace SaleGroups

// The sales sets: TSided gives each its TSaleCondition (Condition()).
// "销售明细表" (and the sales price history): one row per line; the partner name column is
// ClientName, the salesman SalemanName. Top 1 with OrderByDateDesc gives the newest line.
using TSaleDetails = TSided<TTradeDetails, TSaleCondition, SaleSide>;
// "单据汇总表": one row per bill; BillFundFld is ShldFund "实收"; Cost "成本", Profit "毛利",
// ProfitRate "毛利率(%)" (empty when Fund is 0).
using TSaleBillSums = TSided<TTradeBillSums, TSaleCondition, SaleSide>;
// "收款汇总表": SettledFundFld is ReceiptFund "收款"; OnlyOpen(true) keeps the bills with a
// rest; SalemancutIf in the condition narrows to bills in (true) or outside (false) commission
// bills.
using TSaleGathering = TSided<TTradeGathering, TSaleCondition, SaleSide>;
// The base of the day and month sums: Qty, Fund, Cost, Profit, ProfitRate.
using TSaleObjSums = TTradeObjSums;
// "日销售汇总表": BizDate "日期" and the sums.
using TSaleDaySums = TSided<TTradeDaySums, TSaleCondition, SaleSide>;
// "月销售汇总表": YearX "年", MonthX "月" and the sums.
using TSaleMonthSums = TSided<TTradeMonthSums, TSaleCondition, SaleSide>;

// The signed line rows every sales pivot adds up.
class TSaleCords : public TQuerySet {
    Q_OBJECT
public:
    explicit TSaleCords(QObject* owner = nullptr);
    TSaleCondition* Condition() const { return m_condition; }
    int OpenWhere();

    TField* BizDateFld;
    TField* Qty1Fld;
    TField* FundFld;
    TField* CostFld;
    TField* MonthXFld;
    TField* WareIdFld;
    TField* HouseIdFld;
    TField* ClientIdFld;
    TField* SalemanIdFld;
    TField* WarecataCodeFld;
    TField* DistCodeFld;

private:
    TSaleCondition* m_condition;
};

// The sales pivots: JanFund..DecFund ("一月份|销售额".."十二月份|销售额"), SprFund, SumFund,
// AutFund, WinFund ("一季度".."四季度"), MonFund..SunFund ("星期一".."星期日"), TotFund
// ("合计|销售额"). All add up the rows of one TSaleCords, keyed by its column of the view's
// object; a line whose object is missing gets a row named "其他Id=…".
class TSaleSumView : public TSided<TTradeSumView, TSaleCondition, SaleSide> {
    Q_OBJECT
public:
    TSaleCords* Cords() const { return m_cords; }

protected:
    explicit TSaleSumView(QObject* owner);
    std::vector<TSumLine> ReadLines() override;
    QString MissingName(const QVariant& key) const override;

    TSaleCords* m_cords;
};

// By client: ClientId, ClientName "客户名称", ClientLinkman "联系人", ClientLinktel "联系电话".
class TSaleSumClient : public TSaleSumView {
    Q_OBJECT
public:
    explicit TSaleSumClient(QObject* owner = nullptr);
    TField* ClientIdFld;
    TField* ClientNameFld;
    TField* ClientLinkmanFld;
    TField* ClientLinktelFld;
};

// By salesman: SalemanId, SalemanName "业务员".
class TSaleSumSaleman : public TSaleSumView {
    Q_OBJECT
public:
    explicit TSaleSumSaleman(QObject* owner = nullptr);
    TField* SalemanIdFld;
    TField* SalemanNameFld;
};

// By warehouse: HouseId, HouseName "仓库".
class TSaleSumHouse : public TSaleSumView {
    Q_OBJECT
public:
    explicit TSaleSumHouse(QObject* owner = nullptr);
    TField* HouseIdFld;
    TField* HouseNameFld;
};

// By the client's district: DistId, DistCode, DistName "地区" (keyed by the code).
class TSaleSumDistrict : public TSaleSumView {
    Q_OBJECT
public:
    explicit TSaleSumDistrict(QObject* owner = nullptr);
    TField* DistIdFld;
    TField* DistCodeFld;
    TField* DistNameFld;
};

// By goods item; PriceAvg "合计|平均单价" keeps the last average that left a quantity.
using TSaleSumWare = TTradeSumWare<TSaleSumView>;
// By goods category.
using TSaleSumWarecata = TTradeSumWarecata<TSaleSumView>;
// By year.
using TSaleSumYear = TTradeSumYear<TSaleSumView>;

// The five reports of the sales reports window, in the order of its list.
const QList<TTradeReport>& SaleReports();
// The seven objects of the sales summary window ("客户", "业务员", "货物", "货物类别", "销售区域",
// "仓库", "年份").
const QList<TSumObject>& SaleSumObjects();
