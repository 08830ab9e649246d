#pragma once
// The shortage check every bill saver runs inside its transaction, after writing the bill and
// before committing: under the negative-stock setting (0 ignore, 1 warn, 2 refuse) it shows
// the goods items whose resulting stock in the bill's warehouse would be below zero.
#include "bills/BillCore.h"
#include "data/RecordSet.h"

#include <functional>

struct RBuy;
struct RSale;
struct RMove;
struct RRegulate;

// One row per bill line under examination; after FindShortages only the short ones remain.
class TStockCheckSet : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TStockCheckSet(QObject* owner = nullptr);
    // Appends a row for a bill line (the same goods item on two lines gives two rows).
    void AddLine(const RLineWare& line);
    // Replays the goods items of the rows in the warehouse up to today (seeing the rows the
    // open transaction wrote) and keeps the rows whose stock would be negative, with that
    // stock. Only these goods items are read. True when nothing is short.
    bool FindShortages(int houseId);

    TField* WareIdFld;
    TField* WareCodeFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* WareBrandFld;
    TField* WarePackageFld;
    TField* WareUnitFld;
    TField* WareLocationFld;
    TField* WareInPriceFld;
    TField* WareOutPriceFld;
    TField* WareCostIdFld;
    TField* StockQtyFld;

    // Set by the check before the rows are shown: the setting refuses negative stock, so the
    // bill is not saved and the window must say so.
    bool Refused = false;
};

// What the shortage window says under the refusing setting: the bill was not saved, and why.
QString StockRefusedText();

// The window that lists shortages (caption "提示", "操作将产生以下负库存：", grid 259, print group
// 54). The desktop program installs it; without one the rows are shown as a warning text.
using TStockShortageView = std::function<void(TStockCheckSet& shortages)>;
// Installs view for the current thread and returns the previous one.
TStockShortageView SetStockShortageView(TStockShortageView view);

class TStockShortageViewScope {
public:
    explicit TStockShortageViewScope(TStockShortageView view) : m_prev(SetStockShortageView(std::move(view))) {}
    ~TStockShortageViewScope() { SetStockShortageView(std::move(m_prev)); }
    TStockShortageViewScope(const TStockShortageViewScope&) = delete;
    TStockShortageViewScope& operator=(const TStockShortageViewScope&) = delete;

private:
    TStockShortageView m_prev;
};

// True lets the save commit; false (setting 2 with shortages) makes the saver roll back.
// The warehouse examined is the bill's; for a transfer the issuing one.
bool CheckStock(const RBuy& bill);
bool CheckStock(const RSale& bill);
bool CheckStock(const RMove& bill);
bool CheckStock(const RRegulate& bill);
