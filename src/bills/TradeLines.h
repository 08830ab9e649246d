#pragma once
// What purchase and sales lines share: the line record, reading a bill's lines from the
// database and the in-memory line set being edited. Each bill adds only its own columns.
#include "bills/BillCore.h"
#include "data/RecordSet.h"

#include <QSqlQuery>
#include <QVector>

struct RTradeLine : RLineWare {
    int dlId = 0;
    int MastId = 0;
    QString Color;
    QString Size;
    double Qty = 0;
    double Price = 0;  // base money
    double Fund = 0;   // base money
    double Price1 = 0; // bill currency
    double Fund1 = 0;  // bill currency, not stored: Qty*Price1 on loading
    QString dlNote;
    QVector<RDlSize> Sizes;
};

namespace TradeLines {
// The lines of bill mastId of a line table (buydl, saledl) with their goods columns, in dlId order;
// extra reads the bill's own columns of each row.
template <class Line, class Extra>
QVector<Line> Load(const TBillTables& t, const QString& lineTable, int mastId, Extra extra);
// The columns every kind of stored line has (goods, key, colour, size, quantity, price, amount,
// note), read from one row of Select.
template <class Line>
void ReadStored(const TQueryRows& d, Line& l)
{
    BillStore::ReadLineWare(d, l);
    l.dlId = d.value(QStringLiteral("dlId")).toInt();
    l.MastId = d.value(QStringLiteral("MastId")).toInt();
    l.Color = d.value(QStringLiteral("Color")).toString();
    l.Size = d.value(QStringLiteral("Size")).toString();
    l.Qty = d.value(QStringLiteral("Qty")).toDouble();
    l.Price = d.value(QStringLiteral("Price")).toDouble();
    l.Fund = d.value(QStringLiteral("Fund")).toDouble();
    l.dlNote = d.value(QStringLiteral("dlNote")).toString();
}
// The shared columns of one row of that statement (purchase and sales lines).
void Read(const TQueryRows& d, RTradeLine& l);
// The rows of bill mastId of any line table with the goods columns, in dlId order.
TQueryRows Select(const QString& lineTable, int mastId);
} // namespace TradeLines

// An in-memory set of bill lines: the columns every kind of line has, and the size entries kept
// beside the rows (SizeKey numbers them). Each kind of set declares its fields in its own order.
template <class Size>
class TStoredDlSet : public TQdClientDataSet {
public:
    using TQdClientDataSet::TQdClientDataSet;

    TField* dlIdFld = nullptr;
    TField* MastIdFld = nullptr;
    TLineWareFields Ware;
    TField* ColorFld = nullptr;
    TField* SizeFld = nullptr;
    TField* QtyFld = nullptr;
    TField* PriceFld = nullptr;
    TField* FundFld = nullptr;
    TField* dlNoteFld = nullptr;
    TField* SizeKeyFld = nullptr; // hidden: which size entries belong to the line

protected:
    // The current row's shared columns into l.
    template <class Line>
    void ReadStored(Line& l) const
    {
        l.dlId = dlIdFld->AsInteger();
        l.MastId = MastIdFld->AsInteger();
        Ware.Read(l);
        l.Color = ColorFld->AsString();
        l.Size = SizeFld->AsString();
        l.Qty = QtyFld->AsFloat();
        l.Price = PriceFld->AsFloat();
        l.Fund = FundFld->AsFloat();
        l.dlNote = dlNoteFld->AsString();
        const int key = SizeKeyFld->AsInteger();
        if (key > 0 && key <= m_sizes.size())
            l.Sizes = m_sizes[key - 1];
    }
    // l's shared columns into the row being appended.
    template <class Line>
    void WriteStored(const Line& l)
    {
        dlIdFld->SetValue(l.dlId);
        MastIdFld->SetValue(l.MastId);
        Ware.Write(l);
        ColorFld->SetValue(l.Color);
        SizeFld->SetValue(l.Size);
        QtyFld->SetValue(l.Qty);
        PriceFld->SetValue(l.Price);
        FundFld->SetValue(l.Fund);
        dlNoteFld->SetValue(l.dlNote);
        if (!l.Sizes.isEmpty()) {
            m_sizes.append(l.Sizes);
            SizeKeyFld->SetValue(int(m_sizes.size()));
        }
    }

    QVector<QVector<Size>> m_sizes;
};

// The in-memory lines of a purchase or sales bill.
class TTradeDlSet : public TStoredDlSet<RDlSize> {
    Q_OBJECT
public:
    TField* Price1Fld;
    TField* Fund1Fld;

protected:
    struct TWidths {
        int Code, Name, PartNo, Brand, Package, Unit;
    };
    TTradeDlSet(QObject* owner, const TWidths& widths, const QString& fundLabel);
    // The current row into l, and l into the row being appended.
    void ReadCommon(RTradeLine& l);
    void WriteCommon(const RTradeLine& l);
    // Posts a pending edit and reads every line in order; the cursor stays where it was.
    template <class Line>
    QVector<Line> ReadLines()
    {
        return ReadAllLines<Line>(m_ds, [this](Line& l) { ReadCommon(l); });
    }
    // Replaces the lines; the amounts are recomputed as each line is posted.
    template <class Line>
    void WriteLines(const QVector<Line>& lines)
    {
        m_sizes.clear();
        WriteAllLines(m_ds, lines, [this](const Line& l, int) { WriteCommon(l); });
    }
};

template <class Line, class Extra>
QVector<Line> TradeLines::Load(const TBillTables& t, const QString& lineTable, int mastId, Extra extra)
{
    const QHash<int, QVector<RDlSize>> sizes = BillStore::LoadSizes(t, mastId);
    TQueryRows d = Select(lineTable, mastId);
    QVector<Line> lines;
    while (d.next()) {
        Line l;
        Read(d, l);
        extra(d, l);
        l.Sizes = sizes.value(l.dlId);
        lines.append(std::move(l));
    }
    return lines;
}
