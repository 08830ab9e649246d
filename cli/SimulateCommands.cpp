// A workstation at work: saves random bills through the bill models, with the shortage check
// and the carry-date lock an operator's window runs. Several at once try the database the way
// several workstations use it.
#include "CliCommon.h"

#include "core/AppInfo.h"
#include "data/Errors.h"
#include "data/Numbers.h"
#include "inventory/CostCalc.h"
#include "inventory/MoveBill.h"
#include "inventory/RegulateBill.h"
#include "inventory/StockCheck.h"
#include "purchase/BuyBill.h"
#include "sales/SaleBill.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// simulate checks its options, loads warehouse, partner, employee and goods ids into a
// TSimulation, then calls SaveOne --count times. TSimulation holds the seeded generator and the id
// lists, and its helpers draw dates, quantities and goods from them. SaveOne builds one random
// bill of the chosen kind the way a window fills it and saves it through the bill model with
// CheckStock as the stock check. Each outcome is counted as saved, refused or failed, and the seed
// fixes the sequence of random draws.
struct TSimulation {
    QRandomGenerator rng;
    QDate from, to;
    QVector<int> houses;
    // Zero means each bill draws its warehouse from houses; a positive id is used for every bill.
    int fixedHouse = 0;
    QVector<int> partners; // suppliers or clients
    QVector<int> employees;
    // Keyed by goods id; goodsIds holds the same ids sorted, and picks are made from that list.
    QHash<int, RLineWare> goods;
    QVector<int> goodsIds;
    int returnShare = -1; // percent of returns among sales or purchases; -1: the kind's usual share

    // An empty list yields 0, which the bill then carries as its id; otherwise bounded(size) gives
    // an index from 0 to size-1.
    int Pick(const QVector<int>& from) { return from.isEmpty() ? 0 : from[int(rng.bounded(qsizetype(from.size())))]; }
    int House() { return fixedHouse > 0 ? fixedHouse : Pick(houses); }
    // daysTo+1 makes the range include to: from 1 March to 3 March gives bounded(3), so 0 to 2
    // days are added.
    QDate Day() { return from.addDays(qint64(rng.bounded(quint64(from.daysTo(to) + 1)))); }
    // The upper bound of bounded is excluded, so quantities run from 1 to 5.
    double Qty() { return double(rng.bounded(1, 6)); }
    // One to three distinct goods items of the range.
    QVector<int> Items()
    {
        QVector<int> out;
        const int n = rng.bounded(1, 4);
        // At most 3n draws are made, so with few goods a bill may get fewer than n lines: one
        // goods item and n = 3 gives one line.
        for (int i = 0; i < n * 3 && out.size() < n; ++i) {
            const int id = Pick(goodsIds);
            if (!out.contains(id))
                out.append(id);
        }
        return out;
    }
};

QVector<int> Ids(const QString& table)
{
    QVector<int> ids;
    // Ids come back in ascending order, so picks depend only on the seed and the table contents.
    TQueryRows q = Database().Select(QStringLiteral("select Id from %1 order by Id").arg(table));
    while (q.next())
        ids.append(q.value(0).toInt());
    return ids;
}

// The goods fields a window copies onto a line when the goods item is picked.
QHash<int, RLineWare> LoadGoods(int first, int last)
{
    QHash<int, RLineWare> out;
    // between includes both bounds, so --goods 10-20 loads ids 10 through 20.
    TQueryRows q = Database().Select(QStringLiteral("select Id, Code, Name, PartNo, Brand, Package, Unit, InPrice, OutPrice, CostId from ware "
                                               "where Id between :A and :B order by Id"),
                                {{QStringLiteral("A"), first}, {QStringLiteral("B"), last}});
    while (q.next()) {
        RLineWare w;
        w.WareId = q.value(0).toInt();
        w.WareCode = q.value(1).toString();
        w.WareName = q.value(2).toString();
        w.WarePartNo = q.value(3).toString();
        w.WareBrand = q.value(4).toString();
        w.WarePackage = q.value(5).toString();
        w.WareUnit = q.value(6).toString();
        w.WareInPrice = q.value(7).toDouble();
        w.WareOutPrice = q.value(8).toDouble();
        w.WareCostId = q.value(9).toInt();
        out.insert(w.WareId, w);
    }
    return out;
}

template <class Line>
Line GoodsLine(const RLineWare& w)
{
    Line l;
    // Only the RLineWare part of the line is assigned; the line's own fields keep their defaults.
    static_cast<RLineWare&>(l) = w;
    return l;
}

template <class Bill, class Line>
void AddTradeLines(TSimulation& s, Bill& b, bool outPrice)
{
    for (int id : s.Items()) {
        const RLineWare& w = s.goods[id];
        Line l = GoodsLine<Line>(w);
        l.Qty = s.Qty();
        l.Price1 = outPrice ? w.WareOutPrice : w.WareInPrice;
        // Each line fund is rounded on its own, and their sum is rounded once more at the end.
        l.Fund1 = RoundMoney(l.Qty * l.Price1);
        b.ShldFund1 += l.Fund1;
        b.Lines.append(l);
    }
    b.ShldFund1 = RoundMoney(b.ShldFund1);
}

// Saves one bill; true when saved, false when refused (shortage or carry date). Any other
// failure throws with its reason.
bool SaveOne(TSimulation& s, const QString& kind)
{
    QString message;
    bool saved = false;
    if (kind == u"buy") {
        RBuy b;
        b.BizDate = s.Day();
        b.HouseId = s.House();
        b.SupplierId = s.Pick(s.partners);
        b.BuymanId = s.Pick(s.employees);
        // The bill becomes type 2 when the draw of 0 to 99 falls below the share. The default
        // share is 50 for purchases and 20 for sales; a share of 0 never draws a return and 100
        // always does.
        b.TypeId = s.rng.bounded(100) < (s.returnShare >= 0 ? s.returnShare : 50) ? 2 : 1; // returns take stock out as sales do
        AddTradeLines<RBuy, RBuydl>(s, b, false);
        TBuyBill::ApplyRate(b, 1);
        saved = TBuyBill::Save(b, message, [](const RBuy& x) { return CheckStock(x); });
    } else if (kind == u"sale") {
        RSale b;
        b.BizDate = s.Day();
        b.HouseId = s.House();
        b.ClientId = s.Pick(s.partners);
        b.SalemanId = s.Pick(s.employees);
        b.TypeId = s.rng.bounded(100) < (s.returnShare >= 0 ? s.returnShare : 20) ? 2 : 1;
        AddTradeLines<RSale, RSaledl>(s, b, true);
        TSaleBill::ApplyRate(b, 1);
        saved = TSaleBill::Save(b, message, [](const RSale& x) { return CheckStock(x); });
    } else if (kind == u"move") {
        // With fewer than two warehouses the do-while below could never find a different one and
        // would not end.
        if (s.houses.size() < 2)
            throw EqdError(QStringLiteral("调拨至少需要两个仓库"));
        RMove b;
        b.BizDate = s.Day();
        b.OutId = s.House();
        // The receiving warehouse is drawn again until it differs from the sending one, which may
        // be the fixed --house.
        do
            b.InId = s.Pick(s.houses);
        while (b.InId == b.OutId);
        b.HandmanId = s.Pick(s.employees);
        for (int id : s.Items()) {
            RMovedl l = GoodsLine<RMovedl>(s.goods[id]);
            l.Qty = s.Qty();
            // Transfer lines are priced at the goods item's purchase price.
            l.Price = l.WareInPrice;
            l.Fund = RoundMoney(l.Qty * l.Price);
            b.Lines.append(l);
        }
        saved = TMoveBill::Save(b, message, [](const RMove& x) { return CheckStock(x); });
    } else {
        RRegulate b;
        b.BizDate = s.Day();
        b.HouseId = s.House();
        b.HandmanId = s.Pick(s.employees);
        const QVector<int> items = s.Items();
        // The book quantity as the window shows it when the line is entered: read before saving,
        // so another workstation may change the stock meanwhile, which the check then meets.
        const QHash<int, double> book = TCostCalc::NetQuantities(b.HouseId, QDate::currentDate(), items);
        for (int id : items) {
            RRegulatedl l = GoodsLine<RRegulatedl>(s.goods[id]);
            // value() gives 0 for an item the book has no quantity for.
            l.BookQty = book.value(id);
            // The counted quantity is the book quantity plus -3 to 2, never below zero: with a
            // book of 1 and a draw of -3, ReguQty is 0 and Qty is -1.
            l.ReguQty = std::max(0.0, l.BookQty + double(s.rng.bounded(-3, 3)));
            l.Qty = l.ReguQty - l.BookQty;
            l.Price = l.WareInPrice;
            l.Fund = RoundMoney(l.Qty * l.Price);
            b.Fund += l.Fund;
            b.Lines.append(l);
        }
        b.Fund = RoundMoney(b.Fund);
        saved = TRegulateBill::Save(b, message, [](const RRegulate& x) { return CheckStock(x); });
    }
    if (saved)
        return true;
    // A shortage refusal leaves the message empty; the carry-date lock names the carry.
    if (message.isEmpty() || message.contains(QStringLiteral("结转")))
        return false;
    // Any other refusal message becomes an error, which Simulate counts as failed and prints.
    throw EqdError(message);
}

int Simulate(const TCliOptions& o)
{
    const QString kind = o.Text(QStringLiteral("kind"), true);
    if (kind != u"sale" && kind != u"buy" && kind != u"move" && kind != u"regulate")
        throw EqdError(QStringLiteral("--kind 只能是 sale、buy、move 或 regulate"));
    // A count of zero or less runs no bills and prints all-zero counts.
    const qint64 count = o.Int(QStringLiteral("count"), true);
    TBizSession session(o);

    TSimulation s;
    // The seed is 1 when --seed is absent.
    s.rng.seed(quint32(o.Int(QStringLiteral("seed"), false, 1)));
    s.to = o.Has(QStringLiteral("to")) ? o.Date(QStringLiteral("to"), true) : QDate::currentDate();
    // By default the range is the 30 days before --to, or before today.
    s.from = o.Has(QStringLiteral("from")) ? o.Date(QStringLiteral("from"), true) : s.to.addDays(-30);
    if (s.from > s.to)
        throw EqdError(QStringLiteral("--from 不能晚于 --to"));
    s.returnShare = int(o.Int(QStringLiteral("returns"), false, -1));
    // The range check runs only when --returns is given; without it the -1 default selects each
    // kind's usual share.
    if (o.Has(QStringLiteral("returns")) && (s.returnShare < 0 || s.returnShare > 100))
        throw EqdError(QStringLiteral("--returns 需要 0 到 100 之间的百分数"));
    s.houses = Ids(QStringLiteral("warehouse"));
    s.fixedHouse = int(o.Int(QStringLiteral("house"), false, 0));
    if (s.fixedHouse > 0 && !s.houses.contains(s.fixedHouse))
        throw EqdError(QStringLiteral("没有仓库 %1").arg(s.fixedHouse));
    if (s.houses.isEmpty())
        throw EqdError(QStringLiteral("数据库中没有仓库"));
    s.partners = Ids(kind == u"buy" ? QStringLiteral("supplier") : QStringLiteral("client"));
    s.employees = Ids(QStringLiteral("employee"));
    // Without --goods, the range 1 to the largest int takes every positive goods id.
    int first = 1, last = std::numeric_limits<int>::max();
    if (o.Has(QStringLiteral("goods"))) {
        // "10-20" gives 10 and 20. "10", "a-b" or "-5-10", which splits into three parts, leave ok
        // false and are refused.
        const QStringList range = o.Text(QStringLiteral("goods"), true).split(u'-');
        bool ok1 = false, ok2 = false;
        if (range.size() == 2) {
            first = range[0].toInt(&ok1);
            last = range[1].toInt(&ok2);
        }
        if (!ok1 || !ok2 || first > last)
            throw EqdError(QStringLiteral("--goods 需要 a-b 形式的货品编号范围"));
    }
    s.goods = LoadGoods(first, last);
    s.goodsIds = s.goods.keys().toVector();
    // QHash keys come in no fixed order, so they are sorted to keep picks the same for the same
    // seed.
    std::sort(s.goodsIds.begin(), s.goodsIds.end());
    if (s.goodsIds.isEmpty())
        throw EqdError(QStringLiteral("范围内没有货品"));

    // A refusal is counted, not shown: the shortage window has nobody to read it here.
    TStockShortageViewScope quiet([](TStockCheckSet&) {});
    qint64 saved = 0, refused = 0, failed = 0;
    for (qint64 i = 0; i < count; ++i) {
        try {
            if (SaveOne(s, kind))
                ++saved;
            else
                ++refused;
        } catch (const EAbort&) {
            // An abort during saving counts as a refusal, not a failure.
            ++refused;
        } catch (const EqdError& e) {
            ++failed;
            Err(e.Message());
        }
    }
    Out(QStringLiteral("saved=%1 refused=%2 failed=%3").arg(saved).arg(refused).arg(failed));
    // Only failures set the exit code to 1; refusals do not change it.
    return failed > 0 ? 1 : 0;
}

const TCliCommandRegistrar kSimulate(
    QStringLiteral("simulate"),
    QStringLiteral("  simulate --kind sale|buy|move|regulate --count N --seed S [--from D --to D] [--goods a-b] [--house H] [--returns P]\n"
                   "         像操作员在窗口中那样保存 N 张随机单据 (含负库存检查和结转日期限制), 输出 saved=… refused=… failed=…;\n"
                   "         --returns: 退货占销售或进货单据的百分比 (默认销售 20, 进货 50)"),
    Simulate);
} // namespace
