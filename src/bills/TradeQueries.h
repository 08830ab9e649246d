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

// ---------------------------------------------------------------- line list

// One row per bill line ("采购明细表" / "销售明细表"); with OrderByDateDesc and Top 1 it gives
// the newest line (the bill windows' last price). Top below 1 limits to 2000 rows.
class TTradeDetails : public TQuerySet {
    Q_OBJECT
public:
    TTradeDetails(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TTradeCondition* TradeCondition() const { return m_condition; }
    const TTradeSide& Side() const { return m_side; }
    int OpenWhere();
    // The statement OpenWhere runs (for tests and the print window's SQL text).
    QString SelectText(TDBParameters* params = nullptr) const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* HouseIdFld;
    TField* HouseNameFld;
    TField* PartnerIdFld; // ClientId
    TField* PartnerNameFld;
    TField* ManIdFld;
    TField* ManNameFld;
    TField* TypeIdFld;
    TField* TypeNameFld;
    TField* NoteFld;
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
    TField* ColorFld;
    TField* SizeFld;
    TField* QtyFld;
    TField* PriceFld;
    TField* FundFld;
    TField* dlNoteFld;

protected:
    const TTradeSide& m_side;
    TTradeCondition* m_condition;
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
class TTradeBillSums : public TQuerySet {
    Q_OBJECT
public:
    TTradeBillSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TTradeCondition* TradeCondition() const { return m_condition; }
    int OpenWhere();

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* HouseIdFld;
    TField* HouseNameFld;
    TField* PartnerIdFld;
    TField* PartnerNameFld;
    TField* ManIdFld;
    TField* ManNameFld;
    TField* TypeIdFld;
    TField* TypeNameFld;
    TField* BillFundFld; // purchase: RecpFund "现付"; sales: ShldFund "实收" (signed)
    TField* NoteFld;
    TField* DetailCountFld;
    TField* QtyFld;
    TField* FundFld;
    TField* CostFld = nullptr;       // sales only
    TField* ProfitFld = nullptr;     // sales only, calculated
    TField* ProfitRateFld = nullptr; // sales only, calculated

protected:
    const TTradeSide& m_side;
    TTradeCondition* m_condition;
};

// ---------------------------------------------------------------- day and month sums

// Qty and Fund per day or per month; the sales side adds Cost, Profit and ProfitRate.
class TTradeObjSums : public TQuerySet {
    Q_OBJECT
public:
    TTradeCondition* TradeCondition() const { return m_condition; }
    int OpenWhere();

    TField* QtyFld;
    TField* FundFld;
    TField* CostFld = nullptr;       // sales only
    TField* ProfitFld = nullptr;     // sales only, calculated
    TField* ProfitRateFld = nullptr; // sales only, calculated

protected:
    TTradeObjSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    // Declares the sum columns after the key columns of the subclass.
    void AddSumFields();
    virtual QString SelectText(const QString& conditions) const = 0;
    QString SumColumns() const;

    const TTradeSide& m_side;
    TTradeCondition* m_condition;
};

class TTradeDaySums : public TTradeObjSums {
    Q_OBJECT
public:
    TTradeDaySums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TField* BizDateFld;

protected:
    QString SelectText(const QString& conditions) const override;
};

class TTradeMonthSums : public TTradeObjSums {
    Q_OBJECT
public:
    TTradeMonthSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TField* YearXFld;
    TField* MonthXFld;

protected:
    QString SelectText(const QString& conditions) const override;
};

// ---------------------------------------------------------------- settlement per bill

// Payment (purchase) or receipt (sales) status per bill, an in-memory set ("付款汇总表" /
// "收款汇总表"): amount, cash part, settled, discount and the rest (BalanceFund = ShldFund -
// XianJieFund - settled - DiscountFund), money at 4 decimals, signed by the bill type.
class TTradeGathering : public TQdClientDataSet {
    Q_OBJECT
public:
    TTradeGathering(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TTradeCondition* TradeCondition() const { return m_condition; }
    // Refills the rows from the condition; returns the row count (as filtered).
    int OpenWhere();
    // Shows only the bills not settled in full (BalanceFund <> 0), or all again.
    void OnlyOpen(bool on);
    bool OnlyOpenOn() const;

    TField* BillIdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* HouseIdFld;
    TField* HouseNameFld;
    TField* PartnerIdFld;
    TField* PartnerNameFld;
    TField* ManIdFld;
    TField* ManNameFld;
    TField* TypeIdFld;
    TField* TypeNameFld;
    TField* NoteFld;
    TField* QtytFld = nullptr; // sales only: the bill's unsigned quantity
    TField* BizhongNameFld;
    TField* ShldFundFld;
    TField* XianJieFundFld;
    TField* SettledFundFld; // PaymentFund "付款" / ReceiptFund "收款"
    TField* DiscountFundFld;
    TField* BalanceFundFld;

protected:
    const TTradeSide& m_side;
    TTradeCondition* m_condition;
};

// ---------------------------------------------------------------- pivot summaries

enum class TSumPeriod { Month = 0, Quarter = 1, Week = 2 };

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
class TTradeSumView : public TQdClientDataSet {
    Q_OBJECT
public:
    TTradeSumView(const TTradeSide& side, TTradeCondition* condition, QObject* owner);
    TTradeCondition* TradeCondition() const { return m_condition; }
    const TTradeSide& Side() const { return m_side; }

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
    // Declares the object columns; called by subclasses before AddAmountFields.
    TField* AddObjectField(TFieldKind kind, const QString& name, bool visible, const QString& label, int size = 0);
    // Declares the amount columns (and, for goods views, QtyTot and PriceAvg) and creates the set.
    void AddAmountFields(bool goods);

    // Appends the object rows before the lines are added up (nothing for the year view).
    virtual void LoadObjects() {}
    // The lines to add up.
    virtual std::vector<TSumLine> ReadLines() = 0;
    // The field that holds the key of a line, and the name column set on a row appended for a
    // key without an object row (null: none).
    virtual TField* KeyField() const = 0;
    virtual TField* NameField() const { return nullptr; }
    virtual QString MissingName(const QVariant& key) const = 0;
    // Appends the rows of a select whose columns map in order onto fields.
    void AppendRows(const QString& sql, const TDBParameters& params, const QList<TField*>& fields);
    // Appends the rows of select (holding %1 for " and Id=:Id") for the chosen id, or all.
    void LoadById(const QString& select, const TField* id, const QList<TField*>& fields);
    // The goods rows (Id, Code, Name, PartNo, Brand, Package, Unit): the chosen item, or the
    // goods of the chosen category, or all.
    void LoadWares(const QList<TField*>& fields);
    // The rows of a path-coded tree (Id, Code, Name): all, or those whose code starts with prefix.
    void LoadTree(const QString& table, const TField* prefix, const QList<TField*>& fields);
    // Keeps the average price when the quantity returns to 0 (sales) or clears it (purchase).
    bool m_keepAvgAtZero = false;

    const TTradeSide& m_side;
    TTradeCondition* m_condition;
    TSumPeriod m_period = TSumPeriod::Month;

private:
    void AddLine(const TSumLine& line);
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
