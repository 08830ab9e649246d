#pragma once
// The stock-count bill (盘点单): per counted goods item the book quantity, the counted quantity
// and their difference; only the difference moves stock.
#include "bills/BillCore.h"
#include "bills/TradeLines.h"
#include "data/RecordSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct RRegudlSize {
    int Id = 0;
    int SizeId = 0;
    int Qty = 0;
    int BookQty = 0;
    std::optional<int> ReguQty; // empty: the entry is removed on saving
};

struct RRegulatedl : RLineWare {
    int dlId = 0;
    int MastId = 0;
    QString Color;
    QString Size;
    double BookQty = 0;
    double ReguQty = 0;
    double Qty = 0; // ReguQty - BookQty: a gain when positive, a loss when negative
    double Price = 0;
    double Fund = 0;
    QString dlNote;
    QVector<RRegudlSize> Sizes;
};
using RRegulatedls = QVector<RRegulatedl>;

struct RRegulate {
    int Id = 0;
    QString Code;
    QDate BizDate;
    int HouseId = 0;
    QString HouseName;
    int HandmanId = 0;
    QString HandmanName;
    double Fund = 0;
    QString Billman;
    QDateTime BillTime;
    QString Checkman;
    QDateTime CheckTime;
    QString Note;
    RRegulatedls Lines;
};

using TRegulateCheck = std::function<bool(const RRegulate&)>;

class TRegulateBill {
public:
    static bool Load(RRegulate& bill);
    static bool Save(RRegulate& bill, QString& message, const TRegulateCheck& check = {});
    static bool Delete(const RRegulate& bill, QString& message);
    // Approves (right 55) or withdraws the approval (only its approver).
    static bool ToggleCheck(RRegulate& bill);
    static int PriorId(const RRegulate& bill);
    static int NextId(const RRegulate& bill);
    static bool LastId(int& id);
};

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
