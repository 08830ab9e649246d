/*
 * Builds the data sets behind the purchase and sales reports: a line list, sums per bill, per day
 * and per month, a settlement view per bill, and pivot tables by partner, man, warehouse, goods,
 * class, district or year. Each set pairs a TTradeSide, which names the tables, columns and labels
 * of one side, with a TTradeCondition. TradeConditions turns the condition's fields into
 * where-clause text and parameters. Each report chooses its clauses, and most builders append that
 * text after "where 1=1". TTradeGathering and TTradeSumView fill in-memory sets row by row: the
 * first merges settled amounts from a separate settlement query, and the second spreads each
 * line's amount over the month, quarter and weekday columns of its object's row.
 */
#include "TradeQueries.h"

#include "BillConditions.h"
#include "BillCore.h"
#include "data/Numbers.h"
#include "masterdata/MasterConsts.h"

#include <QElapsedTimer>
#include <QHash>
#include <cmath>

const TTradeSide& BuySide()
{
    // The values follow TTradeSide's member order, so a member added there must be added here at
    // the same place. The first value is false on this side.
    static const TTradeSide side{false,
                                 QStringLiteral("buy"),
                                 QStringLiteral("buydl"),
                                 QStringLiteral("buytype"),
                                 QStringLiteral("supplier"),
                                 QStringLiteral("BuymanId"),
                                 QStringLiteral("SupplierId"),
                                 QStringLiteral("SupplierName"),
                                 QStringLiteral("BuymanName"),
                                 QStringLiteral("供货商"),
                                 QStringLiteral("采购员"),
                                 QStringLiteral("payment"),
                                 QStringLiteral("paymentdl"),
                                 QStringLiteral("BuyId"),
                                 QStringLiteral("dlPayFund"),
                                 QStringLiteral("PaymentFund"),
                                 QStringLiteral("付款"),
                                 QStringLiteral("Splr"),
                                 QStringLiteral("供应商名称")};
    return side;
}

const TTradeSide& SaleSide()
{
    // Same order as BuySide. Here the settlement tables are receipt and receiptdl, and the partner
    // id column is named ClientId.
    static const TTradeSide side{true,
                                 QStringLiteral("sale"),
                                 QStringLiteral("saledl"),
                                 QStringLiteral("saletype"),
                                 QStringLiteral("client"),
                                 QStringLiteral("SalemanId"),
                                 QStringLiteral("ClientId"),
                                 QStringLiteral("ClientName"),
                                 QStringLiteral("SalemanName"),
                                 QStringLiteral("客户名称"),
                                 QStringLiteral("业务员"),
                                 QStringLiteral("receipt"),
                                 QStringLiteral("receiptdl"),
                                 QStringLiteral("SaleId"),
                                 QStringLiteral("dlRecFund"),
                                 QStringLiteral("ReceiptFund"),
                                 QStringLiteral("收款"),
                                 QStringLiteral("Client"),
                                 QStringLiteral("客户名称")};
    return side;
}

TSideBound::TSideBound(const TTradeSide& side, TTradeCondition* condition, QObject* set) : m_side(side), m_condition(condition)
{
    // The condition becomes a Qt child of the set, so it is deleted along with the set.
    m_condition->setParent(set);
}

void TTradeCondition::Assign(const TCustomWhere& other)
{
    // Copies by field name; a field that the other condition lacks is set to null rather than
    // keeping its old value.
    for (TField* f : DataSet()->Fields()) {
        const TField* from = other.DataSet()->FindField(f->FieldName());
        f->SetValue(from ? from->Value() : QVariant());
    }
}

namespace {
// Paired by index with WareTextFields, so code, LookId and name must stay in the same order in
// both lists.
const QStringList kWareColumns{QStringLiteral("Code"), QStringLiteral("LookId"), QStringLiteral("Name")};

QList<TField*> WareTextFields(const TTradeCondition& c) { return {c.WareCodeXFld, c.WareLookIdXFld, c.WareNameXFld}; }
} // namespace

TConditionText TradeConditions(const TTradeSide& side, const TTradeCondition& c, const QList<TTradeClause>& clauses)
{
    TConditionText t;
    // arg fills only %1 with the line table and leaves %2, which the BillWare cases replace by
    // text. Example on the purchase side: BillWare gives "m.Id in (select MastId from buydl where
    // WareId=%1 group by MastId)", and t.Id fills the %1.
    const QString billsWith = QStringLiteral("m.Id in (select MastId from %1 where %2 group by MastId)").arg(side.Lines);
    for (const TTradeClause clause : clauses) {
        switch (clause) {
        case TTradeClause::BeginDate:
            t.DateFrom(c.BeginDateFld, QStringLiteral("m.BizDate"));
            break;
        case TTradeClause::EndDate:
            t.DateTo(c.EndDateFld, QStringLiteral("m.BizDate"));
            break;
        case TTradeClause::Partner:
            t.Id(c.PartnerIdFld, QStringLiteral("m.ClientId=%1"));
            break;
        case TTradeClause::House:
            t.Id(c.HouseIdFld, QStringLiteral("m.HouseId=%1"));
            break;
        case TTradeClause::Man:
            t.Id(c.ManIdFld, QStringLiteral("m.") + side.ManColumn + QStringLiteral("=%1"));
            break;
        case TTradeClause::Type:
            t.Id(c.TypeIdFld, QStringLiteral("m.TypeId=%1"));
            break;
        case TTradeClause::BillCode:
            t.Contains(c.BillCodeFld, {QStringLiteral("m.Code")});
            break;
        case TTradeClause::BillId:
            t.NullableId(c.BillIdFld, QStringLiteral("m.Id=%1"));
            break;
        case TTradeClause::BillNote:
            t.Contains(c.xNoteFld, {QStringLiteral("m.[Note]")});
            break;
        case TTradeClause::LineNote:
            // LineNote searches both the header note and the line note, so the query needs the d
            // alias of a line join; BillNote searches the header note only.
            t.Contains(c.xNoteFld, {QStringLiteral("m.[Note]"), QStringLiteral("d.[dlNote]")});
            break;
        case TTradeClause::LineWare:
            t.Id(c.WareIdFld, QStringLiteral("d.WareId=%1"));
            break;
        case TTradeClause::BillWare:
            // BillWare selects whole bills that contain the goods and needs no line join, unlike
            // LineWare, which filters lines through the d alias.
            t.Id(c.WareIdFld, QString(billsWith).replace(QStringLiteral("%2"), QStringLiteral("WareId=%1")));
            break;
        case TTradeClause::DetailWareClass:
            // Both clauses filter by class code prefix. They differ only in the alias of the class
            // table: TTradeDetails joins wareclass as a, and a query using JoinedWareClass must
            // join it as l.
            t.Prefix(c.WareClassIdFld, QStringLiteral("a.Code"));
            break;
        case TTradeClause::JoinedWareClass:
            t.Prefix(c.WareClassIdFld, QStringLiteral("l.Code"));
            break;
        case TTradeClause::GoodsInClass:
            // GoodsInClass needs no class join, because it finds the goods through nested
            // subqueries on ware and wareclass.
            t.Prefix(c.WareClassIdFld, QStringLiteral("Code"),
                     QStringLiteral("d.WareId in (select Id from ware where ClassId in (select Id from wareclass where %1))"));
            break;
        case TTradeClause::DetailDistrict:
            // District clauses are added only when the condition has a district field.
            if (c.DistCodeFld)
                t.Prefix(c.DistCodeFld, QStringLiteral("l.Code"));
            break;
        case TTradeClause::CordsDistrict:
            if (c.DistCodeFld)
                t.Prefix(c.DistCodeFld, QStringLiteral("i.Code"));
            break;
        case TTradeClause::LineWareTexts:
            // Each of the three text fields matches its own ware column inside a subquery on ware,
            // so no goods join is needed.
            for (int i = 0; i < 3; ++i)
                t.Contains(WareTextFields(c)[i], {kWareColumns[i]}, QStringLiteral("d.WareId in (select Id from ware where %1)"));
            break;
        case TTradeClause::BillWareTexts:
            for (int i = 0; i < 3; ++i)
                t.Contains(WareTextFields(c)[i], {kWareColumns[i]},
                           QString(billsWith).replace(QStringLiteral("%2"), QStringLiteral("WareId in (select Id from ware where %1)")));
            break;
        case TTradeClause::JoinedWareTexts:
            for (int i = 0; i < 3; ++i)
                t.Contains(WareTextFields(c)[i], {QStringLiteral("w.") + kWareColumns[i]});
            break;
        case TTradeClause::Salemancut:
            if (c.SalemancutIfFld)
                t.Flag(c.SalemancutIfFld, QStringLiteral("not (u.SaleId is null)"), QStringLiteral("(u.SaleId is null)"));
            break;
        }
    }
    return t;
}

// ---------------------------------------------------------------- line list

namespace {
// The joins every line query shares: header, lines, type, partner, warehouse, employee, goods.
QString LineJoins(const TTradeSide& side)
{
    // The inner joins to lines and type drop headers with no lines or with an unknown type. The
    // other joins are left joins, so a missing partner, warehouse, employee or goods row only
    // leaves its names null. The trailing space lets callers append more joins.
    return QStringLiteral("%1 m inner join %2 d on m.Id=d.MastId inner join %3 t on m.TypeId=t.Id left join %4 c on c.Id=m.ClientId "
                          "left join warehouse h on h.Id=m.HouseId left join employee e on e.Id=m.%5 left join ware w on w.Id=d.WareId ")
        .arg(side.Master, side.Lines, side.Type, side.Partner, side.ManColumn);
}

TField* Column(TQuerySet* set, TFieldKind kind, const QString& name, const QString& label, bool visible = true)
{
    return set->AddField(kind, name, -1, visible, label);
}

TField* Money(TQuerySet* set, const QString& name, const QString& label) { return Column(set, TFieldKind::Currency, name, label); }

// The header columns from Code to TypeName, in the order the line list and the bill sums show
// them; partnerId names the partner id column.
void AddHeaderFields(TQuerySet* set, const TTradeSide& side, const QString& partnerId, TTradeHeaderFields& h)
{
    // The declaration order is the display order; the id columns are hidden.
    h.CodeFld = Column(set, TFieldKind::WideString, QStringLiteral("Code"), QStringLiteral("单号"));
    h.BizDateFld = Column(set, TFieldKind::Date, QStringLiteral("BizDate"), QStringLiteral("日期"));
    h.HouseIdFld = Column(set, TFieldKind::Integer, QStringLiteral("HouseId"), QStringLiteral("HouseId"), false);
    h.HouseNameFld = Column(set, TFieldKind::WideString, QStringLiteral("HouseName"), QStringLiteral("仓库"));
    // The name of the partner id column varies: the line list reads it as ClientId, while the bill
    // sums alias it to side.PartnerIdName.
    h.PartnerIdFld = Column(set, TFieldKind::Integer, partnerId, partnerId, false);
    h.PartnerNameFld = Column(set, TFieldKind::WideString, side.PartnerNameName, side.PartnerLabel);
    h.ManIdFld = Column(set, TFieldKind::Integer, side.ManColumn, side.ManColumn, false);
    h.ManNameFld = Column(set, TFieldKind::WideString, side.ManNameName, side.ManLabel);
    h.TypeIdFld = Column(set, TFieldKind::Integer, QStringLiteral("TypeId"), QStringLiteral("TypeId"), false);
    h.TypeNameFld = Column(set, TFieldKind::WideString, QStringLiteral("TypeName"), QStringLiteral("类别"));
}
} // namespace

TTradeDetails::TTradeDetails(const TTradeSide& side, TTradeCondition* condition, QObject* owner)
    : TQuerySet(owner), TSideBound(side, condition, this)
{
    const TWareLabels labels = WareLabels();
    auto add = [this](TFieldKind kind, const QString& name, const QString& label, bool visible = true) {
        return Column(this, kind, name, label, visible);
    };
    // The Id column is visible only on the sales side.
    IdFld = add(TFieldKind::Integer, QStringLiteral("Id"), QStringLiteral("ID"), side.IsSale);
    AddHeaderFields(this, side, QStringLiteral("ClientId"), *this);
    NoteFld = add(TFieldKind::WideString, QStringLiteral("Note"), QStringLiteral("主表备注"));
    WareIdFld = add(TFieldKind::Integer, QStringLiteral("WareId"), QStringLiteral("WareId"), false);
    WareLookIdFld = add(TFieldKind::WideString, QStringLiteral("WareLookId"), QStringLiteral("助查码"));
    WareCodeFld = add(TFieldKind::WideString, QStringLiteral("WareCode"), QStringLiteral("货号"));
    WareNameFld = add(TFieldKind::WideString, QStringLiteral("WareName"), labels.Name);
    WarePartNoFld = add(TFieldKind::WideString, QStringLiteral("WarePartNo"), labels.PartNo);
    WareBrandFld = add(TFieldKind::WideString, QStringLiteral("WareBrand"), labels.Brand);
    WarePackageFld = add(TFieldKind::WideString, QStringLiteral("WarePackage"), labels.Package);
    WareUnitFld = add(TFieldKind::WideString, QStringLiteral("WareUnit"), QStringLiteral("单位"));
    WareBarCodeFld = add(TFieldKind::WideString, QStringLiteral("WareBarCode"), QStringLiteral("条形码"));
    WareMinQtyFld = add(TFieldKind::Float, QStringLiteral("WareMinQty"), QStringLiteral("库存下限"));
    WareMaxQtyFld = add(TFieldKind::Float, QStringLiteral("WareMaxQty"), QStringLiteral("库存上限"));
    ColorFld = add(TFieldKind::WideString, QStringLiteral("Color"), QStringLiteral("颜色"));
    SizeFld = add(TFieldKind::WideString, QStringLiteral("Size"), QStringLiteral("尺码"));
    QtyFld = add(TFieldKind::Float, QStringLiteral("Qty"), QStringLiteral("数量"));
    PriceFld = add(TFieldKind::Float, QStringLiteral("Price"), QStringLiteral("单价"));
    // Fund is a currency field, while Qty and Price are floats.
    FundFld = Money(this, QStringLiteral("Fund"), QStringLiteral("金额"));
    dlNoteFld = add(TFieldKind::WideString, QStringLiteral("dlNote"), QStringLiteral("细表备注"));
}

QString TTradeDetails::SelectText(TDBParameters* params) const
{
    const TTradeCondition& c = *m_condition;
    // DetailDistrict is listed for both sides, but TradeConditions adds it only when the condition
    // has a district field.
    const TConditionText t = TradeConditions(m_side, c,
                                             {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::DetailDistrict,
                                              TTradeClause::House, TTradeClause::Man, TTradeClause::Type, TTradeClause::LineNote,
                                              TTradeClause::LineWare, TTradeClause::DetailWareClass, TTradeClause::LineWareTexts});
    if (params)
        *params = t.Params();
    // Zero or a negative value selects the default limit below.
    const int top = c.TopFld->AsInteger();
    // Qty and Fund are multiplied by the type's Sign, while Price stays as stored. Example: Sign
    // -1, Qty 2 and Price 15 give Qty -2 and Fund -30.
    QString sql =
        QStringLiteral("select m.Id, m.Code, m.BizDate, m.HouseId, h.Name as HouseName, m.ClientId, c.Name as %1, m.%2, e.Name as %3, "
                       "m.TypeId, t.Name as TypeName, d.WareId, w.Code as WareCode, w.LookId as WareLookId, w.Name as WareName, "
                       "w.PartNo as WarePartNo, w.Brand as WareBrand, w.Package as WarePackage, w.[Unit] as WareUnit, "
                       "w.Barcode as WareBarCode, w.MinQty as WareMinQty, w.MaxQty as WareMaxQty, d.[Color], d.[Size], d.Price, "
                       "t.Sign*d.Qty as Qty, t.Sign*d.Qty*d.Price as Fund, d.dlNote, m.[Note] from ")
            .arg(m_side.PartnerNameName, m_side.ManColumn, m_side.ManNameName) +
        LineJoins(m_side) + QStringLiteral("left join wareclass a on a.Id=w.ClassId ");
    // The districts join, through the partner's DistrictId, exists only on the sales side;
    // DetailDistrict filters on its l.Code.
    if (m_side.IsSale)
        sql += QStringLiteral("left join districts l on l.Id=c.DistrictId ");
    // "where 1=1" keeps the statement valid when t.Value() is empty.
    sql += QStringLiteral("where 1=1") + t.Value();
    // Without this flag no order by is added, so the row order is left to the database.
    if (c.OrderByDateDescFld->AsBoolean())
        sql += QStringLiteral(" order by m.BizDate desc, d.dlId desc");
    // Without a limit of its own the list stops at 2000 lines.
    sql += QStringLiteral(" limit %1").arg(top >= 1 ? top : 2000);
    return sql;
}

int TTradeDetails::OpenWhere()
{
    // Pending edits of the condition are posted first, so SelectText sees the values just entered.
    m_condition->PostEdits();
    TDBParameters params;
    const QString sql = SelectText(&params);
    return Open(sql, params);
}

// ---------------------------------------------------------------- profit columns

int TruncatedMargin(double profit, double fund)
{
    // SetProfitColumns never calls this with a zero fund. trunc rounds toward zero, so 25.7 gives
    // 25 and -25.7 gives -25.
    const double rate = profit / fund * 100;
    // A hair toward the sign keeps 34 from showing as 33 when the division lands just below it.
    return int(std::trunc(rate + (rate >= 0 ? 1e-9 : -1e-9)));
}

void SetProfitColumns(TField* fund, TField* cost, TField* profit, TField* profitRate)
{
    const double f = fund->AsFloat();
    // A null or zero fund clears profit and rate, so the row shows blanks instead of dividing by
    // zero.
    if (fund->IsNull() || f == 0) {
        profit->Clear();
        profitRate->Clear();
        return;
    }
    // Example: fund 200 and cost 150 give profit 50 and rate 25; cost 250 gives -50 and -25.
    const double p = RoundMoney(f - cost->AsFloat());
    profit->SetValue(p);
    profitRate->SetValue(TruncatedMargin(p, f));
}

namespace {
// Declares Cost, Profit and ProfitRate and computes the last two on every row.
void AddProfitFields(TQuerySet* set, TTradeSumFields& s)
{
    TField* fund = s.FundFld;
    TField* cost = s.CostFld = Money(set, QStringLiteral("Cost"), QStringLiteral("成本"));
    TField* profit = s.ProfitFld = Money(set, QStringLiteral("Profit"), QStringLiteral("毛利"));
    // Calculated fields are filled by OnCalcFields, not by the query.
    profit->Calculated = true;
    TField* rate = s.ProfitRateFld = set->AddField(TFieldKind::Integer, QStringLiteral("ProfitRate"), -1, true, QStringLiteral("毛利率(%)"));
    rate->Calculated = true;
    // The handler captures the four field pointers rather than the struct. Assigning it replaces
    // any earlier OnCalcFields handler of the set.
    set->DataSet()->OnCalcFields = [fund, cost, profit, rate](TDataSet&) { SetProfitColumns(fund, cost, profit, rate); };
}

// Qty and Fund, and on the sales side Cost, Profit and ProfitRate.
void AddSumColumns(TQuerySet* set, const TTradeSide& side, TTradeSumFields& s)
{
    s.QtyFld = Column(set, TFieldKind::Float, QStringLiteral("Qty"), QStringLiteral("数量"));
    // Quantities show up to six decimals and amounts two.
    s.QtyFld->DisplayFormat = QStringLiteral("0.######");
    s.FundFld = Column(set, TFieldKind::Float, QStringLiteral("Fund"), QStringLiteral("金额"));
    s.FundFld->DisplayFormat = QStringLiteral("0.##");
    // Cost and profit columns exist only on the sales side, matching the Cost sums that the sales
    // queries add.
    if (side.IsSale)
        AddProfitFields(set, s);
}

// Posts the condition and gives the clauses of the sums per bill, day and month.
TConditionText SumConditions(const TTradeSide& side, TTradeCondition& c)
{
    // Posting first lets the clause text see edits that were not yet posted.
    c.PostEdits();
    // Unlike the line list, these clauses include no district or ware-class filter.
    return TradeConditions(side, c,
                           {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::House, TTradeClause::Man,
                            TTradeClause::Type, TTradeClause::LineNote, TTradeClause::LineWare, TTradeClause::LineWareTexts});
}
} // namespace

// ---------------------------------------------------------------- per-bill sums

TTradeBillSums::TTradeBillSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner)
    : TQuerySet(owner), TSideBound(side, condition, this)
{
    auto add = [this](TFieldKind kind, const QString& name, const QString& label, bool visible = true) {
        return Column(this, kind, name, label, visible);
    };
    // Hidden: it identifies the bill but is not shown.
    IdFld = add(TFieldKind::Integer, QStringLiteral("Id"), QStringLiteral("Id"), false);
    AddHeaderFields(this, side, side.PartnerIdName, *this);
    // The shown bill amount is ShldFund on the sales side and RecpFund on the purchase side;
    // OpenWhere selects the same column under that name.
    BillFundFld = side.IsSale ? Money(this, QStringLiteral("ShldFund"), QStringLiteral("实收"))
                              : Money(this, QStringLiteral("RecpFund"), QStringLiteral("现付"));
    NoteFld = add(TFieldKind::WideString, QStringLiteral("Note"), QStringLiteral("备注"));
    // Counts only the lines that match the condition, since the where clause applies before the
    // grouping.
    DetailCountFld = add(TFieldKind::Integer, QStringLiteral("DetailCount"), QStringLiteral("种数"));
    AddSumColumns(this, side, *this);
}

int TTradeBillSums::OpenWhere()
{
    const TConditionText t = SumConditions(m_side, *m_condition);
    const QString billFund = m_side.IsSale ? QStringLiteral("ShldFund") : QStringLiteral("RecpFund");
    // %6 adds the Cost sum only on the sales side, where AddSumColumns declared a Cost field.
    // Every non-aggregate column, including the signed bill amount, is in the group by, so each
    // bill gives one row. Example: three matching lines with Qty 2, 1 and 4 under Sign 1 give Qty
    // 7 and DetailCount 3.
    const QString sql =
        QStringLiteral("select m.Id, m.Code, m.BizDate, m.HouseId, h.Name as HouseName, m.ClientId as %1, c.Name as %2, m.%3, "
                       "e.Name as %4, m.TypeId, t.Name as TypeName, t.Sign*m.%5 as %5, m.[Note], sum(t.Sign*d.Qty) as Qty, "
                       "sum(t.Sign*d.Qty*d.Price) as Fund, %6count(*) as DetailCount from ")
            .arg(m_side.PartnerIdName, m_side.PartnerNameName, m_side.ManColumn, m_side.ManNameName, billFund,
                 m_side.IsSale ? QStringLiteral("sum(t.Sign*d.Cost) as Cost, ") : QString()) +
        QStringLiteral("%1 m inner join %2 d on m.Id=d.MastId left join %3 t on m.TypeId=t.Id left join employee e on e.Id=m.%4 "
                       "left join %5 c on c.Id=m.ClientId left join warehouse h on h.Id=m.HouseId where 1=1")
            .arg(m_side.Master, m_side.Lines, m_side.Type, m_side.ManColumn, m_side.Partner) +
        t.Value() +
        QStringLiteral(" group by m.Id, m.Code, m.BizDate, m.HouseId, h.Name, m.ClientId, c.Name, m.%1, e.Name, m.TypeId, t.Name, "
                       "t.Sign*m.%2, m.[Note] order by m.BizDate, m.Id")
            .arg(m_side.ManColumn, billFund);
    return Open(sql, t.Params());
}

// ---------------------------------------------------------------- day and month sums

TTradeObjSums::TTradeObjSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner)
    : TQuerySet(owner), TSideBound(side, condition, this)
{
}

void TTradeObjSums::AddSumFields(const QString& select)
{
    // Kept as a template. OpenWhere fills %1 with the sums, %2 to %4 with the master, line and
    // type tables, and %5 with the condition text.
    m_select = select;
    // The key columns must be declared before this call, since the sum columns come after them.
    AddSumColumns(this, m_side, *this);
}

int TTradeObjSums::OpenWhere()
{
    const TConditionText t = SumConditions(m_side, *m_condition);
    // The Cost sum is added only on the sales side, matching the Cost field that AddSumColumns
    // declared there.
    const QString sums = QStringLiteral("sum(t.Sign*d.Qty) as Qty, sum(t.Sign*d.Qty*d.Price) as Fund") +
                         (m_side.IsSale ? QStringLiteral(", sum(t.Sign*d.Cost) as Cost") : QString());
    // A copy of m_select is filled each time, so the template stays intact for the next open.
    return Open(QString(m_select).arg(sums, m_side.Master, m_side.Lines, m_side.Type, t.Value()), t.Params());
}

TTradeDaySums::TTradeDaySums(const TTradeSide& side, TTradeCondition* condition, QObject* owner) : TTradeObjSums(side, condition, owner)
{
    // The where clause joins header, lines and type, so only days with matching lines get a row;
    // other days are absent.
    BizDateFld = Column(this, TFieldKind::Date, QStringLiteral("BizDate"), QStringLiteral("日期"));
    AddSumFields(QStringLiteral("select m.BizDate, %1 from %2 m, %3 d, %4 t where m.Id=d.MastId and m.TypeId=t.Id%5 group by m.BizDate "
                                "order by m.BizDate"));
}

TTradeMonthSums::TTradeMonthSums(const TTradeSide& side, TTradeCondition* condition, QObject* owner)
    : TTradeObjSums(side, condition, owner)
{
    // Grouping by the year and month of BizDate gives one row per month with matching lines,
    // ordered by year and then month.
    YearXFld = Column(this, TFieldKind::Integer, QStringLiteral("YearX"), QStringLiteral("年"));
    MonthXFld = Column(this, TFieldKind::Integer, QStringLiteral("MonthX"), QStringLiteral("月"));
    AddSumFields(QStringLiteral("select year(m.BizDate) as YearX, month(m.BizDate) as MonthX, %1 from %2 m, %3 d, %4 t where m.Id=d.MastId "
                                "and m.TypeId=t.Id%5 group by year(m.BizDate), month(m.BizDate) order by year(m.BizDate), month(m.BizDate)"));
}

// ---------------------------------------------------------------- settlement per bill

TTradeGathering::TTradeGathering(const TTradeSide& side, TTradeCondition* condition, QObject* owner)
    : TQdClientDataSet(owner), TSideBound(side, condition, this)
{
    // Shown with four decimals, matching the four-decimal rounding in OpenWhere.
    auto money = [this](const QString& name, const QString& label) {
        TField* f = AddField(TFieldKind::Float, name, true, label);
        f->DisplayFormat = QStringLiteral(",0.0000");
        return f;
    };
    // In this set the bill id is named BillId.
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), false, QStringLiteral("BillId"));
    CodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Code"), 30, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), true, QStringLiteral("日期"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), false, QStringLiteral("HouseId"));
    HouseNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseName"), 50, true, QStringLiteral("仓库"));
    PartnerIdFld = AddField(TFieldKind::Integer, side.PartnerIdName, false, side.PartnerIdName);
    PartnerNameFld = AddFieldDef(TFieldKind::WideString, side.PartnerNameName, 100, true,
                                 side.IsSale ? QStringLiteral("客户名称") : QStringLiteral("供应商"));
    // The sales side puts the type before the man and the purchase side puts it after, so the two
    // sides show these columns in different orders.
    if (side.IsSale) {
        TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("TypeId"));
        TypeNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("TypeName"), 50, true, QStringLiteral("类型"));
    }
    ManIdFld = AddField(TFieldKind::Integer, side.ManColumn, false, side.ManColumn);
    ManNameFld = AddFieldDef(TFieldKind::WideString, side.ManNameName, 50, true, side.ManLabel);
    if (!side.IsSale) {
        TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), false, QStringLiteral("TypeId"));
        TypeNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("TypeName"), 50, true, QStringLiteral("类型"));
    }
    NoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
    // Qtyt exists only on the sales side, and OpenWhere writes it only when the field was created.
    if (side.IsSale) {
        QtytFld = AddField(TFieldKind::Float, QStringLiteral("Qtyt"), true, QStringLiteral("数量"));
        QtytFld->DisplayFormat = QStringLiteral("0.######");
    }
    BizhongNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BizhongName"), 50, true, QStringLiteral("币种"));
    ShldFundFld = money(QStringLiteral("ShldFund"), QStringLiteral("金额"));
    XianJieFundFld = money(QStringLiteral("XianJieFund"), side.IsSale ? QStringLiteral("现结") : QStringLiteral("现付"));
    // The settled column's name and label come from the side, so each side shows its own
    // settlement column.
    SettledFundFld = money(side.SettledName, side.SettledLabel);
    DiscountFundFld = money(QStringLiteral("DiscountFund"), QStringLiteral("折扣"));
    BalanceFundFld = money(QStringLiteral("BalanceFund"), QStringLiteral("结余"));
    CreateDataSet();
}

int TTradeGathering::OpenWhere()
{
    m_condition->PostEdits();
    // The sales query has no line join, so it filters goods through whole bills and searches only
    // the header note. The purchase query joins the lines and uses line clauses.
    const QList<TTradeClause> clauses =
        m_side.IsSale ? QList<TTradeClause>{TTradeClause::BeginDate, TTradeClause::EndDate,     TTradeClause::Partner,
                                            TTradeClause::House,     TTradeClause::Man,         TTradeClause::BillId,
                                            TTradeClause::Type,      TTradeClause::BillNote,    TTradeClause::BillWare,
                                            TTradeClause::BillWareTexts, TTradeClause::Salemancut}
                      : QList<TTradeClause>{TTradeClause::BeginDate, TTradeClause::EndDate,   TTradeClause::Partner,
                                            TTradeClause::House,     TTradeClause::Man,       TTradeClause::Type,
                                            TTradeClause::BillId,    TTradeClause::LineNote,  TTradeClause::LineWare,
                                            TTradeClause::LineWareTexts};
    const TConditionText t = TradeConditions(m_side, *m_condition, clauses);
    // The purchase side looks into the lines (line notes, goods); a bill then comes once per line
    // and distinct folds it back.
    QString sql = QStringLiteral("select distinct m.Id, m.Code, m.BizDate, m.HouseId, h.Name as HouseName, m.ClientId, c.Name as PartnerName, "
                                 "m.%1 as ManId, e.Name as ManName, m.TypeId, t.Name as TypeName, t.Sign*m.ShldFund1 as ShldFund, "
                                 "m.[Note], z.Name as BizhongName, t.Sign*m.RecpFund1 as RecpFund")
                      .arg(m_side.ManColumn);
    // The quantity comes from a subquery over every sales line of the bill, so the goods filters
    // do not reduce it. It is column 15 below.
    if (m_side.IsSale)
        sql += QStringLiteral(", (select sum(Qty) from saledl where MastId=m.Id) as Qtyt");
    sql += QStringLiteral(" from %1 m ").arg(m_side.Master);
    if (!m_side.IsSale)
        sql += QStringLiteral("inner join %1 d on m.Id=d.MastId ").arg(m_side.Lines);
    sql += QStringLiteral("left join %1 t on t.Id=m.TypeId left join employee e on e.Id=m.%2 left join %3 c on c.Id=m.ClientId "
                          "left join warehouse h on h.Id=m.HouseId left join bizhong z on z.Id=m.BizhongId ")
               .arg(m_side.Type, m_side.ManColumn, m_side.Partner);
    // Provides the u alias that the Salemancut clause filters on.
    if (m_side.IsSale)
        sql += QStringLiteral("left join salemancutdl u on u.SaleId=m.Id ");
    sql += QStringLiteral("where 1=1") + t.Value() + QStringLiteral(" order by m.BizDate, m.Id");

    // Holds the settled and discount sums per bill id over every settlement line, whatever the
    // condition, each signed by its settlement header's Sign.
    QHash<int, QPair<double, double>> settled;
    {
        TQueryRows q = Database().Select(QStringLiteral("select d.%1, sum(m.Sign*d.%2), sum(m.Sign*d.dlDisFund) from %3 d, %4 m "
                                                       "where d.MastId=m.Id group by d.%1")
                                            .arg(m_side.SettleBillId, m_side.SettleFund, m_side.SettleLines, m_side.SettleMaster));
        while (q.next())
            settled.insert(q.value(0).toInt(), {q.value(1).toDouble(), q.value(2).toDouble()});
    }

    // Controls stay disabled while the set is rebuilt, and EmptyDataSet drops the previous result.
    m_ds->DisableControls();
    m_ds->EmptyDataSet();
    TQueryRows q = Database().Select(sql, t.Params());
    // Rounds to four decimals.
    auto r4 = [](double v) { return RoundByFormat(v, 4); };
    while (q.next()) {
        // Columns are read by position, so the select list must keep its order (11 ShldFund, 12
        // Note, 13 BizhongName, 14 RecpFund, 15 Qtyt).
        const int id = q.value(0).toInt();
        m_ds->Append();
        BillIdFld->SetValue(id);
        CodeFld->SetValue(q.value(1));
        BizDateFld->SetValue(q.value(2));
        HouseIdFld->SetValue(q.value(3));
        HouseNameFld->SetValue(q.value(4));
        PartnerIdFld->SetValue(q.value(5));
        PartnerNameFld->SetValue(q.value(6));
        ManIdFld->SetValue(q.value(7));
        ManNameFld->SetValue(q.value(8));
        TypeIdFld->SetValue(q.value(9));
        TypeNameFld->SetValue(q.value(10));
        NoteFld->SetValue(q.value(12));
        BizhongNameFld->SetValue(q.value(13));
        if (QtytFld)
            QtytFld->SetValue(q.value(15));
        // Both amounts are bill-currency values multiplied by the type's Sign.
        const double shld = r4(q.value(11).toDouble());
        const double cash = r4(q.value(14).toDouble());
        // A bill with no settlement line gets zeros.
        const QPair<double, double> s = settled.value(id, {0.0, 0.0});
        ShldFundFld->SetValue(shld);
        XianJieFundFld->SetValue(cash);
        SettledFundFld->SetValue(r4(s.first));
        DiscountFundFld->SetValue(r4(s.second));
        // Example: ShldFund 1000, cash 200, settled 500 and discount 50 give a balance of 250.
        BalanceFundFld->SetValue(r4(shld - cash - s.first - s.second));
        m_ds->Post();
    }
    q.finish();
    m_ds->First();
    m_ds->EnableControls();
    // The number of bills loaded.
    return m_ds->RecordCount();
}

void TTradeGathering::OnlyOpen(bool on)
{
    // Bills with a zero balance are hidden while the filter is on. The filter text is set on every
    // call, and turning the filter off leaves the text in place but inactive.
    m_ds->SetFilterText(BalanceFundFld->FieldName() + QStringLiteral(" <> 0"));
    m_ds->SetFiltered(on);
}

bool TTradeGathering::OnlyOpenOn() const { return m_ds->Filtered(); }

// ---------------------------------------------------------------- pivot summaries

namespace {
// Field names of the purchase pivot columns. The sales side builds its month names from one string
// in AddAmountFields and takes its quarters and weekdays from the kSale arrays.
const char* const kBuyMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kBuyQuarters[4] = {"Spring", "Summer", "Autumn", "Winter"};
const char* const kBuyWeekdays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kSaleQuarters[4] = {"SprFund", "SumFund", "AutFund", "WinFund"};
const char* const kSaleWeekdays[7] = {"MonFund", "TueFund", "WedFund", "ThuFund", "FriFund", "SatFund", "SunFund"};
// Indexed by month or quarter number minus one.
const char* const kChineseNumbers[12] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};
// Monday first, matching QDate::dayOfWeek, which gives 1 for Monday.
const char* const kWeekdayNames[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
} // namespace

TTradeSumView::TTradeSumView(const TTradeSide& side, TTradeCondition* condition, QObject* owner)
    : TQdClientDataSet(owner), TSideBound(side, condition, this)
{
}

namespace {
struct TObjectColumn {
    TFieldKind Kind;
    QString Name;
    bool Visible;
    QString Label;
    int Size; // 0: the kind's own
};

QList<TObjectColumn> ObjectColumns(TSumKey key, const TTradeSide& side)
{
    // A hidden column uses its name as its label.
    const auto hidden = [](TFieldKind kind, const QString& name, int size = 0) { return TObjectColumn{kind, name, false, name, size}; };
    const auto text = [](const QString& name, const QString& label, int size) {
        return TObjectColumn{TFieldKind::WideString, name, true, label, size};
    };
    switch (key) {
    case TSumKey::Partner: {
        // The partner columns are named from the side's prefix; on the sales side this gives
        // ClientId, ClientName, ClientLinkman and ClientLinktel.
        const QString p = side.SumPartnerPrefix;
        return {hidden(TFieldKind::Integer, p + QStringLiteral("Id")), text(p + QStringLiteral("Name"), side.SumPartnerLabel, 100),
                text(p + QStringLiteral("Linkman"), QStringLiteral("联系人"), 50), text(p + QStringLiteral("Linktel"), QStringLiteral("联系电话"), 50)};
    }
    case TSumKey::Man:
        return {hidden(TFieldKind::Integer, side.ManColumn), text(side.ManNameName, side.ManLabel, 50)};
    case TSumKey::House:
        return {hidden(TFieldKind::Integer, QStringLiteral("HouseId")), text(QStringLiteral("HouseName"), QStringLiteral("仓库"), 50)};
    case TSumKey::Ware: {
        const TWareLabels labels = WareLabels();
        return {hidden(TFieldKind::Integer, QStringLiteral("WareId")),
                text(QStringLiteral("WareCode"), QStringLiteral("货号"), 30),
                text(QStringLiteral("WareName"), labels.Name, 50),
                text(QStringLiteral("WarePartNo"), labels.PartNo, 140),
                text(QStringLiteral("WareBrand"), labels.Brand, 30),
                text(QStringLiteral("WarePackage"), labels.Package, 30),
                text(QStringLiteral("WareUnit"), QStringLiteral("单位"), 0)};
    }
    case TSumKey::WareClass:
        // Trees have the Id, then the code, then the shown name; KeyField picks the code.
        return {hidden(TFieldKind::Integer, QStringLiteral("WarecataId")), hidden(TFieldKind::WideString, QStringLiteral("WarecataCode"), 50),
                text(QStringLiteral("WarecataName"), QStringLiteral("类别"), 50)};
    case TSumKey::District:
        return {hidden(TFieldKind::Integer, QStringLiteral("DistId")), hidden(TFieldKind::WideString, QStringLiteral("DistCode"), 50),
                text(QStringLiteral("DistName"), QStringLiteral("地区"), 50)};
    case TSumKey::Year:
        // Year has no id or name column; its single column is the key.
        return {TObjectColumn{TFieldKind::Integer, QStringLiteral("Year"), true, QStringLiteral("年份"), 0}};
    }
    return {};
}
} // namespace

void TTradeSumView::DeclareObject(TSumKey key, std::initializer_list<TField**> fields)
{
    const QList<TObjectColumn> columns = ObjectColumns(key, m_side);
    // Callers must pass one field pointer per column, in the order of ObjectColumns.
    Q_ASSERT(columns.size() == int(fields.size()));
    m_key = key;
    m_objectFields.clear();
    auto member = fields.begin();
    for (const TObjectColumn& c : columns) {
        // The field for column i is stored into the caller's member at position i of fields.
        TField* f = c.Size > 0 ? AddFieldDef(c.Kind, c.Name, c.Size, c.Visible, c.Label) : AddField(c.Kind, c.Name, c.Visible, c.Label);
        m_objectFields << f;
        **member++ = f;
    }
    // Only goods get quantity and average price columns. AddAmountFields also creates the data
    // set, so no field can be added after this call.
    AddAmountFields(key == TSumKey::Ware);
}

// Index 0 is the id, or the year, for the other keys. value() gives null when no object was
// declared.
TField* TTradeSumView::KeyField() const
{
    // The trees are keyed by their path code, so that a line of a deleted category still has a key.
    return m_objectFields.value(m_key == TSumKey::WareClass || m_key == TSumKey::District ? 1 : 0);
}

TField* TTradeSumView::NameField() const
{
    switch (m_key) {
    case TSumKey::Partner:
    case TSumKey::Man:
    case TSumKey::House:
        // These indexes follow ObjectColumns: partner, man and warehouse have the name right after
        // the id, while goods and trees have it after the code.
        return m_objectFields.value(1);
    case TSumKey::Ware:
    case TSumKey::WareClass:
    case TSumKey::District:
        return m_objectFields.value(2);
    case TSumKey::Year:
        break;
    }
    // Year has no name column, so Calculate writes no name for new year rows.
    return nullptr;
}

void TTradeSumView::LoadObjects()
{
    const TTradeCondition& c = *m_condition;
    switch (m_key) {
    case TSumKey::Partner:
        // The partner filter applies only when the condition's id is positive, as LoadById
        // decides; rows come in Id order.
        LoadById(m_side.IsSale ? QStringLiteral("select Id, Name, Linkman, Tel from client where 1=1%1 order by Id")
                               : QStringLiteral("select Id, Name, Linkman, Tel from supplier where 1=1%1 order by Id"),
                 c.PartnerIdFld, m_objectFields);
        break;
    case TSumKey::Man:
        LoadById(QStringLiteral("select Id, Name from employee where 1=1%1 order by Id"), c.ManIdFld, m_objectFields);
        break;
    case TSumKey::House:
        LoadById(QStringLiteral("select Id, Name from warehouse where 1=1%1 order by Id"), c.HouseIdFld, m_objectFields);
        break;
    case TSumKey::Ware:
        // Goods rows are filtered only by goods id and class.
        LoadWares(m_objectFields);
        break;
    case TSumKey::WareClass:
        LoadTree(QStringLiteral("wareclass"), c.WareClassIdFld, m_objectFields);
        break;
    case TSumKey::District:
        // District uses the condition's district code field; LoadTree skips the filter when the
        // condition has none.
        LoadTree(QStringLiteral("districts"), c.DistCodeFld, m_objectFields);
        break;
    case TSumKey::Year:
        break; // the rows come with the lines
    }
}

void TTradeSumView::AddAmountFields(bool goods)
{
    if (goods) {
        QtyTotFld = AddField(TFieldKind::Float, QStringLiteral("QtyTot"), true, QStringLiteral("合计|数量"));
        PriceAvgFld = AddField(TFieldKind::Float, QStringLiteral("PriceAvg"), true,
                               m_side.IsSale ? QStringLiteral("合计|平均单价") : QStringLiteral("合计|平均进价"));
    }
    auto money = [this](const QString& name, const QString& label) {
        TField* f = AddField(TFieldKind::Currency, name, true, label);
        f->DisplayFormat = QStringLiteral(",0.00");
        return f;
    };
    // Sales month names are taken three letters at a time: i 4 gives "May", so that column is
    // named MayFund. The purchase side uses kBuyMonths with no suffix.
    const QString months = QStringLiteral("JanFebMarAprMayJunJulAugSepOctNovDec");
    for (int i = 0; i < 12; ++i)
        MonthFld[i] = m_side.IsSale ? money(months.mid(i * 3, 3) + QStringLiteral("Fund"),
                                            QString::fromUtf8(kChineseNumbers[i]) + QStringLiteral("月份|销售额"))
                                    : money(QString::fromLatin1(kBuyMonths[i]), QStringLiteral("%1月").arg(i + 1));
    for (int i = 0; i < 4; ++i)
        QuarterFld[i] = money(QString::fromLatin1(m_side.IsSale ? kSaleQuarters[i] : kBuyQuarters[i]),
                              QString::fromUtf8(kChineseNumbers[i]) + QStringLiteral("季度"));
    for (int i = 0; i < 7; ++i)
        WeekdayFld[i] = money(QString::fromLatin1(m_side.IsSale ? kSaleWeekdays[i] : kBuyWeekdays[i]), QString::fromUtf8(kWeekdayNames[i]));
    // The total is named TotFund on the sales side and Total on the purchase side.
    TotalFld = m_side.IsSale ? money(QStringLiteral("TotFund"), QStringLiteral("合计|销售额")) : money(QStringLiteral("Total"), QStringLiteral("合计"));
    // The data set is created after every field has been added; ShowPeriod then shows the month
    // columns by default.
    CreateDataSet();
    ShowPeriod(TSumPeriod::Month);
}

void TTradeSumView::AppendRows(const QString& sql, const TDBParameters& params, const QList<TField*>& fields)
{
    TQueryRows q = Database().Select(sql, params);
    while (q.next()) {
        m_ds->Append();
        // Field i takes column i, so each select list must follow the field order of
        // ObjectColumns.
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->SetValue(q.value(i));
        m_ds->Post();
    }
}

void TTradeSumView::LoadById(const QString& select, const TField* id, const QList<TField*>& fields)
{
    QString where;
    TDBParameters params;
    // A null, zero or negative id loads every row.
    if (!id->IsNull() && id->AsInteger() > 0) {
        where = QStringLiteral(" and Id=:Id");
        params.append({QStringLiteral("Id"), id->AsInteger()});
    }
    AppendRows(select.arg(where), params, fields);
}

void TTradeSumView::LoadWares(const QList<TField*>& fields)
{
    TConditionText t;
    t.Id(m_condition->WareIdFld, QStringLiteral("Id=%1"));
    // The class is matched by code prefix through a subquery on wareclass.
    t.Prefix(m_condition->WareClassIdFld, QStringLiteral("Code"), QStringLiteral("ClassId in (select Id from wareclass where %1)"));
    AppendRows(QStringLiteral("select Id, Code, Name, PartNo, Brand, Package, [Unit] from ware where 1=1") + t.Value() +
                   QStringLiteral(" order by Code"),
               t.Params(), fields);
}

void TTradeSumView::LoadTree(const QString& table, const TField* prefix, const QList<TField*>& fields)
{
    TConditionText t;
    if (prefix)
        t.Prefix(prefix, QStringLiteral("Code"));
    // MakeWhere is used because the tree select has no "where 1=1" to append to.
    AppendRows(QStringLiteral("select Id, Code, Name from %1").arg(table) + TCustomWhere::MakeWhere(t.Value()) + QStringLiteral(" order by Code"),
               t.Params(), fields);
}

void TTradeSumView::Calculate()
{
    QElapsedTimer timer;
    timer.start();
    // Condition edits are posted before anything is read.
    m_condition->PostEdits();
    m_ds->DisableControls();
    try {
        m_ds->EmptyDataSet();
        LoadObjects();
        // Year keys come from each line's date, since no year rows were loaded.
        std::vector<TSumLine> lines = ReadLines();
        if (m_key == TSumKey::Year)
            for (TSumLine& l : lines)
                l.Key = l.Date.year();
        // Rows by key, so that each line finds its row without a search through the set.
        QHash<QString, TBookmark> rows;
        // QHash::insert replaces an existing entry, so when two loaded rows share a key string,
        // the later row wins.
        TField* key = KeyField();
        for (m_ds->First(); !m_ds->Eof(); m_ds->Next())
            rows.insert(key->AsString(), m_ds->GetBookmark());
        const int count = int(lines.size());
        for (int i = 0; i < count; ++i) {
            const TSumLine& line = lines[size_t(i)];
            const QString k = line.Key.toString();
            auto it = rows.find(k);
            // A key with no loaded row gets a new row. Its bookmark is added to the hash, so later
            // lines with that key reuse the row.
            if (it == rows.end()) {
                m_ds->Append();
                key->SetValue(line.Key);
                if (TField* name = NameField())
                    name->SetValue(MissingName(line.Key));
                m_ds->Post();
                it = rows.insert(k, m_ds->GetBookmark());
            } else {
                m_ds->GotoBookmark(*it);
            }
            AddLine(line);
            // Progress is reported after each line, as the total and the number done.
            Progress(count, i + 1);
        }
        m_ds->First();
    } catch (...) {
        m_ds->EnableControls();
        throw;
    }
    m_ds->EnableControls();
    // Elapsed milliseconds.
    LostTime = double(timer.elapsed());
}

void TTradeSumView::AddLine(const TSumLine& line)
{
    // Each line's amount is rounded before it is added, and every running sum is rounded again.
    const double fund = RoundMoney(line.Fund);
    auto add = [fund](TField* f) { f->SetValue(RoundMoney(f->AsFloat() + fund)); };
    m_ds->Edit();
    // A line without a valid date adds to the total only. Quarter example: May is month 5, so the
    // index is (5-1)/3 = 1, the second quarter.
    if (line.Date.isValid()) {
        add(MonthFld[line.Date.month() - 1]);
        add(QuarterFld[(line.Date.month() - 1) / 3]);
        add(WeekdayFld[line.Date.dayOfWeek() - 1]);
    }
    add(TotalFld);
    if (QtyTotFld) {
        // Example: a total of 300 after quantities 1 and 3 gives QtyTot 4 and PriceAvg 75. A later
        // line that brings the quantity to 0 clears the average, unless m_keepAvgAtZero keeps the
        // last one.
        const double qty = RoundByFormat(QtyTotFld->AsFloat() + line.Qty, 6);
        QtyTotFld->SetValue(qty);
        if (qty != 0)
            PriceAvgFld->SetValue(RoundPrice(TotalFld->AsFloat() / qty));
        else if (!m_keepAvgAtZero)
            PriceAvgFld->Clear(); // no quantity left: an average would mean nothing
    }
    m_ds->Post();
}

void TTradeSumView::HideZero()
{
    m_ds->DisableControls();
    // Runs from the last record back, so deleting a row does not shift the records still to be
    // visited.
    for (int i = m_ds->RecordCount() - 1; i >= 0; --i) {
        m_ds->SetRecNo(i);
        // Total is set only when AddLine adds a line, so a null total marks a row that no line
        // reached.
        if (TotalFld->IsNull())
            m_ds->Delete();
    }
    m_ds->First();
    m_ds->EnableControls();
}

void TTradeSumView::ShowPeriod(bool months, bool quarters, bool weekdays)
{
    for (TField* f : MonthFld)
        f->Visible = months;
    for (TField* f : QuarterFld)
        f->Visible = quarters;
    for (TField* f : WeekdayFld)
        f->Visible = weekdays;
    // Example: ShowPeriod(false, true, true) records Quarter, and any call with months true
    // records Month.
    m_period = quarters && !months ? TSumPeriod::Quarter : weekdays && !months ? TSumPeriod::Week : TSumPeriod::Month;
    // Tells listeners of the set that its column layout changed.
    Q_EMIT m_ds->LayoutChanged();
}

void TTradeSumView::ShowPeriod(TSumPeriod period)
{
    // Exactly one of the three column groups becomes visible.
    ShowPeriod(period == TSumPeriod::Month, period == TSumPeriod::Quarter, period == TSumPeriod::Week);
}

QString SumCaption(const QString& objectName, TSumPeriod period)
{
    // Indexed by the period's integer value, so TSumPeriod must keep Month, Quarter and Week as 0,
    // 1 and 2.
    static const QString names[3] = {QStringLiteral("月"), QStringLiteral("季"), QStringLiteral("周")};
    return QStringLiteral("%1%2表").arg(objectName, names[int(period)]);
}
