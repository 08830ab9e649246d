/*
 * Builds three stock reports: a costed stock list for one warehouse, a list of goods outside their
 * stock limits, and uncosted quantity and value totals per goods item. The three share
 * DeclareGoods, kGoodsColumns and GoodsRow, so every report's first eleven columns line up with
 * the first eleven query columns. TStockSet::Calculate reads its conditions from its TStockWhere,
 * runs one TCostCalc over the warehouse's movements and costs each narrowed goods item in turn.
 * TStockWarning instead uses TWareCalc_, which sums bill lines in SQL and indexes them by goods
 * item before any Totals call.
 */
#include "StockSet.h"

#include "CostCalc.h"
#include "bills/BillConditions.h"
#include "bills/BillCore.h"
#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/Numbers.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

void DeclareGoods(TQdClientDataSet& set, TField*& id, TField*& lookId, TField*& code, TField*& name, TField*& partNo, TField*& brand,
                  TField*& package, TField*& unit, TField*& barcode, TField*& minQty, TField*& maxQty)
{
    // The declaration order here sets the field indexes that GoodsRow relies on: field i must
    // match query column i for i from 0 to 10.
    id = set.AddField(TFieldKind::Integer, QStringLiteral("WareId"), false, QStringLiteral("WareId"));
    lookId = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookId"), 20, true, QStringLiteral("助查码"));
    code = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 30, true, QStringLiteral("货号"));
    name = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 30, true, WareNameCaption());
    partNo = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePartNo"), 200, true, WarePartNoCaption());
    brand = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareBrand"), 30, true, WareBrandCaption());
    package = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePackage"), 20, true, WarePackageCaption());
    unit = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareUnit"), 10, true, QStringLiteral("单位"));
    barcode = set.AddFieldDef(TFieldKind::WideString, QStringLiteral("WareBarCode"), 20, true, QStringLiteral("条形码"));
    minQty = set.AddField(TFieldKind::Float, QStringLiteral("WareMinQty"), true, QStringLiteral("库存下限"));
    maxQty = set.AddField(TFieldKind::Float, QStringLiteral("WareMaxQty"), true, QStringLiteral("库存上限"));
}

// CostId comes twelfth, at index 11, after the eleven goods columns. GoodsRow never copies it;
// TStockSet::Calculate reads it separately for the costing.
const QString kGoodsColumns = QStringLiteral(
    "select w.Id, w.LookId, w.Code, w.Name, w.PartNo, w.Brand, w.Package, w.[Unit], w.Barcode, w.MinQty, w.MaxQty, w.CostId "
    "from (ware w left join wareclass c on w.ClassId=c.Id)");
const QString kGoodsOrder = QStringLiteral(" order by w.ClassId, w.Name, w.PartNo, w.Brand, w.Package, w.[Unit], w.Id");

QString GoodsColumnsSql() { return kGoodsColumns; }

// Each condition is added only when its field holds a value, as far as TConditionText decides. The
// category matches by code prefix, so a category also takes in the categories below it. The other
// four match by containment.
void NarrowGoods(TConditionText& conditions, const TField* cataCode, const TField* lookId, const TField* name, const TField* partNo,
                 const TField* code)
{
    conditions.Prefix(cataCode, QStringLiteral("c.Code"));
    conditions.Contains(lookId, {QStringLiteral("w.LookId")});
    conditions.Contains(name, {QStringLiteral("w.Name")});
    conditions.Contains(partNo, {QStringLiteral("w.PartNo")});
    conditions.Contains(code, {QStringLiteral("w.Code")});
}

// The row is sized to every field of the set, but only the first eleven get values here. The
// report fields after them stay empty until the caller fills them.
QVector<QVariant> GoodsRow(const TQueryRows& q, const TDataSet* ds)
{
    QVector<QVariant> row(ds->FieldCount());
    for (int i = 0; i < 11; ++i)
        row[i] = ds->Field(i)->Normalize(q.value(i));
    return row;
}

// ---- TStockWhere ------------------------------------------------------------------------------

TStockWhere::TStockWhere(QObject* owner) : TCustomWhere(owner)
{
    WareIdFld = AddField(TFieldKind::Integer, QStringLiteral("WareId"), true, QStringLiteral("WareId"));
    WareCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCode"), 50, true, QStringLiteral("货号"));
    WarecataCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarecataCode"), 50, true, QStringLiteral("类别"));
    WareLookIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookId"), 50, true, QStringLiteral("助查码"));
    WareNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareName"), 50, true, WareNameCaption());
    WarePartNoFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarePartNo"), 50, true, WarePartNoCaption());
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), true, QStringLiteral("仓库"));
    SortStringFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SortString"), 250, true, QStringLiteral("排序"));
    HouseNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseNameLkp"), 50, true, QStringLiteral("仓库"));
    WarecataNameLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WarecataNameLkp"), 50, true, QStringLiteral("类别"));
    SortCaptionLkpFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SortCaptionLkp"), 250, true, QStringLiteral("排序"));
    // A printed list names its conditions, not their ids and field names.
    for (TField* f : {WareIdFld, WarecataCodeFld, HouseIdFld, SortStringFld})
        f->Visible = false;
    // The fields must all be declared before CreateDataSet builds the record. Clear then leaves
    // every condition empty, so an unfilled window narrows nothing.
    CreateDataSet();
    Clear();
}

// ---- TStockSet --------------------------------------------------------------------------------

TStockSet::TStockSet(QObject* owner) : TQdClientDataSet(owner), m_where(new TStockWhere(this))
{
    DeclareGoods(*this, WareIdFld, WareLookIdFld, WareCodeFld, WareNameFld, WarePartNoFld, WareBrandFld, WarePackageFld, WareUnitFld,
                 WareBarCodeFld, WareMinQtyFld, WareMaxQtyFld);
    StockQtyFld = AddField(TFieldKind::Float, QStringLiteral("StockQty"), true, QStringLiteral("库存"));
    AvgPriceFld = AddField(TFieldKind::Float, QStringLiteral("AvgPrice"), true, QStringLiteral("成本价"));
    // Added through m_ds as a currency field rather than a plain float, so the value column is
    // held and shown as money.
    CostFundFld = m_ds->AddField(std::make_unique<TCurrencyField>(m_ds, QStringLiteral("CostFund"), true, QStringLiteral("金额")));
    CreateDataSet();
}

// Steps run in a fixed order. Conditions are posted, all movements of the warehouse are loaded
// once, and the goods are selected in the query's order. Each goods item is then costed against
// the loaded movements, and only at the end are the rows sorted by the list's own sort and loaded.
void TStockSet::Calculate()
{
    QElapsedTimer timer;
    timer.start();
    // Operators without the cost right still get the quantities, but the unit cost and value
    // columns are hidden.
    const bool seeCost = HasRight(CurrentOperator(), Rights::SeeCost);
    AvgPriceFld->Visible = seeCost;
    CostFundFld->Visible = seeCost;

    // Posting first makes an edit still open in the condition window count in this run.
    m_where->PostEdits();
    const int houseId = m_where->HouseIdFld->AsInteger();
    // An empty end date becomes an invalid QDate, which LoadHouseMoves is given to mean the whole
    // history.
    const QDate endDate = m_where->EndDateFld->IsNull() ? QDate() : m_where->EndDateFld->AsDate();

    TCostCalc calc;
    calc.LoadHouseMoves(houseId, endDate);

    TConditionText conditions;
    if (!m_where->WareIdFld->IsNull())
        conditions.Add(QStringLiteral("w.Id=%1").arg(m_where->WareIdFld->AsInteger()));
    NarrowGoods(conditions, m_where->WarecataCodeFld, m_where->WareLookIdFld, m_where->WareNameFld, m_where->WarePartNoFld,
                m_where->WareCodeFld);

    struct Goods {
        QVector<QVariant> Row;
        int Id;
        int CostId;
    };
    std::vector<Goods> goods;
    {
        // The goods query only narrows and gives a stable order; the order the user sees is
        // applied later through SetSort.
        TQueryRows q = Database().Select(kGoodsColumns + TCustomWhere::MakeWhere(conditions.Value()) + kGoodsOrder, conditions.Params());
        while (q.next())
            goods.push_back({GoodsRow(q, m_ds), q.value(0).toInt(), q.value(11).toInt()});
    }
    const int priceDecimals = GlobalOptions().PriceDecimals;
    std::vector<QVector<QVariant>> rows;
    rows.reserve(goods.size());
    const int count = int(goods.size());
    for (int i = 0; i < count; ++i) {
        Goods& g = goods[size_t(i)];
        // CalcWare works on the movements loaded above. FinalQty, FinalPrice and FinalFund are
        // read straight after it, so they describe this goods item only.
        calc.CalcWare(houseId, g.Id, g.CostId);
        g.Row[StockQtyFld->Index()] = calc.FinalQty();
        // Only the unit price is rounded, to the price decimals of the global options. Quantity
        // and value are stored as the calculation returns them.
        g.Row[AvgPriceFld->Index()] = RoundByFormat(calc.FinalPrice(), priceDecimals);
        g.Row[CostFundFld->Index()] = calc.FinalFund();
        rows.push_back(std::move(g.Row));
        // Progress gets the total and the count done so far, for example (250, 1) after the first
        // of 250 goods.
        Progress(count, i + 1);
    }
    // The movements are no longer needed once every goods item is costed.
    calc.InoutSet().Clear();
    m_ds->SetSort(SortText(m_where->SortStringFld->AsString()));
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
    // LostTime holds milliseconds (nanoseconds / 1e6), and ElapsedSeconds divides it by 1000.
    LostTime = double(timer.nsecsElapsed()) / 1e6;
}

void TStockSet::HideZero(bool on)
{
    // A filter on StockQty <> 0 drops only rows that are exactly zero. Negative and positive stock
    // both stay, and turning the filter off clears its text.
    m_ds->SetFilterText(on ? StockQtyFld->FieldName() + QStringLiteral(" <> 0") : QString());
    m_ds->SetFiltered(on);
}

// Example: "w.[Code] desc, Name, code" gives "WareCode DESC,WareName". In the first part the word
// DESC is split off, w. and the brackets are stripped, and "code" maps to WareCode. "Name" maps to
// WareName. The second "code" names a field already taken, so it is dropped.
QString TStockSet::SortText(const QString& sortString) const
{
    // The goods table's names of the list's goods columns.
    static const QHash<QString, QString> kGoodsNames{
        {QStringLiteral("id"), QStringLiteral("WareId")},           {QStringLiteral("lookid"), QStringLiteral("WareLookId")},
        {QStringLiteral("code"), QStringLiteral("WareCode")},       {QStringLiteral("name"), QStringLiteral("WareName")},
        {QStringLiteral("partno"), QStringLiteral("WarePartNo")},   {QStringLiteral("brand"), QStringLiteral("WareBrand")},
        {QStringLiteral("package"), QStringLiteral("WarePackage")}, {QStringLiteral("unit"), QStringLiteral("WareUnit")},
        {QStringLiteral("barcode"), QStringLiteral("WareBarCode")}, {QStringLiteral("minqty"), QStringLiteral("WareMinQty")},
        {QStringLiteral("maxqty"), QStringLiteral("WareMaxQty")}};
    QStringList parts;
    QSet<int> taken;
    // Parts are split on commas and then on spaces. A direction counts only when it is the last of
    // two or more words, so a lone "desc" is treated as a column name.
    for (const QString& part : sortString.split(u',', Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QString dir;
        if (words.size() > 1 && (words.last().compare(u"ASC", Qt::CaseInsensitive) == 0 ||
                                 words.last().compare(u"DESC", Qt::CaseInsensitive) == 0))
            dir = words.takeLast().toUpper();
        QString name = words.join(u' ');
        // Brackets are stripped both before and after the "w." prefix, so "[w.Code]", "w.[Code]"
        // and "Code" all end up as "Code".
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        if (name.startsWith(QStringLiteral("w."), Qt::CaseInsensitive))
            name = name.mid(2);
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        // A name missing from kGoodsNames is looked up as it is, so the list's own names such as
        // StockQty or WareCode also work. A name that matches no field is skipped.
        const TField* f = m_ds->FindField(kGoodsNames.value(name.toLower(), name));
        // Calculated fields are left out of the sort, and so is a column that already appears, so
        // each field is sorted on once, in its first direction.
        if (!f || f->Calculated || taken.contains(f->Index()))
            continue;
        taken.insert(f->Index());
        parts << (dir.isEmpty() ? f->FieldName() : f->FieldName() + u' ' + dir);
    }
    return parts.join(u',');
}

// ---- TWareCalc_ -------------------------------------------------------------------------------

TWareCalc_::TWareCalc_(QObject* owner) : TQuerySet(owner) {}

// Each union part sums one kind of bill per goods item. Purchases add Sign times quantity and
// value, where Sign comes from the bill type. Sales subtract Sign times quantity and stored cost.
// Transfers add on the receiving side and subtract on the issuing side. Adjustments add as stored.
void TWareCalc_::Load(int houseId, const QDate& date)
{
    QString sql;
    if (houseId > 0) {
        sql = QStringLiteral(
            "select %h as HouseId, d.WareId, sum(t.Sign*d.Qty) as Qty, sum(t.Sign*d.Fund) as Fund from buy m, buydl d, buytype t where "
            "m.Id=d.MastId and m.TypeId=t.Id and m.HouseId=%h and m.BizDate<=%s group by d.WareId "
            "union all select %h, d.WareId, -1*sum(t.Sign*d.Qty), -1*sum(t.Sign*d.Cost) from sale m, saledl d, saletype t where "
            "m.Id=d.MastId and m.TypeId=t.Id and m.HouseId=%h and m.BizDate<=%s group by d.WareId "
            "union all select %h, d.WareId, sum(d.Qty), sum(d.Fund) from move m, movedl d where m.Id=d.MastId and m.InId=%h and "
            "m.BizDate<=%s group by d.WareId "
            "union all select %h, d.WareId, -1*sum(d.Qty), -1*sum(d.Fund) from move m, movedl d where m.Id=d.MastId and m.OutId=%h and "
            "m.BizDate<=%s group by d.WareId "
            "union all select %h, d.WareId, sum(d.Qty), sum(d.Fund) from regulate m, regulatedl d where m.Id=d.MastId and m.HouseId=%h "
            "and m.BizDate<=%s group by d.WareId");
        // The warehouse id is written into the text as a number, and the same %h marker also fills
        // the HouseId column of every part.
        sql.replace(QStringLiteral("%h"), QString::number(houseId));
    } else {
        // Without a warehouse, transfers are left out: each one adds to one warehouse and
        // subtracts the same from another, so over all warehouses they sum to zero.
        sql = QStringLiteral(
            "select 0 as HouseId, d.WareId, sum(t.Sign*d.Qty) as Qty, sum(t.Sign*d.Fund) as Fund from buy m, buydl d, buytype t where "
            "m.Id=d.MastId and m.TypeId=t.Id and m.BizDate<=%s group by d.WareId "
            "union all select 0, d.WareId, -1*sum(t.Sign*d.Qty), -1*sum(t.Sign*d.Cost) from sale m, saledl d, saletype t where "
            "m.Id=d.MastId and m.TypeId=t.Id and m.BizDate<=%s group by d.WareId "
            "union all select 0, d.WareId, sum(d.Qty), sum(d.Fund) from regulate m, regulatedl d where m.Id=d.MastId and "
            "m.BizDate<=%s group by d.WareId");
    }
    // With no valid date, every "and m.BizDate<=%s" is cut from the text. The replacement must
    // match the query text exactly, including the leading space.
    if (date.isValid())
        sql.replace(QStringLiteral("%s"), Database().DateLiteral(date));
    else
        sql.replace(QStringLiteral(" and m.BizDate<=%s"), QString());
    Open(sql);
    // Totals are asked for goods item by goods item: index the rows once.
    m_sums.clear();
    TDataSet* ds = DataSet();
    // A goods item can come back in up to five rows, one per union part, so the parts are added
    // together here. For example, a purchase row of 10 and a sale row of -3 give 7.
    for (int r = 0; r < ds->RecordCount(); ++r) {
        QPair<double, double>& s = m_sums[ds->ValueAt(r, 1).toInt()];
        s.first += ds->ValueAt(r, 2).toDouble();
        s.second += ds->ValueAt(r, 3).toDouble();
    }
}

// A goods item that never moved gets 0 quantity, 0 value and 0 price. The price uses the absolute
// value, so quantity 4 with value -10 gives price 2.5, and no price is computed when the quantity
// rounds to 0.
TWareCalc_::TTotals TWareCalc_::Totals(int wareId) const
{
    TTotals t;
    const QPair<double, double> s = m_sums.value(wareId);
    t.Qty = RoundQty(s.first);
    t.Fund = RoundMoney(s.second);
    if (t.Qty != 0)
        t.Price = RoundPrice(std::fabs(t.Fund / t.Qty));
    return t;
}

// ---- TStockWarning ------------------------------------------------------------------------------

TStockWarning::TStockWarning(QObject* owner) : TQdClientDataSet(owner)
{
    DeclareGoods(*this, WareIdFld, WareLookIdFld, WareCodeFld, WareNameFld, WarePartNoFld, WareBrandFld, WarePackageFld, WareUnitFld,
                 WareBarCodeFld, WareMinQtyFld, WareMaxQtyFld);
    StockQtyFld = AddField(TFieldKind::Float, QStringLiteral("StockQty"), true, QStringLiteral("库存"));
    CreateDataSet();
}

void TStockWarning::Calculate()
{
    TWareCalc_ totals;
    // -1 and an invalid date ask for all warehouses and all dates. Transfers are then left out, so
    // each goods item's total is its stock across all warehouses.
    totals.Load(-1, QDate());
    std::vector<QVector<QVariant>> goods;
    {
        // Only goods with at least one positive limit are read; goods with both limits at 0 can
        // never appear in the warnings.
        TQueryRows q = Database().Select(kGoodsColumns + QStringLiteral(" where w.MinQty > 0 or w.MaxQty > 0") + kGoodsOrder);
        while (q.next())
            goods.push_back(GoodsRow(q, m_ds));
    }
    std::vector<QVector<QVariant>> rows;
    const int count = int(goods.size());
    for (int i = 0; i < count; ++i) {
        QVector<QVariant>& row = goods[size_t(i)];
        // Column 0 is WareId, as set by DeclareGoods.
        const double qty = totals.Totals(row[0].toInt()).Qty;
        const double minQty = row[WareMinQtyFld->Index()].toDouble();
        const double maxQty = row[WareMaxQtyFld->Index()].toDouble();
        // A limit of 0 means unset. Example: minimum 10 and stock 7 is listed. Maximum 50 and
        // stock 60 is listed. Minimum 0, maximum 0 and stock -5 is not.
        if ((minQty > 0 && minQty > qty) || (maxQty > 0 && maxQty < qty)) {
            row[StockQtyFld->Index()] = qty;
            rows.push_back(std::move(row));
        }
        Progress(count, i + 1);
    }
    m_ds->Load(std::move(rows));
    if (!m_ds->IsEmpty())
        m_ds->First();
}
