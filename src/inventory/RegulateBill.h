#pragma once
// The stock-count bill (盘点单): per counted goods item the book quantity, the counted quantity
// and their difference; only the difference moves stock.
#include "StockBill.h"
#include "bills/TradeLines.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

struct RRegudlSize {
    int Id = 0;
    int SizeId = 0;
    int Qty = 0;
    int BookQty = 0;
    std::optional<int> ReguQty; // empty: the entry is removed on saving
};

struct RRegulatedl : RStockLine<RRegudlSize> {
    // Qty is ReguQty - BookQty: a gain when positive, a loss when negative.
    double BookQty = 0;
    double ReguQty = 0;
};
using RRegulatedls = QVector<RRegulatedl>;

struct RRegulate : RStockBillHead<RRegulatedl> {
    int HouseId = 0;
    QString HouseName;
    double Fund = 0;
};

using TRegulateCheck = TStockBill<RRegulate>::TCheck;

// Approval needs right 55.
class TRegulateBill : public TStockBill<RRegulate> {};
extern template class TStockBill<RRegulate>;

class TWareQtyCalc;

// The lines of the count being edited. Posting a line recomputes its book quantity in the
// bill's warehouse up to the bill date, its difference and its amount.
class TRegulatedlSet : public TStoredDlSet<RRegudlSize> {
    Q_OBJECT
public:
    explicit TRegulatedlSet(QObject* owner = nullptr);
    ~TRegulatedlSet() override;
    RRegulatedls AsDatas();
    void SetAsDatas(const RRegulatedls& lines);

    // The warehouse and date a posted line is counted against (the bill window keeps them
    // current); without a warehouse the book quantity is not recomputed.
    int HouseId = 0;
    QDate BizDate;
    // The stored count these lines belong to (0 for a new one): its own saved differences are
    // no part of the book, or posting a line again would count the difference twice.
    int BillId = 0;

    TField* BookQtyFld;
    TField* ReguQtyFld;

private:
    void Recalculate();
    TWareQtyCalc* m_qty;
    bool m_loading = false;
};
