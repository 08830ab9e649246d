#pragma once
// The stock engine. No stock figure is stored: quantities, unit costs, values and the cost of
// every issue are replayed from the bill lines of one warehouse, from the last carry-forward
// point on, each goods item by its own costing method:
//   0 weighted average by calendar month, 1 moving weighted average,
//   2 first in first out, 3 last in first out (any other value: no costing).
//
// A replay loads the movements of a warehouse with one statement, keeps them as compact
// typed rows, orders them once (goods item, date, purchases before sales, larger quantity
// first, line key, bill id) and keeps the rows of each goods item together, so that costing
// every goods item of a warehouse costs one pass over its rows.
#include "data/RecordSet.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

// Bill-kind codes of the movement rows.
namespace MoveKind {
constexpr int Buy = 0;
constexpr int Sale = 1;
constexpr int Move = 4;
constexpr int Regulate = 5;
} // namespace MoveKind

// One replayed movement with its computed cost and the running balance after it.
struct RWareInout {
    double Qty = 0;   // signed: positive into the warehouse
    double Price = 0;
    double Fund = 0;  // line amount as stored
    QDate BizDate;    // invalid for carried rows
    QString Brief;    // "销售销货", "采购进货", "盘点", "结转", "调入", "调出"
    double Cost = 0;  // computed cost of the movement
    bool IsSale = false;
    int DetailId = 0; // line key; 0 for carried rows
    double BalQty = 0;
    double BalPrice = 0;
    double BalFund = 0;
    int BillId = 0;
    int BillType = 0; // MoveKind
    QString BillCode;
    int HouseId = 0;
    int WareId = 0;
};

// A movement row as the replay keeps it (64 bytes).
struct TMoveRow {
    double Qty;
    double Price;
    double Fund;
    double Cost; // stored cost of a sale line (null reads as 0), 0 for other rows
    std::int32_t WareId;
    std::int32_t HouseId;
    std::int32_t Day; // yyyymmdd; 0 for carried rows
    std::int32_t DetailId;
    std::int32_t BillId;
    std::int32_t Seq; // position in loading order
    std::int16_t TypeId;
    std::int8_t Ord;
    std::int8_t BillType;
    bool IsSale;
};
static_assert(sizeof(TMoveRow) == 64, "movement rows stay compact");

QDate DayToDate(int day);
int DateToDay(const QDate& d);

// The movement rows of one load, grouped by warehouse and goods item in replay order.
class TWareInoutSet {
public:
    // Bill numbers are kept only when asked for (the stock ledger shows them; the stock list
    // and carry-forward do not need them).
    bool WithBillCodes = false;

    void Clear();
    int RecordCount() const { return int(m_rows.size()); }
    const std::vector<TMoveRow>& AllRows() const { return m_rows; }
    std::span<const TMoveRow> Rows(int houseId, int wareId) const;
    // The goods items that have rows in the warehouse, in Id order.
    QVector<int> WareIds(int houseId) const;
    QString Brief(const TMoveRow& r) const;
    // The Sign of a purchase or sales row's bill type (-1 for returns); 1 for other rows.
    int TypeSign(const TMoveRow& r) const;
    QString BillCode(const TMoveRow& r) const;
    RWareInout AsRecord(const TMoveRow& r) const;

    // Runs the carried-layer statement (may be empty) and the movement statement, then
    // orders and groups the rows.
    void Load(const QString& carriedSql, const QString& movesSql);

private:
    void Finish();
    std::vector<TMoveRow> m_rows;
    std::vector<QString> m_codes; // by Seq when WithBillCodes
    std::unordered_map<std::uint64_t, std::pair<int, int>> m_groups;
    QHash<int, QString> m_saleBriefs; // "销售" + the type name, by type Id
    QHash<int, QString> m_buyBriefs;
    QHash<int, int> m_saleSigns;
    QHash<int, int> m_buySigns;
};

// A stock layer: one per goods item for the average methods, one per remaining lot for FIFO
// and LIFO.
struct TCostLayer {
    double StockQty = 0;
    double InPrice = 0;
    double CostFund = 0;
    int HouseId = 0;
};

// The computed figures of one replayed row, handed to the per-row handler.
struct TRowCost {
    double Cost = 0;
    double BalQty = 0;
    double BalPrice = 0;
    double BalFund = 0;
};

using TCostOutEvent = std::function<bool(const RWareInout& row)>;
using TCostUpdateEvent = std::function<bool(int saledlId, double cost)>;

struct TCarryPoint {
    bool Found = false;
    int CarryId = 0;
    QDate EndDate;
};

// The carry point with the greatest Id among those dated on or before `date` (an invalid
// date: the greatest Id of all).
TCarryPoint FindLastCarry(const QDate& date);

class TCostCalc : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TCostCalc(QObject* owner = nullptr);
    ~TCostCalc() override;

    // Every goods item of the warehouse up to and including endDate, from the last carry
    // point before endDate; an invalid endDate reads the whole history without carry point.
    void LoadHouseMoves(int houseId, const QDate& endDate);
    // The same, reading only the given goods items (the shortage check: the answer for these
    // items is the same, and a save costs the same on ten years of data as on ten days).
    void LoadHouseMoves(int houseId, const QDate& endDate, const QVector<int>& wareIds);
    // One goods item of one warehouse from the last carry point on, without end date.
    void LoadWareMoves(int houseId, int wareId);
    // Period reports: the movements up to and including endDate (invalid: no end), replayed
    // from the latest carry point before beginDate (invalid: from the first movement), so that
    // every movement from beginDate on is read whatever carry points come later. wareId 0:
    // every goods item of the warehouse.
    void LoadPeriodMoves(int houseId, int wareId, const QDate& beginDate, const QDate& endDate);
    // Replays the rows of the goods item with the method costId from empty layers.
    void CalcWare(int houseId, int wareId, int costId);
    // The same over the rows dated up to and including upTo only (carried rows always count):
    // the figures a load ending on upTo gives.
    void CalcWare(int houseId, int wareId, int costId, const QDate& upTo);

    // The net quantity of each goods item in the warehouse up to and including endDate, from
    // the last carry point before it: the quantity a replay gives by any method, summed in the
    // database from the movements of these goods items alone.
    static QHash<int, double> NetQuantities(int houseId, const QDate& endDate, const QVector<int>& wareIds);

    // The statement that reads the movement rows of a warehouse (all goods, no carry point,
    // up to endDate when valid): what a replay of the warehouse reads.
    static QString HouseMovesSql(int houseId, const QDate& endDate);

    // The current unit cost of a goods item in a warehouse (0 for an unknown goods item).
    static double WareCostPrice(int houseId, int wareId);

    double FinalQty() const { return m_finalQty; }
    double FinalPrice() const { return m_finalPrice; }
    double FinalFund() const { return m_finalFund; }
    const std::deque<TCostLayer>& Layers() const { return m_layers; }
    // FIFO and LIFO: what went out that no layer covered (the stock below zero).
    double ShortageQty() const { return m_shortage; }
    // The layers of the last CalcWare as rows of this set (Brief, StockQty, InPrice, CostFund,
    // HouseId), for grids.
    TDataSet* LayerDataSet();

    TWareInoutSet& InoutSet() { return m_inout; }
    const TWareInoutSet& InoutSet() const { return m_inout; }

    TCostOutEvent OnCostOut;
    TCostUpdateEvent OnCostUpdate;

    TField* BriefFld;
    TField* StockQtyFld;
    TField* InPriceFld;
    TField* CostFundFld;
    TField* HouseIdFld;

protected:
    // Called with every replayed row in replay order: OnCostOut, then OnCostUpdate for a sale
    // row whose cost differs from the stored one.
    virtual void RowCosted(const TMoveRow& row, const TRowCost& cost);

private:
    void Load(int houseId, const QDate& endDate, const QVector<int>* wareIds, int onlyWare);
    void Load(int houseId, const TCarryPoint& carry, const QDate& endDate, const QVector<int>* wareIds, int onlyWare);
    void Replay(std::span<const TMoveRow> rows, int houseId, int costId);
    void MonthlyAverage(std::span<const TMoveRow> rows, int houseId);
    void MovingAverage(std::span<const TMoveRow> rows, int houseId);
    void FirstOrLastOut(std::span<const TMoveRow> rows, int houseId, bool fifo);
    double LayerAverage() const;
    // Takes n from the layers (FIFO from the first, LIFO from the last); adds the value taken,
    // in 1/10000, to value; returns what no layer covered.
    double ConsumeLayers(double n, bool fifo, std::int64_t& value);

    TWareInoutSet m_inout;
    std::deque<TCostLayer> m_layers;
    bool m_layersShown = false;
    double m_finalQty = 0;
    double m_finalPrice = 0;
    double m_finalFund = 0;
    double m_shortage = 0;
    int m_qtyDecimals;
    int m_priceDecimals;
};
