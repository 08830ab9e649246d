// Many generated bill streams: the replayed quantity of every goods item in every warehouse
// equals the plain sum of its movements, FIFO and LIFO never hold a negative layer, and a
// replay from carry points gives the closing figures of a replay from the start.
#include "../bills/BillFixture.h"

#include "bills/BillCore.h"
#include "inventory/StockCarrier.h"
#include "inventory/StockSet.h"
#include "inventory/WareQtyCalc.h"

#include <map>

namespace {
// Goods ids run from 10 to 33. Each one is registered with costing method id % 4, so each of the
// four methods covers six consecutive residues' worth of goods: six goods per method.
constexpr int kFirstWare = 10;
constexpr int kWares = 24;
// Warehouses are numbered 1 to kHouses, and transfers send stock from warehouse h to h % kHouses +
// 1.
constexpr int kHouses = 3;

// Deterministic generator. Each Next adds a fixed constant to the state, then scrambles the sum
// with xor-shifts and multiplications, so a given seed always replays the same bill stream.
class TRand {
public:
    explicit TRand(quint64 seed) : m_s(seed) {}
    quint64 Next()
    {
        quint64 z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Maps a draw into the closed range lo..hi by remainder. For example, Int(1, 100) is Next() %
    // 100 plus 1. Callers pass hi >= lo.
    int Int(int lo, int hi) { return lo + int(Next() % quint64(hi - lo + 1)); }
    // True when a 1..100 draw is at most percent, so Chance(100) always holds.
    bool Chance(int percent) { return Int(1, 100) <= percent; }

private:
    quint64 m_s;
};

// Closing quantity, unit price and fund of one goods item in one warehouse at one checked date, as
// read from TCostCalc.
struct Figures {
    double Qty = 0, Price = 0, Fund = 0;
};

class ReplayRandom : public BillTest {
protected:
    // Goods from kFirstWare on cost by Id % 4; the last six may go below zero.
    static bool Wild(int ware) { return ware >= kFirstWare + kWares - 6; }

    // Simulated stock per (warehouse, goods) pair. std::map::operator[] inserts an unseen pair at
    // zero, so reading a never-moved pair returns 0.
    double& Stock(int house, int ware) { return m_stock[{house, ware}]; }

    // Picks the plain empty colour or one of two named colours with equal odds. A goods item can
    // therefore spread over up to three colour rows.
    QString Colour(TRand& r)
    {
        static const QStringList colours{QString(), QStringLiteral("红"), QStringLiteral("蓝")};
        return colours[r.Int(0, 2)];
    }

    // A day of random bills; every issue of a tame goods item stays within its stock.
    void Generate(TRand& r, int bills)
    {
        const QDate first = D(2024, 1, 1);
        QString m;
        for (int i = 0; i < bills; ++i) {
            // Dates spread evenly over 182 days from 1 January, and several bills can share a day.
            // With 220 bills, bill 219 lands on day 219*182/220 = 181, which is 30 June 2024, the
            // last date the replay checks.
            const QDate day = first.addDays(i * 182 / bills);
            // The kind picks the bill type: 1–35 purchase, 36–40 purchase return, 41–75 sale,
            // 76–82 sales return, 83–93 transfer, 94–100 stock count.
            const int kind = r.Int(1, 100);
            const int house = r.Int(1, kHouses);
            QVector<int> wares;
            // There are one to six draws, and a repeated goods id is dropped, so each bill gets
            // one to six distinct lines.
            for (int n = r.Int(1, 6); n > 0; --n) {
                const int w = kFirstWare + r.Int(0, kWares - 1);
                if (!wares.contains(w))
                    wares.append(w);
            }
            // For a wild item the quantity is 1..most whatever the stock, so its stock may go
            // negative. A tame item takes at most what the simulation holds: with stock 3 and most
            // 12 it issues 3, and with stock 0 it issues 0, so the line is skipped.
            auto issue = [&](int h, int w, int most) {
                if (Wild(w))
                    return r.Int(1, most);
                return int(std::min<double>(most, Stock(h, w)));
            };
            if (kind <= 35) {
                RBuy b = BuyBill(day, house, {});
                for (int w : wares) {
                    RBuydl l;
                    l.WareId = w;
                    l.Qty = r.Int(1, 20);
                    l.Price = l.Price1 = r.Int(100, 5000) / 100.0;
                    l.Fund = l.Fund1 = RoundMoney(l.Qty * l.Price);
                    l.Color = Colour(r);
                    // Every line is mirrored in m_stock, so the replay can be checked against a
                    // plain running sum.
                    Stock(house, w) += l.Qty;
                    b.Lines.append(l);
                }
                // ASSERT_TRUE here only returns from Generate, so the test checks HasFatalFailure
                // afterwards.
                ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
            } else if (kind <= 75) {
                // Kinds 36–40 become a purchase bill built with 2 (a purchase return); the rest of
                // this band become a sale. Only one of the two bills ever gets lines.
                const bool purchaseReturn = kind <= 40;
                RSale s = SaleBill(day, house, {});
                RBuy b = BuyBill(day, house, {}, 2);
                for (int w : wares) {
                    const int qty = issue(house, w, purchaseReturn ? 5 : 12);
                    if (qty <= 0)
                        continue;
                    Stock(house, w) -= qty;
                    const double price = r.Int(100, 8000) / 100.0;
                    if (purchaseReturn) {
                        RBuydl l;
                        l.WareId = w;
                        l.Qty = qty;
                        l.Price = l.Price1 = price;
                        l.Fund = l.Fund1 = RoundMoney(qty * price);
                        b.Lines.append(l);
                    } else {
                        RSaledl l;
                        l.WareId = w;
                        l.Qty = qty;
                        l.Price = l.Price1 = price;
                        l.Fund = l.Fund1 = RoundMoney(qty * price);
                        l.Color = Colour(r);
                        s.Lines.append(l);
                    }
                }
                // A bill whose lines were all skipped is not saved.
                if (!b.Lines.isEmpty()) {
                    ASSERT_TRUE(TBuyBill::Save(b, m)) << m.toStdString();
                }
                if (!s.Lines.isEmpty()) {
                    ASSERT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
                }
            } else if (kind <= 82) {
                // A sale bill built with 2 adds to stock here. It uses a smaller quantity of 1..5
                // and leaves the colour unset.
                RSale s = SaleBill(day, house, {}, 2);
                for (int w : wares) {
                    RSaledl l;
                    l.WareId = w;
                    l.Qty = r.Int(1, 5);
                    l.Price = l.Price1 = r.Int(100, 8000) / 100.0;
                    l.Fund = l.Fund1 = RoundMoney(l.Qty * l.Price);
                    Stock(house, w) += l.Qty;
                    s.Lines.append(l);
                }
                ASSERT_TRUE(TSaleBill::Save(s, m)) << m.toStdString();
            } else if (kind <= 93) {
                // The destination is the next warehouse in a ring (1→2, 2→3, 3→1), never the
                // source.
                const int in = house % kHouses + 1;
                RMove t = MoveBill(day, house, in, {});
                for (int w : wares) {
                    const int qty = issue(house, w, 10);
                    if (qty <= 0)
                        continue;
                    RMovedl l;
                    l.WareId = w;
                    l.Qty = qty;
                    l.Price = r.Int(100, 5000) / 100.0;
                    l.Fund = RoundMoney(qty * l.Price);
                    l.Color = Colour(r);
                    Stock(house, w) -= qty;
                    Stock(in, w) += qty;
                    t.Lines.append(l);
                }
                if (!t.Lines.isEmpty()) {
                    ASSERT_TRUE(TMoveBill::Save(t, m)) << m.toStdString();
                }
            } else {
                RRegulate c = CountBill(day, house, {});
                for (int w : wares) {
                    // A wild item may be counted up to 5 short. A tame one may be counted short by
                    // at most its whole stock, so its simulated stock never drops below zero; with
                    // stock 0, low is 0 and the draw is 0..3.
                    const int low = Wild(w) ? -5 : -int(Stock(house, w));
                    RRegulatedl l;
                    l.WareId = w;
                    // The book quantity comes from the simulation, and ReguQty = BookQty + Qty.
                    // For example, book 7 with difference -2 gives a counted 5.
                    l.BookQty = Stock(house, w);
                    l.Qty = r.Int(std::min(low, 0), 3);
                    l.ReguQty = l.BookQty + l.Qty;
                    l.Price = r.Int(100, 5000) / 100.0;
                    l.Fund = RoundMoney(l.Qty * l.Price);
                    Stock(house, w) += l.Qty;
                    c.Lines.append(l);
                }
                ASSERT_TRUE(TRegulateBill::Save(c, m)) << m.toStdString();
            }
        }
    }

    // Returns closing figures keyed by (date index, warehouse, goods). Along the way it checks
    // NetQuantities and a five-goods load against the full replay.
    std::map<std::tuple<int, int, int>, Figures> Replay(const QVector<QDate>& dates)
    {
        std::map<std::tuple<int, int, int>, Figures> out;
        for (int di = 0; di < dates.size(); ++di) {
            for (int h = 1; h <= kHouses; ++h) {
                // One load per warehouse and date; CalcWare then runs each goods item on the same
                // loaded moves.
                TCostCalc calc;
                calc.LoadHouseMoves(h, dates[di]);
                QVector<int> wares;
                for (int w = kFirstWare; w < kFirstWare + kWares; ++w)
                    wares.append(w);
                // The shortage check's net quantities agree with every replay.
                const QHash<int, double> net = TCostCalc::NetQuantities(h, dates[di], wares);
                // Loads goods 10–14 only. Their figures must match the full load, so restricting
                // the loaded goods must not change a result.
                TCostCalc few;
                few.LoadHouseMoves(h, dates[di], wares.mid(0, 5));
                for (int w = kFirstWare; w < kFirstWare + kWares; ++w) {
                    calc.CalcWare(h, w, w % 4);
                    out[{di, h, w}] = {calc.FinalQty(), calc.FinalPrice(), calc.FinalFund()};
                    // net.value gives 0 for an absent goods item, so goods without moves must
                    // replay to 0.
                    EXPECT_EQ(net.value(w), calc.FinalQty()) << h << "/" << w;
                    if (w < kFirstWare + 5) {
                        few.CalcWare(h, w, w % 4);
                        EXPECT_EQ(few.FinalQty(), calc.FinalQty());
                        EXPECT_EQ(few.FinalFund(), calc.FinalFund());
                    }
                }
            }
        }
        return out;
    }

    // Keyed by (warehouse, goods) and cleared for each seed together with the bill tables.
    std::map<std::pair<int, int>, double> m_stock;
};
} // namespace

TEST_P(ReplayRandom, StreamsAgreeWithSumsAndCarryPoints)
{
    // Registers goods 10..33 with their costing methods before any bill refers to them.
    for (int w = kFirstWare; w < kFirstWare + kWares; ++w)
        AddWare(w, w % 4);
    for (quint64 seed : {11ull, 29ull}) {
        SCOPED_TRACE(seed);
        // Each seed starts on empty tables, carry rows included, so the second seed's figures come
        // only from its own bills. Each line table is emptied before its bill table.
        for (const char* table : {"carrystock", "carry", "saledl", "sale", "buydl", "buy", "movedl", "move", "regulatedl", "regulate"})
            Db().Execute(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        m_stock.clear();
        TRand r(seed);
        {
            // All 220 bills go in one transaction, and a fatal failure returns before Commit.
            TStatementCacheScope cache(Db());
            TTransaction tr(Db());
            Generate(r, 220);
            if (HasFatalFailure())
                return;
            tr.Commit();
        }

        // Quantities: replay = plain sums = the simulated stock; layers never negative.
        TWareCalc_ totals;
        TWareQtyCalc byColour;
        for (int h = 1; h <= kHouses; ++h) {
            TCostCalc calc;
            bool negativeLayer = false;
            // Runs on each costed issue. It scans the current layers and raises the flag when any
            // layer holds zero or less; the flag is reset after each goods item.
            calc.OnCostOut = [&](const RWareInout&) {
                for (const TCostLayer& l : calc.Layers())
                    negativeLayer = negativeLayer || l.StockQty <= 0;
                return true;
            };
            // With a null date the figures must equal the final simulated stock, so this load
            // covers every movement.
            calc.LoadHouseMoves(h, QDate());
            totals.Load(h, QDate());
            for (int w = kFirstWare; w < kFirstWare + kWares; ++w) {
                const int method = w % 4;
                calc.CalcWare(h, w, method);
                // Only goods with methods 2 and 3 are held to the layer check.
                if (method >= 2) {
                    EXPECT_FALSE(negativeLayer) << h << "/" << w;
                }
                negativeLayer = false;
                EXPECT_EQ(calc.FinalQty(), Stock(h, w)) << h << "/" << w;
                EXPECT_EQ(totals.Totals(w).Qty, Stock(h, w)) << h << "/" << w;
                // Third path: per-colour quantities, narrowed by SelectHouse to warehouse h, must
                // sum to the same stock.
                byColour.LoadQty(w);
                byColour.SelectHouse(h);
                EXPECT_EQ(byColour.SumField(byColour.QtyFld), Stock(h, w)) << h << "/" << w;
            }
        }

        // Closing figures at several dates, first from the start, then from carry points at
        // month ends.
        const QVector<QDate> dates{D(2024, 2, 29), D(2024, 3, 15), D(2024, 4, 30), D(2024, 5, 1), D(2024, 6, 30)};
        const auto whole = Replay(dates);
        TStockCarrier carrier;
        // Carry points on 29 February and 30 April. The checked dates fall on them, between them
        // (15 March), the day after one (1 May) and after the last (30 June).
        carrier.CarryForward(D(2024, 2, 29));
        carrier.CarryForward(D(2024, 4, 30));
        // This replay runs after carrying, so it may start from carried figures rather than the
        // first bill.
        const auto carried = Replay(dates);
        int compared = 0;
        for (const auto& [key, a] : whole) {
            const Figures& b = carried.at(key);
            const auto [di, h, w] = key;
            // Quantities are whole numbers and compared exactly; price and fund allow rounding
            // drift.
            EXPECT_EQ(a.Qty, b.Qty) << dates[di].toString(Qt::ISODate).toStdString() << " " << h << "/" << w;
            EXPECT_NEAR(a.Price, b.Price, 1e-9) << dates[di].toString(Qt::ISODate).toStdString() << " " << h << "/" << w;
            EXPECT_NEAR(a.Fund, b.Fund, 1e-6) << dates[di].toString(Qt::ISODate).toStdString() << " " << h << "/" << w;
            ++compared;
        }
        // 5 dates × 3 warehouses × 24 goods = 360 keys. A key missing from carried would already
        // have thrown in at().
        EXPECT_EQ(compared, dates.size() * kHouses * kWares);
        // The current position from the last carry point equals the whole history.
        for (int h = 1; h <= kHouses; ++h)
            for (int w = kFirstWare; w < kFirstWare + kWares; ++w) {
                TCostCalc now;
                // Loads one goods item with no date bound and compares it with the 30 June replay,
                // the date of the last generated bill.
                now.LoadWareMoves(h, w);
                now.CalcWare(h, w, w % 4);
                const Figures& a = whole.at({int(dates.size()) - 1, h, w});
                EXPECT_EQ(now.FinalQty(), a.Qty);
                EXPECT_NEAR(now.FinalFund(), a.Fund, 1e-6);
            }
    }
}

INSTANTIATE_DB_TEST(ReplayRandom);
