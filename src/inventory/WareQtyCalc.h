#pragma once
// Stock quantities of one goods item per warehouse, colour and size, summed straight from the
// bill lines (the whole history up to a date; no carry point, no costing).
#include "data/RecordSet.h"

#include <QDate>

class TWareQtyCalc : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TWareQtyCalc(QObject* owner = nullptr);

    // Reads the sums of the goods item up to and including date (an invalid date: all dates),
    // leaving out the lines of count bill exceptCount (a count being edited is not its own book).
    void LoadQty(int wareId, const QDate& date = QDate(), int exceptCount = 0);
    // Rebuilds the rows from the sums of one warehouse: one per colour and size.
    void SelectHouse(int houseId);
    // The quantity of a colour and size in a warehouse; 0 when it never moved there.
    double QtyOf(int houseId, const QString& color, const QString& size);
    int SelectedHouse() const { return m_house; }

    TQuerySet* Sums() const { return m_sums; }

    TField* ColorFld;
    TField* SizeFld;
    TField* QtyFld;

private:
    TQuerySet* m_sums;
    int m_house = 0;
};
