/*
 * Builds two report sets from the sales, purchase, income and expense tables: a profit summary
 * (TProfitSumset) and cost rates per goods category (TWareClassCostRateSet) or per goods item
 * (TWareCostRateSet). Each set owns a where-object whose fields are turned into SQL conditions
 * with TConditionText. Build empties the set and refills it from aggregate queries between
 * DisableControls and EnableControls. The cost-rate sets share TCostRateSet: ReadSaleFund sets
 * SaleFund and each Build sets TotalBuyFund before any row is appended, because SetRates divides
 * by both, and Finish publishes the total rate.
 */
#include "ProfitReport.h"

#include "bills/BillConditions.h"
#include "bills/BillCore.h"
#include "data/Numbers.h"
#include "inventory/StockSet.h"
#include "masterdata/CodeTree.h"

#include <QElapsedTimer>
#include <QHash>

#include <memory>

namespace {
// Adds a currency column to ds and returns the field, so constructors can keep it in a member.
TField* Money(TDataSet* ds, const QString& name, const QString& label)
{
    return ds->AddField(std::make_unique<TCurrencyField>(ds, name, true, label));
}

// Sums are kept to four places, as the stored costs are; the grid shows cents.
QVariant Amount(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(RoundByFormat(v.toDouble(), 4)); }

// "25.00" read back as a number: rates are stored as they are shown.
double Rate(double part, double whole) { return QString::number(part / whole * 100, 'f', 2).toDouble(); }

// Item name of the last row of a kind, which gathers amounts whose ItemId is null or not found in
// the item dictionary.
const QString kNoItem = QStringLiteral("(未指定项目)");
} // namespace

// ---- profit summary -----------------------------------------------------------------------------

TProfitWhere::TProfitWhere(QObject* owner) : TCustomWhere(owner)
{
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("开始日期"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    ClientIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), false, QStringLiteral("ClientId"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), false, QStringLiteral("HouseId"));
    SalemanIdFld = AddField(TFieldKind::Integer, QStringLiteral("SalemanId"), false, QStringLiteral("SalemanId"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("TypeId"));
    ClientNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientNameLkp"), 50, true, QStringLiteral("客户"));
    HouseNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseNameLkp"), 50, true, QStringLiteral("仓库"));
    SalemanNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SalemanNameLkp"), 50, true, QStringLiteral("业务员"));
    TypeNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("TypeNameLkp"), 20, true, QStringLiteral("类型"));
    // The dataset is created only after every condition field is declared; Clear then resets the
    // values.
    CreateDataSet();
    Clear();
}

TProfitSumset::TProfitSumset(QObject* owner) : TQdClientDataSet(owner), m_where(new TProfitWhere(this))
{
    TypeNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("TypeName"), 30, true, QStringLiteral("类别"));
    ItemNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ItemName"), 30, true, QStringLiteral("项目"));
    // Fund, Cost and Profit are added after the two text columns, so they come third to fifth in
    // the set.
    FundFld = Money(m_ds, QStringLiteral("Fund"), QStringLiteral("收入"));
    CostFld = Money(m_ds, QStringLiteral("Cost"), QStringLiteral("成本"));
    ProfitFld = Money(m_ds, QStringLiteral("Profit"), QStringLiteral("利润"));
    CreateDataSet();
}

void TProfitSumset::Build()
{
    QElapsedTimer timer;
    timer.start();
    TProfitWhere* w = m_where;
    TConditionText sales;
    // The sales condition uses the bill alias m and takes each id only when its field holds one;
    // income and expense rows ignore client, warehouse, saleman and type.
    sales.DateFrom(w->BeginDateFld, QStringLiteral("m.BizDate"));
    sales.DateTo(w->EndDateFld, QStringLiteral("m.BizDate"));
    sales.Id(w->ClientIdFld, QStringLiteral("m.ClientId=%1"));
    sales.Id(w->HouseIdFld, QStringLiteral("m.HouseId=%1"));
    sales.Id(w->SalemanIdFld, QStringLiteral("m.SalemanId=%1"));
    sales.Id(w->TypeIdFld, QStringLiteral("m.TypeId=%1"));
    // Income and expenses know only their dates.
    TConditionText dates;
    dates.DateFrom(w->BeginDateFld, QStringLiteral("BizDate"));
    dates.DateTo(w->EndDateFld, QStringLiteral("BizDate"));

    // Controls stay disabled through every append below and are enabled again only after First.
    m_ds->DisableControls();
    m_ds->EmptyDataSet();
    // Profit is Fund minus Cost with an empty value counted as 0, so income rows raise the total
    // profit and expense rows (amount in Cost) lower it.
    auto append = [this](const QString& type, const QString& item, const QVariant& fund, const QVariant& cost) {
        m_ds->Append();
        TypeNameFld->SetValue(type);
        ItemNameFld->SetValue(item);
        FundFld->SetValue(fund);
        CostFld->SetValue(cost);
        ProfitFld->SetValue(RoundByFormat(fund.toDouble() - cost.toDouble(), 4));
        m_ds->Post();
    };
    {
        // Type Sign turns returns into negative amounts. With no matching lines the sums are null
        // and stay empty, and the row still appears with a profit of 0.
        TQueryRows q = Database().Select(QStringLiteral("select sum(t.Sign*d.Fund) as Fund, sum(t.Sign*d.Cost) as Cost from sale m, saledl d, "
                                                        "saletype t where m.Id=d.MastId and m.TypeId=t.Id") +
                                             sales.Value(),
                                         sales.Params());
        QVariant fund, cost;
        if (q.next()) {
            fund = Amount(q.value(0));
            cost = Amount(q.value(1));
        }
        q.finish();
        append(QStringLiteral("销货"), QStringLiteral("小计"), fund, cost);
    }
    // Every item of the dictionary in its order, then what was booked without an item.
    auto items = [&](const QString& table, const QString& typeName, bool isIncome) {
        QHash<int, double> sums;
        bool hasOrphan = false;
        double orphan = 0;
        QList<int> known;
        {
            // The date condition uses bare BizDate because the income and expense tables are read
            // without an alias.
            TQueryRows q = Database().Select(
                QStringLiteral("select ItemId, sum(Fund) from %1%2 group by ItemId").arg(table, TCustomWhere::MakeWhere(dates.Value())),
                dates.Params());
            while (q.next()) {
                // A null ItemId never goes into sums; it only marks that a kNoItem row is needed.
                if (q.value(0).isNull()) {
                    hasOrphan = true;
                    orphan += q.value(1).toDouble();
                } else {
                    sums.insert(q.value(0).toInt(), q.value(1).toDouble());
                }
            }
        }
        TQueryRows q = Database().Select(QStringLiteral("select Id, Name from %1_item order by Id").arg(table));
        while (q.next()) {
            const int id = q.value(0).toInt();
            known << id;
            // An item with nothing booked gets an empty amount, not 0.
            const QVariant v = sums.contains(id) ? Amount(sums.value(id)) : QVariant();
            // Income goes into the Fund column and expenses into the Cost column, which fixes
            // their sign in Profit.
            append(typeName, q.value(1).toString(), isIncome ? v : QVariant(), isIncome ? QVariant() : v);
        }
        q.finish();
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            if (!known.contains(it.key())) {
                hasOrphan = true;
                orphan += it.value();
            }
        if (hasOrphan) {
            const QVariant v = Amount(orphan);
            append(typeName, kNoItem, isIncome ? v : QVariant(), isIncome ? QVariant() : v);
        }
    };
    items(QStringLiteral("fn_income"), QStringLiteral("其他收入"), true);
    items(QStringLiteral("fn_outlay"), QStringLiteral("费用开支"), false);
    m_ds->First();
    m_ds->EnableControls();
    // Time spent building the set, in milliseconds.
    LostTime = double(timer.elapsed());
}

// ---- cost rates ---------------------------------------------------------------------------------

TCostRateWhere::TCostRateWhere(QObject* owner) : TCustomWhere(owner)
{
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("开始日期"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), false, QStringLiteral("HouseId"));
    HouseNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseNameLkp"), 50, true, QStringLiteral("仓库"));
    BuymanIdFld = AddField(TFieldKind::Integer, QStringLiteral("BuymanId"), false, QStringLiteral("BuymanId"));
    BuymanNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BuymanNameLkp"), 50, true, QStringLiteral("采购员"));
    SalemanIdFld = AddField(TFieldKind::Integer, QStringLiteral("SalemanId"), false, QStringLiteral("SalemanId"));
    SalemanNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SalemanNameLkp"), 50, true, QStringLiteral("销售员"));
    WareClassIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareClassId"), 50, false, QStringLiteral("WareClassId"));
    WarecataNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarecataNameLkp"), 50, true, QStringLiteral("货品类别"));
    CreateDataSet();
    Clear();
}

// No columns are declared here. Each subclass calls DeclareRates and adds its own fields before
// CreateDataSet, so the column order differs between the two sets.
TCostRateSet::TCostRateSet(QObject* owner) : TQdClientDataSet(owner), m_where(new TCostRateWhere(this)) {}

void TCostRateSet::DeclareRates()
{
    BuyFundFld = Money(m_ds, QStringLiteral("BuyFund"), QStringLiteral("采购金额"));
    CostRateFld = AddField(TFieldKind::Float, QStringLiteral("CostRate"), false, QStringLiteral("成本率"));
    CostRateCalcFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("CostRateCalc"), 20, true, QStringLiteral("成本率(%)"));
    PercentFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Percent"), 20, true, QStringLiteral("比例(%)"));
    // Both rate texts end in '%' and are right-aligned to line up like numbers.
    CostRateCalcFld->RightAligned = true;
    PercentFld->RightAligned = true;
}

namespace {
// Adds the period and warehouse conditions on the bill alias m. Callers add the role conditions
// and ignore the returned text.
QString Common(TConditionText& t, const TCostRateWhere* w)
{
    t.DateFrom(w->BeginDateFld, QStringLiteral("m.BizDate"));
    t.DateTo(w->EndDateFld, QStringLiteral("m.BizDate"));
    t.Id(w->HouseIdFld, QStringLiteral("m.HouseId=%1"));
    return t.Value();
}
void NarrowToClass(TConditionText& t, const TCostRateWhere* w)
{
    // Limits alias w to goods whose category matches the chosen WareClassIdFld code, through a
    // subquery on wareclass.
    t.Prefix(w->WareClassIdFld, QStringLiteral("Code"), QStringLiteral("w.ClassId in (select Id from wareclass where %1)"));
}
} // namespace

void TCostRateSet::ReadSaleFund(bool goods)
{
    TConditionText t;
    Common(t, m_where);
    t.Id(m_where->SalemanIdFld, QStringLiteral("m.SalemanId=%1"));
    if (goods)
        NarrowToClass(t, m_where);
    // Sales amount is quantity × price signed by sale type, rounded to four places. An empty sum
    // reads as 0, which SetRates treats as "no sales".
    SaleFund = RoundByFormat(Database()
                                 .Scalar(QStringLiteral("select sum(t.Sign*d.Qty*d.Price) from sale m, saledl d, saletype t, ware w where "
                                                        "m.Id=d.MastId and m.TypeId=t.Id and d.WareId=w.Id") +
                                             t.Value(),
                                         t.Params())
                                 .toDouble(),
                             4);
}

// Works on the row being appended. The three rate fields are cleared first, so a row without sales
// or purchases leaves them empty instead of keeping earlier values.
void TCostRateSet::SetRates(double buyFund)
{
    BuyFundFld->SetValue(buyFund);
    CostRateFld->Clear();
    CostRateCalcFld->Clear();
    PercentFld->Clear();
    if (SaleFund != 0) {
        // Example: buyFund 250 and SaleFund 1000 give Rate 25.00, stored in CostRate and shown as
        // "25.00%". A zero rate keeps the text column empty.
        const double rate = Rate(buyFund, SaleFund);
        CostRateFld->SetValue(rate);
        if (rate != 0)
            CostRateCalcFld->SetValue(QString(QString::number(rate, 'f', 2) + u'%'));
    }
    if (TotalBuyFund != 0 && buyFund != 0)
        PercentFld->SetValue(QString(QString::number(buyFund / TotalBuyFund * 100, 'f', 2) + u'%'));
}

void TCostRateSet::Finish(qint64 elapsedMs)
{
    // Same ratio as CostRate but over all purchases, e.g. 600 of 2400 sales gives "25.00%".
    TotalCostRate = SaleFund != 0 ? QString::number(TotalBuyFund / SaleFund * 100, 'f', 2) + u'%' : QString();
    m_ds->First();
    m_ds->EnableControls();
    LostTime = double(elapsedMs);
}

TWareClassCostRateSet::TWareClassCostRateSet(QObject* owner) : TCostRateSet(owner)
{
    DeclareRates();
    WareClassIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareClassId"), 50, false, QStringLiteral("类别编码"));
    WareClassPathFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareClassPath"), 50, true, QStringLiteral("货品类别"));
    CreateDataSet();
}

void TWareClassCostRateSet::Build()
{
    QElapsedTimer timer;
    timer.start();
    // Sales are not narrowed by category here, so every row's CostRate compares its purchases with
    // all sales of the period.
    ReadSaleFund(false);
    TConditionText t;
    Common(t, m_where);
    t.Id(m_where->BuymanIdFld, QStringLiteral("m.BuymanId=%1"));
    QVector<QPair<QString, double>> buys; // category code (empty: none), amount
    TotalBuyFund = 0;
    {
        // Left joins keep purchase lines whose goods have no category. Their null code reads back
        // as an empty string and lands in the "未归类" row.
        TQueryRows q = Database().Select(QStringLiteral("select a.Code as CataCode, sum(t.Sign*d.Qty*d.Price) from buydl d left join buy m on "
                                                        "d.MastId=m.Id left join buytype t on t.Id=m.TypeId left join ware w on w.Id=d.WareId "
                                                        "left join wareclass a on a.Id=w.ClassId where 1=1") +
                                             t.Value() + QStringLiteral(" group by a.Code"),
                                         t.Params());
        while (q.next()) {
            buys.append({q.value(0).toString(), q.value(1).toDouble()});
            // TotalBuyFund covers every category, since this condition has no category narrowing,
            // so Percent is a share of all purchases in the period.
            TotalBuyFund += q.value(1).toDouble();
        }
    }
    TotalBuyFund = RoundByFormat(TotalBuyFund, 4);
    // A code gathers its own purchases and those of every code starting with it, e.g. buys {"01":
    // 100, "0102": 50, "02": 30} give "01" = 150. An empty code gathers only the uncategorized
    // amount.
    auto sumUnder = [&](const QString& code) {
        double s = 0;
        for (const auto& [c, v] : buys)
            if (code.isEmpty() ? c.isEmpty() : c.startsWith(code))
                s += v;
        return RoundByFormat(s, 4);
    };

    TCodeTree tree(CataTreeKind());
    tree.LoadFromDatabase(TCodeTree::TLoad::Edit);
    const QString chosen = m_where->WareClassIdFld->AsString().trimmed();
    QList<TCodeTree::Node*> nodes;
    // Pseudo nodes and nodes without a code are skipped. Rows follow the order of tree.Nodes().
    for (TCodeTree::Node* n : tree.Nodes())
        if (!n->Pseudo && !n->Row.Code.isEmpty() && (chosen.isEmpty() || n->Row.Code.startsWith(chosen)))
            nodes << n;

    m_ds->DisableControls();
    m_ds->EmptyDataSet();
    int position = 0;
    for (TCodeTree::Node* n : nodes) {
        m_ds->Append();
        WareClassIdFld->SetValue(n->Row.Code);
        WareClassPathFld->SetValue(TCodeTree::TreePath(n));
        SetRates(sumUnder(n->Row.Code));
        m_ds->Post();
        Progress(int(nodes.size()), ++position);
    }
    // The uncategorized row is added only when no category is chosen, and its category code stays
    // empty.
    if (chosen.isEmpty()) {
        m_ds->Append();
        WareClassPathFld->SetValue(QStringLiteral("未归类"));
        SetRates(sumUnder(QString()));
        m_ds->Post();
    }
    Finish(timer.elapsed());
}

TWareCostRateSet::TWareCostRateSet(QObject* owner) : TCostRateSet(owner)
{
    // The eleven goods fields are declared first, so they hold field indexes 0 to 10 that Build
    // copies into by position, with the ware Id at 0.
    DeclareGoods(*this, WareIdFld, WareLookIdFld, WareCodeFld, WareNameFld, WarePartNoFld, WareBrandFld, WarePackageFld, WareUnitFld,
                 WareBarCodeFld, WareMinQtyFld, WareMaxQtyFld);
    DeclareRates();
    CreateDataSet();
}

void TWareCostRateSet::Build()
{
    QElapsedTimer timer;
    timer.start();
    // Unlike the category report, sales, purchases and the goods list are all narrowed to the
    // chosen category, so Percent is a share of that category's purchases.
    ReadSaleFund(true);
    TConditionText t;
    Common(t, m_where);
    t.Id(m_where->BuymanIdFld, QStringLiteral("m.BuymanId=%1"));
    NarrowToClass(t, m_where);
    QHash<int, double> buys;
    TotalBuyFund = 0;
    {
        TQueryRows q = Database().Select(QStringLiteral("select d.WareId, sum(t.Sign*d.Qty*d.Price) from buy m, buydl d, buytype t, ware w where "
                                                        "m.Id=d.MastId and m.TypeId=t.Id and d.WareId=w.Id") +
                                             t.Value() + QStringLiteral(" group by d.WareId"),
                                         t.Params());
        while (q.next()) {
            buys.insert(q.value(0).toInt(), q.value(1).toDouble());
            TotalBuyFund += q.value(1).toDouble();
        }
    }
    TotalBuyFund = RoundByFormat(TotalBuyFund, 4);

    TConditionText goods;
    goods.Prefix(m_where->WareClassIdFld, QStringLiteral("c.Code"));
    // All goods rows are read before the set is emptied and controls disabled.
    std::vector<QVector<QVariant>> rows;
    {
        TQueryRows q = Database().Select(GoodsColumnsSql() + TCustomWhere::MakeWhere(goods.Value()) + QStringLiteral(" order by w.Id"),
                                         goods.Params());
        while (q.next())
            rows.push_back(GoodsRow(q, m_ds));
    }
    m_ds->DisableControls();
    m_ds->EmptyDataSet();
    int position = 0;
    for (const QVector<QVariant>& r : rows) {
        m_ds->Append();
        for (int i = 0; i < 11; ++i)
            m_ds->Field(i)->SetValue(r[i]);
        // A goods item with no purchases gets BuyFund 0, an empty Percent and, when there are
        // sales, a CostRate of 0 with no rate text.
        SetRates(RoundByFormat(buys.value(r[0].toInt(), 0.0), 4));
        m_ds->Post();
        // Progress is reported every 200 rows and once more at the last row.
        if (++position % 200 == 0 || position == int(rows.size()))
            Progress(int(rows.size()), position);
    }
    Finish(timer.elapsed());
}
