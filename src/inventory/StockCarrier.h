#pragma once
// Carry-forward: freezes the stock layers of every warehouse and goods item at a date (later
// replays start there) and writes the cost of goods sold onto the sales lines up to it.
#include "CostCalc.h"

#include <QDate>

#include <functional>

class TStockCarrier : public TCostCalc {
    Q_OBJECT
public:
    explicit TStockCarrier(QObject* owner = nullptr);

    static TCarryPoint FindLastCarry(const QDate& date) { return ::FindLastCarry(date); }
    // The latest carry date; invalid when stock was never carried.
    static QDate LastCarryDate();

    // One transaction: a new carry point dated endDate with the layers of every warehouse and
    // goods item, and the sales costs of every replayed sale row that changed. A date before
    // the last carry date is refused ("本次结转日期必须在上次结转之后，否则请反结转."); the same
    // date is accepted. Progress: (goods items, position) within each warehouse.
    void CarryForward(const QDate& endDate);
    // Removes, in one transaction, the first carry point dated on or after fromDate and every
    // later one with their layers; nothing when there is none. Sales costs stay as written.
    void UndoCarry(const QDate& fromDate);
    // Number of carry points removed by the last UndoCarry.
    int Removed() const { return m_removed; }

protected:
    void RowCosted(const TMoveRow& row, const TRowCost& cost) override;

private:
    int m_removed = 0;
    // Where CarryForward gathers the sales costs it writes.
    std::function<void(int saledlId, double cost)> m_writeCost;
};

// Recomputes the sales costs of every warehouse and goods item that has a sales line without
// cost, over the whole history, and writes the ones that changed. Progress (groups, position)
// after each goods item; nothing to do reports nothing. Each warehouse's updates are kept when
// a later one fails.
using TCostUpdate = std::function<void(int count, int position)>;
void FillMissingSaleCosts(const TCostUpdate& progress = {});
