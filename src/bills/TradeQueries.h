#pragma once
// The queries and summaries over purchase and sales bills. Both sides read the same shapes of
// tables (header, lines, type with its Sign, partner, employee) and differ in table and column
// names and in a few extras (sales lines carry a cost; sales bills can be in a commission bill),
// so one implementation here serves both, driven by a TTradeSide. The named classes TBuy… and
// TSale… (purchase/BuyQueries.h, sales/SaleQueries.h) are thin layers over these.
// Every quantity and amount is multiplied by the bill type's Sign: returns subtract.
#include "data/RecordSet.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <vector>

class TConditionText;

// What tells the purchase side from the sales side.
struct TTradeSide {
    bool IsSale = false;
    QString Master;          // "buy" / "sale"
    QString Lines;           // "buydl" / "saledl"
    QString Type;            // "buytype" / "saletype"
    QString Partner;         // "supplier" / "client"
    QString ManColumn;       // "BuymanId" / "SalemanId"
    QString PartnerIdName;   // result column of the partner id: "SupplierId" / "ClientId"
    QString PartnerNameName; // "SupplierName" / "ClientName"
    QString ManNameName;     // "BuymanName" / "SalemanName"
    QString PartnerLabel;    // "供货商" / "客户名称"
    QString ManLabel;        // "采购员" / "业务员"
    QString SettleMaster;    // "payment" / "receipt"
    QString SettleLines;     // "paymentdl" / "receiptdl"
    QString SettleBillId;    // "BuyId" / "SaleId"
    QString SettleFund;      // "dlPayFund" / "dlRecFund"
    QString SettledName;     // "PaymentFund" / "ReceiptFund"
    QString SettledLabel;    // "付款" / "收款"
    QString SumPartnerPrefix; // pivot partner columns: "Splr" / "Client" (SplrId, ClientName, ...)
    QString SumPartnerLabel;  // "供应商名称" / "客户名称"
};
const TTradeSide& BuySide();
const TTradeSide& SaleSide();

// The condition record every query of one side shares. The fields with side-specific names
// (SupplierId or ClientId, BuymanId or SalemanId) are reached generically through PartnerIdFld
// and ManIdFld; DistCodeFld and SalemancutIfFld exist on the sales side only (null otherwise).
class TTradeCondition : public TCustomWhere {
    Q_OBJECT
public:
    explicit TTradeCondition(QObject* owner = nullptr) : TCustomWhere(owner) {}

    TField* BeginDateFld = nullptr;
    TField* EndDateFld = nullptr;
    TField* PartnerIdFld = nullptr;
    TField* PartnerNameFld = nullptr;
    TField* HouseIdFld = nullptr;
    TField* HouseNameFld = nullptr;
    TField* ManIdFld = nullptr;
    TField* ManNameFld = nullptr;
    TField* TypeIdFld = nullptr;
    TField* TypeNameFld = nullptr;
    TField* DistCodeFld = nullptr;
    TField* WareClassIdFld = nullptr;
    TField* BillCodeFld = nullptr;
    TField* BillIdFld = nullptr;
    TField* WareIdFld = nullptr;
    TField* WareCodeXFld = nullptr;
    TField* WareLookIdXFld = nullptr;
    TField* WareNameXFld = nullptr;
    TField* xNoteFld = nullptr;
    TField* TopFld = nullptr;
    TField* OrderByDateDescFld = nullptr;
    TField* SalemancutIfFld = nullptr;

    // Copies the values of the fields both records have (by name) from other; the rest are
    // cleared. The reports window copies a given condition into a report's this way.
    void Assign(const TCustomWhere& other);
};

// How one clause is written; each query lists the clauses it takes, in its order.
enum class TTradeClause {
    BeginDate,      // m.BizDate>=date
    EndDate,        // m.BizDate<=date
    Partner,        // m.ClientId=id
    House,          // m.HouseId=id
    Man,            // m.BuymanId / m.SalemanId=id
    Type,           // m.TypeId=id
    BillCode,       // m.Code contains the text
    BillId,         // m.Id=id (null: any)
    BillNote,       // m.[Note] contains the text
    LineNote,       // m.[Note] or d.[dlNote] contains the text
    LineWare,       // d.WareId=id (queries joined to the lines)
    BillWare,       // bills having a line of the goods item
    DetailWareClass,// a.Code starts with the code (the detail query's category join)
    JoinedWareClass,// l.Code starts with the code (category pivots, sales line rows)
    GoodsInClass,   // d.WareId among the goods whose category code starts with the code
    DetailDistrict, // l.Code starts with the code (the sales detail query's district join)
    CordsDistrict,  // i.Code starts with the code (the sales line rows)
    LineWareTexts,  // d.WareId in the goods whose Code / LookId / Name contain the texts
    BillWareTexts,  // bills having a line of such goods
    JoinedWareTexts,// w.Code / w.LookId / w.Name contain the texts (queries joined to ware)
    Salemancut,     // true: bills in a commission bill; false: bills in none
};

// The clause text and its parameters for the given clauses in order.
TConditionText TradeConditions(const TTradeSide& side, const TTradeCondition& c, const QList<TTradeClause>& clauses);

// A set of one side whose condition record is that side's class (TBuyCondition or
// TSaleCondition, reached through Condition()). The purchase and sales sets are these.
template <class Set, class Cond, const TTradeSide& (*SideOf)()>
class TSided : public Set {
public:
    explicit TSided(QObject* owner = nullptr) : Set(SideOf(), new Cond, owner) {}
    Cond* Condition() const { return static_cast<Cond*>(this->m_condition); }
};

// What every set of one side holds: the side and the condition record the set owns.
class TSideBound {
public:
    TTradeCondition* TradeCondition() const { return m_condition; }
    const TTradeSide& Side() const { return m_side; }

protected:
    // set: the set itself, which takes the condition record over.
    TSideBound(const TTradeSide& side, TTradeCondition* condition, QObject* set);

    const TTradeSide& m_side;
    TTradeCondition* m_condition;
};

// The summed columns of the bill sums and of the day and month sums.
struct TTradeSumFields {
    TField* QtyFld = nullptr;
    TField* FundFld = nullptr;
    TField* CostFld = nullptr;       // sales only
    TField* ProfitFld = nullptr;     // sales only, calculated
    TField* ProfitRateFld = nullptr; // sales only, calculated
};

// The goods columns the line list and the goods pivots share.
struct TTradeWareFields {
    TField* WareIdFld = nullptr;
    TField* WareCodeFld = nullptr;
    TField* WareNameFld = nullptr;
    TField* WarePartNoFld = nullptr;
    TField* WareBrandFld = nullptr;
    TField* WarePackageFld = nullptr;
    TField* WareUnitFld = nullptr;
};

// The bill header columns the line list, the bill sums and the settlement list share.
struct TTradeHeaderFields {
    TField* CodeFld = nullptr;
    TField* BizDateFld = nullptr;
    TField* HouseIdFld = nullptr;
    TField* HouseNameFld = nullptr;
    TField* PartnerIdFld = nullptr;
    TField* PartnerNameFld = nullptr;
    TField* ManIdFld = nullptr;
    TField* ManNameFld = nullptr;
    TField* TypeIdFld = nullptr;
    TField* TypeNameFld = nullptr;
    TField* NoteFld = nullptr;
};

// ---------------------------------------------------------------- line list

// One row per bill line ("采购明细表" / "销售明细表"); with OrderByDateDesc and Top 1 it gives
// the newest line (the bill windows' last price). Top below 1 limits to 2000 rows.
class TTradeDetails : public TQuerySet, public TSideBound, public TTradeHeaderFields, public TTradeWareFields {
    Q_OBJECT
public:
    TTradeDetails(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    int OpenWhere();
    // The statement OpenWhere runs (for tests and the print window's SQL text).
    QString SelectText(TDBParameters* params = nullptr) const;

    TField* IdFld;
    // PartnerIdFld is named ClientId here on both sides.
    TField* WareLookIdFld;
    TField* WareBarCodeFld;
    TField* WareMinQtyFld;
    TField* WareMaxQtyFld;
    TField* ColorFld;
    TField* SizeFld;
    TField* QtyFld;
    TField* PriceFld;
    TField* FundFld;
    TField* dlNoteFld;
};

// ---------------------------------------------------------------- profit columns

// Cost, profit and margin of a row of sales sums: Profit = Fund - Cost and ProfitRate =
// Profit / Fund * 100 truncated toward zero; both empty when Fund is 0.
void SetProfitColumns(TField* fund, TField* cost, TField* profit, TField* profitRate);
// The margin in whole percent, truncated toward zero (33.9 -> 33, -12.7 -> -12).
int TruncatedMargin(double profit, double fund);

// ---------------------------------------------------------------- per-bill sums

// One row per bill with its summed lines ("单据汇总表"). On the sales side also Cost, Profit
// and ProfitRate; on the purchase side RecpFund ("现付"), on the sales side ShldFund ("实收").
class TTradeBillSums : public TQuerySet, public TSideBound, public TTradeHeaderFields, public TTradeSumFields {
    Q_OBJECT
public:
    TTradeBillSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    int OpenWhere();

    TField* IdFld;
    TField* BillFundFld; // purchase: RecpFund "现付"; sales: ShldFund "实收" (signed)
    TField* DetailCountFld;
};

// ---------------------------------------------------------------- day and month sums

// Qty and Fund per day or per month; the sales side adds Cost, Profit and ProfitRate.
class TTradeObjSums : public TQuerySet, public TSideBound, public TTradeSumFields {
    Q_OBJECT
public:
    int OpenWhere();

protected:
    TTradeObjSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    // Declares the sum columns after the key columns of the subclass; select is the statement
    // with %1 for the sum columns, %2..%4 for the side's tables and %5 for the conditions.
    void AddSumFields(const QString& select);

private:
    QString m_select;
};

class TTradeDaySums : public TTradeObjSums {
    Q_OBJECT
public:
    TTradeDaySums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TField* BizDateFld;
};

class TTradeMonthSums : public TTradeObjSums {
    Q_OBJECT
public:
    TTradeMonthSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TField* YearXFld;
    TField* MonthXFld;
};

// ---------------------------------------------------------------- settlement per bill

// Payment (purchase) or receipt (sales) status per bill, an in-memory set ("付款汇总表" /
// "收款汇总表"): amount, cash part, settled, discount and the rest (BalanceFund = ShldFund -
// XianJieFund - settled - DiscountFund), money at 4 decimals, signed by the bill type.
class TTradeGathering : public TQdClientDataSet, public TSideBound, public TTradeHeaderFields {
    Q_OBJECT
public:
    TTradeGathering(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    // Refills the rows from the condition; returns the row count (as filtered).
    int OpenWhere();
    // Shows only the bills not settled in full (BalanceFund <> 0), or all again.
    void OnlyOpen(bool on);
    bool OnlyOpenOn() const;

    TField* BillIdFld;
    TField* QtytFld = nullptr; // sales only: the bill's unsigned quantity
    TField* BizhongNameFld;
    TField* ShldFundFld;
    TField* XianJieFundFld;
    TField* SettledFundFld; // PaymentFund "付款" / ReceiptFund "收款"
    TField* DiscountFundFld;
    TField* BalanceFundFld;
};

// ---------------------------------------------------------------- pivot summaries

enum class TSumPeriod { Month = 0, Quarter = 1, Week = 2 };

// What the rows of a pivot stand for; it fixes the object columns and how they are loaded.
enum class TSumKey {
    Partner,   // <prefix>Id, <prefix>Name, <prefix>Linkman, <prefix>Linktel (prefix of the side)
    Man,       // BuymanId, BuymanName / SalemanId, SalemanName
    House,     // HouseId, HouseName
    Ware,      // WareId, WareCode, WareName, WarePartNo, WareBrand, WarePackage, WareUnit
    WareClass, // WarecataId, WarecataCode, WarecataName (keyed by the code)
    District,  // DistId, DistCode, DistName (keyed by the code)
    Year,      // Year
};

// One line that a pivot adds up: the key of its object row, its date, signed amount and
// signed quantity.
struct TSumLine {
    QVariant Key;
    QDate Date;
    double Fund = 0;
    double Qty = 0;
};

// A pivot over the lines: one row per object (supplier, client, goods item, ...) with the
// amounts spread over the twelve months, the four quarters and the seven weekdays, and the
// total. Column names differ per side (purchase Jan..Dec, Spring..Winter, Monday..Sunday,
// Total; sales JanFund..DecFund, SprFund..WinFund, MonFund..SunFund, TotFund).
class TTradeSumView : public TQdClientDataSet, public TSideBound {
    Q_OBJECT
public:
    TTradeSumView(const TTradeSide& side, TTradeCondition* condition, QObject* owner);

    // Empties the set, loads the object rows, then adds up every line, reporting progress
    // (count, position) after each; sets LostTime.
    virtual void Calculate();
    // Deletes the rows no line reached (their total is empty); rows whose lines cancel out to
    // 0.00 stay.
    void HideZero();
    // Shows exactly the chosen group of columns (months, quarters or weekdays).
    void ShowPeriod(bool months, bool quarters, bool weekdays);
    void ShowPeriod(TSumPeriod period);
    TSumPeriod Period() const { return m_period; }

    TField* MonthFld[12];
    TField* QuarterFld[4];
    TField* WeekdayFld[7]; // Monday first
    TField* TotalFld;
    TField* QtyTotFld = nullptr;   // goods views only
    TField* PriceAvgFld = nullptr; // goods views only

protected:
    // Declares the object columns of key into the given members (in the order TSumKey lists
    // them), then the amount columns, and creates the set. Every view's constructor calls it once.
    void DeclareObject(TSumKey key, std::initializer_list<TField**> fields);
    TSumKey Key() const { return m_key; }
    // The column that holds the key of a row, and the name column set on a row appended for a
    // key without an object row (null: none).
    TField* KeyField() const;
    TField* NameField() const;

    // The lines to add up, keyed as Key() says (the year view's keys are set from the dates).
    virtual std::vector<TSumLine> ReadLines() = 0;
    virtual QString MissingName(const QVariant& key) const = 0;
    // Keeps the average price when the quantity returns to 0 (sales) or clears it (purchase).
    bool m_keepAvgAtZero = false;
    TSumPeriod m_period = TSumPeriod::Month;

private:
    // Appends the rows of a select whose columns map in order onto fields.
    void AppendRows(const QString& sql, const TDBParameters& params, const QList<TField*>& fields);
    // Appends the rows of select (holding %1 for " and Id=:Id") for the chosen id, or all.
    void LoadById(const QString& select, const TField* id, const QList<TField*>& fields);
    // The goods rows (Id, Code, Name, PartNo, Brand, Package, Unit): the chosen item, or the
    // goods of the chosen category, or all.
    void LoadWares(const QList<TField*>& fields);
    // The rows of a path-coded tree (Id, Code, Name): all, or those whose code starts with prefix.
    void LoadTree(const QString& table, const TField* prefix, const QList<TField*>& fields);
    // Declares the amount columns (and, for goods views, QtyTot and PriceAvg) and creates the set.
    void AddAmountFields(bool goods);
    // Appends the object rows before the lines are added up (nothing for the year view).
    void LoadObjects();
    void AddLine(const TSumLine& line);

    TSumKey m_key = TSumKey::Year;
    QList<TField*> m_objectFields;
};

// The pivots both sides offer alike, over a side's view (TBuySumView, TSaleSumView).

// By goods item: WareId, WareCode "货号", the goods labels, WareUnit "单位", QtyTot "合计|数量",
// PriceAvg (see the side's view for what it shows when the quantity sums to 0).
template <class View>
class TTradeSumWare : public View, public TTradeWareFields {
public:
    explicit TTradeSumWare(QObject* owner = nullptr) : View(owner)
    {
        this->DeclareObject(TSumKey::Ware,
                            {&WareIdFld, &WareCodeFld, &WareNameFld, &WarePartNoFld, &WareBrandFld, &WarePackageFld, &WareUnitFld});
    }
};

// By goods category: WarecataId, WarecataCode, WarecataName "类别" (keyed by the code).
template <class View>
class TTradeSumWarecata : public View {
public:
    explicit TTradeSumWarecata(QObject* owner = nullptr) : View(owner)
    {
        this->DeclareObject(TSumKey::WareClass, {&WarecataIdFld, &WarecataCodeFld, &WarecataNameFld});
    }
    TField* WarecataIdFld;
    TField* WarecataCodeFld;
    TField* WarecataNameFld;
};

// By year: Year "年份".
template <class View>
class TTradeSumYear : public View {
public:
    explicit TTradeSumYear(QObject* owner = nullptr) : View(owner) { this->DeclareObject(TSumKey::Year, {&YearFld}); }
    TField* YearFld;
};

// What a summary window offers per object: its name, the grid numbers and report groups of the
// three periods, and how to create its view.
struct TSumObject {
    QString Name;
    int Grid[3];  // month, quarter, week
    int Group[3]; // month, quarter, week
    std::function<TTradeSumView*(QObject* owner)> Create;
};

// A fixed report of a reports window: its name, grid number, report group and whether it can
// open the bill of the current row ("调出单据").
struct TTradeReport {
    QString Name;
    int Grid;
    int Group;
    bool OpensBill;
};

// A summary window's caption: object name, period name ("月", "季", "周") and "表".
QString SumCaption(const QString& objectName, TSumPeriod period);
// The information shown when the summary's grid menu is asked for before "汇总".
inline const QString SumNotCalculatedText = QStringLiteral("\r\n请先点击汇总按纽打开数据再操作.\t");
