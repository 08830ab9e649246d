/*
 * Holds the fixed table of report groups and builds each group's starting print template in code.
 * kGroups is built once: it combines listed groups with summary groups generated from object and
 * period tables, and is sorted by group number; ReportGroups and FindReportGroup read it.
 * DefaultTemplate picks BillTemplate, with the cells from BillLayout, for bill groups, and
 * ListTemplate, with condition text chosen by kind, for all others. AddMissingTemplates stores
 * that default for each group that has no template. RenewRetiredDefaults rebuilds the retired
 * defaults of groups 3 and 25 and replaces any stored template still equal to one of them.
 */
#include "DefaultTemplates.h"

#include "data/Database.h"
#include "data/Errors.h"

namespace {

using G = TGroupKind;

// Built once during static initialisation. The 51 listed groups plus 36 generated ones (5 purchase
// and 7 sales objects, each with 3 periods) give 87 entries, and no group number appears twice.
const QList<TReportGroupInfo> kGroups = [] {
    QList<TReportGroupInfo> g{
        {1, QStringLiteral("进货单"), G::Bill},
        {2, QStringLiteral("销货单"), G::Bill},
        {3, QStringLiteral("调拨单"), G::Bill},
        {4, QStringLiteral("盘点单"), G::Bill},
        {5, QStringLiteral("付款单"), G::Bill},
        {6, QStringLiteral("其他应付单"), G::Bill},
        {7, QStringLiteral("采购明细表"), G::Report},
        {11, QStringLiteral("应付款汇总"), G::Report},
        {12, QStringLiteral("应付对账单"), G::Book},
        {13, QStringLiteral("收款单"), G::Bill},
        {14, QStringLiteral("其他应收单"), G::Bill},
        {15, QStringLiteral("销售明细表"), G::Report},
        {19, QStringLiteral("应收款汇总"), G::Report},
        {20, QStringLiteral("应收对账单"), G::Book},
        {21, QStringLiteral("库存报表"), G::Report},
        {22, QStringLiteral("库存报警表"), G::Report},
        {23, QStringLiteral("收发存汇总表"), G::Report},
        {24, QStringLiteral("收发类型汇总表"), G::Report},
        {25, QStringLiteral("存货明细账"), G::Book},
        {26, QStringLiteral("客户列表"), G::List},
        {27, QStringLiteral("货物列表"), G::List},
        {28, QStringLiteral("供货商列表"), G::List},
        {29, QStringLiteral("职员列表"), G::List},
        {30, QStringLiteral("仓库列表"), G::List},
        {31, QStringLiteral("收支项目列表"), G::List},
        {32, QStringLiteral("其他收入单"), G::Bill},
        {33, QStringLiteral("费用开支单"), G::Bill},
        {34, QStringLiteral("经营利润汇总表"), G::Report},
        {37, QStringLiteral("日采购汇总表"), G::Report},
        {38, QStringLiteral("日销售汇总表"), G::Report},
        {39, QStringLiteral("月销售汇总表"), G::Report},
        {40, QStringLiteral("月采购汇总表"), G::Report},
        {41, QStringLiteral("采购单据汇总表"), G::Report},
        {42, QStringLiteral("销售单据汇总表"), G::Report},
        {43, QStringLiteral("成本率货品类别报表"), G::Book},
        {44, QStringLiteral("成本率货品报表"), G::Book},
        {45, QStringLiteral("现金银行账户列表"), G::List},
        {46, QStringLiteral("收款汇总表"), G::Report},
        {47, QStringLiteral("付款汇总表"), G::Report},
        {49, QStringLiteral("应收明细账"), G::Book},
        {50, QStringLiteral("应付明细账"), G::Book},
        {51, QStringLiteral("存取款单"), G::Bill},
        {52, QStringLiteral("账户余额表"), G::Report},
        {53, QStringLiteral("现金银行对账单"), G::Book},
        {54, QStringLiteral("负库存提示"), G::Report},
        {56, QStringLiteral("费用查询"), G::Report},
        {58, QStringLiteral("币种列表"), G::List},
        {95, QStringLiteral("尺码列表"), G::List},
        {96, QStringLiteral("销售提成单"), G::Bill},
        {120, QStringLiteral("应收账龄分析"), G::Book},
        {121, QStringLiteral("应付账龄分析"), G::Book},
    };
    // The views of the two summary windows: one group per object and period.
    const QStringList periods{QStringLiteral("月"), QStringLiteral("季"), QStringLiteral("周")};
    // Groups[p] is the group number for periods[p], so each triple must stay in the order of
    // periods.
    struct TView {
        QString Object;
        int Groups[3];
    };
    const TView buy[] = {
        {QStringLiteral("货物"), {59, 63, 67}},      {QStringLiteral("供应商"), {60, 64, 68}}, {QStringLiteral("采购员"), {61, 65, 69}},
        {QStringLiteral("货物类别"), {62, 66, 70}}, {QStringLiteral("年度"), {89, 90, 91}},
    };
    const TView sale[] = {
        {QStringLiteral("货物"), {71, 75, 79}},     {QStringLiteral("客户"), {72, 76, 80}},     {QStringLiteral("业务员"), {73, 77, 81}},
        {QStringLiteral("货物类别"), {74, 78, 82}}, {QStringLiteral("销售区域"), {83, 84, 85}}, {QStringLiteral("仓库"), {86, 87, 88}},
        {QStringLiteral("年份"), {92, 93, 94}},
    };
    // Each view adds one Report group per period, with the object and the period filled into the
    // title pattern. For example, the first purchase view with period index 1 becomes group 63.
    for (const TView& v : buy)
        for (int p = 0; p < 3; ++p)
            g.append({v.Groups[p], QStringLiteral("%1采购汇总表(%2)").arg(v.Object, periods[p]), G::Report});
    for (const TView& v : sale)
        for (int p = 0; p < 3; ++p)
            g.append({v.Groups[p], QStringLiteral("%1销售汇总表(%2)").arg(v.Object, periods[p]), G::Report});
    // Without this sort the generated groups 59 to 94 would follow 121. After it, ReportGroups()
    // and FindReportGroup see ascending numbers, and AddMissingTemplates inserts in that order.
    std::sort(g.begin(), g.end(), [](const TReportGroupInfo& a, const TReportGroupInfo& b) { return a.Group < b.Group; });
    return g;
}();

// ---------------------------------------------------------------- building blocks

TTextItem* Text(TReport& r, TReportBand* band, double left, double top, double width, double height, const QString& text,
                double size = 9, bool bold = false, THAlign align = THAlign::Left)
{
    // The report takes ownership through the move. AddItem's returned pointer is cast back to
    // TTextItem so callers can set text-only properties such as WordWrap and Font.Underline.
    auto item = std::make_unique<TTextItem>();
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    item->Text = text;
    item->Font.Size = size;
    item->Font.Bold = bold;
    item->HAlign = align;
    return static_cast<TTextItem*>(r.AddItem(band, std::move(item)));
}

void Line(TReport& r, TReportBand* band, double left, double top, double width, double lineWidth = 0.3)
{
    // A height of 0 makes a horizontal rule of the given width at top, with lineWidth defaulting
    // to 0.3.
    auto item = std::make_unique<TLineItem>();
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = 0;
    item->LineWidth = lineWidth;
    r.AddItem(band, std::move(item));
}

// One header cell: Label is printed as written, and FieldGrid wraps Expr in brackets to make it a
// report expression.
struct TField2 {
    QString Label;
    QString Expr; // without brackets
};

// Header fields of a bill, three to a row.
double FieldGrid(TReport& r, TReportBand* band, double top, const QList<TField2>& fields, double width)
{
    // Cells fill left to right and then down: field i goes to row i / 3 and column i % 3, each
    // cell a third of the width and 6 high.
    const double cell = width / 3;
    const double rowH = 6;
    for (int i = 0; i < fields.size(); ++i) {
        const int row = i / 3, col = i % 3;
        TTextItem* t = Text(r, band, col * cell, top + row * rowH, cell, rowH, fields[i].Label + QStringLiteral(": [") + fields[i].Expr + u']');
        t->WordWrap = false;
    }
    // Returns the bottom of the last row, with (n + 2) / 3 rounding the row count up. From top 18,
    // 9 fields give 3 rows and 36, 10 fields give 4 rows and 42, and an empty list returns 18.
    return top + ((fields.size() + 2) / 3) * rowH;
}

void PageFooter(TReport& r, double width)
{
    TReportBand* f = r.AddBand(TBandKind::PageFooter);
    f->Height = 6;
    Text(r, f, 0, 1, width / 2, 5, QStringLiteral("打印时间: [FormatDate('yyyy-mm-dd hh:nn', Now)]"), 8);
    // Page numbering sits in the right half, right aligned; both footer texts use 8-point type.
    Text(r, f, width / 2, 1, width / 2, 5, QStringLiteral("第[Page]页 共[TotalPages]页"), 8, false, THAlign::Right);
}

// A table band over the named data set. An empty columns string makes the table show the data
// set's visible columns, and CanGrow lets a row taller than 6 expand.
TReportBand* LinesTable(TReport& r, const QString& dataSet, const QString& columns)
{
    TReportBand* t = r.AddBand(TBandKind::Table);
    t->DataSet = dataSet;
    t->Columns = columns;
    t->Height = 6;
    t->HeaderHeight = 7;
    t->CanGrow = true;
    t->Font.Size = 9;
    t->HeaderFont.Size = 9;
    t->HeaderFont.Bold = true;
    return t;
}

// ---------------------------------------------------------------- bills

struct TBillLayout {
    QList<TField2> Header;
    QString Lines;       // columns of d1 (empty: the visible ones); "-": the bill has no lines
    QString Amount;      // expression of the bill's amount
    QString AmountLabel = QStringLiteral("合计金额");
};

TBillLayout BillLayout(int group)
{
    // Cells shared by several bill kinds. Each case lists its cells in grid order, three to a row,
    // so moving a cell moves every cell after it.
    const TField2 code{QStringLiteral("单号"), QStringLiteral("d0.Code")};
    const TField2 date{QStringLiteral("日期"), QStringLiteral("FormatDate('yyyy-mm-dd', d0.BizDate)")};
    const TField2 note{QStringLiteral("备注"), QStringLiteral("d0.Note")};
    const TField2 handman{QStringLiteral("经手人"), QStringLiteral("d0.HandmanName")};
    const QString tradeLines = QStringLiteral("WareCode;WareName;WarePartNo;WareUnit;Color;Size;Qty;Price1;Fund1;dlNote");
    TBillLayout b;
    // A group without a case gets an empty header, empty Lines and an empty Amount.
    // DefaultTemplate only sends groups of kind Bill here.
    switch (group) {
    case 1:
        b.Header = {code, date, {QStringLiteral("供货商"), QStringLiteral("d0.SupplierName")}, {QStringLiteral("仓库"), QStringLiteral("d0.HouseName")},
                    {QStringLiteral("采购员"), QStringLiteral("d0.BuymanName")}, {QStringLiteral("类别"), QStringLiteral("d0.TypeName")}, note,
                    {QStringLiteral("现结金额"), QStringLiteral("FormatFloat('#,0.00', d0.RecpFund1)")},
                    {QStringLiteral("现结账户"), QStringLiteral("d0.RecpBankName")}};
        b.Lines = tradeLines;
        b.Amount = QStringLiteral("d0.ShldFund1");
        break;
    case 2:
        b.Header = {code, date, {QStringLiteral("客户"), QStringLiteral("d0.ClientName")}, {QStringLiteral("联系人"), QStringLiteral("d0.ClientLinkman")},
                    {QStringLiteral("电话"), QStringLiteral("d0.ClientTel")}, {QStringLiteral("地址"), QStringLiteral("d0.ClientAddr")},
                    {QStringLiteral("仓库"), QStringLiteral("d0.HouseName")}, {QStringLiteral("业务员"), QStringLiteral("d0.SalemanName")},
                    {QStringLiteral("类别"), QStringLiteral("d0.TypeName")}, note,
                    {QStringLiteral("现结金额"), QStringLiteral("FormatFloat('#,0.00', d0.RecpFund1)")},
                    {QStringLiteral("现结账户"), QStringLiteral("d0.RecpBankName")}};
        b.Lines = tradeLines;
        b.Amount = QStringLiteral("d0.ShldFund1");
        break;
    case 3:
        b.Header = {code, date, handman, {QStringLiteral("调出仓库"), QStringLiteral("d0.OutHouseName")},
                    {QStringLiteral("调入仓库"), QStringLiteral("d0.InHouseName")}, note};
        b.Lines = QStringLiteral("WareCode;WareName;WarePartNo;WareUnit;Color;Size;Qty;Price;Fund;dlNote");
        // The header's WareFund stays empty: the amount is that of the lines.
        b.Amount = QStringLiteral("Sum(d1.Fund)");
        break;
    case 4:
        b.Header = {code, date, {QStringLiteral("仓库"), QStringLiteral("d0.HouseName")}, handman, note};
        b.Lines = QStringLiteral("WareCode;WareName;WarePartNo;WareUnit;Color;Size;BookQty;ReguQty;Qty;Price;Fund;dlNote");
        // The count bill takes its amount from the header's Fund and shows book, counted and
        // difference quantities in its lines.
        b.Amount = QStringLiteral("d0.Fund");
        b.AmountLabel = QStringLiteral("损溢金额");
        break;
    case 5:
        b.Header = {code, date, {QStringLiteral("供货商"), QStringLiteral("d0.SupplierName")}, {QStringLiteral("付款账户"), QStringLiteral("d0.BankName")},
                    handman, note};
        // Lines stays empty for groups 5 and 13, so BillTemplate still adds a d1 table of visible
        // columns. Their amount is the sum of three header funds.
        b.Amount = QStringLiteral("d0.Prefund1 + d0.OtherFund1 + d0.PayFund1");
        b.AmountLabel = QStringLiteral("付款金额");
        break;
    case 13:
        b.Header = {code, date, {QStringLiteral("客户"), QStringLiteral("d0.ClientName")}, {QStringLiteral("收款账户"), QStringLiteral("d0.BankName")},
                    handman, note};
        b.Amount = QStringLiteral("d0.Prefund1 + d0.OtherFund1 + d0.RecFund1");
        b.AmountLabel = QStringLiteral("收款金额");
        break;
    case 6:
    case 14:
        b.Header = {code, date,
                    group == 6 ? TField2{QStringLiteral("供货商"), QStringLiteral("d0.SupplierName")} : TField2{QStringLiteral("客户"), QStringLiteral("d0.ClientName")},
                    {QStringLiteral("项目"), QStringLiteral("d0.ItemName")}, handman, note};
        // "-" makes BillTemplate add no lines table, because these bills have only a header
        // amount.
        b.Lines = QStringLiteral("-");
        b.Amount = QStringLiteral("d0.Fund1");
        b.AmountLabel = QStringLiteral("金额");
        break;
    case 32:
    case 33:
        b.Header = {code, date, {group == 32 ? QStringLiteral("收入项目") : QStringLiteral("费用项目"), QStringLiteral("d0.ItemName")},
                    {QStringLiteral("账户"), QStringLiteral("d0.BankName")}, {QStringLiteral("往来单位"), QStringLiteral("d0.ClientName")}, handman, note};
        b.Lines = QStringLiteral("-");
        b.Amount = QStringLiteral("d0.Fund1");
        b.AmountLabel = QStringLiteral("金额");
        break;
    case 51:
        b.Header = {code, date, handman, {QStringLiteral("转出账户"), QStringLiteral("d0.OutName")},
                    {QStringLiteral("转出金额"), QStringLiteral("FormatFloat('#,0.00', d0.OutFund)")}, {QStringLiteral("转入账户"), QStringLiteral("d0.InName")},
                    {QStringLiteral("转入金额"), QStringLiteral("FormatFloat('#,0.00', d0.InFund)")}, note};
        b.Lines = QStringLiteral("-");
        b.Amount = QStringLiteral("d0.OutFund");
        b.AmountLabel = QStringLiteral("转出金额");
        break;
    case 96:
        b.Header = {code, date, {QStringLiteral("业务员"), QStringLiteral("d0.SalemanName")}, {QStringLiteral("提成方案"), QStringLiteral("d0.FormulaName")},
                    {QStringLiteral("单据数"), QStringLiteral("d0.Billt")}, {QStringLiteral("销售数量"), QStringLiteral("d0.Qtyt")},
                    {QStringLiteral("销售金额"), QStringLiteral("FormatFloat('#,0.00', d0.Fundt)")}, {QStringLiteral("备注"), QStringLiteral("d0.Notex")}};
        // Lines stays empty here too, so the commission bill also gets a d1 table of visible
        // columns.
        b.Amount = QStringLiteral("d0.Cutfund");
        b.AmountLabel = QStringLiteral("提成金额");
        break;
    default:
        break;
    }
    return b;
}

// Lays a bill on A5 landscape with margins of 8. The title band holds the company, the underlined
// title and the header grid; a short page header prints from the second page; a d1 lines table is
// added unless Lines is "-"; the summary shows the amount in figures and words plus signature
// cells; the shared footer comes last.
TReport BillTemplate(const TReportGroupInfo& info, const TBillLayout& b)
{
    TReport r;
    r.Page.SetPaper(QStringLiteral("A5"));
    r.Page.Orientation = TOrientation::Landscape;
    r.Page.MarginLeft = r.Page.MarginRight = 8;
    r.Page.MarginTop = r.Page.MarginBottom = 8;
    const double w = r.Page.ContentWidth();

    TReportBand* title = r.AddBand(TBandKind::ReportTitle);
    Text(r, title, 0, 0, w, 7, QStringLiteral("[u_Company]"), 13, true, THAlign::Center);
    TTextItem* name = Text(r, title, 0, 7, w, 9, info.Title, 16, true, THAlign::Center);
    name->Font.Underline = true;
    // The grid starts at 18, below the company line (0 to 7) and the title line (7 to 16). The
    // band height follows the grid: the 12-cell sales header gives 4 rows, a bottom of 42 and a
    // height of 44.
    const double bottom = FieldGrid(r, title, 18, b.Header, w);
    title->Height = bottom + 2;

    TReportBand* header = r.AddBand(TBandKind::PageHeader);
    // The first page already shows the full title band, so this shorter header starts on page two.
    header->PrintOnFirstPage = false;
    header->Height = 8;
    Text(r, header, 0, 0, w / 2, 6, QStringLiteral("[u_Company] ") + info.Title, 10, true);
    Text(r, header, w / 2, 0, w / 2, 6, QStringLiteral("单号: [d0.Code]"), 9, false, THAlign::Right);
    Line(r, header, 0, 7, w);

    if (b.Lines != u"-")
        LinesTable(r, QStringLiteral("d1"), b.Lines);

    TReportBand* sum = r.AddBand(TBandKind::Summary);
    sum->Height = 15;
    // The amount expression goes inside both the formatting call and the words call, so it must
    // stand alone as an expression, such as d0.ShldFund1 or Sum(d1.Fund).
    Text(r, sum, 0, 2, w * 0.35, 6, b.AmountLabel + QStringLiteral(": [FormatFloat('#,0.00', ") + b.Amount + QStringLiteral(")]"), 10, true);
    Text(r, sum, w * 0.35, 2, w * 0.65, 6, QStringLiteral("大写: [MoneyInWords(") + b.Amount + QStringLiteral(")]"), 10, true);
    Text(r, sum, 0, 9, w / 3, 6, QStringLiteral("制单人: [d0.Billman]"));
    Text(r, sum, w / 3, 9, w / 3, 6, QStringLiteral("审核人: [d0.Checkman]"));
    Text(r, sum, 2 * w / 3, 9, w / 3, 6, QStringLiteral("签收: "));

    PageFooter(r, w);
    return r;
}

// ---------------------------------------------------------------- lists, reports, books

// What a book's caller puts in its variables.
QString BookConditions(int group)
{
    // Each text names bracketed variables that the printing caller fills. A group without a case
    // gets an empty string, and ListTemplate then prints no condition line.
    const QString period = QStringLiteral("期间: [BeginDate] 至 [EndDate]");
    switch (group) {
    case 12:
    case 50:
        return QStringLiteral("供货商: [SupplierName]    ") + period;
    case 20:
    case 49:
        return QStringLiteral("客户: [ClientName]    ") + period;
    case 53:
        return QStringLiteral("账户: [BankName]    ") + period;
    case 120:
    case 121:
        // The two aging analyses print only a cut-off date, with no start date.
        return QStringLiteral("截止日期: [EndDate]");
    case 25:
        return QStringLiteral("仓库: [HouseName]    货物: [WareName]    规格: [WarePartNo]    品牌: [WareBrand]    单位: [WareUnit]    "
                              "计价方法: [WareCostName]    ") +
               period;
    case 43:
    case 44:
        return QStringLiteral("仓库: [HouseName]    采购员: [BuymanName]    销售员: [SalemanName]    货品类别: [WareClassName]");
    default:
        return {};
    }
}

// Reports print the field list of their condition data set d1, books print their variable line,
// and lists print nothing.
QString ListConditions(const TReportGroupInfo& info)
{
    if (info.Kind == G::Report)
        return QStringLiteral("[FieldList(d1)]");
    if (info.Kind == G::Book)
        return BookConditions(info.Group);
    return {};
}

// The columns a table sums (empty: its quantities and amounts).
QString SumColumns(int group)
{
    // A ledger's balance columns are running figures: summing them means nothing.
    return group == 25 ? QStringLiteral("InQty;InFund;CostFund;OutQty;OutFund") : QString();
}

// Lays lists, reports and books on A4 landscape with the page's own margins. The title band is 17
// high, plus 6 for a condition line, plus 2, so 19 without conditions and 25 with them; it grows
// when the condition text wraps.
TReport ListTemplate(const TReportGroupInfo& info, const QString& conditions, const QString& sumColumns)
{
    TReport r;
    r.Page.SetPaper(QStringLiteral("A4"));
    r.Page.Orientation = TOrientation::Landscape;
    const double w = r.Page.ContentWidth();

    TReportBand* title = r.AddBand(TBandKind::ReportTitle);
    Text(r, title, 0, 0, w, 7, QStringLiteral("[u_Company]"), 12, true, THAlign::Center);
    Text(r, title, 0, 7, w, 9, info.Title, 16, true, THAlign::Center);
    double y = 17;
    if (!conditions.isEmpty()) {
        TTextItem* c = Text(r, title, 0, y, w, 6, conditions, 9);
        c->WordWrap = true;
        c->CanGrow = true;
        title->CanGrow = true;
        y += 6;
    }
    title->Height = y + 2;

    TReportBand* header = r.AddBand(TBandKind::PageHeader);
    header->PrintOnFirstPage = false;
    header->Height = 8;
    Text(r, header, 0, 0, w, 6, QStringLiteral("[u_Company] ") + info.Title, 10, true);
    Line(r, header, 0, 7, w);

    // A d0 table of all visible columns. The given sum columns decide which columns are totalled,
    // and only group 25 limits them.
    LinesTable(r, QStringLiteral("d0"), QString())->SumColumns = sumColumns;

    // The cost-rate books 43 and 44 add a summary line built from three bracketed variables.
    if (info.Group == 43 || info.Group == 44) {
        TReportBand* sum = r.AddBand(TBandKind::Summary);
        sum->Height = 8;
        Text(r, sum, 0, 2, w, 6, QStringLiteral("销售额: [SaleFund]    采购金额: [TotalBuyFund]    成本率: [TotalCostRate]"), 9);
    }
    PageFooter(r, w);
    return r;
}

} // namespace

const QList<TReportGroupInfo>& ReportGroups() { return kGroups; }

// Walks kGroups in ascending order. Returns a pointer into kGroups, which lasts for the whole
// program, or nullptr for a number that is not listed.
const TReportGroupInfo* FindReportGroup(int group)
{
    for (const TReportGroupInfo& g : kGroups)
        if (g.Group == group)
            return &g;
    return nullptr;
}

// An unknown group gives a default-constructed report. For example, group 12, a Book, gets
// ListTemplate with the supplier and period line and no sum columns.
TReport DefaultTemplate(int group)
{
    const TReportGroupInfo* info = FindReportGroup(group);
    if (!info)
        return {};
    return info->Kind == G::Bill ? BillTemplate(*info, BillLayout(group))
                                    : ListTemplate(*info, ListConditions(*info), SumColumns(group));
}

namespace {
// Defaults that earlier builds wrote into new databases and that have been mended since, each
// built as it was then: a stored template still equal to one of them was never changed by the
// firm and gets the current default.
QList<TReport> RetiredDefaults(int group)
{
    // info is dereferenced only in the cases for groups 3 and 25, and both are in kGroups.
    const TReportGroupInfo* info = FindReportGroup(group);
    switch (group) {
    case 3: {
        // Read header fields the transfer does not have: blank warehouses and amount.
        TBillLayout b = BillLayout(3);
        // Indices 3 and 4 are the out and in warehouse cells of BillLayout(3). This relies on that
        // header staying in the order code, date, handman, out, in, note.
        b.Header[3].Expr = QStringLiteral("d0.OutName");
        b.Header[4].Expr = QStringLiteral("d0.InName");
        b.Amount = QStringLiteral("d0.WareFund");
        return {BillTemplate(*info, b)};
    }
    // The retired ledger default has the condition line without the period and no sum columns, so
    // every quantity and amount column was totalled.
    case 25:
        // Printed no period and summed the balance columns.
        return {ListTemplate(*info,
                             QStringLiteral("仓库: [HouseName]    货物: [WareName]    规格: [WarePartNo]    品牌: [WareBrand]    "
                                            "单位: [WareUnit]    计价方法: [WareCostName]"),
                             QString())};
    default:
        return {};
    }
}
} // namespace

int RenewRetiredDefaults(TDatabase& db)
{
    // For each of the two groups, the retired and current templates are serialized once and then
    // compared byte for byte with each stored row.
    int renewed = 0;
    for (const int group : {3, 25}) {
        QList<QByteArray> retired;
        for (const TReport& r : RetiredDefaults(group))
            retired << r.ToBytes();
        const QByteArray current = DefaultTemplate(group).ToBytes();
        QList<QPair<int, QByteArray>> stored;
        {
            // The rows are collected in their own block, so this query is finished before any
            // update to the same table runs.
            TQueryRows q = db.Select(QStringLiteral("select Id, Fr3File from report where GrpId=:GroupId order by Id"),
                                     {{QStringLiteral("GroupId"), group}});
            while (q.next())
                stored.append({q.value(0).toInt(), q.value(1).toByteArray()});
        }
        for (const auto& [id, bytes] : stored) {
            // Compared as read back, so that properties added since with their defaults count as equal.
            QByteArray normal;
            try {
                normal = TReport::Parse(bytes).ToBytes();
            } catch (const EqdError&) {
                continue; // not ours to judge: kept as it is
            }
            // Matching any one retired default is enough. Only Fr3File is rewritten, so the row
            // keeps its Id and Title.
            if (!retired.contains(normal))
                continue;
            db.Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"), {{QStringLiteral("Id"), id}},
                       {{QStringLiteral("Fr3File"), current}});
            ++renewed;
        }
    }
    return renewed;
}

int AddMissingTemplates(TDatabase& db)
{
    // All inserts share one transaction, committed after the loop. A group with any template row
    // at all, edited or not, is skipped.
    TTransaction tr(db);
    int added = 0;
    for (const TReportGroupInfo& g : kGroups) {
        if (db.Scalar(QStringLiteral("select count(*) from report where GrpId=:GroupId"), {{QStringLiteral("GroupId"), g.Group}}).toInt() > 0)
            continue;
        // The row id comes from NewId on the report table. The serialized default goes in the
        // separate last parameter list.
        const int id = db.NewId(QStringLiteral("report"));
        db.Execute(QStringLiteral("insert into report(Id,GrpId,Title,Fr3File)values(:Id,:GroupId,:Title,:Fr3File)"),
                   {{QStringLiteral("Id"), id}, {QStringLiteral("GroupId"), g.Group}, {QStringLiteral("Title"), g.Title}},
                   {{QStringLiteral("Fr3File"), DefaultTemplate(g.Group).ToBytes()}});
        ++added;
    }
    tr.Commit();
    return added;
}

// Only adds missing templates; it does not call RenewRetiredDefaults.
void CreateDefaultTemplates(TDatabase& db) { AddMissingTemplates(db); }
