#include "StockIoSumsFrm.h"

#include "InventoryUi.h"

#include "bills/TradeFinderFrm.h"
#include "core/AppInfo.h"
#include "core/ErrorDisplay.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Helpers.h"
#include "inventory/StockBook.h"
#include "masterdata/MasterConsts.h"
#include "masterdata/PickWidgets.h"
#include "reports/QdDBGrid.h"
#include "reports/Rep.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace {
struct TReportDef {
    QString Name;
    int Grid;
    int Group;
};
const TReportDef kReports[2] = {{QStringLiteral("收发存汇总表"), 129, 23}, {QStringLiteral("收发类型汇总表"), 211, 24}};
} // namespace

TStockIoSumsFrm::TStockIoSumsFrm(QWidget* parent) : TWinFrm(QStringLiteral("StockIoSumsFrm"), kReports[0].Name, parent)
{
    setWindowTitle(QStringLiteral("报表"));
    m_sums[IoSums] = new TStockIoSums(this);
    m_sums[IoTypeSums] = new TStockIoTypeSums(this);

    // ---- report list, conditions, buttons
    auto* top = new QHBoxLayout;
    auto* listBox = new QGroupBox(QStringLiteral("请选择报表"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    m_list = new QListWidget(listBox);
    for (const TReportDef& r : kReports)
        m_list->addItem(r.Name);
    m_list->setFixedWidth(150);
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * 2 + 8);
    listLayout->addWidget(m_list);
    listLayout->addStretch();
    top->addWidget(listBox);

    const TWareLabels labels = WareLabels();
    auto* conditionBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* conditions = new QGridLayout(conditionBox);
    m_boxes = new TTradeConditionBoxes(TTradeWinSide(), this);
    m_boxes->Build(conditions,
                   {{TCondBox::House, QStringLiteral("仓库")},
                    {TCondBox::BeginDate, QStringLiteral("起始")},
                    {TCondBox::EndDate, QStringLiteral("截止")},
                    {TCondBox::WareClass, QStringLiteral("类别")},
                    {TCondBox::WareCode, QStringLiteral("货号")},
                    {TCondBox::WareLookId, QStringLiteral("助查码")},
                    {TCondBox::WareName, labels.Name}},
                   4);
    m_partNo = new TqdEdit(conditionBox);
    m_partNo->setObjectName(QStringLiteral("PartNoBox"));
    auto* partNoLabel = new QLabel(labels.PartNo, conditionBox);
    partNoLabel->setBuddy(m_partNo);
    conditions->addWidget(partNoLabel, 1, 6, Qt::AlignRight | Qt::AlignVCenter);
    conditions->addWidget(m_partNo, 1, 7);
    m_hideIdle = new QCheckBox(QStringLiteral("隐藏未发生的记录"), conditionBox);
    conditions->addWidget(m_hideIdle, 2, 1, 1, 3);
    top->addWidget(conditionBox, 1);

    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), m_find, m_reset, m_menu));
    Body()->addLayout(top);

    // ---- one grid per report
    const TGlobalOptions& o = GlobalOptions();
    m_stack = new QStackedWidget(this);
    for (int r = 0; r < 2; ++r) {
        TStockIoSums* s = m_sums[r];
        TDataSet* ds = s->DataSet();
        auto* grid = new TqdDBGrid(m_stack);
        grid->setObjectName(QStringLiteral("ReportGrid%1").arg(r));
        grid->SetReadOnly(true);
        // The by-type report has nineteen figures: at 1280 pixels they show beside the goods
        // code and name only, with amounts up to 99,999.99 in full (a saved layout still decides).
        const bool byType = r == IoTypeSums;
        for (int c = s->StockAFld->Index(); c < ds->FieldCount(); ++c) {
            TField* f = ds->Field(c);
            const bool money = f->FieldName().contains(QStringLiteral("Fund"));
            f->DisplayFormat = money ? QStringLiteral(",0.00") : f == s->PingHengFld ? QStringLiteral("0.00##") : o.QtyFormat;
            f->DisplayWidth = money ? (byType ? 8 : 10) : f == s->PingHengFld ? 7 : 5;
        }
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
        grid->SetDataSet(ds);
        grid->SetLayoutId(kReports[r].Grid);
        for (int c = s->StockAFld->Index(); c < ds->FieldCount(); ++c)
            grid->SetFooterSum(ds->Field(c)->FieldName());
        grid->AddMenuItemTop(QStringLiteral("明细"), [this] { RunGuarded([this] { ShowDetail(); }); });
        grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ShowDetail(); }); });
        m_grids[r] = grid;
        m_stack->addWidget(grid);
    }
    Body()->addWidget(m_stack, 1);

    auto* statusRow = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    statusRow->addWidget(m_status, 1);
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(260);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    statusRow->addWidget(m_progress);
    Body()->addLayout(statusRow);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { SelectReport(row); });
    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetBoxes(); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    connect(m_hideIdle, &QCheckBox::toggled, this, [this](bool on) { SetHideIdle(on); });

    ResetBoxes();
    m_list->setCurrentRow(0);
}

TStockIoSumsFrm::~TStockIoSumsFrm()
{
    for (TqdDBGrid* g : m_grids)
        g->SetDataSet(nullptr);
}

void TStockIoSumsFrm::SelectReport(int report)
{
    if (report < 0 || report > 1)
        return;
    m_current = report;
    if (m_list->currentRow() != report)
        m_list->setCurrentRow(report);
    m_stack->setCurrentWidget(m_grids[report]);
    TitleBand()->SetTitle(kReports[report].Name);
}

void TStockIoSumsFrm::ResetBoxes()
{
    m_boxes->Reset();
    m_boxes->BeginDate()->SetAsDate(FirstDayOfMonth());
    m_boxes->EndDate()->SetAsDate(QDate::currentDate());
    m_boxes->BeginDate()->SetChecked(true);
    m_boxes->EndDate()->SetChecked(true);
    m_partNo->clear();
    m_hideIdle->setChecked(false);
    TqdRecordCombo* house = m_boxes->Combo(TCondBox::House);
    if (house->Count() > 0)
        house->SelectById(house->Choices().Item(0).Id);
}

void TStockIoSumsFrm::FillWhere(TStockIoSums& sums) const
{
    TWareIosumWhere* w = sums.Where();
    w->Clear();
    TqdRecordCombo* house = m_boxes->Combo(TCondBox::House);
    if (!house->SelectedId().isNull()) {
        w->HouseIdFld->SetValue(house->SelectedId().toInt());
        w->HouseNameLkpFld->SetValue(house->SelectedName());
    }
    if (m_boxes->BeginDate()->AsDate().isValid())
        w->BeginDateFld->SetValue(m_boxes->BeginDate()->AsDate());
    if (m_boxes->EndDate()->AsDate().isValid())
        w->EndDateFld->SetValue(m_boxes->EndDate()->AsDate());
    if (TqdRecordEdit* c = m_boxes->RecordEdit(TCondBox::WareClass); c && !c->IsEmpty()) {
        w->WareClassIdFld->SetValue(c->Holder().HeldCode());
        w->WarecataNameLkpFld->SetValue(c->Text());
    }
    const QList<QPair<QString, TField*>> texts{{m_boxes->TextBox(TCondBox::WareCode)->text(), w->WareCodeFld},
                                               {m_boxes->TextBox(TCondBox::WareLookId)->text(), w->WareLookIdFld},
                                               {m_boxes->TextBox(TCondBox::WareName)->text(), w->WareNameFld},
                                               {m_partNo->text(), w->WarePartNoFld}};
    for (const auto& [text, field] : texts)
        if (!text.trimmed().isEmpty())
            field->SetValue(text.trimmed());
}

int TStockIoSumsFrm::Find()
{
    TStockIoSums& sums = *m_sums[m_current];
    FillWhere(sums);
    if (sums.Where()->HouseIdFld->IsNull()) {
        ShowInfo(QStringLiteral("请选择仓库."));
        return 0;
    }
    const QDate begin = m_boxes->BeginDate()->AsDate(), end = m_boxes->EndDate()->AsDate();
    if (begin.isValid() && end.isValid() && begin > end) {
        ShowInfo(QStringLiteral("起始日期不能晚于截止日期."));
        return 0;
    }
    m_progress->setValue(0);
    sums.OnProgress = [this](int count, int position) {
        m_progress->setMaximum(std::max(1, count));
        m_progress->setValue(position);
        if (position % 500 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    TqdDBGrid* grid = m_grids[m_current];
    grid->SetFootersActive(false);
    sums.Calculate();
    sums.OnProgress = nullptr;
    sums.HideIdle(m_hideIdle->isChecked());
    grid->SetFootersActive(true);
    m_progress->setValue(m_progress->maximum());
    m_status->setText(QString::asprintf("用时 %f 秒", sums.ElapsedSeconds()));
    return sums.DataSet()->RecordCount();
}

void TStockIoSumsFrm::SetHideIdle(bool on)
{
    for (int r = 0; r < 2; ++r) {
        m_sums[r]->HideIdle(on);
        m_grids[r]->RecalcFooters();
    }
}

void TStockIoSumsFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_sums[m_current]->DataSet(), m_sums[m_current]->Where()->DataSet()});
    PrintJobHook()(job, kReports[m_current].Group, false);
}

void TStockIoSumsFrm::ShowDetail()
{
    TStockIoSums& sums = *m_sums[m_current];
    TDataSet* ds = sums.DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    const int ware = sums.WareIdFld->AsInteger();
    TWareIosumWhere* w = sums.Where();
    // The ledger of the summary's period.
    Mall().ShowWareBook(ware, w->HouseIdFld->AsInteger(), w->BeginDateFld->IsNull() ? QDate() : w->BeginDateFld->AsDate(),
                        w->EndDateFld->IsNull() ? QDate() : w->EndDateFld->AsDate());
}

void TStockIoSumsFrm::ShowMenu() { m_grids[m_current]->PopupButtonClick(m_menu); }

TStockIoSumsFrm* OpenStockIoSums()
{
    auto* f = new TStockIoSumsFrm;
    f->ShowWindow();
    f->showMaximized();
    return f;
}
