/*
 * Runs the two receipt/issue reports, each with its own sums object and grid. Index 0 and 1 line
 * up with kReports and with TReport. The constructor creates both sums objects, the condition
 * boxes and each report's column formats and grid, then resets the boxes and shows report 0. Find
 * fills the current report's condition record from the boxes, checks the warehouse and the date
 * order, and runs Calculate held with a progress callback; after that it applies the hide-idle
 * tick. ShowDetail takes its period from the condition record the rows were built from, not from
 * the boxes as they stand.
 */
#include "StockIoSumsFrm.h"

#include "InventoryUi.h"

#include "bills/TradeFinderFrm.h"
#include "core/AppInfo.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Helpers.h"
#include "inventory/StockBook.h"
#include "masterdata/MasterConsts.h"
#include "masterdata/PickWidgets.h"
#include "reports/QdDBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace {
// Name is the report's title and list entry, Grid is the layout number given to AddGrid, and Group
// is the print report group.
struct TReportDef {
    QString Name;
    int Grid;
    int Group;
};
const TReportDef kReports[2] = {{QStringLiteral("收发存汇总表"), 129, 23}, {QStringLiteral("收发类型汇总表"), 211, 24}};
} // namespace

TStockIoSumsFrm::TStockIoSumsFrm(QWidget* parent)
    : TReportWinFrm({.Name = QStringLiteral("StockIoSumsFrm"),
                     .Title = kReports[0].Name,
                     .Caption = QStringLiteral("报表"),
                     .Reports = {kReports[0].Name, kReports[1].Name}},
                    parent)
{
    // The array slots are fixed by TReport, so m_sums[r], kReports[r] and the grid added in loop
    // pass r all describe the same report.
    m_sums[IoSums] = new TStockIoSums(this);
    m_sums[IoTypeSums] = new TStockIoTypeSums(this);

    // ---- report list, conditions, buttons
    BuildTop(TTradeWinSide(),
             QList<TCondBoxDef>{{TCondBox::House, QStringLiteral("仓库")},
                                {TCondBox::BeginDate, QStringLiteral("起始")},
                                {TCondBox::EndDate, QStringLiteral("截止")}} +
                 GoodsBoxes(),
             4, [this](QGridLayout* conditions) {
                 AddPartNoBox(conditions, 6);
                 m_hideIdle = new QCheckBox(QStringLiteral("隐藏未发生的记录"), conditions->parentWidget());
                 // The tick sits in row 2 of the condition layout and spans three columns from
                 // column 1.
                 conditions->addWidget(m_hideIdle, 2, 1, 1, 3);
             });

    // ---- one grid per report
    const TGlobalOptions& o = GlobalOptions();
    for (int r = 0; r < 2; ++r) {
        TStockIoSums* s = m_sums[r];
        TDataSet* ds = s->DataSet();
        // The by-type report has nineteen figures: at 1280 pixels they show beside the goods
        // code and name only, with amounts up to 99,999.99 in full (a saved layout still decides).
        const bool byType = r == IoTypeSums;
        QStringList figures;
        // Every field from StockAFld to the last counts as a figure. A name containing "Fund"
        // marks money, shown as ",0.00" with width 8 in the by-type report and 10 in the other;
        // PingHengFld gets "0.00##" and width 7; every other figure uses the quantity format and
        // width 5.
        for (int c = s->StockAFld->Index(); c < ds->FieldCount(); ++c) {
            TField* f = ds->Field(c);
            const bool money = f->FieldName().contains(QStringLiteral("Fund"));
            f->DisplayFormat = money ? QStringLiteral(",0.00") : f == s->PingHengFld ? QStringLiteral("0.00##") : o.QtyFormat;
            f->DisplayWidth = money ? (byType ? 8 : 10) : f == s->PingHengFld ? 7 : 5;
            figures << f->FieldName();
        }
        // These goods columns are hidden in both reports. The by-type report also drops part
        // number, brand and unit to make room for its figures.
        for (TField* f : {s->WareLookIdFld, s->WarePackageFld, s->WareBarCodeFld, s->WareMinQtyFld, s->WareMaxQtyFld})
            f->Visible = false;
        if (byType)
            for (TField* f : {s->WarePartNoFld, s->WareBrandFld, s->WareUnitFld})
                f->Visible = false;
        const QList<QPair<TField*, int>> widths{{s->WareCodeFld, byType ? 7 : 9},
                                                {s->WareNameFld, byType ? 9 : 12},
                                                {s->WarePartNoFld, 10},
                                                {s->WareBrandFld, 6},
                                                {s->WareUnitFld, 4}};
        for (const auto& [f, w] : widths)
            f->DisplayWidth = w;
        // The grids are named "ReportGrid0" and "ReportGrid1". A double-click runs the same
        // ShowDetail as the "明细" menu item.
        AddGrid(QStringLiteral("ReportGrid%1").arg(r), ds, kReports[r].Grid, figures,
                {{QStringLiteral("明细"), [this] { ShowDetail(); }}, {QStringLiteral("打印"), [this] { Print(); }}},
                [this] { ShowDetail(); });
    }
    BuildStatusRow();

    // The connection is made before ResetBoxes. If the reset unticks a ticked box, both reports
    // are shown unfiltered again.
    connect(m_hideIdle, &QCheckBox::toggled, this, [this](bool on) { SetHideIdle(on); });
    ResetBoxes();
    SelectReport(0);
}

void TStockIoSumsFrm::ResetBoxes()
{
    Boxes()->Reset();
    // The period starts on the first day of the current month and ends today, with both bounds
    // ticked.
    Boxes()->BeginDate()->SetAsDate(FirstDayOfMonth());
    Boxes()->EndDate()->SetAsDate(QDate::currentDate());
    Boxes()->BeginDate()->SetChecked(true);
    Boxes()->EndDate()->SetChecked(true);
    PartNoBox()->clear();
    m_hideIdle->setChecked(false);
    TqdRecordCombo* house = Boxes()->Combo(TCondBox::House);
    // A warehouse is picked only when the combo has entries. With none, the box stays empty and
    // Find refuses to run.
    if (house->Count() > 0)
        house->SelectById(house->Choices().Item(0).Id);
}

void TStockIoSumsFrm::FillWhere(TStockIoSums& sums) const
{
    TWareIosumWhere* w = sums.Where();
    w->Clear();
    TqdRecordCombo* house = Boxes()->Combo(TCondBox::House);
    // Any non-null selection is copied together with its name. Print hands this record to the
    // report, so the warehouse name travels with it.
    if (!house->SelectedId().isNull()) {
        w->HouseIdFld->SetValue(house->SelectedId().toInt());
        w->HouseNameLkpFld->SetValue(house->SelectedName());
    }
    if (Boxes()->BeginDate()->AsDate().isValid())
        w->BeginDateFld->SetValue(Boxes()->BeginDate()->AsDate());
    if (Boxes()->EndDate()->AsDate().isValid())
        w->EndDateFld->SetValue(Boxes()->EndDate()->AsDate());
    TakeWareClass(w->WareClassIdFld, w->WarecataNameLkpFld);
    TakeGoodsTexts(w->WareCodeFld, w->WareLookIdFld, w->WareNameFld, w->WarePartNoFld);
}

int TStockIoSumsFrm::Find()
{
    TStockIoSums& sums = *m_sums[CurrentReport()];
    FillWhere(sums);
    // The test reads the condition record that FillWhere has just built, so it reflects the box as
    // it is now.
    if (sums.Where()->HouseIdFld->IsNull()) {
        ShowInfo(QStringLiteral("请选择仓库."));
        return 0;
    }
    const QDate begin = Boxes()->BeginDate()->AsDate(), end = Boxes()->EndDate()->AsDate();
    // The order is checked only when both dates are valid; a range with one open end is allowed
    // through.
    if (begin.isValid() && end.isValid() && begin > end) {
        ShowInfo(QStringLiteral("起始日期不能晚于截止日期."));
        return 0;
    }
    Progress()->setValue(0);
    // The third argument is true only on every 500th position, for example 500 and 1000 out of
    // 1200.
    sums.OnProgress = [this](int count, int position) { ShowProgress(count, position, position % 500 == 0); };
    RunHeld([this, &sums] {
        sums.Calculate();
        // The callback, which captures this window, is dropped as soon as Calculate returns. The
        // tick is then applied to the newly built rows.
        sums.OnProgress = nullptr;
        sums.HideIdle(m_hideIdle->isChecked());
    });
    ShowElapsed(sums.ElapsedSeconds());
    return sums.DataSet()->RecordCount();
}

void TStockIoSumsFrm::SetHideIdle(bool on)
{
    // The tick is applied to both reports, so switching reports shows the same filtering. Footers
    // are recalculated because the set of shown rows has changed.
    for (int r = 0; r < 2; ++r) {
        m_sums[r]->HideIdle(on);
        Grid(r)->RecalcFooters();
    }
}

void TStockIoSumsFrm::Print()
{
    // Prints the current report's rows with its condition record, under group 23 or 24 taken from
    // kReports.
    PrintRows(m_sums[CurrentReport()]->DataSet(), m_sums[CurrentReport()]->Where()->DataSet(), kReports[CurrentReport()].Group);
}

void TStockIoSumsFrm::ShowDetail()
{
    TStockIoSums& sums = *m_sums[CurrentReport()];
    TDataSet* ds = sums.DataSet();
    // Returns with nothing to open before the first Find or when the report has no rows.
    if (!ds->Active() || ds->IsEmpty())
        return;
    const int ware = sums.WareIdFld->AsInteger();
    TWareIosumWhere* w = sums.Where();
    // The ledger of the summary's period.
    Mall().ShowWareBook(ware, w->HouseIdFld->AsInteger(), w->BeginDateFld->IsNull() ? QDate() : w->BeginDateFld->AsDate(),
                        w->EndDateFld->IsNull() ? QDate() : w->EndDateFld->AsDate());
}

TStockIoSumsFrm* OpenStockIoSums()
{
    auto* f = new TStockIoSumsFrm;
    f->ShowWindow();
    f->showMaximized();
    return f;
}
