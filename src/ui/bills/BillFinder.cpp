#include "ui/bills/BillFinder.h"

#include <QHash>

// Gives every bill kind one maker slot in a function-local hash. operator[] inserts an empty maker
// for an unknown kind, so the returned reference is always valid and can be assigned by a
// registration.
TBillFinderMaker& BillFinderMaker(int billKind)
{
    static QHash<int, TBillFinderMaker> makers;
    return makers[billKind];
}

void TFinderCursor::Reset(const QVector<int>& ids, int openedId)
{
    // indexOf gives -1 when the opened bill is not in the list, so Step then starts from an end.
    m_row = int(ids.indexOf(openedId));
}

int TFinderCursor::Step(const QVector<int>& ids, int currentId, int delta)
{
    if (ids.isEmpty())
        return 0;
    // The bill on show wins when it is listed. Otherwise the last row reached is kept, and a row
    // outside the list is moved just past the end in the direction of travel. For example, with
    // ids [10,20,30] and current 99, delta -1 gives row 3, and 3-1=2 gives 30; delta +1 gives
    // -1+1=0, which gives 10.
    const int at = int(ids.indexOf(currentId));
    if (at >= 0)
        m_row = at;
    else if (m_row < 0 || m_row >= ids.size())
        m_row = delta < 0 ? int(ids.size()) : -1; // off the list: step onto its nearest end
    // Clamped, so "上一单" on the first row and "下一单" on the last return the same Id again.
    m_row = qBound(0, m_row + delta, int(ids.size()) - 1);
    return ids[m_row];
}
