#include "StockBook.h"

#include "CostCalc.h"
#include "StockSet.h"
#include "bills/BillConditions.h"
#include "bills/BillCore.h"
#include "core/AppInfo.h"
#include "data/Numbers.h"

#include <QElapsedTimer>
#include <QSqlQuery>

#include <array>
#include <cmath>

namespace {
TField* Money(TDataSet* ds, const QString& name, const QString& label)
{
    return ds->AddField(std::make_unique<TCurrencyField>(ds, name, true, label));
}

// Empty cells for nothing: a quantity of 0, money of 0 after rounding to cents.
QVariant QtyCell(double v)
{
    const double q = RoundQty(v);
    return q == 0 ? QVariant() : QVariant(q);
}
QVariant MoneyCell(double v)
{
    const double m = RoundMoney(v);
    return m == 0 ? QVariant() : QVariant(m);
}
} // namespace

// ---- TStockBook -----------------------------------------------------------------------------------

TStockBook::TStockBook(QObject* owner) : TQdClientDataSet(owner)
{
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), true, QStringLiteral("日期"));
    BriefFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Brief"), 50, true, QStringLiteral("摘要"));
    InQtyFld = AddField(TFieldKind::Float, QStringLiteral("InQty"), true, QStringLiteral("收入|数量"));
    InPriceFld = AddField(TFieldKind::Float, QStringLiteral("InPrice"), true, QStringLiteral("收入|单价"));
    InFundFld = Money(m_ds, QStringLiteral("InFund"), QStringLiteral("收入|金额"));
    CostPriceFld = AddField(TFieldKind::Float, QStringLiteral("CostPrice"), true, QStringLiteral("成本价"));
    CostFundFld = Money(m_ds, QStringLiteral("CostFund"), QStringLiteral("成本额"));
    OutQtyFld = AddField(TFieldKind::Float, QStringLiteral("OutQty"), true, QStringLiteral("发出|数量"));
    OutPriceFld = AddField(TFieldKind::Float, QStringLiteral("OutPrice"), true, QStringLiteral("发出|单价"));
    OutFundFld = Money(m_ds, QStringLiteral("OutFund"), QStringLiteral("发出|金额"));
    StockQtyFld = AddField(TFieldKind::Float, QStringLiteral("StockQty"), true, QStringLiteral("结存|数量"));
    StockPriceFld = AddField(TFieldKind::Float, QStringLiteral("StockPrice"), true, QStringLiteral("结存|单价"));
    StockFundFld = Money(m_ds, QStringLiteral("StockFund"), QStringLiteral("结存|金额"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("编号"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("单号"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("类型"));
    CreateDataSet();
}

void TStockBook::Build(int houseId, int wareId, const QDate& endDate, const QDate& beginDate)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<QVector<QVariant>> rows;
    // A plain statement: one round trip to a server where a prepared one takes three.
    const QVariant costId = Database().Scalar(QStringLiteral("select CostId from ware where Id=%1").arg(wareId));
    if (!costId.isValid()) {
        m_ds->Load(std::move(rows));
        LostTime = double(timer.nsecsElapsed()) / 1e6;
        return;
    }
    // Replayed from a carry point before the begin date, so that a period lying before later
    // carry points still shows its own movements.
    TCostCalc calc;
    calc.InoutSet().WithBillCodes = true;
    calc.LoadPeriodMoves(houseId, wareId, beginDate, endDate);

    const int priceDecimals = GlobalOptions().PriceDecimals;
    const int begin = DateToDay(beginDate);
    const int fields = m_ds->FieldCount();
    QVector<QVariant> opening; // the balance before the begin date
    calc.OnCostOut = [&](const RWareInout& r) {
        QVector<QVariant> row(fields);
        row[BizDateFld->Index()] = r.BizDate.isValid() ? QVariant(r.BizDate) : QVariant();
        row[StockQtyFld->Index()] = r.BalQty;
        row[StockPriceFld->Index()] = r.BalPrice;
        row[StockFundFld->Index()] = r.BalFund;
        // Carried rows have no date and come before any date.
        if (beginDate.isValid() && DateToDay(r.BizDate) < begin) {
            row[BriefFld->Index()] = QStringLiteral("期初结存");
            row[TypeIdFld->Index()] = -1;
            opening = std::move(row);
            return true;
        }
        row[BriefFld->Index()] = r.Brief;
        if (r.Qty > 0) {
            row[InQtyFld->Index()] = r.Qty;
            row[InPriceFld->Index()] = r.Price;
            row[InFundFld->Index()] = r.Fund;
        } else {
            row[OutQtyFld->Index()] = std::fabs(r.Qty);
            row[OutPriceFld->Index()] = r.Price;
            // A count loss keeps its amount negative; the issue column shows its size.
            row[OutFundFld->Index()] = std::fabs(r.Fund);
        }
        if (r.IsSale) {
            row[CostFundFld->Index()] = r.Cost;
            if (r.Qty != 0)
                row[CostPriceFld->Index()] = RoundByFormat(r.Cost / std::fabs(r.Qty), priceDecimals);
        }
        row[BillIdFld->Index()] = r.BillId;
        row[TypeIdFld->Index()] = r.BillType;
        row[BillCodeFld->Index()] = r.BillCode.isEmpty() ? QVariant() : QVariant(r.BillCode);
        if (!opening.isEmpty()) {
            rows.push_back(std::move(opening));
            opening.clear();
        }
        rows.push_back(std::move(row));
        return true;
    };
    calc.CalcWare(houseId, wareId, costId.toInt());
    if (!opening.isEmpty())
        rows.push_back(std::move(opening));
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}

// ---- TWareIosumWhere ------------------------------------------------------------------------------

TWareIosumWhere::TWareIosumWhere(QObject* owner) : TCustomWhere(owner)
{
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), true, QStringLiteral("仓库"));
    HouseNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseNameLkp"), 50, true, QStringLiteral("仓库"));
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("起始"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止"));
    WareCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 50, true, QStringLiteral("货号"));
    WareClassIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareClassId"), 50, true, QStringLiteral("类别"));
    WarecataNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarecataNameLkp"), 50, true, QStringLiteral("类别"));
    WareLookIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookId"), 50, true, QStringLiteral("助查码"));
    WareNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 50, true, WareNameCaption());
    WarePartNoFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePartNo"), 50, true, WarePartNoCaption());
    // Printed conditions name the warehouse and category, not their id and path code.
    HouseIdFld->Visible = false;
    WareClassIdFld->Visible = false;
    CreateDataSet();
    Clear();
}

// ---- TStockIoSums -------------------------------------------------------------------------------

TStockIoSums::TStockIoSums(QObject* owner) : TStockIoSums(false, owner) {}

TStockIoSums::TStockIoSums(bool byType, QObject* owner) : TQdClientDataSet(owner), m_byType(byType), m_where(new TWareIosumWhere(this))
{
    Declare(byType);
}

void TStockIoSums::Declare(bool byType)
{
    DeclareGoods(*this, WareIdFld, WareLookIdFld, WareCodeFld, WareNameFld, WarePartNoFld, WareBrandFld, WarePackageFld, WareUnitFld,
                 WareBarCodeFld, WareMinQtyFld, WareMaxQtyFld);
    StockAFld = AddField(TFieldKind::Float, QStringLiteral("StockA"), true, QStringLiteral("期初结存|数量"));
    FundAFld = Money(m_ds, QStringLiteral("FundA"), QStringLiteral("期初结存|金额"));
    const QString in = byType ? QStringLiteral("本期购入") : QStringLiteral("本期收入");
    InQtyFld = AddField(TFieldKind::Float, QStringLiteral("InQty"), true, in + QStringLiteral("|数量"));
    InFundFld = Money(m_ds, QStringLiteral("InFund"), in + QStringLiteral("|金额"));
    OutQtyFld = AddField(TFieldKind::Float, QStringLiteral("OutQty"), true, QStringLiteral("本期发出|数量"));
    OutFundFld = Money(m_ds, QStringLiteral("OutFund"), QStringLiteral("本期发出|金额"));
    if (byType) {
        MoveInQtyFld = AddField(TFieldKind::Float, QStringLiteral("MoveInQty"), true, QStringLiteral("本期拨入|数量"));
        MoveInFundFld = Money(m_ds, QStringLiteral("MoveInFund"), QStringLiteral("本期拨入|金额"));
        MoveOutQtyFld = AddField(TFieldKind::Float, QStringLiteral("MoveOutQty"), true, QStringLiteral("本期拨出|数量"));
        MoveOutFundFld = Money(m_ds, QStringLiteral("MoveOutFund"), QStringLiteral("本期拨出|金额"));
        RegulatedInQtyFld = AddField(TFieldKind::Float, QStringLiteral("RegulatedInQty"), true, QStringLiteral("本期盘盈|数量"));
        RegulatedInFundFld = Money(m_ds, QStringLiteral("RegulatedInFund"), QStringLiteral("本期盘盈|金额"));
        RegulatedOutQtyFld = AddField(TFieldKind::Float, QStringLiteral("RegulatedOutQty"), true, QStringLiteral("本期盘亏|数量"));
        RegulatedOutFundFld = Money(m_ds, QStringLiteral("RegulatedOutFund"), QStringLiteral("本期盘亏|金额"));
    }
    StockZFld = AddField(TFieldKind::Float, QStringLiteral("StockZ"), true, QStringLiteral("期末结存|数量"));
    FundZFld = Money(m_ds, QStringLiteral("FundZ"), QStringLiteral("期末结存|金额"));
    PingHengFld = AddField(TFieldKind::Float, QStringLiteral("PingHeng"), true, QStringLiteral("平衡"));
    CreateDataSet();
}

QList<TField*> TStockIoSums::PeriodQtyFields() const
{
    if (!m_byType)
        return {InQtyFld, OutQtyFld};
    return {InQtyFld, OutQtyFld, MoveInQtyFld, MoveOutQtyFld, RegulatedInQtyFld, RegulatedOutQtyFld};
}

void TStockIoSums::HideIdle(bool on)
{
    // Zero quantities are empty cells.
    QStringList terms;
    for (const TField* f : PeriodQtyFields())
        terms << f->FieldName() + QStringLiteral(" is not null");
    m_ds->SetFilterText(on ? terms.join(QStringLiteral(" or ")) : QString());
    m_ds->SetFiltered(on);
}

namespace {
// The six movement types of the period (purchases, sales, transfers in, transfers out, count
// gains, count losses), each summed in its own direction: a receipt type positive when goods
// came in, an issue type positive when goods went out. A period whose returns exceed its sales
// gives a negative issue here; the plain summary and every balance use these signed nets.
struct TPeriodSums {
    std::array<double, 6> Qty{};
    std::array<double, 6> Fund{};
};

// The period's rows are among the replay's (it starts before the begin date), so they are
// summed there: the same figures as summing the bill lines in the database, without reading
// them a second time.
TPeriodSums SumPeriod(const TWareInoutSet& set, std::span<const TMoveRow> rows, int beginDay)
{
    TPeriodSums s;
    for (const TMoveRow& r : rows) {
        if (r.Day == 0 || r.Day < beginDay)
            continue;
        size_t k;
        double qty, fund;
        switch (r.BillType) {
        case MoveKind::Buy: // t.Sign*Qty in, t.Sign*Fund
            k = 0, qty = r.Qty, fund = set.TypeSign(r) * r.Fund;
            break;
        case MoveKind::Sale: // -t.Sign*Qty in the replay: t.Sign*Qty out
            k = 1, qty = -r.Qty, fund = set.TypeSign(r) * r.Fund;
            break;
        case MoveKind::Move: // the receiving side has Ord 0, the issuing side 1
            if (r.Ord == 0)
                k = 2, qty = r.Qty, fund = r.Fund;
            else
                k = 3, qty = -r.Qty, fund = r.Fund;
            break;
        case MoveKind::Regulate:
            if (r.Qty > 0)
                k = 4, qty = r.Qty, fund = r.Fund;
            else
                k = 5, qty = -r.Qty, fund = -r.Fund;
            break;
        default:
            continue;
        }
        s.Qty[k] += qty;
        s.Fund[k] += fund;
    }
    return s;
}
} // namespace

void TStockIoSums::Calculate()
{
    QElapsedTimer timer;
    timer.start();
    m_where->PostEdits();
    const int houseId = m_where->HouseIdFld->AsInteger();
    const QDate beginDate = m_where->BeginDateFld->IsNull() ? QDate() : m_where->BeginDateFld->AsDate();
    const QDate endDate = m_where->EndDateFld->IsNull() ? QDate() : m_where->EndDateFld->AsDate();

    // One load serves both balances and the period: the closing balance replays every row,
    // the opening one the rows up to the day before the begin date.
    TCostCalc calc;
    calc.LoadPeriodMoves(houseId, 0, beginDate, endDate);
    const int beginDay = DateToDay(beginDate);

    TConditionText conditions;
    NarrowGoods(conditions, m_where->WareClassIdFld, m_where->WareLookIdFld, m_where->WareNameFld, m_where->WarePartNoFld,
                m_where->WareCodeFld);
    struct Goods {
        QVector<QVariant> Row;
        int Id;
        int CostId;
    };
    std::vector<Goods> goods;
    {
        TQueryRows q = Database().Select(GoodsColumnsSql() + TCustomWhere::MakeWhere(conditions.Value()) + QStringLiteral(" order by w.Id"),
                                        conditions.Params());
        while (q.next())
            goods.push_back({GoodsRow(q, m_ds), q.value(0).toInt(), q.value(11).toInt()});
    }

    std::vector<QVector<QVariant>> rows;
    rows.reserve(goods.size());
    const int count = int(goods.size());
    for (int i = 0; i < count; ++i) {
        Goods& g = goods[size_t(i)];
        QVector<QVariant>& row = g.Row;
        double qtyA = 0, fundA = 0;
        if (beginDate.isValid()) {
            calc.CalcWare(houseId, g.Id, g.CostId, beginDate.addDays(-1));
            qtyA = calc.FinalQty();
            fundA = RoundMoney(calc.FinalFund());
        }
        calc.CalcWare(houseId, g.Id, g.CostId);
        const double qtyZ = calc.FinalQty();
        const double fundZ = RoundMoney(calc.FinalFund());
        const TPeriodSums s = SumPeriod(calc.InoutSet(), calc.InoutSet().Rows(houseId, g.Id), beginDay);
        std::array<double, 6> fund{};
        for (size_t k = 0; k < 6; ++k)
            fund[k] = RoundMoney(s.Fund[k]);
        row[StockAFld->Index()] = QtyCell(qtyA);
        row[FundAFld->Index()] = MoneyCell(fundA);
        if (m_byType) {
            // Each type shows the size of its net: returns beyond the sales show as a positive
            // issue, as the type columns have no direction of their own.
            const TField* qtyFields[6] = {InQtyFld, OutQtyFld, MoveInQtyFld, MoveOutQtyFld, RegulatedInQtyFld, RegulatedOutQtyFld};
            const TField* fundFields[6] = {InFundFld, OutFundFld, MoveInFundFld, MoveOutFundFld, RegulatedInFundFld, RegulatedOutFundFld};
            for (size_t k = 0; k < 6; ++k) {
                row[qtyFields[k]->Index()] = QtyCell(std::fabs(s.Qty[k]));
                row[fundFields[k]->Index()] = MoneyCell(std::fabs(fund[k]));
            }
        } else {
            row[InQtyFld->Index()] = QtyCell(s.Qty[0] + s.Qty[2] + s.Qty[4]);
            row[InFundFld->Index()] = MoneyCell(fund[0] + fund[2] + fund[4]);
            row[OutQtyFld->Index()] = QtyCell(s.Qty[1] + s.Qty[3] + s.Qty[5]);
            row[OutFundFld->Index()] = MoneyCell(fund[1] + fund[3] + fund[5]);
        }
        const double inFund = fund[0] + fund[2] + fund[4];
        const double outFund = fund[1] + fund[3] + fund[5];
        row[StockZFld->Index()] = QtyCell(qtyZ);
        row[FundZFld->Index()] = MoneyCell(fundZ);
        // From the signed nets: a net return is no difference in the balance.
        const double pingHeng = RoundHalfEven(fundZ - (fundA + inFund - outFund), 4);
        row[PingHengFld->Index()] = pingHeng == 0 ? QVariant() : QVariant(pingHeng);
        rows.push_back(std::move(row));
        Progress(count, i + 1);
    }
    calc.InoutSet().Clear();
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}

// ---- TStockIoTypeSums -----------------------------------------------------------------------------

TStockIoTypeSums::TStockIoTypeSums(QObject* owner) : TStockIoSums(true, owner) {}
