/*
 * Shows two cost-rate reports, one per goods category and one per goods item, each with its own
 * result set and grid. The standard condition boxes get a third row holding a buyer combo and a
 * seller combo. Find copies the boxes into the current report's Where record and builds the set
 * with the progress bar running. It then fills the grid footers and the sales label. Print sends
 * the same set, its Where record and the totals to the report printer. The current report index
 * selects the set, the grid and the kReports entry alike.
 */
#include "CostRateFrm.h"

#include "finance/ProfitReport.h"
#include "reports/Rep.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/ReportPrint.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace {
// One report's list name, grid layout number and print group.
struct TReportDef {
    QString Name;
    int Grid;
    int Group;
};
// Index 0 is the category report and index 1 the goods report. This order must match ByClass = 0
// and ByGoods = 1, because m_sets, the grids and the print groups are all looked up by
// CurrentReport().
const TReportDef kReports[2] = {{QStringLiteral("成本率货品类别报表"), 246, 43}, {QStringLiteral("成本率货品报表"), 247, 44}};
} // namespace

TBWCCRateFrm::TBWCCRateFrm(QWidget* parent)
    : TReportWinFrm({.Name = QStringLiteral("BWCCRateFrm"),
                     .Title = QStringLiteral("报表"),
                     .Caption = QStringLiteral("成本率报表"),
                     .Reports = {kReports[0].Name, kReports[1].Name},
                     .ListWidth = 160,
                     .EscWithModifiers = true},
                    parent)
{
    m_sets[ByClass] = new TWareClassCostRateSet(this);
    m_sets[ByGoods] = new TWareCostRateSet(this);

    // The lambda puts the buyer and seller combos on grid row 2. Each label goes right-aligned in
    // its column and its combo in the next one: buyer in columns 0–1, seller in columns 2–3.
    BuildTop(TTradeWinSide(),
             {{TCondBox::Dates, QStringLiteral("时间段")}, {TCondBox::House, QStringLiteral("仓库")},
              {TCondBox::WareClass, QStringLiteral("货品类别")}},
             2, [this](QGridLayout* conditions) {
                 QWidget* conditionBox = conditions->parentWidget();
                 m_buyman = new TqdRecordCombo(TChoiceKind::Employee, conditionBox);
                 m_buyman->setObjectName(QStringLiteral("BuymanBox"));
                 m_saleman = new TqdRecordCombo(TChoiceKind::Employee, conditionBox);
                 m_saleman->setObjectName(QStringLiteral("SalemanBox"));
                 for (const auto& [label, box, col] :
                      {std::tuple{QStringLiteral("采购员"), m_buyman, 0}, std::tuple{QStringLiteral("销售员"), m_saleman, 2}}) {
                     auto* l = new QLabel(label, conditionBox);
                     l->setBuddy(box);
                     conditions->addWidget(l, 2, col, Qt::AlignRight | Qt::AlignVCenter);
                     conditions->addWidget(box, 2, col + 1);
                 }
             });

    // The widths shared by both sets are set first. qobject_cast then picks the settings that
    // belong to one kind of set only.
    for (int r = 0; r < 2; ++r) {
        TCostRateSet* s = m_sets[r];
        s->BuyFundFld->DisplayWidth = 14;
        s->CostRateCalcFld->DisplayWidth = 12;
        s->PercentFld->DisplayWidth = 10;
        // The goods report hides the lookup id, package, barcode and min/max quantity columns, and
        // narrows the visible ware columns.
        if (auto* g = qobject_cast<TWareCostRateSet*>(s)) {
            for (TField* f : {g->WareLookIdFld, g->WarePackageFld, g->WareBarCodeFld, g->WareMinQtyFld, g->WareMaxQtyFld})
                f->Visible = false;
            const QList<QPair<TField*, int>> widths{{g->WareCodeFld, 12}, {g->WareNameFld, 18}, {g->WarePartNoFld, 14},
                                                    {g->WareBrandFld, 8}, {g->WareUnitFld, 5}};
            for (const auto& [f, w] : widths)
                f->DisplayWidth = w;
        } else if (auto* c = qobject_cast<TWareClassCostRateSet*>(s)) {
            c->WareClassPathFld->DisplayWidth = 36;
        }
        // Grids are named ReportGrid0 and ReportGrid1, in the same order as kReports. Their "打印"
        // menu item prints whichever report is current at the time it is clicked.
        AddGrid(QStringLiteral("ReportGrid%1").arg(r), s->DataSet(), kReports[r].Grid, {}, {{QStringLiteral("打印"), [this] { Print(); }}});
    }

    m_saleFund = new QLabel(this);
    m_saleFund->setObjectName(QStringLiteral("SaleFundLabel"));
    BuildStatusRow(m_saleFund);

    // The boxes are emptied and the category report is selected before the window is first shown.
    ResetBoxes();
    SelectReport(0);
}

void TBWCCRateFrm::ResetBoxes()
{
    Boxes()->Reset();
    m_buyman->Fill(false);
    m_saleman->Fill(false);
}

// Clearing the Where record first means no condition from an earlier search survives. If
// TakePeriod refuses the period, nothing is queried and 0 is returned.
int TBWCCRateFrm::Find()
{
    TCostRateSet& s = *m_sets[CurrentReport()];
    TCostRateWhere* w = s.Where();
    w->Clear();
    if (!TakePeriod(w->BeginDateFld, w->EndDateFld))
        return 0;
    const QList<std::tuple<TqdRecordCombo*, TField*, TField*>> combos{
        {Boxes()->Combo(TCondBox::House), w->HouseIdFld, w->HouseNameLkpFld},
        {m_buyman, w->BuymanIdFld, w->BuymanNameLkpFld},
        {m_saleman, w->SalemanIdFld, w->SalemanNameLkpFld}};
    // An id is written only when it is non-null and positive. An empty choice such as 0 or -1
    // therefore leaves both the id and the name unset, so that field does not filter.
    for (const auto& [box, id, name] : combos)
        if (!box->SelectedId().isNull() && box->SelectedId().toInt() > 0) {
            id->SetValue(box->SelectedId().toInt());
            name->SetValue(box->SelectedName());
        }
    TakeWareClass(w->WareClassIdFld, w->WarecataNameLkpFld);
    StatusLabel()->setText(QStringLiteral("正在查询..."));
    Progress()->setValue(0);
    // The callback is reset inside the held run right after Build, so this set's later builds no
    // longer drive this window's bar.
    s.OnProgress = [this](int count, int position) { ShowProgress(count, position, true); };
    RunHeld([&s] { s.Build(); s.OnProgress = nullptr; });
    TqdDBGrid* grid = Grid(CurrentReport());
    // The purchase total is formatted the way its column is. The cost-rate total goes into its
    // footer exactly as the set holds it.
    grid->SetFooterText(QStringLiteral("BuyFund"), s.BuyFundFld->FormatValue(s.TotalBuyFund));
    grid->SetFooterText(QStringLiteral("CostRateCalc"), s.TotalCostRate);
    // Two decimals are shown: a SaleFund of 1234.5 reads "销售额 1234.50".
    m_saleFund->setText(QString::asprintf("销售额 %.2f", s.SaleFund));
    // LostTime is in milliseconds: 2500 is shown as 2.5 seconds.
    ShowElapsed(s.LostTime / 1000.0);
    return s.DataSet()->RecordCount();
}

void TBWCCRateFrm::Print()
{
    // Printing reads the Where record and the totals left by the last Find, not the boxes as they
    // are now.
    TCostRateSet& s = *m_sets[CurrentReport()];
    TCostRateWhere* w = s.Where();
    TProjRep job;
    job.AddDataSets({s.DataSet(), w->DataSet()});
    job.AddVariable(QStringLiteral("HouseName"), w->HouseNameLkpFld->AsString());
    job.AddVariable(QStringLiteral("BuymanName"), w->BuymanNameLkpFld->AsString());
    job.AddVariable(QStringLiteral("SalemanName"), w->SalemanNameLkpFld->AsString());
    job.AddVariable(QStringLiteral("WareClassName"), w->WarecataNameLkpFld->AsString());
    job.AddVariable(QStringLiteral("SaleFund"), QString::asprintf("%.2f", s.SaleFund));
    job.AddVariable(QStringLiteral("TotalBuyFund"), QString::asprintf("%.2f", s.TotalBuyFund));
    job.AddVariable(QStringLiteral("TotalCostRate"), s.TotalCostRate);
    // The third argument asks for a book; the group is 43 for the category report and 44 for the
    // goods report.
    PrintJobHook()(job, kReports[CurrentReport()].Group, true);
}

// The window opens without running a search; the caller gets the window back.
TBWCCRateFrm* OpenCostRates()
{
    auto* f = new TBWCCRateFrm;
    f->ShowWindow();
    return f;
}
