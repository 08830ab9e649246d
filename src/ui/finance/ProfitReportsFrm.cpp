/*
 * Shows the profit summary of one TProfitSumset in a grid whose three money columns have footers.
 * Find moves the period, the partner edit and three combos into the set's Where record, then
 * builds the set while the window is held. Print hands the set and its Where record to the print
 * hook as group 34. FillCosts asks first, fills the missing sales costs with the progress bar
 * running, and refreshes the summary only if rows were already showing.
 */
#include "ProfitReportsFrm.h"

#include "data/Helpers.h"
#include "data/Prompter.h"
#include "finance/ProfitReport.h"
#include "inventory/StockCarrier.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/ReportPrint.h"
#include "ui/sales/SaleFinderFrm.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

TProfitReportsFrm::TProfitReportsFrm(QWidget* parent)
    : TReportWinFrm({.Name = QStringLiteral("ProfitReportsFrm"),
                     .Title = QStringLiteral("经营利润汇总表"),
                     .Caption = QStringLiteral("经营利润汇总表"),
                     .EscWithModifiers = true},
                    parent),
      m_sums(new TProfitSumset(this))
{
    BuildTop(SaleWinSide(),
             {{TCondBox::Dates, QStringLiteral("时间段")},
              {TCondBox::Partner, QStringLiteral("客户")},
              {TCondBox::Man, QStringLiteral("业务员")},
              {TCondBox::House, QStringLiteral("仓库")},
              {TCondBox::Type, QStringLiteral("类型")}},
             3);

    m_sums->TypeNameFld->DisplayWidth = 14;
    m_sums->ItemNameFld->DisplayWidth = 24;
    for (TField* f : {m_sums->FundFld, m_sums->CostFld, m_sums->ProfitFld})
        f->DisplayWidth = 16;
    // Grid layout 237 sums the Fund, Cost and Profit columns. The menu offers the cost refill and
    // printing.
    AddGrid(QStringLiteral("ProfitGrid"), m_sums->DataSet(), 237,
            {QStringLiteral("Fund"), QStringLiteral("Cost"), QStringLiteral("Profit")},
            {{QStringLiteral("重新计算销售发货成本..."), [this] { FillCosts(); }}, {QStringLiteral("打印"), [this] { Print(); }}});
    BuildStatusRow();
    ResetBoxes();
}

void TProfitReportsFrm::ResetBoxes() { Boxes()->Reset(); }

int TProfitReportsFrm::Find()
{
    TProfitWhere* w = m_sums->Where();
    w->Clear();
    if (!TakePeriod(w->BeginDateFld, w->EndDateFld))
        return 0;
    // The partner box is a record edit, not a combo. Its id is taken only when it is non-null and
    // positive, and the name comes from the edit's text.
    if (TqdRecordEdit* c = Boxes()->RecordEdit(TCondBox::Partner); c && !c->Id().isNull() && c->Id().toInt() > 0) {
        w->ClientIdFld->SetValue(c->Id().toInt());
        w->ClientNameLkpFld->SetValue(c->Text());
    }
    const QList<QPair<TCondBox, QPair<TField*, TField*>>> combos{{TCondBox::Man, {w->SalemanIdFld, w->SalemanNameLkpFld}},
                                                               {TCondBox::House, {w->HouseIdFld, w->HouseNameLkpFld}},
                                                               {TCondBox::Type, {w->TypeIdFld, w->TypeNameLkpFld}}};
    // A box missing from Boxes() gives a null combo and is skipped, the same as an empty choice.
    for (const auto& [kind, fields] : combos)
        if (TqdRecordCombo* c = Boxes()->Combo(kind); c && !c->SelectedId().isNull() && c->SelectedId().toInt() > 0) {
            fields.first->SetValue(c->SelectedId().toInt());
            fields.second->SetValue(c->SelectedName());
        }
    StatusLabel()->setText(QStringLiteral("正在查询..."));
    // The build runs inside RunHeld and the elapsed time shown comes from the set's own LostTime,
    // in milliseconds.
    RunHeld([this] { m_sums->Build(); });
    ShowElapsed(m_sums->LostTime / 1000.0, false);
    return m_sums->DataSet()->RecordCount();
}

void TProfitReportsFrm::Print() { PrintSetsHook()({m_sums->DataSet(), m_sums->Where()->DataSet()}, 34); }

void TProfitReportsFrm::FillCosts()
{
    if (!Prompter().OkCancel(QStringLiteral("确定要重新计算销售发货成本吗?\t")))
        return;
    QElapsedTimer timer;
    timer.start();
    int groups = 0;
    Progress()->setValue(0);
    StatusLabel()->setText(QStringLiteral("正在计算销售发货成本..."));
    // The callback keeps the last count it was given. A count of 0 means no sales lines needed a
    // cost, and that picks the message shown afterwards.
    FillMissingSaleCosts([&](int count, int position) {
        groups = count;
        ShowProgress(count, position, true);
    });
    ShowElapsed(timer.elapsed() / 1000.0);
    Prompter().Info(groups == 0 ? QStringLiteral("没有需要计算成本的销售明细.") : QStringLiteral("销售发货成本计算完成!"));
    // The summary is rebuilt only when rows are showing. Find then reads the boxes as they are
    // now, which may differ from the last search.
    if (m_sums->DataSet()->RecordCount() > 0)
        Find();
}

TProfitReportsFrm* OpenProfitReports()
{
    auto* f = new TProfitReportsFrm;
    f->ShowWindow();
    return f;
}
