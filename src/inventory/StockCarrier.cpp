#include "StockCarrier.h"

#include "bills/BillCore.h"
#include "data/Errors.h"
#include "data/Helpers.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace {
// Carrying forward writes a cost for most sales lines and a layer for every goods item of every
// warehouse: hundreds of thousands of rows. One statement per row costs a round trip each on a
// server, so the rows are gathered and written a few hundred at a time. Only numbers go into
// these statements. Each text is run once, so it is not kept prepared: a server would hold a
// plan for every one of them to the end of the carry.
constexpr int kBatchRows = 500;

QString Number(double v) { return QString::number(v, 'g', 17); }

class TCostWriter {
public:
    void Add(int dlId, double cost) { m_costs.push_back({dlId, cost}); }
    // Writes the costs gathered so far in the order of the lines' keys: the replay finds them
    // goods item by goods item, scattered over the whole table, and a server that updates them
    // in that order reads and rewrites each page of the line table (and of its indexes) many
    // times over; in key order it passes each page once.
    void Flush()
    {
        std::sort(m_costs.begin(), m_costs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList rows;
        for (size_t i = 0; i < m_costs.size(); ++i) {
            rows << QStringLiteral("(%1,%2)").arg(m_costs[i].first).arg(Number(m_costs[i].second));
            if (rows.size() >= kBatchRows || i + 1 == m_costs.size()) {
                Database().Execute(QStringLiteral("update saledl set Cost=v.column2 from (values %1) as v where saledl.dlId=v.column1")
                                       .arg(rows.join(u',')));
                rows.clear();
            }
        }
        m_costs.clear();
    }

private:
    std::vector<std::pair<int, double>> m_costs;
};

class TLayerWriter {
public:
    void Add(int carryId, int house, int wareId, double qty, double price, int layerNo)
    {
        m_rows << QStringLiteral("(%1,%2,%3,%4,%5,%6)").arg(carryId).arg(house).arg(wareId).arg(Number(qty), Number(price)).arg(layerNo);
        if (m_rows.size() >= kBatchRows)
            Flush();
    }
    void Flush()
    {
        if (m_rows.isEmpty())
            return;
        Database().Execute(QStringLiteral("insert into carrystock (MastId, HouseId, WareId, Qty, Price, LayerNo)values%1").arg(m_rows.join(u',')));
        m_rows.clear();
    }

private:
    QStringList m_rows;
};
} // namespace

TStockCarrier::TStockCarrier(QObject* owner) : TCostCalc(owner) {}

QDate TStockCarrier::LastCarryDate() { return ::LastCarryDate(); }

void TStockCarrier::RowCosted(const TMoveRow& row, const TRowCost& cost)
{
    if (row.IsSale && cost.Cost != row.Cost && m_writeCost)
        m_writeCost(row.DetailId, cost.Cost);
}

void TStockCarrier::CarryForward(const QDate& endDate)
{
    TDatabase& db = Database();
    // Hundreds of thousands of cost updates and layer inserts: each statement parsed once.
    TStatementCacheScope cache(db);
    TTransaction tr(db);
    // Bills being saved finish first; later ones wait and then meet the new carry date.
    LockCarryGate(true);
    const QDate last = LastCarryDate();
    if (last.isValid() && last > endDate)
        throw EqdError(QStringLiteral("本次结转日期必须在上次结转之后，否则请反结转."));

    QVector<int> houses;
    QVector<QPair<int, int>> wares; // Id, CostId
    {
        TQueryRows q = db.Select(QStringLiteral("select Id from warehouse order by Id"));
        while (q.next())
            houses.append(q.value(0).toInt());
        TQueryRows w = db.Select(QStringLiteral("select Id, CostId from ware order by Id"));
        while (w.next())
            wares.append({w.value(0).toInt(), w.value(1).toInt()});
    }

    const int carryId = db.NewId(QStringLiteral("carry"));
    BillExec(QStringLiteral("insert into carry(Id, EndDate)values(:Id, :EndDate)"),
             {{QStringLiteral("Id"), carryId}, {QStringLiteral("EndDate"), endDate}});
    TCostWriter costs;
    m_writeCost = [&costs](int dlId, double cost) { costs.Add(dlId, cost); };
    struct TReset {
        std::function<void(int, double)>& Slot;
        ~TReset() { Slot = nullptr; }
    } reset{m_writeCost};
    TLayerWriter layers;
    int layerNo = 0;
    for (int house : houses) {
        LoadHouseMoves(house, endDate);
        for (int i = 0; i < wares.size(); ++i) {
            const auto& [wareId, costId] = wares[i];
            CalcWare(house, wareId, costId);
            auto write = [&](double qty, double price) { layers.Add(carryId, house, wareId, qty, price, ++layerNo); };
            // In the order of the layers: FIFO and LIFO read them back oldest first.
            for (const TCostLayer& l : Layers())
                write(l.StockQty, l.InPrice);
            // Stock below zero is carried too, or the replay from this point would forget it.
            if (ShortageQty() > 0)
                write(-ShortageQty(), 0);
            Progress(int(wares.size()), i + 1);
        }
    }
    costs.Flush();
    layers.Flush();
    InoutSet().Clear();
    tr.Commit();
    // The server's statistics do not know the new point yet: it would take the point's layers
    // of a warehouse as a handful and read all of them to find a few goods items' (every save's
    // shortage check), until its own analysis came round, some carry points later.
    // The carry itself is done by now: a refusal here costs speed only, not the carry.
    const QString analyze = db.Dialect().AnalyzeSql(QStringLiteral("carrystock"));
    if (!analyze.isEmpty()) {
        try {
            db.Execute(analyze);
        } catch (const EqdError&) {
        }
    }
}

void TStockCarrier::UndoCarry(const QDate& fromDate)
{
    m_removed = 0;
    TTransaction tr;
    LockCarryGate(true);
    const int firstId =
        BillScalar(QStringLiteral("select min(Id) from carry where EndDate>=:EndDate"), {{QStringLiteral("EndDate"), DateText(fromDate)}}).toInt();
    if (firstId <= 0)
        return;
    BillExec(QStringLiteral("delete from carrystock where MastId>=:MastId"), {{QStringLiteral("MastId"), firstId}});
    m_removed = BillExec(QStringLiteral("delete from carry where Id>=:MastId"), {{QStringLiteral("MastId"), firstId}});
    tr.Commit();
}

void FillMissingSaleCosts(const TCostUpdate& progress)
{
    struct Group {
        int House, Ware, CostId;
    };
    QVector<Group> groups;
    {
        TQueryRows q = Database().Select(
            QStringLiteral("SELECT HouseId, WareId, CostId FROM ((saledl left join sale on sale.Id=saledl.MastId) left join ware on "
                           "ware.Id=saledl.WareId) WHERE (Cost = 0) OR (Cost IS NULL) group by HouseId, WareId, CostId "
                           "order by HouseId, WareId"));
        while (q.next())
            groups.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()});
    }
    const int count = int(groups.size());
    if (count == 0)
        return;
    TStatementCacheScope cache(Database());
    TCostCalc calc;
    TCostWriter costs;
    calc.OnCostUpdate = [&costs](int dlId, double cost) {
        costs.Add(dlId, cost);
        return true;
    };
    int position = 0;
    int i = 0;
    while (i < count) {
        const int house = groups[i].House;
        // One warehouse at a time, its updates committed together.
        TTransaction tr;
        calc.LoadHouseMoves(house, QDate());
        for (; i < count && groups[i].House == house; ++i) {
            calc.CalcWare(house, groups[i].Ware, groups[i].CostId);
            ++position;
            if (progress)
                progress(count, position);
        }
        costs.Flush();
        tr.Commit();
    }
}
