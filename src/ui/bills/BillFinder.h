#pragma once
// What a bill window asks of its finder ("查找"): run it modally, read the bill the operator
// opened there, and walk the finder's result list with "上一单" / "下一单".
//
// A bill window creates its finder on first use through the maker registered for its bill kind
// and keeps it while the window lives, so the conditions and the result list survive between
// searches. Without a registered maker "查找" tells the operator the finder is not available
// and "上一单" / "下一单" fall back to the neighbouring ids of the bill table.
#include <QVector>

#include <functional>
#include <memory>

class QWidget;

class IBillFinder {
public:
    virtual ~IBillFinder() = default;

    // Shows the finder modally over its owner. True when the operator opened a bill there
    // (OpenedId() then names it); false when the finder was closed without opening one.
    virtual bool Execute() = 0;

    // The Id of the bill the operator opened in the last Execute(); 0 when none.
    virtual int OpenedId() const = 0;

    // The Ids of the bills the last search listed, in the order the finder shows them.
    // Empty before the first search or when nothing matched; "上一单" / "下一单" then use the
    // bill table's own neighbours.
    virtual QVector<int> ResultIds() const = 0;
};

// Makes the finder of one bill kind (BillKind:: codes of ui/core/Mall.h), owned by the bill
// window that asks for it (owner is that window, the parent of the modal finder).
using TBillFinderMaker = std::function<std::unique_ptr<IBillFinder>(QWidget* owner)>;

// The maker slot of a bill kind; empty until a finder registers. Tests may replace it.
TBillFinderMaker& BillFinderMaker(int billKind);

// Registers a maker from a finder's source file:
//   static TBillFinderRegistration reg(BillKind::Buy, [](QWidget* o) { ... });
// lzui is a static library, so the registering file must also hold something the program
// references (for instance the window class the façade opens), or the linker leaves it out.
struct TBillFinderRegistration {
    TBillFinderRegistration(int billKind, TBillFinderMaker maker)
    {
        BillFinderMaker(billKind) = std::move(maker);
    }
};

// Walks a finder's result list from the bill on show: the row of currentId when it is listed,
// otherwise the row last reached. Prior/next stop at the first and last row.
class TFinderCursor {
public:
    // After an Execute() that opened a bill: the cursor stands on that bill's row.
    void Reset(const QVector<int>& ids, int openedId);
    // The Id delta rows away (-1 prior, +1 next) from currentId; 0 when the list is empty.
    int Step(const QVector<int>& ids, int currentId, int delta);

private:
    int m_row = -1;
};
