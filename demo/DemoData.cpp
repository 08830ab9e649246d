/*
 * Fills an empty database with a reproducible demo company. It writes warehouses, staff, partners,
 * goods and money accounts first, then bills day by day from DemoFirstDay toward DemoLastDay until
 * the requested line count is reached, then commission bills and, on request, monthly stock
 * carry-forwards. TDemoWriter keeps its own picture of stock per house and goods item, so sales,
 * purchase returns, transfers and counts only take what is on the shelf. Unpaid credit bills are
 * queued by due date and settled by receipts and payments on that day. Separate random streams
 * feed goods bills, money bills, other receivables and settlements, so one kind of bill never
 * shifts the draws of another for the same seed.
 */
#include "DemoData.h"

#include "accounts/SettleBill.h"
#include "accounts/ShldBill.h"
#include "inventory/MoveBill.h"
#include "inventory/StockCarrier.h"
#include "sales/SalemancutBill.h"
#include "inventory/RegulateBill.h"
#include "bills/BillCore.h"
#include "data/Errors.h"
#include "data/Numbers.h"
#include "finance/FnBills.h"
#include "purchase/BuyBill.h"
#include "sales/SaleBill.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {
// Ids of houses, employees, suppliers, clients and bank accounts run from 1 up to these counts,
// and the bills draw ids only in those ranges.
constexpr int kHouses = 5;
constexpr int kEmployees = 50;
constexpr int kSuppliers = 500;
constexpr int kClients = 2000;
constexpr int kBanks = 3;

// splitmix64: the same numbers on every platform and compiler.
class TRng {
public:
    // Each seed maps to its own starting state, and the same seed always replays the same
    // sequence.
    explicit TRng(std::uint64_t seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // Each call advances the state by a fixed step and scrambles it with shifts and
    // multiplications, all in wrapping 64-bit arithmetic.
    std::uint64_t Next()
    {
        std::uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // lo..hi inclusive
    int Int(int lo, int hi) { return lo + int(Next() % std::uint64_t(hi - lo + 1)); }
    // Keeps the top 53 bits and scales them by 2^-53, giving a value in [0, 1) that never reaches
    // 1.
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }
    // True with probability p: a p of 0 is never true, and a p of 1 is always true.
    bool Chance(double p) { return Unit() < p; }
    // Returns a uniform element of v; v must not be empty, because Int(0, -1) would take a
    // remainder by zero.
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[size_t(Int(0, int(v.size()) - 1))]; }

private:
    std::uint64_t m_s;
};

// The main warehouse comes first as house 1; PickHouse returns 1 for it and 2 to 5 for the shops.
const QStringList kHouseNames{QStringLiteral("总仓"), QStringLiteral("东城门店"), QStringLiteral("西城门店"), QStringLiteral("南城门店"),
                              QStringLiteral("北城门店")};
const QStringList kSurnames{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"), QStringLiteral("陈"),
                            QStringLiteral("杨"), QStringLiteral("黄"), QStringLiteral("赵"), QStringLiteral("吴"), QStringLiteral("周")};
const QStringList kGiven{QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏"), QStringLiteral("静"),
                         QStringLiteral("强"), QStringLiteral("磊"), QStringLiteral("洋"), QStringLiteral("艳"), QStringLiteral("勇"),
                         QStringLiteral("军"), QStringLiteral("杰")};
const QStringList kPlaces{QStringLiteral("华东"), QStringLiteral("华南"), QStringLiteral("宏达"), QStringLiteral("鑫源"), QStringLiteral("恒通"),
                          QStringLiteral("永盛"), QStringLiteral("金桥"), QStringLiteral("顺发"), QStringLiteral("天成"), QStringLiteral("瑞丰")};
const QStringList kTrades{QStringLiteral("贸易"), QStringLiteral("电子"), QStringLiteral("商贸"), QStringLiteral("实业"), QStringLiteral("科技")};
const QStringList kCategories{QStringLiteral("电子元件"), QStringLiteral("五金工具"), QStringLiteral("办公用品"), QStringLiteral("日用百货"),
                              QStringLiteral("食品饮料"), QStringLiteral("服装鞋帽"), QStringLiteral("家用电器"), QStringLiteral("劳保用品")};
const QStringList kNouns{QStringLiteral("电阻"), QStringLiteral("电容"), QStringLiteral("螺丝"), QStringLiteral("扳手"), QStringLiteral("文件夹"),
                         QStringLiteral("水杯"), QStringLiteral("毛巾"), QStringLiteral("饼干"), QStringLiteral("矿泉水"), QStringLiteral("衬衫"),
                         QStringLiteral("手套"), QStringLiteral("插座"), QStringLiteral("灯泡"), QStringLiteral("胶带"), QStringLiteral("电池")};
const QStringList kBrands{QStringLiteral("飞鹰"), QStringLiteral("长城"), QStringLiteral("金鹿"), QStringLiteral("光明"), QStringLiteral("海鸥"),
                          QStringLiteral("红星"), QStringLiteral("东方")};
const QStringList kUnits{QStringLiteral("个"), QStringLiteral("只"), QStringLiteral("盒"), QStringLiteral("箱"), QStringLiteral("件"),
                         QStringLiteral("包")};

// A surname plus two given characters, using three draws from r per name.
QString PersonName(TRng& r) { return kSurnames[r.Int(0, int(kSurnames.size()) - 1)] + kGiven[r.Int(0, int(kGiven.size()) - 1)] + kGiven[r.Int(0, int(kGiven.size()) - 1)]; }

// The index i is appended, so every partner name is distinct even when place and trade repeat.
QString FirmName(TRng& r, int i, const QString& kind)
{
    return kPlaces[r.Int(0, int(kPlaces.size()) - 1)] + kTrades[r.Int(0, int(kTrades.size()) - 1)] + kind + QString::number(i);
}

// Reference purchase and sale prices of one goods item; the bills vary their prices around these.
struct Ware {
    double InPrice;
    double OutPrice;
};

// A sales or purchase bill bought on credit, to be settled on a later day.
struct TDue {
    // Id and code of the bill to settle, copied into the receipt or payment line.
    int BillId;
    QString Code;
    // Client id for sales and supplier id for purchases; Settle groups the dues by this.
    int Partner;
    // The bill total ShldFund1 as it was when the bill was saved.
    double Amount;
};

// Holds the state of one demo run: the options (held by reference, so they must outlive the
// writer), the random streams, the stock and line counts per house, and the dues waiting to be
// settled.
class TDemoWriter {
public:
    // The money bills and the settlements draw from streams of their own, so that the goods
    // bills of a seed stay the same with or without them.
    TDemoWriter(const TDemoOptions& o)
        : m_o(o), m_rng(o.Seed), m_money(o.Seed ^ 0x6D6F6E6579ull), m_otherRng(o.Seed ^ 0x5A17C0DEull),
          m_settleRng(o.Seed ^ 0x5E771E5ull),
          m_stock(size_t(kHouses + 1) * size_t(o.Goods + 1), 0.0)
    {
    }
    // Drives the whole run; the bill methods below depend on the master data it writes first.
    TDemoResult Run();

private:
    // Inserts houses, staff, bank accounts, partners, the category tree and Goods items, and fills
    // m_wares; every draw comes from m_rng.
    void MasterData();
    int PickWare();
    // A goods item with stock in the house, or 0.
    int PickStocked(int house, int tries);
    // A flat table with one row per house, each row Goods + 1 wide; row 0 and column 0 stay unused
    // because ids start at 1. With Goods 100, house 2 and ware 7 are at 2*101+7 = 209.
    double& Stock(int house, int ware) { return m_stock[size_t(house) * size_t(m_o.Goods + 1) + size_t(ware)]; }
    int PickHouse(double mainShare);
    // Each bill method returns the number of lines it wrote, or 0 when no line could be filled and
    // nothing was saved.
    int Purchase(const QDate& day, bool isReturn);
    int Sale(const QDate& day, bool isReturn);
    int Transfer(const QDate& day);
    int Count(const QDate& day);
    // Other receivable and payable bills: opening balances on the first day, then now and
    // then a charge or a correction. Drawn from their own numbers, so that the trading bills
    // of a seed stay what they were.
    void OpeningBalances(const QDate& day);
    void OtherBill(const QDate& day);
    // Saves one receivable (In) or payable (Out) bill, with its time drawn from m_otherRng.
    void WriteOther(const TShldSide& side, int partner, int item, const QDate& day, int sign, double fund);
    // Commission bills of 2023: each quarter, the first salesmen settle that quarter's sales.
    int Commissions();
    // Adds lines to the house's tally, from which Run picks the busiest house.
    void Moved(int house, int lines) { m_rows[size_t(house)] += lines; }
    // Other income, expenses and transfers between the accounts.
    void MoneyItems();
    void MoneyBills(const QDate& day);
    // Lines divided by a million, kept between 0.02 and 1: 100000 lines give 0.1, 5000 give 0.02
    // and 3000000 give 1.
    double MoneyScale() const { return std::clamp(double(m_o.Lines) / 1e6, 0.02, 1.0); }

    const TDemoOptions& m_o;
    TRng m_rng;
    // The money bills draw from their own stream, so that the goods bills of a seed stay the
    // same with or without them.
    TRng m_money;
    // Feeds the other receivable and payable bills and their times.
    TRng m_otherRng;
    // Feeds the due dates, the settlement amounts and their times.
    TRng m_settleRng;
    TRng* m_timeRng = &m_rng; // the numbers the bill times are drawn from
    // Most credit bills are settled 30 to 90 days later, some never.
    void Schedule(std::map<QDate, std::vector<TDue>>& dues, const QDate& day, const TDue& due);
    // The receipts and payments falling due on day: one per partner, settling its bills.
    int Settle(const QDate& day);

    // Credit sales and purchases waiting, keyed by due date; std::map keeps the days in order, and
    // Settle removes each day it handles.
    std::map<QDate, std::vector<TDue>> m_dueSales;
    std::map<QDate, std::vector<TDue>> m_dueBuys;
    // Index 0 is a dummy, so m_wares[id] matches the ware Id.
    std::vector<Ware> m_wares;
    std::vector<double> m_stock;
    // Lines moved per house, with index 0 unused; a transfer counts for both of its houses.
    std::array<std::int64_t, kHouses + 1> m_rows{};
    // The Save calls fill this on failure, and it is then thrown as EqdError.
    QString m_message;
};

int TDemoWriter::PickWare()
{
    // Popular goods sell far more often than the rest (the top 1% get about a tenth of picks).
    const double u = m_rng.Unit();
    // With Goods 1000 and u 0.5, 1000*0.25 floors to 250, giving ware 251. Squaring u crowds
    // results toward low ids, and min keeps the result within Goods even as u nears 1.
    return 1 + std::min(m_o.Goods - 1, int(std::floor(double(m_o.Goods) * u * u)));
}

int TDemoWriter::PickStocked(int house, int tries)
{
    // Makes up to tries random picks, favouring popular goods, so a house with few stocked items
    // can yield 0.
    for (int i = 0; i < tries; ++i) {
        const int w = PickWare();
        // At least one whole unit is required, so the callers' quantity draws of Int(1, stock)
        // never get an empty range.
        if (Stock(house, w) >= 1)
            return w;
    }
    return 0;
}

int TDemoWriter::PickHouse(double mainShare)
{
    // Returns house 1 with probability mainShare, otherwise one of the shops 2 to 5 with equal
    // chance.
    if (m_rng.Chance(mainShare))
        return 1;
    return m_rng.Int(2, kHouses);
}

void TDemoWriter::MasterData()
{
    // Every draw here comes from m_rng in a fixed order, so adding a field or a draw shifts every
    // later bill of the seed.
    TRng& r = m_rng;
    for (int i = 1; i <= kHouses; ++i)
        BillExec(QStringLiteral("insert into warehouse(Id,Name,Mgr,Tel,Addr,[Note])values(:Id,:Name,:Mgr,:Tel,:Addr,:Note)"),
                 {{QStringLiteral("Id"), i}, {QStringLiteral("Name"), kHouseNames[i - 1]}, {QStringLiteral("Mgr"), PersonName(r)},
                  {QStringLiteral("Tel"), QStringLiteral("0571-8%1").arg(r.Int(1000000, 9999999))}, {QStringLiteral("Addr"), QString()},
                  {QStringLiteral("Note"), QString()}});
    for (int i = 1; i <= kEmployees; ++i)
        BillExec(QStringLiteral("insert into employee(Id,Name,Sex,Tel,Addr,[Note])values(:Id,:Name,:Sex,:Tel,:Addr,:Note)"),
                 {{QStringLiteral("Id"), i}, {QStringLiteral("Name"), PersonName(r)},
                  {QStringLiteral("Sex"), r.Chance(0.5) ? QStringLiteral("男") : QStringLiteral("女")},
                  {QStringLiteral("Tel"), QStringLiteral("13%1").arg(r.Int(100000000, 999999999))}, {QStringLiteral("Addr"), QString()},
                  {QStringLiteral("Note"), QString()}});
    // Account 1 is cash and accounts 2 and 3 are banks; the money bills and the partners' Bank
    // field rely on this order.
    const QStringList banks{QStringLiteral("现金"), QStringLiteral("工商银行"), QStringLiteral("建设银行")};
    for (int i = 1; i <= kBanks; ++i)
        BillExec(QStringLiteral("insert into fn_bank(Id,Name,Balance,[Note])values(:Id,:Name,:Balance,:Note)"),
                 {{QStringLiteral("Id"), i}, {QStringLiteral("Name"), banks[i - 1]}, {QStringLiteral("Balance"), 0.0}, {QStringLiteral("Note"), QString()}});
    const QString partner = QStringLiteral(
        "insert into %1(Id,Name,LookId,TaxId,Lawman,Bank,BankId,Linkman,Tel,Fax,Addr,Zip,Url,Email,[Note])values(:Id,:Name,:LookId,"
        ":TaxId,:Lawman,:Bank,:BankId,:Linkman,:Tel,:Fax,:Addr,:Zip,:Url,:Email,:Note)");
    // Suppliers get LookIds S1, S2 and so on, and clients C1, C2; TaxId and BankId are Next taken
    // modulo a power of ten.
    for (const auto& [table, count, kind] : {std::tuple{QStringLiteral("supplier"), kSuppliers, QStringLiteral("公司")},
                                             std::tuple{QStringLiteral("client"), kClients, QStringLiteral("商行")}}) {
        const QString sql = partner.arg(table);
        for (int i = 1; i <= count; ++i)
            BillExec(sql, {{QStringLiteral("Id"), i},
                           {QStringLiteral("Name"), FirmName(r, i, kind)},
                           {QStringLiteral("LookId"), QStringLiteral("%1%2").arg(table.left(1).toUpper()).arg(i)},
                           {QStringLiteral("TaxId"), QString::number(r.Next() % 1000000000000000ull)},
                           {QStringLiteral("Lawman"), PersonName(r)},
                           {QStringLiteral("Bank"), banks[r.Int(1, 2)]},
                           {QStringLiteral("BankId"), QString::number(r.Next() % 10000000000000000ull)},
                           {QStringLiteral("Linkman"), PersonName(r)},
                           {QStringLiteral("Tel"), QStringLiteral("0571-8%1").arg(r.Int(1000000, 9999999))},
                           {QStringLiteral("Fax"), QString()},
                           {QStringLiteral("Addr"), QString()},
                           {QStringLiteral("Zip"), QStringLiteral("310000")},
                           {QStringLiteral("Url"), QString()},
                           {QStringLiteral("Email"), QString()},
                           {QStringLiteral("Note"), QString()}});
    }
    // Eight categories with four sub-categories each, numbered as the category tree saves them.
    std::vector<int> leafIds;
    // Ids are handed out parent first, then its four children. Category 0 gets 1, with children 2
    // to 5; category 1 gets 6, with children 7 to 10. A child's Code is the parent code plus its
    // own, such as "6.7.".
    int id = 0;
    for (int c = 0; c < kCategories.size(); ++c) {
        const int parent = ++id;
        const QString parentCode = QStringLiteral("%1.").arg(parent);
        BillExec(QStringLiteral("insert into wareclass(Code, Name, [Note], SlfId, PrtId, Id)values(:Code, :Name, :Note, :SlfId, :PrtId, :Id)"),
                 {{QStringLiteral("Code"), parentCode}, {QStringLiteral("Name"), kCategories[c]}, {QStringLiteral("Note"), QString()},
                  {QStringLiteral("SlfId"), parent}, {QStringLiteral("PrtId"), 0}, {QStringLiteral("Id"), parent}});
        for (int s = 1; s <= 4; ++s) {
            const int child = ++id;
            BillExec(QStringLiteral("insert into wareclass(Code, Name, [Note], SlfId, PrtId, Id)values(:Code, :Name, :Note, :SlfId, :PrtId, :Id)"),
                     {{QStringLiteral("Code"), QString(parentCode + QStringLiteral("%1.").arg(child))},
                      {QStringLiteral("Name"), QString(kCategories[c] + QStringLiteral("%1类").arg(s))},
                      {QStringLiteral("Note"), QString()},
                      {QStringLiteral("SlfId"), child},
                      {QStringLiteral("PrtId"), parent},
                      {QStringLiteral("Id"), child}});
            // Goods are placed only in leaf categories.
            leafIds.push_back(child);
        }
    }
    m_wares.assign(size_t(m_o.Goods + 1), Ware{0, 0});
    for (int i = 1; i <= m_o.Goods; ++i) {
        // The u*u term skews purchase prices toward the low end of 1 to 500; the sale price is 1.2
        // to 1.6 times the purchase price, and both are rounded to cents.
        const double in = RoundByFormat(1.0 + r.Unit() * r.Unit() * 499.0, 2);
        const double out = RoundByFormat(in * (1.2 + r.Unit() * 0.4), 2);
        m_wares[size_t(i)] = {in, out};
        // One item in ten gets stock limits; the rest keep 0 for both.
        const bool limits = r.Chance(0.1);
        BillExec(QStringLiteral("insert into ware(Id,ClassId,Code,Name,PartNo,Brand,Package,Barcode,LookId,Unit,InPrice,OutPrice,MinQty,MaxQty,"
                                "[Note],CostId)values(:Id,:ClassId,:Code,:Name,:PartNo,:Brand,:Package,:Barcode,:LookId,:Unit,:InPrice,:OutPrice,"
                                ":MinQty,:MaxQty,:Note,:CostId)"),
                 {{QStringLiteral("Id"), i},
                  {QStringLiteral("ClassId"), r.Pick(leafIds)},
                  {QStringLiteral("Code"), QStringLiteral("A%1").arg(i, 5, 10, QChar(u'0'))},
                  {QStringLiteral("Name"), QString(kNouns[r.Int(0, int(kNouns.size()) - 1)] + QString::number(i))},
                  {QStringLiteral("PartNo"), QStringLiteral("%1x%2").arg(r.Int(1, 99)).arg(r.Int(1, 99))},
                  {QStringLiteral("Brand"), kBrands[r.Int(0, int(kBrands.size()) - 1)]},
                  {QStringLiteral("Package"), QStringLiteral("%1只装").arg(r.Int(1, 50))},
                  {QStringLiteral("Barcode"), QStringLiteral("69%1").arg(qint64(r.Next() % 100000000000ull), 11, 10, QChar(u'0'))},
                  {QStringLiteral("LookId"), QStringLiteral("a%1").arg(i)},
                  {QStringLiteral("Unit"), kUnits[r.Int(0, int(kUnits.size()) - 1)]},
                  {QStringLiteral("InPrice"), in},
                  {QStringLiteral("OutPrice"), out},
                  {QStringLiteral("MinQty"), limits ? double(r.Int(5, 20)) : 0.0},
                  {QStringLiteral("MaxQty"), limits ? double(r.Int(200, 800)) : 0.0},
                  {QStringLiteral("Note"), QString()},
                  {QStringLiteral("CostId"), i % 4}}); // every costing method
    }
}

int TDemoWriter::Purchase(const QDate& day, bool isReturn)
{
    RBuy b;
    b.BizDate = day;
    // Purchases go to the main house 60% of the time.
    b.HouseId = PickHouse(0.6);
    b.BuymanId = m_rng.Int(1, kEmployees);
    b.SupplierId = m_rng.Int(1, kSuppliers);
    // TypeId 2 marks a return and 1 a normal bill.
    b.TypeId = isReturn ? 2 : 1;
    b.TaxRate = m_rng.Chance(0.5) ? 17 : 0;
    // Returns have 1 to 3 lines and normal bills 1 to 19, before duplicates are dropped.
    const int n = isReturn ? m_rng.Int(1, 3) : m_rng.Int(1, 19);
    QHash<int, bool> used;
    for (int i = 0; i < n; ++i) {
        // A return can only send back goods the house holds, so it searches for stock with 20
        // tries.
        const int w = isReturn ? PickStocked(b.HouseId, 20) : PickWare();
        // A repeated ware is skipped rather than redrawn, so n is only an upper bound on the line
        // count.
        if (w == 0 || used.contains(w))
            continue;
        used.insert(w, true);
        RBuydl l;
        l.WareId = w;
        // A return sends back at most 10 units and never more than the stock; PickStocked
        // guarantees at least 1, so the range is never empty.
        l.Qty = isReturn ? m_rng.Int(1, int(std::min(10.0, Stock(b.HouseId, w)))) : m_rng.Int(5, 100);
        // Within 10% either side of the reference purchase price.
        l.Price1 = RoundByFormat(m_wares[size_t(w)].InPrice * (0.9 + m_rng.Unit() * 0.2), 2);
        l.Fund1 = RoundByFormat(l.Qty * l.Price1, 2);
        b.ShldFund1 += l.Fund1;
        // The local stock follows the bill, so later sales, transfers and counts see the change.
        Stock(b.HouseId, w) += isReturn ? -l.Qty : l.Qty;
        b.Lines.append(l);
    }
    // Nothing is saved, and Run counts no bill.
    if (b.Lines.isEmpty())
        return 0;
    b.ShldFund1 = RoundByFormat(b.ShldFund1, 2);
    // 40% of purchases are paid in full on the spot into a random account; the rest are bought on
    // credit.
    if (m_rng.Chance(0.4)) {
        b.RecpFund1 = b.ShldFund1;
        b.RecpBankId = m_rng.Int(1, kBanks);
    }
    TBuyBill::ApplyRate(b, 1);
    if (!TBuyBill::Save(b, m_message))
        throw EqdError(m_message);
    // Only unpaid normal purchases go on the due list; returns and bills paid on the spot are
    // never settled later.
    if (!isReturn && b.RecpFund1 == 0)
        Schedule(m_dueBuys, day, {b.Id, b.Code, b.SupplierId, b.ShldFund1});
    Moved(b.HouseId, int(b.Lines.size()));
    return int(b.Lines.size());
}

int TDemoWriter::Sale(const QDate& day, bool isReturn)
{
    RSale b;
    b.BizDate = day;
    // Sales go to the main house only 35% of the time, so the shops make most of the sales.
    b.HouseId = PickHouse(0.35);
    b.SalemanId = m_rng.Int(1, kEmployees);
    b.ClientId = m_rng.Int(1, kClients);
    b.TypeId = isReturn ? 2 : 1;
    b.TaxRate = m_rng.Chance(0.5) ? 17 : 0;
    const int n = isReturn ? m_rng.Int(1, 3) : m_rng.Int(1, 19);
    QHash<int, bool> used;
    for (int i = 0; i < n; ++i) {
        // Normal sales need stock and search for it with 30 tries; returns take back any ware, 1
        // to 5 units.
        const int w = isReturn ? PickWare() : PickStocked(b.HouseId, 30);
        if (w == 0 || used.contains(w))
            continue;
        used.insert(w, true);
        RSaledl l;
        l.WareId = w;
        l.Qty = isReturn ? m_rng.Int(1, 5) : m_rng.Int(1, int(std::min(20.0, Stock(b.HouseId, w))));
        // Within 5% either side of the reference sale price.
        l.Price1 = RoundByFormat(m_wares[size_t(w)].OutPrice * (0.95 + m_rng.Unit() * 0.1), 2);
        l.Fund1 = RoundByFormat(l.Qty * l.Price1, 2);
        b.ShldFund1 += l.Fund1;
        Stock(b.HouseId, w) += isReturn ? l.Qty : -l.Qty;
        b.Lines.append(l);
    }
    if (b.Lines.isEmpty())
        return 0;
    b.ShldFund1 = RoundByFormat(b.ShldFund1, 2);
    // Half of the sales are paid at once.
    if (m_rng.Chance(0.5)) {
        b.RecpFund1 = b.ShldFund1;
        b.RecpBankId = m_rng.Int(1, kBanks);
    }
    TSaleBill::ApplyRate(b, 1);
    if (!TSaleBill::Save(b, m_message))
        throw EqdError(m_message);
    if (!isReturn && b.RecpFund1 == 0)
        Schedule(m_dueSales, day, {b.Id, b.Code, b.ClientId, b.ShldFund1});
    Moved(b.HouseId, int(b.Lines.size()));
    return int(b.Lines.size());
}

void TDemoWriter::WriteOther(const TShldSide& side, int partner, int item, const QDate& day, int sign, double fund)
{
    RShld b;
    b.BizDate = day;
    b.ClientId = partner;
    b.ItemId = item;
    b.HandmanId = m_otherRng.Int(1, kEmployees);
    b.Sign = sign;
    b.Fund1 = RoundByFormat(fund, 2);
    // The bill time is drawn through m_timeRng, so pointing it at m_otherRng leaves m_rng
    // untouched; it is set back before any throw.
    m_timeRng = &m_otherRng;
    const bool saved = ShldStore::Save(side, b, m_message);
    m_timeRng = &m_rng;
    if (!saved)
        throw EqdError(m_message);
}

void TDemoWriter::OpeningBalances(const QDate& day)
{
    const QStringList in{QStringLiteral("期初余额"), QStringLiteral("代垫运费"), QStringLiteral("违约金"), QStringLiteral("调账")};
    const QStringList out{QStringLiteral("期初余额"), QStringLiteral("运费"), QStringLiteral("装卸费"), QStringLiteral("调账")};
    // Item 1 of each list is the opening balance used below, and items 2 to 4 serve OtherBill.
    for (int i = 0; i < in.size(); ++i) {
        BillExec(QStringLiteral("insert into fn_shouldin_item(Id,Name,[Note])values(:Id,:Name,:Note)"),
                 {{QStringLiteral("Id"), i + 1}, {QStringLiteral("Name"), in[i]}, {QStringLiteral("Note"), QString()}});
        BillExec(QStringLiteral("insert into fn_shouldout_item(Id,Name,[Note])values(:Id,:Name,:Note)"),
                 {{QStringLiteral("Id"), i + 1}, {QStringLiteral("Name"), out[i]}, {QStringLiteral("Note"), QString()}});
    }
    // About one partner in seven brings a balance over from the books kept before.
    for (int c = 1; c <= kClients; ++c)
        if (m_otherRng.Chance(0.15))
            WriteOther(ShldSide::In, c, 1, day, 1, 100 + m_otherRng.Unit() * 20000);
    // Suppliers bring larger balances than clients: 100 to 50100, against 100 to 20100.
    for (int s = 1; s <= kSuppliers; ++s)
        if (m_otherRng.Chance(0.15))
            WriteOther(ShldSide::Out, s, 1, day, 1, 100 + m_otherRng.Unit() * 50000);
}

void TDemoWriter::OtherBill(const QDate& day)
{
    // 60% of these bills are receivables from a client, the rest payables to a supplier.
    const bool client = m_otherRng.Chance(0.6);
    // Only items 2 to 4 are used; item 1, the opening balance, is written only by OpeningBalances.
    const int item = m_otherRng.Int(2, 4);
    // Corrections go either way; charges raise the balance.
    const int sign = item == 4 && m_otherRng.Chance(0.5) ? -1 : 1;
    WriteOther(client ? ShldSide::In : ShldSide::Out, m_otherRng.Int(1, client ? kClients : kSuppliers), item, day, sign,
               20 + m_otherRng.Unit() * 2000);
}

int TDemoWriter::Transfer(const QDate& day)
{
    RMove b;
    b.BizDate = day;
    // Goods leave the main house 70% of the time.
    b.OutId = m_rng.Chance(0.7) ? 1 : m_rng.Int(2, kHouses);
    // Redrawn until the two houses differ; with more than one house, another house is always there
    // to be drawn.
    do
        b.InId = m_rng.Int(1, kHouses);
    while (b.InId == b.OutId);
    b.HandmanId = m_rng.Int(1, kEmployees);
    const int n = m_rng.Int(1, 19);
    QHash<int, bool> used;
    for (int i = 0; i < n; ++i) {
        const int w = PickStocked(b.OutId, 30);
        if (w == 0 || used.contains(w))
            continue;
        used.insert(w, true);
        RMovedl l;
        l.WareId = w;
        l.Qty = m_rng.Int(1, int(std::min(50.0, Stock(b.OutId, w))));
        // Valued at the reference purchase price, with no variation.
        l.Price = m_wares[size_t(w)].InPrice;
        l.Fund = RoundByFormat(l.Qty * l.Price, 2);
        // The stock of both houses moves together.
        Stock(b.OutId, w) -= l.Qty;
        Stock(b.InId, w) += l.Qty;
        b.Lines.append(l);
    }
    if (b.Lines.isEmpty())
        return 0;
    if (!TMoveBill::Save(b, m_message))
        throw EqdError(m_message);
    Moved(b.OutId, int(b.Lines.size()));
    Moved(b.InId, int(b.Lines.size()));
    return int(b.Lines.size());
}

int TDemoWriter::Count(const QDate& day)
{
    RRegulate b;
    b.BizDate = day;
    b.HouseId = PickHouse(0.3);
    b.HandmanId = m_rng.Int(1, kEmployees);
    // 5 to 19 tries, each of which may fail or repeat a ware.
    const int n = m_rng.Int(5, 19);
    QHash<int, bool> used;
    for (int i = 0; i < n; ++i) {
        const int w = PickStocked(b.HouseId, 10);
        if (w == 0 || used.contains(w))
            continue;
        used.insert(w, true);
        RRegulatedl l;
        l.WareId = w;
        l.BookQty = Stock(b.HouseId, w);
        // The counted quantity is the book quantity plus -3 to +2, but never below zero. Book 2
        // with -3 gives 0 and a line of -2; a draw of 0 gives a line with Qty 0.
        l.ReguQty = std::max(0.0, l.BookQty + m_rng.Int(-3, 2));
        l.Qty = l.ReguQty - l.BookQty;
        l.Price = m_wares[size_t(w)].InPrice;
        l.Fund = RoundByFormat(l.Qty * l.Price, 2);
        // Fund sums the signed line values, so losses and gains offset each other.
        b.Fund += l.Fund;
        Stock(b.HouseId, w) += l.Qty;
        b.Lines.append(l);
    }
    if (b.Lines.isEmpty())
        return 0;
    b.Fund = RoundByFormat(b.Fund, 2);
    if (!TRegulateBill::Save(b, m_message))
        throw EqdError(m_message);
    Moved(b.HouseId, int(b.Lines.size()));
    return int(b.Lines.size());
}

const QStringList kIncomeItems{QStringLiteral("利息收入"), QStringLiteral("租金收入"), QStringLiteral("废品收入"), QStringLiteral("补贴收入")};
const QStringList kOutlayItems{QStringLiteral("房租"), QStringLiteral("水电费"), QStringLiteral("运费"), QStringLiteral("工资"),
                               QStringLiteral("办公费"), QStringLiteral("差旅费"), QStringLiteral("招待费"), QStringLiteral("银行手续费")};

void TDemoWriter::MoneyItems()
{
    // Opening balances of cash and the two bank accounts.
    const double opening[] = {20000, 300000, 150000};
    // Scaled by MoneyScale, so a small demo starts with small balances.
    for (int i = 1; i <= kBanks; ++i)
        BillExec(QStringLiteral("update fn_bank set Balance=:Balance where Id=:Id"),
                 {{QStringLiteral("Balance"), opening[i - 1] * MoneyScale()}, {QStringLiteral("Id"), i}});
    // Item ids start at 1 in each table, in list order; MoneyBills relies on rent being 1,
    // utilities 2 and wages 4.
    for (const auto& [table, names] : {std::pair{QStringLiteral("fn_income_item"), &kIncomeItems},
                                       std::pair{QStringLiteral("fn_outlay_item"), &kOutlayItems}})
        for (int i = 0; i < names->size(); ++i)
            BillExec(QStringLiteral("insert into %1(Id,Name,[Note])values(:Id,:Name,:Note)").arg(table),
                     {{QStringLiteral("Id"), i + 1}, {QStringLiteral("Name"), names->at(i)}, {QStringLiteral("Note"), QString()}});
}

void TDemoWriter::MoneyBills(const QDate& day)
{
    TRng& r = m_money;
    // Times fall between 09:00 and 18:00 of the day.
    const auto stamp = [&r, &day] { return QDateTime(day, QTime(9, 0)).addSecs(r.Int(0, 9 * 3600)); };
    // A smaller demo is a smaller firm: its rent and wages shrink with its trade.
    const double scale = MoneyScale();
    // Draws whole cents between lo and hi, then scales. For example, money(600, 1800) at scale 0.5
    // with a draw of 123456 gives 1234.56 * 0.5 = 617.28.
    const auto money = [&r, scale](int lo, int hi) { return RoundByFormat(double(r.Int(lo * 100, hi * 100)) / 100.0 * scale, 2); };
    QString message;
    // Saves one outlay bill; a failure throws with the message the save filled in.
    auto expense = [&](int item, double fund, int bank) {
        RFnBill b;
        b.BizDate = day;
        b.ItemId = item;
        b.BankId = bank;
        b.HandmanId = r.Int(1, kEmployees);
        b.Fund1 = fund;
        b.BillTime = stamp();
        if (!TOutlayBill::Save(b, message))
            throw EqdError(message);
    };
    // Month start: rent and wages from the bank; utilities mid-month.
    if (day.day() == 1) {
        // Rent is a fixed 8000 scaled, and wages vary from 30000 to 45000; both are paid from
        // account 2.
        expense(1, RoundByFormat(8000 * scale, 2), 2);
        expense(4, money(30000, 45000), 2);
    }
    if (day.day() == 15)
        expense(2, money(600, 1800), 2);
    // Everyday small expenses paid mostly in cash.
    if (r.Chance(0.6))
        expense(r.Int(3, int(kOutlayItems.size())), money(20, 800), r.Chance(0.8) ? 1 : 3);
    // A rare income bill, on about one day in twenty-five, paid into any account.
    if (r.Chance(0.04)) {
        RFnBill b;
        b.BizDate = day;
        b.ItemId = r.Int(1, int(kIncomeItems.size()));
        b.BankId = r.Int(1, kBanks);
        b.HandmanId = r.Int(1, kEmployees);
        b.Fund1 = money(50, 3000);
        b.BillTime = stamp();
        if (!TIncomeBill::Save(b, message))
            throw EqdError(message);
    }
    // Cash taken to the bank, or drawn from it, a few times a week.
    if (r.Chance(0.35)) {
        RBnkTransfer t;
        t.BizDate = day;
        // 70% of the time cash is deposited into one of the banks; otherwise cash is drawn from a
        // bank.
        const bool deposit = r.Chance(0.7);
        t.OutId = deposit ? 1 : r.Int(2, kBanks);
        t.InId = deposit ? r.Int(2, kBanks) : 1;
        t.HandmanId = r.Int(1, kEmployees);
        // Rounded to hundreds with a floor of 100. At scale 0.1, a draw of 7 gives 7000*0.1/100 =
        // 7, so 700; at scale 0.02, a draw of 1 gives 0.2, which rounds to 0, so 100.
        t.OutFund = std::max(100.0, std::round(double(r.Int(1, 50)) * 1000 * scale / 100) * 100);
        t.BillTime = stamp();
        if (!TBnkTransferBill::Save(t, message))
            throw EqdError(message);
    }
}

int TDemoWriter::Commissions()
{
    // Three schemes: a flat 5%, a tier at 50000, and a per-bill and per-unit rate; salesmen 1, 2
    // and 3 use them in that order.
    TSalecutFormulaSet schemes;
    RSalecutFormula flat{0, QStringLiteral("销售额5%"), QStringLiteral("总销售额*0.05"), QStringLiteral("按总销售额的5%计提")};
    RSalecutFormula tiers{0, QStringLiteral("阶梯提成"), QStringLiteral("iif(总销售额>50000, 总销售额*0.06, 总销售额*0.04)"),
                          QStringLiteral("季度销售额超过5万按6%, 否则按4%")};
    RSalecutFormula perBill{0, QStringLiteral("按单计件"), QStringLiteral("销售单数*20 + 总销售量*0.1"), QStringLiteral("每单20元, 每件0.1元")};
    for (RSalecutFormula* f : {&flat, &tiers, &perBill})
        schemes.SaveFormula(*f);
    // Copied after the saves, so the Ids read from it are whatever the saves left in flat, tiers
    // and perBill.
    const RSalecutFormula used[] = {flat, tiers, perBill};
    int bills = 0;
    // One transaction covers all the quarter bills of the year.
    TTransaction tr;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Quarter index 1 covers months 4 to 6: from is the first day of month 4, and to is three
        // months later less one day, the last day of month 6, on which the bill is dated.
        const QDate from(2023, quarter * 3 + 1, 1);
        const QDate to = from.addMonths(3).addDays(-1);
        for (int man = 1; man <= 3; ++man) {
            RSalemancut b;
            b.BizDate = to;
            b.SalemanId = man;
            b.FormulaId = used[man - 1].Id;
            TQueryRows q = Database().Select(QStringLiteral("select Id from sale where SalemanId=:S and BizDate>=:A and BizDate<=:B order by Id"),
                                             {{QStringLiteral("S"), man}, {QStringLiteral("A"), from}, {QStringLiteral("B"), to}});
            // The ids are read out and the query is finished before any further database call.
            QVector<int> ids;
            while (q.next())
                ids << q.value(0).toInt();
            q.finish();
            for (int id : ids) {
                RSalemancutdl l;
                // Sales for which LineOfSale returns false are left out.
                if (TSalemancutBill::LineOfSale(id, l))
                    b.Lines.append(l);
            }
            // A salesman with no sales in the quarter gets no bill.
            if (b.Lines.isEmpty())
                continue;
            TSalemancutBill::SumLines(b);
            QString message;
            // An evaluation error fills message and a save error fills m_message; the non-empty
            // one is thrown.
            if (!TSalemancutBill::EvalCommission(used[man - 1], b, b.Cutfund, message) || !TSalemancutBill::Save(b, m_message))
                throw EqdError(message.isEmpty() ? m_message : message);
            ++bills;
        }
    }
    tr.Commit();
    return bills;
}

void TDemoWriter::Schedule(std::map<QDate, std::vector<TDue>>& dues, const QDate& day, const TDue& due)
{
    // 12% of credit bills are never settled.
    if (!m_settleRng.Chance(0.88))
        return;
    const QDate when = day.addDays(m_settleRng.Int(30, 90));
    // Due dates past DemoLastDay are dropped, so those bills stay open.
    if (when <= DemoLastDay())
        dues[when].push_back(due);
}

int TDemoWriter::Settle(const QDate& day)
{
    int written = 0;
    TRng& r = m_settleRng;
    // Their times come from the same stream, so the goods bills of a seed stay as they were.
    m_timeRng = &m_settleRng;
    // Sets m_timeRng back to m_rng when Settle returns or throws.
    struct TRestore {
        TRng*& Ptr;
        TRng* Was;
        ~TRestore() { Ptr = Was; }
    } restore{m_timeRng, &m_rng};
    // One bill class or the other, described by what differs.
    auto run = [&](std::map<QDate, std::vector<TDue>>& dues, auto bill, auto addLine, auto save) {
        const auto it = dues.find(day);
        if (it == dues.end())
            return;
        // Grouping by partner in a std::map gives one bill per partner in ascending id order, so
        // the draws stay the same for a seed.
        std::map<int, std::vector<TDue>> byPartner;
        for (const TDue& d : it->second)
            byPartner[d.Partner].push_back(d);
        // The day is removed before saving, so its dues are never settled twice.
        dues.erase(it);
        for (const auto& [partner, bills] : byPartner) {
            auto b = bill(partner);
            b.BizDate = day;
            b.BankId = r.Int(1, kBanks);
            b.HandmanId = r.Int(1, kEmployees);
            for (const TDue& d : bills) {
                double fund = d.Amount;
                double discount = 0;
                const double u = r.Unit();
                // 15% of dues take the discount branch (1234.56 pays 1230 and grants 4.56), 7% pay
                // only a part, and the rest pay in full.
                if (u < 0.15) {
                    // Rounded down to whole tens, the rest granted.
                    fund = std::floor(d.Amount / 10) * 10;
                    discount = RoundByFormat(d.Amount - fund, 2);
                } else if (u < 0.22) {
                    fund = RoundByFormat(d.Amount * (0.5 + 0.4 * r.Unit()), 2); // part now, the rest never
                }
                addLine(b, d, fund, discount);
            }
            // 8% of the bills also carry an advance of 100 to 2000, in hundreds.
            if (r.Chance(0.08))
                b.Prefund1 = 100 * r.Int(1, 20);
            if (!save(b))
                throw EqdError(m_message);
            ++written;
        }
    };
    // Each day, receipts are written before payments, which fixes the order of draws from
    // m_settleRng.
    run(
        m_dueSales,
        [](int partner) {
            RReceipt b;
            b.ClientId = partner;
            return b;
        },
        [](RReceipt& b, const TDue& d, double fund, double discount) {
            RReceiptdl l;
            l.SaleId = d.BillId;
            l.SaleCode = d.Code;
            l.dlRecFund = fund;
            l.dlDisFund = discount;
            b.Lines.append(l);
        },
        [this](RReceipt& b) { return TReceiptBill::Save(b, m_message); });
    run(
        m_dueBuys,
        [](int partner) {
            RPayment b;
            b.SupplierId = partner;
            return b;
        },
        [](RPayment& b, const TDue& d, double fund, double discount) {
            RPaymentdl l;
            l.BuyId = d.BillId;
            l.BuyCode = d.Code;
            l.dlPayFund = fund;
            l.dlDisFund = discount;
            b.Lines.append(l);
        },
        [this](RPayment& b) { return TPaymentBill::Save(b, m_message); });
    return written;
}

TDemoResult TDemoWriter::Run()
{
    TDatabase& db = Database();
    // Any goods or warehouse row counts as a non-empty database, and then nothing is written.
    if (db.Scalar(QStringLiteral("select count(*) from ware")).toInt() > 0 ||
        db.Scalar(QStringLiteral("select count(*) from warehouse")).toInt() > 0)
        throw EqdError(QStringLiteral("数据库中已有资料, 演示数据只能写入空数据库."));

    // Lives for the whole run, as does the stamp scope below.
    TStatementCacheScope cache(db);
    // Numbered by the bill's own month and stamped with its date, so that a seed always
    // gives the same database.
    QHash<QString, int> sequences;
    // Bill codes and times come from these two functions while the scope lives. Times fall between
    // 08:00 and 18:00 and are drawn through m_timeRng, so they use whichever stream the caller has
    // set.
    TBillStampScope stamp(TBillStamp{
        [&sequences](const QString& prefix, const QString&, const QDate& bizDate) -> QString {
            // Each prefix-plus-yyMM stem keeps its own counter, padded to four digits, so the
            // first bill of a month ends in 0001 and the twelfth in 0012.
            const QString stem = prefix + bizDate.toString(QStringLiteral("yyMM"));
            return stem + QStringLiteral("%1").arg(++sequences[stem], 4, 10, QChar(u'0'));
        },
        [this](const QDate& bizDate) -> QDateTime { return QDateTime(bizDate, QTime(8, 0)).addSecs(m_timeRng->Int(0, 10 * 3600)); }});

    TDemoResult result;
    {
        // Master data, accounts and opening balances are committed together before any bill.
        TTransaction tr(db);
        MasterData();
        MoneyItems();
        OpeningBalances(DemoFirstDay());
        tr.Commit();
    }

    const QDate first = DemoFirstDay();
    // An inclusive day count, which gives 1095 days for the demo range.
    const int days = int(first.daysTo(DemoLastDay())) + 1;
    double due = 0;
    std::int64_t lines = 0;
    std::int64_t reported = 0;
    int inChunk = 0;
    auto tr = std::make_unique<TTransaction>(db);
    // Stops once enough lines are written, so a small demo ends before DemoLastDay.
    for (int d = 0; d < days && lines < m_o.Lines; ++d) {
        const QDate day = first.addDays(d);
        // Money bills start only after the ten opening days.
        if (d >= 10)
            MoneyBills(day);
        // Spread what is left over the days that are left, at the line count per bill seen so far.
        const double perBill = result.Bills > 0 ? double(lines) / result.Bills : 10.0;
        // due accumulates fractional bills. At the start, 1000000 lines at 10 lines per bill over
        // 1095 days add about 91.3 bills; the lines-per-bill average is refreshed each day from
        // what has been written.
        due += double(m_o.Lines - lines) / perBill / double(days - d);
        // Fill the shelves during the first ten days; afterwards mostly sales.
        const bool opening = d < 10;
        // Settlements run before the day's goods bills and are counted apart from result.Bills.
        result.Settlements += Settle(day);
        // The last day takes whatever is left.
        while ((due >= 1 || d == days - 1) && lines < m_o.Lines) {
            // An attempt that writes nothing still uses up one due bill, so a day can end with
            // fewer bills.
            due -= 1;
            int written = 0;
            if (opening) {
                written = Purchase(day, false);
            } else {
                // After the opening days the mix is 28% purchases, 2% purchase returns, 60% sales,
                // 4% sale returns, 4% transfers and 2% counts.
                const double u = m_rng.Unit();
                if (u < 0.28)
                    written = Purchase(day, false);
                else if (u < 0.30)
                    written = Purchase(day, true);
                else if (u < 0.90)
                    written = Sale(day, false);
                else if (u < 0.94)
                    written = Sale(day, true);
                else if (u < 0.98)
                    written = Transfer(day);
                else
                    written = Count(day);
            }
            if (written == 0)
                continue;
            // About one other receivable or payable per 250 saved bills, drawn from m_otherRng so
            // the goods bills are unaffected.
            if (m_otherRng.Chance(0.004))
                OtherBill(day);
            lines += written;
            ++result.Bills;
            // Commits every 2000 bills, so no single transaction grows without limit.
            if (++inChunk >= 2000) {
                tr->Commit();
                tr = std::make_unique<TTransaction>(db);
                inChunk = 0;
            }
            // Reports at most once every max(1000, Lines/100) lines; a million lines report every
            // 10000.
            if (m_o.Progress && lines - reported >= std::max<std::int64_t>(1000, m_o.Lines / 100)) {
                reported = lines;
                m_o.Progress(lines, m_o.Lines);
            }
        }
    }
    // The last chunk is committed before Commissions opens its own transaction.
    tr->Commit();
    // Commission bills count as bills but add no lines.
    result.Bills += Commissions();
    if (m_o.Progress)
        m_o.Progress(lines, m_o.Lines);
    result.Lines = lines;
    // The first house with the most lines wins, and index 0 is skipped.
    result.BusiestHouse = int(std::max_element(m_rows.begin() + 1, m_rows.end()) - m_rows.begin());
    return result;
}
} // namespace

// Every demo bill, due date and month end falls within this fixed range.
QDate DemoFirstDay() { return QDate(2021, 1, 1); }
QDate DemoLastDay() { return QDate(2023, 12, 31); }

TDemoResult GenerateDemo(const TDemoOptions& options)
{
    if (options.Lines < 1 || options.Goods < 1)
        throw EqdError(QStringLiteral("演示数据的行数和货品数必须大于0."));
    TDemoWriter writer(options);
    TDemoResult result = writer.Run();
    // Carry-forwards run after the whole demo is written, outside the writer.
    if (options.CarryMonthly)
        result.CarryPoints = CarryDemoMonths();
    return result;
}

int CarryDemoMonths(const std::function<void(int total, int done)>& progress)
{
    const QDate lastCarry = TStockCarrier::LastCarryDate();
    QVector<QDate> ends;
    // Lists month ends from the first demo month onward, stopping once the next month's first day
    // passes DemoLastDay. With the range shown, that gives 35 ends, and the final month's end is
    // not among them.
    for (QDate month(DemoFirstDay().year(), DemoFirstDay().month(), 1); month.addMonths(1) <= DemoLastDay(); month = month.addMonths(1)) {
        const QDate end = month.addMonths(1).addDays(-1);
        // Months already carried, up to LastCarryDate, are skipped, so a later call only adds
        // newer months.
        if (!lastCarry.isValid() || end > lastCarry)
            ends.append(end);
    }
    for (int i = 0; i < ends.size(); ++i) {
        // Ends are carried oldest first, and progress receives the total and the number done.
        TStockCarrier().CarryForward(ends[i]);
        if (progress)
            progress(int(ends.size()), i + 1);
    }
    // The number of months carried, which is 0 when all were carried before.
    return int(ends.size());
}
