#pragma once
// Period reports over the stock replay of one warehouse: the ledger of one goods item (every
// movement with its cost and running balance) and the receipt/issue summaries (per goods item
// opening balance, movements of the period and closing balance, plain and by movement type).
#include "data/RecordSet.h"

#include <QDate>

class TStockBook : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TStockBook(QObject* owner = nullptr);
    // The movements of the goods item in the warehouse from beginDate to endDate with the
    // balance before them as the opening row "期初结存" (none when nothing came earlier).
    // An unknown goods item gives no rows.
    void Build(int houseId, int wareId, const QDate& endDate, const QDate& beginDate);

    TField* BizDateFld;
    TField* BriefFld;
    TField* InQtyFld;
    TField* InPriceFld;
    TField* InFundFld;
    TField* CostPriceFld;
    TField* CostFundFld;
    TField* OutQtyFld;
    TField* OutPriceFld;
    TField* OutFundFld;
    TField* StockQtyFld;
    TField* StockPriceFld;
    TField* StockFundFld;
    TField* BillCodeFld;
    TField* BillIdFld;
    TField* TypeIdFld; // bill kind of the movement; -1 on the opening row
};

class TWareIosumWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TWareIosumWhere(QObject* owner = nullptr);
    TField* HouseIdFld;
    TField* HouseNameLkpFld;
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* WareCodeFld;
    TField* WareClassIdFld; // the category's path code
    TField* WarecataNameLkpFld;
    TField* WareLookIdFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
};

// The receipt/issue/balance summary ("收发存汇总表"). The by-type summary below is the same
// calculation with the receipts and issues split by movement type.
class TStockIoSums : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TStockIoSums(QObject* owner = nullptr);
    TWareIosumWhere* Where() const { return m_where; }
    // One row per narrowed goods item in Id order, all from one load of the warehouse's
    // movements: the closing balance replays them all, the opening one those up to the day
    // before the begin date, and the receipts and issues are the period's rows summed. Sales
    // issue at their selling amount, so PingHeng shows the margin with any other difference.
    void Calculate();
    // Shows only goods with receipts or issues in the period.
    void HideIdle(bool on);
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
    TField* StockAFld;
    TField* FundAFld;
    TField* InQtyFld;
    TField* InFundFld;
    TField* OutQtyFld;
    TField* OutFundFld;
    // By type only (null in the plain summary).
    TField* MoveInQtyFld = nullptr;
    TField* MoveInFundFld = nullptr;
    TField* MoveOutQtyFld = nullptr;
    TField* MoveOutFundFld = nullptr;
    TField* RegulatedInQtyFld = nullptr;
    TField* RegulatedInFundFld = nullptr;
    TField* RegulatedOutQtyFld = nullptr;
    TField* RegulatedOutFundFld = nullptr;
    TField* StockZFld;
    TField* FundZFld;
    TField* PingHengFld;

protected:
    TStockIoSums(bool byType, QObject* owner);

private:
    void Declare(bool byType);
    // The period columns: (quantity, money) pairs over which HideIdle looks for movement.
    QList<TField*> PeriodQtyFields() const;
    bool m_byType;
    TWareIosumWhere* m_where;
};

// The receipt/issue-by-type summary ("收发类型汇总表"): InQty/InFund are the purchases,
// OutQty/OutFund the sales, then transfers in and out, count gains and losses. Each column is
// the size of its kind's net (returns beyond the sales show as a positive issue); where no net
// runs against its direction the columns add up to the plain summary's. PingHeng is the plain
// summary's.
class TStockIoTypeSums : public TStockIoSums {
    Q_OBJECT
public:
    explicit TStockIoTypeSums(QObject* owner = nullptr);
};
