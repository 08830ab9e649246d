/*
 * Holds one goods item's stock quantities by warehouse, colour and size. LoadQty sums the bill
 * lines in SQL into m_sums, which may return several rows per warehouse, colour and size.
 * SelectHouse then adds up the rows of one warehouse into this set's rows, one per colour and size
 * pair. QtyOf calls SelectHouse itself each time, so calling it also replaces the rows shown and
 * the remembered warehouse.
 */
#include "WareQtyCalc.h"

#include "data/Database.h"

TWareQtyCalc::TWareQtyCalc(QObject* owner) : TQdClientDataSet(owner), m_sums(new TQuerySet(this))
{
    ColorFld = AddField(TFieldKind::WideString, QStringLiteral("Color"), true, QStringLiteral("颜色"));
    SizeFld = AddField(TFieldKind::WideString, QStringLiteral("Size"), true, QStringLiteral("尺码"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    CreateDataSet();
}

// Each union part gives warehouse, colour, size and signed quantity. Purchases use the type's
// Sign, sales subtract it, transfers count under both the receiving and the issuing warehouse, and
// adjustments add as stored.
void TWareQtyCalc::LoadQty(int wareId, const QDate& date, int exceptCount)
{
    // The lines' own copies of their bill's warehouse, date and type: no bill is read.
    QString sql = QStringLiteral(
        "select d.dlHouseId, d.Color, d.[Size], sum(t.Sign*d.Qty) as Qty from buydl d, buytype t where d.dlTypeId=t.Id and d.WareId=%w "
        "and d.dlBizDate<=%s group by d.dlHouseId, d.Color, d.[Size] "
        "union all select d.dlHouseId, d.Color, d.[Size], -1*sum(t.Sign*d.Qty) from saledl d, saletype t where d.dlTypeId=t.Id and "
        "d.WareId=%w and d.dlBizDate<=%s group by d.dlHouseId, d.Color, d.[Size] "
        "union all select d.dlInId, d.Color, d.[Size], sum(d.Qty) from movedl d where d.WareId=%w and d.dlBizDate<=%s "
        "group by d.dlInId, d.Color, d.[Size] "
        "union all select d.dlOutId, d.Color, d.[Size], -1*sum(d.Qty) from movedl d where d.WareId=%w and d.dlBizDate<=%s "
        "group by d.dlOutId, d.Color, d.[Size] "
        "union all select d.dlHouseId, d.Color, d.[Size], sum(d.Qty) from regulatedl d where d.WareId=%w and d.dlBizDate<=%s%x "
        "group by d.dlHouseId, d.Color, d.[Size]");
    sql.replace(QStringLiteral("%w"), QString::number(wareId));
    // The %x marker appears only in the adjustment part, so exceptCount leaves out only lines of
    // that bill table. 0 or less adds no condition.
    sql.replace(QStringLiteral("%x"), exceptCount > 0 ? QStringLiteral(" and d.MastId<>%1").arg(exceptCount) : QString());
    if (date.isValid())
        sql.replace(QStringLiteral("%s"), Database().DateLiteral(date));
    else
        sql.replace(QStringLiteral(" and d.dlBizDate<=%s"), QString());
    m_sums->Open(sql);
    // The loaded sums have not yet been split by warehouse, so no warehouse counts as selected
    // until SelectHouse runs.
    m_house = 0;
}

void TWareQtyCalc::SelectHouse(int houseId)
{
    m_house = houseId;
    TDataSet* sums = m_sums->DataSet();
    std::vector<QVector<QVariant>> rows;
    // Before LoadQty has run, the sums are not active, and the set is loaded empty.
    if (sums->Active()) {
        // A line without colour or size and one with an empty text are the same pair.
        QHash<QPair<QString, QString>, size_t> at;
        const int n = sums->RecordCount();
        for (int r = 0; r < n; ++r) {
            if (sums->ValueAt(r, 0).toInt() != houseId)
                continue;
            const QString color = sums->ValueAt(r, 1).toString();
            const QString size = sums->ValueAt(r, 2).toString();
            const double qty = sums->ValueAt(r, 3).toDouble();
            const auto key = qMakePair(color, size);
            const auto it = at.constFind(key);
            // Example: a purchase row (house 1, red, M, 5) and a sale row (house 1, red, M, -2)
            // merge into one row red, M, 3. The first pair seen fixes the row's position.
            if (it == at.constEnd()) {
                at.insert(key, rows.size());
                rows.push_back({color, size, qty});
            } else {
                QVariant& v = rows[*it][2];
                v = v.toDouble() + qty;
            }
        }
    }
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
}

// This compares the texts as they are, so a colour or size must match the stored text exactly. A
// pair that never moved in the warehouse falls through to 0.
double TWareQtyCalc::QtyOf(int houseId, const QString& color, const QString& size)
{
    SelectHouse(houseId);
    for (int r = 0; r < m_ds->RecordCount(); ++r)
        if (m_ds->ValueAt(r, 0).toString() == color && m_ds->ValueAt(r, 1).toString() == size)
            return m_ds->ValueAt(r, 2).toDouble();
    return 0;
}
