#include "CostCalc.h"

#include "bills/BillCore.h"
#include "core/AppInfo.h"
#include "data/Dialect.h"
#include "data/Numbers.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

// ---- dates as yyyymmdd ----------------------------------------------------------------------

QDate DayToDate(int day) { return day <= 0 ? QDate() : QDate(day / 10000, day / 100 % 100, day % 100); }

int DateToDay(const QDate& d) { return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0; }

namespace {
// SQLite hands dates over as 'yyyy-mm-dd' text, PostgreSQL as dates.
int DayOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return DateToDay(v.toDate());
    case QMetaType::QDateTime:
        return DateToDay(v.toDateTime().date());
    default:
        break;
    }
    const QString s = v.toString();
    if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-') {
        const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
        auto digits = [p](int from, int n) {
            int x = 0;
            for (int i = from; i < from + n; ++i)
                x = x * 10 + (p[i] - u'0');
            return x;
        };
        return digits(0, 4) * 10000 + digits(5, 2) * 100 + digits(8, 2);
    }
    return DateToDay(VariantToDateTime(v).date());
}

std::uint64_t GroupKey(int houseId, int wareId) { return (std::uint64_t(std::uint32_t(houseId)) << 32) | std::uint32_t(wareId); }

QString InList(const QVector<int>& ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}
} // namespace

// ---- the movement rows ----------------------------------------------------------------------

void TWareInoutSet::Clear()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_codes.clear();
    m_groups.clear();
}

std::span<const TMoveRow> TWareInoutSet::Rows(int houseId, int wareId) const
{
    const auto it = m_groups.find(GroupKey(houseId, wareId));
    if (it == m_groups.end())
        return {};
    return std::span<const TMoveRow>(m_rows.data() + it->second.first, size_t(it->second.second - it->second.first));
}

QVector<int> TWareInoutSet::WareIds(int houseId) const
{
    QVector<int> out;
    for (const auto& [key, range] : m_groups)
        if (int(std::int32_t(key >> 32)) == houseId)
            out.append(int(std::int32_t(key & 0xffffffffu)));
    std::sort(out.begin(), out.end());
    return out;
}

QString TWareInoutSet::Brief(const TMoveRow& r) const
{
    switch (r.BillType) {
    case MoveKind::Sale:
        return m_saleBriefs.value(r.TypeId, QStringLiteral("销售"));
    case MoveKind::Regulate:
        return QStringLiteral("盘点");
    case MoveKind::Move:
        return r.Ord == 0 ? QStringLiteral("调入") : QStringLiteral("调出");
    default:
        return r.DetailId == 0 && r.BillId == 0 ? QStringLiteral("结转") : m_buyBriefs.value(r.TypeId, QStringLiteral("采购"));
    }
}

int TWareInoutSet::TypeSign(const TMoveRow& r) const
{
    if (r.Day == 0)
        return 1;
    if (r.BillType == MoveKind::Sale)
        return m_saleSigns.value(r.TypeId, 1);
    if (r.BillType == MoveKind::Buy)
        return m_buySigns.value(r.TypeId, 1);
    return 1;
}

QString TWareInoutSet::BillCode(const TMoveRow& r) const
{
    return r.Seq >= 0 && size_t(r.Seq) < m_codes.size() ? m_codes[size_t(r.Seq)] : QString();
}

RWareInout TWareInoutSet::AsRecord(const TMoveRow& r) const
{
    RWareInout o;
    o.Qty = r.Qty;
    o.Price = r.Price;
    o.Fund = r.Fund;
    o.BizDate = DayToDate(r.Day);
    o.Brief = Brief(r);
    o.Cost = 0;
    o.IsSale = r.IsSale;
    o.DetailId = r.DetailId;
    o.BillId = r.BillId;
    o.BillType = r.BillType;
    o.BillCode = BillCode(r);
    o.HouseId = r.HouseId;
    o.WareId = r.WareId;
    return o;
}

void TWareInoutSet::Load(const QString& carriedSql, const QString& movesSql)
{
    Clear();
    TDatabase& db = Database();
    // Both type tables in one statement (a round trip counts on a server); each row's brief
    // is made once here, not once a movement.
    m_saleBriefs.clear();
    m_saleSigns.clear();
    m_buyBriefs.clear();
    m_buySigns.clear();
    {
        TQueryRows q = db.Select(QStringLiteral("select 1, Id, Name, Sign from saletype union all select 0, Id, Name, Sign from buytype"));
        while (q.next()) {
            const bool sale = q.value(0).toInt() == 1;
            const int id = q.value(1).toInt();
            (sale ? m_saleBriefs : m_buyBriefs).insert(id, (sale ? QStringLiteral("销售") : QStringLiteral("采购")) + q.value(2).toString());
            (sale ? m_saleSigns : m_buySigns).insert(id, q.value(3).toInt());
        }
    }

    std::int32_t seq = 0;
    if (!carriedSql.isEmpty()) {
        // Carried layers keep the order they were written in (their FIFO/LIFO age).
        TQueryRows q = db.Select(carriedSql);
        while (q.next()) {
            TMoveRow r{};
            r.Qty = q.value(0).toDouble();
            r.Price = q.value(1).toDouble();
            r.Fund = r.Qty * r.Price;
            r.WareId = q.value(2).toInt();
            r.HouseId = q.value(3).toInt();
            r.Seq = seq++;
            r.BillType = MoveKind::Buy;
            m_rows.push_back(r);
            if (WithBillCodes)
                m_codes.emplace_back();
        }
    }
    TQueryRows q = db.Select(movesSql);
    while (q.next()) {
        TMoveRow r;
        r.Ord = std::int8_t(q.value(0).toInt());
        r.Qty = q.value(1).toDouble();
        r.Price = q.value(2).toDouble();
        r.Fund = q.value(3).toDouble();
        r.WareId = q.value(4).toInt();
        r.Day = DayOf(q.value(5));
        r.HouseId = q.value(6).toInt();
        r.IsSale = q.value(7).toInt() == 1;
        r.Cost = q.value(8).toDouble();
        r.DetailId = q.value(9).toInt();
        r.BillId = q.value(10).toInt();
        r.BillType = std::int8_t(q.value(11).toInt());
        r.TypeId = std::int16_t(q.value(12).toInt());
        r.Seq = seq++;
        m_rows.push_back(r);
        if (WithBillCodes)
            m_codes.push_back(q.value(13).toString());
    }
    Finish();
}

void TWareInoutSet::Finish()
{
    // Replay order within a goods item: carried layers first in their written order; then by
    // date, purchases/adjustments/transfers in before sales and transfers out, larger quantity
    // first; the line key, the bill id and the kind make the order the same on every engine.
    std::sort(m_rows.begin(), m_rows.end(), [](const TMoveRow& a, const TMoveRow& b) {
        if (a.HouseId != b.HouseId)
            return a.HouseId < b.HouseId;
        if (a.WareId != b.WareId)
            return a.WareId < b.WareId;
        if (a.Day != b.Day)
            return a.Day < b.Day;
        if (a.Day == 0)
            return a.Seq < b.Seq;
        if (a.Ord != b.Ord)
            return a.Ord < b.Ord;
        if (a.Qty != b.Qty)
            return a.Qty > b.Qty;
        if (a.DetailId != b.DetailId)
            return a.DetailId < b.DetailId;
        if (a.BillId != b.BillId)
            return a.BillId < b.BillId;
        if (a.BillType != b.BillType)
            return a.BillType < b.BillType;
        return a.Seq < b.Seq;
    });
    m_groups.reserve(m_rows.size() / 8 + 16);
    size_t i = 0;
    while (i < m_rows.size()) {
        size_t j = i + 1;
        while (j < m_rows.size() && m_rows[j].HouseId == m_rows[i].HouseId && m_rows[j].WareId == m_rows[i].WareId)
            ++j;
        m_groups.emplace(GroupKey(m_rows[i].HouseId, m_rows[i].WareId), std::make_pair(int(i), int(j)));
        i = j;
    }
}

// ---- carry points -----------------------------------------------------------------------------

TCarryPoint FindLastCarry(const QDate& date)
{
    TCarryPoint p;
    // One plain statement: every report and save asks this first, and on a server each round
    // trip counts.
    TDatabase& db = Database();
    const QString last = date.isValid() ? QStringLiteral("select max(Id) from carry where EndDate<=%1").arg(db.DateLiteral(date))
                                        : QStringLiteral("select max(Id) from carry");
    TQueryRows q = db.Select(QStringLiteral("select Id, EndDate from carry where Id=(%1)").arg(last));
    int rows = 0;
    while (q.next()) {
        ++rows;
        p.CarryId = q.value(0).toInt();
        p.EndDate = VariantToDateTime(q.value(1)).date();
    }
    p.Found = rows == 1 && p.CarryId > 0;
    if (!p.Found)
        p.CarryId = 0;
    return p;
}

// ---- TCostCalc ------------------------------------------------------------------------------------

TCostCalc::TCostCalc(QObject* owner)
    : TQdClientDataSet(owner), m_qtyDecimals(GlobalOptions().QtyDecimals), m_priceDecimals(GlobalOptions().PriceDecimals)
{
    BriefFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Brief"), 50, true, QStringLiteral("序"));
    StockQtyFld = AddField(TFieldKind::Float, QStringLiteral("StockQty"), true, QStringLiteral("数量"));
    InPriceFld = AddField(TFieldKind::Float, QStringLiteral("InPrice"), true, QStringLiteral("单价"));
    CostFundFld = AddField(TFieldKind::Float, QStringLiteral("CostFund"), true, QStringLiteral("金额"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), true, QStringLiteral("仓库"));
    CreateDataSet();
}

TCostCalc::~TCostCalc() = default;

void TCostCalc::LoadHouseMoves(int houseId, const QDate& endDate) { Load(houseId, endDate, nullptr, 0); }

void TCostCalc::LoadHouseMoves(int houseId, const QDate& endDate, const QVector<int>& wareIds) { Load(houseId, endDate, &wareIds, 0); }

void TCostCalc::LoadWareMoves(int houseId, int wareId) { Load(houseId, QDate(), nullptr, wareId); }

namespace {
// Which table a branch reads first. SQLite has no statistics to choose by, so the statement
// says it: the whole warehouse walks its bills; a few goods items start from their lines (the
// goods index). PostgreSQL plans the joins itself either way.
enum class TDrive { House, Lines };

// The dates of the movements read: after the carry point (`After`, invalid: from the start)
// up to `End` (invalid: all), and an extra narrowing of the lines (`LineWhere`, goods).
struct TMoveRange {
    QDate After;
    QDate End;
    QString LineWhere;
};

// The five movement branches of one warehouse. `net` sums the signed quantity of each goods
// item within the branch. A branch that starts from the lines reads the warehouse, date and type
// from the line's own copies of them, so the goods index answers it by a range per item, recent
// movements only after a carry point, and no bill is looked up unless its code is wanted.
QStringList MovesBranches(int houseId, const TMoveRange& range, bool withCodes, TDrive drive, bool net)
{
    const bool lines = drive == TDrive::Lines;
    const QString h = QString::number(houseId);
    struct Branch {
        QString Lines, Bills, Type, House, LineHouse, Ord, Qty, IsSale, Cost, Kind;
    };
    const Branch branches[] = {
        {QStringLiteral("saledl"), QStringLiteral("sale"), QStringLiteral("saletype"), QStringLiteral("HouseId"), QStringLiteral("dlHouseId"),
         QStringLiteral("1"), QStringLiteral("-1*t.Sign*d.Qty"), QStringLiteral("1"), QStringLiteral("d.Cost"), QStringLiteral("1")},
        {QStringLiteral("buydl"), QStringLiteral("buy"), QStringLiteral("buytype"), QStringLiteral("HouseId"), QStringLiteral("dlHouseId"),
         QStringLiteral("0"), QStringLiteral("t.Sign*d.Qty"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("regulatedl"), QStringLiteral("regulate"), QString(), QStringLiteral("HouseId"), QStringLiteral("dlHouseId"),
         QStringLiteral("0"), QStringLiteral("d.Qty"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("5")},
        {QStringLiteral("movedl"), QStringLiteral("move"), QString(), QStringLiteral("InId"), QStringLiteral("dlInId"), QStringLiteral("0"),
         QStringLiteral("d.Qty"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4")},
        {QStringLiteral("movedl"), QStringLiteral("move"), QString(), QStringLiteral("OutId"), QStringLiteral("dlOutId"), QStringLiteral("1"),
         QStringLiteral("-d.Qty"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4")},
    };
    TDatabase& db = Database();
    const QString date = lines ? QStringLiteral("d.dlBizDate") : QStringLiteral("m.BizDate");
    QString dates;
    if (range.End.isValid())
        dates += QStringLiteral(" and %1<=%2").arg(date, db.DateLiteral(range.End));
    if (range.After.isValid())
        dates += QStringLiteral(" and %1>%2").arg(date, db.DateLiteral(range.After));
    QStringList parts;
    bool first = true;
    for (const Branch& b : branches) {
        const QString house = lines ? QStringLiteral("d.") + b.LineHouse : QStringLiteral("m.") + b.House;
        const QString typeId = b.Type.isEmpty() ? QStringLiteral("0") : lines ? QStringLiteral("d.dlTypeId") : QStringLiteral("m.TypeId");
        const QString billId = lines ? QStringLiteral("d.MastId") : QStringLiteral("m.Id");
        const bool joinBills = !lines || withCodes;
        QString columns;
        if (net) {
            columns = QStringLiteral("d.WareId, sum(%1)").arg(b.Qty);
        } else {
            const QString code = withCodes ? QStringLiteral(", m.Code") : QString();
            columns = first ? QStringLiteral("%1 as Ord, %2 as Qty, d.Price, d.Fund, d.WareId, %3 as BizDate, %4 as HouseId, %5 as IsSale, "
                                             "%6 as Cost, d.dlId, %7 as BillId, %8 as BillType, %9 as TypeId")
                                  .arg(b.Ord, b.Qty, date, house, b.IsSale, b.Cost, billId, b.Kind, typeId)
                            : QStringLiteral("%1, %2, d.Price, d.Fund, d.WareId, %3, %4, %5, %6, d.dlId, %7, %8, %9")
                                  .arg(b.Ord, b.Qty, date, house, b.IsSale, b.Cost, billId, b.Kind, typeId);
            columns += code;
        }
        QString sql = QStringLiteral("select %1 from %2 d").arg(columns, b.Lines);
        QString where = QStringLiteral(" where %1=%2").arg(house, h);
        if (lines) {
            if (!b.Type.isEmpty())
                sql += QStringLiteral(" cross join %1 t").arg(b.Type);
            if (joinBills)
                sql += QStringLiteral(" cross join %1 m").arg(b.Bills);
        } else {
            sql += QStringLiteral(", %1 m").arg(b.Bills);
            if (!b.Type.isEmpty())
                sql += QStringLiteral(", %1 t").arg(b.Type);
        }
        if (joinBills)
            where += QStringLiteral(" and d.MastId=m.Id");
        if (!b.Type.isEmpty())
            where += QStringLiteral(" and %1=t.Id").arg(typeId);
        parts << sql + where + dates + range.LineWhere + (net ? QStringLiteral(" group by d.WareId") : QString());
        first = false;
    }
    return parts;
}

QString MovesSql(int houseId, const TMoveRange& range, bool withCodes, TDrive drive)
{
    // No row cap: every movement counts.
    return MovesBranches(houseId, range, withCodes, drive, false).join(QStringLiteral(" union all "));
}

// The goods narrowing of the movement branches and of the carried rows.
QString WareWhere(const QString& column, const QVector<int>& ids)
{
    return ids.size() == 1 ? QStringLiteral(" and %1=%2").arg(column).arg(ids.first())
                           : QStringLiteral(" and %1 in (%2)").arg(column, ids.isEmpty() ? QStringLiteral("-1") : InList(ids));
}
// The carried layers of a few goods items of one carry point and warehouse.
QString CarriedSql(int houseId, int carryId, const QVector<int>& wareIds, const QString& columns)
{
    return QStringLiteral("select %1 from carrystock where MastId=%2 and HouseId=%3%4")
        .arg(columns)
        .arg(carryId)
        .arg(houseId)
        .arg(WareWhere(QStringLiteral("WareId"), wareIds));
}
} // namespace

QString TCostCalc::HouseMovesSql(int houseId, const QDate& endDate)
{
    return MovesSql(houseId, {QDate(), endDate, QString()}, false, TDrive::House);
}

void TCostCalc::Load(int houseId, const QDate& endDate, const QVector<int>* wareIds, int onlyWare)
{
    // Which carry point the replay starts from.
    TCarryPoint carry;
    if (onlyWare > 0)
        carry = FindLastCarry(QDate());
    else if (endDate.isValid())
        carry = FindLastCarry(endDate.addDays(-1));
    Load(houseId, carry, onlyWare > 0 ? QDate() : endDate, wareIds, onlyWare);
}

void TCostCalc::LoadPeriodMoves(int houseId, int wareId, const QDate& beginDate, const QDate& endDate)
{
    // A carry point dated on the begin date already holds that day's movements: take the one
    // before it.
    const TCarryPoint carry = beginDate.isValid() ? FindLastCarry(beginDate.addDays(-1)) : TCarryPoint();
    Load(houseId, carry, endDate, nullptr, wareId);
}

void TCostCalc::Load(int houseId, const TCarryPoint& carry, const QDate& endDate, const QVector<int>* wareIds, int onlyWare)
{
    QVector<int> wares;
    if (onlyWare > 0)
        wares = {onlyWare};
    else if (wareIds)
        wares = *wareIds;
    const bool narrowed = onlyWare > 0 || wareIds;
    const TMoveRange range{carry.Found ? carry.EndDate : QDate(), endDate,
                           narrowed ? WareWhere(QStringLiteral("d.WareId"), wares) : QString()};
    QString carried;
    if (carry.Found)
        carried = narrowed ? CarriedSql(houseId, carry.CarryId, wares, QStringLiteral("Qty, Price, WareId, HouseId")) + QStringLiteral(" order by LayerNo")
                           : QStringLiteral("select Qty, Price, WareId, HouseId from carrystock where HouseId=%1 and MastId=%2 order by LayerNo")
                                 .arg(houseId)
                                 .arg(carry.CarryId);
    m_inout.Load(carried, MovesSql(houseId, range, m_inout.WithBillCodes, narrowed ? TDrive::Lines : TDrive::House));
    m_layers.clear();
    m_layersShown = false;
    m_finalQty = m_finalPrice = m_finalFund = 0;
}

QHash<int, double> TCostCalc::NetQuantities(int houseId, const QDate& endDate, const QVector<int>& wareIds)
{
    QHash<int, double> out;
    if (wareIds.isEmpty())
        return out;
    const TCarryPoint carry = endDate.isValid() ? FindLastCarry(endDate.addDays(-1)) : TCarryPoint();
    const TMoveRange range{carry.Found ? carry.EndDate : QDate(), endDate, WareWhere(QStringLiteral("d.WareId"), wareIds)};
    // One statement a branch: SQLite runs the five small grouped statements in half the time of
    // their union, and a save pays for this on every bill.
    QStringList parts = MovesBranches(houseId, range, false, TDrive::Lines, true);
    if (carry.Found)
        parts << CarriedSql(houseId, carry.CarryId, wareIds, QStringLiteral("WareId, sum(Qty)")) + QStringLiteral(" group by WareId");
    TDatabase& db = Database();
    for (const QString& sql : parts) {
        TQueryRows q = db.Select(sql);
        while (q.next())
            out[q.value(0).toInt()] += q.value(1).toDouble();
    }
    return out;
}

void TCostCalc::CalcWare(int houseId, int wareId, int costId) { Replay(m_inout.Rows(houseId, wareId), houseId, costId); }

void TCostCalc::CalcWare(int houseId, int wareId, int costId, const QDate& upTo)
{
    std::span<const TMoveRow> rows = m_inout.Rows(houseId, wareId);
    const int last = DateToDay(upTo);
    // The rows of a goods item are in date order, carried rows (day 0) first.
    const auto end = std::partition_point(rows.begin(), rows.end(), [last](const TMoveRow& r) { return r.Day <= last; });
    Replay(rows.first(size_t(end - rows.begin())), houseId, costId);
}

void TCostCalc::Replay(std::span<const TMoveRow> rows, int houseId, int costId)
{
    m_shortage = 0;
    m_layers.clear();
    m_layersShown = false;
    m_finalQty = m_finalPrice = m_finalFund = 0;
    if (rows.empty())
        return;
    switch (costId) {
    case 0:
        MonthlyAverage(rows, houseId);
        break;
    case 1:
        MovingAverage(rows, houseId);
        break;
    case 2:
        FirstOrLastOut(rows, houseId, true);
        break;
    case 3:
        FirstOrLastOut(rows, houseId, false);
        break;
    default:
        break; // no costing
    }
}

void TCostCalc::RowCosted(const TMoveRow& row, const TRowCost& cost)
{
    if (OnCostOut) {
        RWareInout r = m_inout.AsRecord(row);
        r.Cost = cost.Cost;
        r.BalQty = cost.BalQty;
        r.BalPrice = cost.BalPrice;
        r.BalFund = cost.BalFund;
        OnCostOut(r);
    }
    if (OnCostUpdate && row.IsSale && cost.Cost != row.Cost)
        OnCostUpdate(row.DetailId, cost.Cost);
}

void TCostCalc::MonthlyAverage(std::span<const TMoveRow> rows, int houseId)
{
    double q0 = 0, p = 0;
    size_t i = 0;
    // Carried rows (no date) come first: they are the balance and unit cost the replay starts
    // from, whatever the sign of the balance (an average of a zero or negative balance would
    // lose the unit cost and make a replay from the carry point differ from one from the start).
    while (i < rows.size() && rows[i].Day == 0) {
        q0 = RoundHalfEven(q0 + rows[i].Qty, m_qtyDecimals);
        p = rows[i].Price;
        ++i;
    }
    for (size_t k = 0; k < i; ++k)
        RowCosted(rows[k], {RoundHalfEven(std::fabs(rows[k].Qty) * p, 2), q0, p, RoundHalfEven(q0 * p, 2)});
    while (i < rows.size()) {
        const int month = rows[i].Day / 100;
        size_t j = i;
        double inQty = 0, inFund = 0;
        while (j < rows.size() && rows[j].Day / 100 == month) {
            if (rows[j].Qty > 0) {
                inQty += rows[j].Qty;
                inFund += rows[j].Fund;
            }
            ++j;
        }
        // Every row of the month, incoming ones included, is costed at the month's unit cost.
        p = q0 + inQty > 0 ? (RoundHalfEven(q0 * p, 2) + inFund) / (q0 + inQty) : 0;
        p = RoundHalfEven(p, m_priceDecimals);
        double b = q0;
        for (size_t k = i; k < j; ++k) {
            const TMoveRow& r = rows[k];
            b = RoundHalfEven(b + r.Qty, m_qtyDecimals);
            RowCosted(r, {RoundHalfEven(std::fabs(r.Qty) * p, 2), b, p, RoundHalfEven(b * p, 2)});
        }
        q0 = b;
        i = j;
    }
    m_layers.push_back({q0, p, RoundByFormat(q0 * p, 2), houseId});
    m_finalQty = q0;
    m_finalPrice = p;
    m_finalFund = RoundHalfEven(q0 * p, 2);
}

void TCostCalc::MovingAverage(std::span<const TMoveRow> rows, int houseId)
{
    double b = 0, p = 0, balFund = 0;
    for (const TMoveRow& r : rows) {
        if (r.Day == 0) {
            // A carried balance is the state to start from, with its unit cost even when the
            // balance is zero or negative.
            p = r.Price;
        } else if (r.Qty > 0 && !r.IsSale) {
            // Sales returns and every issue leave the unit cost alone.
            p = b + r.Qty > 0 ? RoundByFormat((RoundHalfEven(b * p, 2) + r.Fund) / (b + r.Qty), m_priceDecimals) : 0;
        }
        b = RoundByFormat(b + r.Qty, m_qtyDecimals);
        balFund = RoundByFormat(p * b, 2);
        RowCosted(r, {RoundByFormat(std::fabs(r.Qty) * p, 2), b, p, balFund});
    }
    m_layers.push_back({b, p, RoundByFormat(b * p, 2), houseId});
    m_finalQty = b;
    m_finalPrice = p;
    m_finalFund = balFund;
}

double TCostCalc::LayerAverage() const
{
    double qty = 0, fund = 0;
    for (const TCostLayer& l : m_layers) {
        qty += l.StockQty;
        fund += l.CostFund;
    }
    return qty > 0 ? RoundByFormat(fund / qty, m_priceDecimals) : 0;
}

double TCostCalc::ConsumeLayers(double n, bool fifo, std::int64_t& value)
{
    while (n > 0 && !m_layers.empty()) {
        TCostLayer& l = fifo ? m_layers.front() : m_layers.back();
        n -= l.StockQty;
        if (fifo ? n >= 0 : n > 0) {
            value += std::int64_t(std::nearbyint(l.StockQty * l.InPrice * 10000));
            if (fifo)
                m_layers.pop_front();
            else
                m_layers.pop_back();
        } else {
            const double left = std::fabs(n);
            value += std::int64_t(std::nearbyint((l.StockQty - left) * l.InPrice * 10000));
            l.StockQty = left;
            l.CostFund = l.InPrice * left;
            n = 0;
            if (!fifo && left == 0)
                m_layers.pop_back();
        }
    }
    return n;
}

void TCostCalc::FirstOrLastOut(std::span<const TMoveRow> rows, int houseId, bool fifo)
{
    // A carried negative row is a shortage carried forward: it goes out like any issue.
    double& shortage = m_shortage;
    for (const TMoveRow& r : rows) {
        double cost = 0;
        if (r.Qty > 0) {
            if (r.IsSale) {
                // A sales return comes back at the average of what is in stock.
                const double avg = LayerAverage();
                cost = r.Qty * avg;
                m_layers.push_back({r.Qty, avg, RoundByFormat(r.Qty * avg, 2), houseId});
            } else {
                m_layers.push_back({r.Qty, r.Price, RoundByFormat(r.Qty * r.Price, 2), houseId});
            }
            if (shortage > 0) {
                std::int64_t ignored = 0;
                shortage = ConsumeLayers(shortage, fifo, ignored);
            }
        } else {
            const double avg = LayerAverage();
            std::int64_t value = 0;
            const double left = ConsumeLayers(std::fabs(r.Qty), fifo, value);
            shortage += left;
            if (r.IsSale)
                cost = left > 0 ? std::fabs(r.Qty) * avg : double(value) / 10000.0;
        }
        double qty = 0, fund = 0;
        for (const TCostLayer& l : m_layers) {
            qty += l.StockQty;
            fund += l.CostFund;
        }
        const TRowCost c{cost, qty - shortage, LayerAverage(), fund};
        RowCosted(r, c);
        m_finalQty = c.BalQty;
        m_finalPrice = c.BalPrice;
        m_finalFund = c.BalFund;
    }
}

TDataSet* TCostCalc::LayerDataSet()
{
    if (!m_layersShown) {
        std::vector<QVector<QVariant>> rows;
        rows.reserve(m_layers.size());
        for (const TCostLayer& l : m_layers)
            rows.push_back({QVariant(), l.StockQty, l.InPrice, l.CostFund, l.HouseId});
        m_ds->Load(std::move(rows));
        m_layersShown = true;
    }
    return m_ds;
}

double TCostCalc::WareCostPrice(int houseId, int wareId)
{
    const QVariant costId = BillScalar(QStringLiteral("select CostId from ware where Id=:Id"), {{QStringLiteral("Id"), wareId}});
    if (!costId.isValid())
        return 0;
    TCostCalc calc;
    calc.LoadWareMoves(houseId, wareId);
    calc.CalcWare(houseId, wareId, costId.toInt());
    return calc.FinalPrice();
}
