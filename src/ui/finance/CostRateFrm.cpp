#include "CostRateFrm.h"

#include "data/Prompter.h"
#include "finance/ProfitReport.h"
#include "reports/Rep.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/ReportPrint.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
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
const TReportDef kReports[2] = {{QStringLiteral("成本率货品类别报表"), 246, 43}, {QStringLiteral("成本率货品报表"), 247, 44}};
} // namespace

TBWCCRateFrm::TBWCCRateFrm(QWidget* parent) : TWinFrm(QStringLiteral("BWCCRateFrm"), QStringLiteral("报表"), parent)
{
    setWindowTitle(QStringLiteral("成本率报表"));
    m_sets[ByClass] = new TWareClassCostRateSet(this);
    m_sets[ByGoods] = new TWareCostRateSet(this);

    auto* top = new QHBoxLayout;
    auto* listBox = new QGroupBox(QStringLiteral("请选择报表"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    m_list = new QListWidget(listBox);
    for (const TReportDef& r : kReports)
        m_list->addItem(r.Name);
    m_list->setFixedWidth(160);
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * 2 + 8);
    listLayout->addWidget(m_list);
    listLayout->addStretch();
    top->addWidget(listBox);

    auto* conditionBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* conditions = new QGridLayout(conditionBox);
    m_boxes = new TTradeConditionBoxes(TTradeWinSide(), this);
    m_boxes->Build(conditions, {{TCondBox::Dates, QStringLiteral("时间段")}, {TCondBox::House, QStringLiteral("仓库")},
                                {TCondBox::WareClass, QStringLiteral("货品类别")}},
                   2);
    m_buyman = new TqdRecordCombo(TChoiceKind::Employee, conditionBox);
    m_buyman->setObjectName(QStringLiteral("BuymanBox"));
    m_saleman = new TqdRecordCombo(TChoiceKind::Employee, conditionBox);
    m_saleman->setObjectName(QStringLiteral("SalemanBox"));
    for (const auto& [label, box, col] : {std::tuple{QStringLiteral("采购员"), m_buyman, 0}, std::tuple{QStringLiteral("销售员"), m_saleman, 2}}) {
        auto* l = new QLabel(label, conditionBox);
        l->setBuddy(box);
        conditions->addWidget(l, 2, col, Qt::AlignRight | Qt::AlignVCenter);
        conditions->addWidget(box, 2, col + 1);
    }
    top->addWidget(conditionBox, 1);
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), m_find, m_reset, m_menu));
    Body()->addLayout(top);

    m_stack = new QStackedWidget(this);
    for (int r = 0; r < 2; ++r) {
        TCostRateSet* s = m_sets[r];
        auto* grid = new TqdDBGrid(m_stack);
        grid->setObjectName(QStringLiteral("ReportGrid%1").arg(r));
        grid->SetReadOnly(true);
        s->BuyFundFld->DisplayWidth = 14;
        s->CostRateCalcFld->DisplayWidth = 12;
        s->PercentFld->DisplayWidth = 10;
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
        grid->SetDataSet(s->DataSet());
        grid->SetLayoutId(kReports[r].Grid);
        grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
        m_grids[r] = grid;
        m_stack->addWidget(grid);
    }
    Body()->addWidget(m_stack, 1);

    auto* statusRow = new QHBoxLayout;
    m_saleFund = new QLabel(this);
    m_saleFund->setObjectName(QStringLiteral("SaleFundLabel"));
    statusRow->addWidget(m_saleFund);
    statusRow->addSpacing(24);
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
    ResetBoxes();
    m_list->setCurrentRow(0);
}

TBWCCRateFrm::~TBWCCRateFrm()
{
    for (TqdDBGrid* g : m_grids)
        g->SetDataSet(nullptr);
}

void TBWCCRateFrm::SelectReport(int report)
{
    if (report < 0 || report > 1)
        return;
    m_current = report;
    if (m_list->currentRow() != report)
        m_list->setCurrentRow(report);
    m_stack->setCurrentWidget(m_grids[report]);
    TitleBand()->SetTitle(kReports[report].Name);
}

void TBWCCRateFrm::ResetBoxes()
{
    m_boxes->Reset();
    m_buyman->Fill(false);
    m_saleman->Fill(false);
}

int TBWCCRateFrm::Find()
{
    TCostRateSet& s = *m_sets[m_current];
    TCostRateWhere* w = s.Where();
    w->Clear();
    const QDate begin = m_boxes->BeginDate()->AsDate(), end = m_boxes->EndDate()->AsDate();
    if (begin.isValid() && end.isValid() && begin > end) {
        Prompter().Info(QStringLiteral("起始日期不能晚于截止日期."));
        return 0;
    }
    if (begin.isValid())
        w->BeginDateFld->SetValue(begin);
    if (end.isValid())
        w->EndDateFld->SetValue(end);
    const QList<std::tuple<TqdRecordCombo*, TField*, TField*>> combos{
        {m_boxes->Combo(TCondBox::House), w->HouseIdFld, w->HouseNameLkpFld},
        {m_buyman, w->BuymanIdFld, w->BuymanNameLkpFld},
        {m_saleman, w->SalemanIdFld, w->SalemanNameLkpFld}};
    for (const auto& [box, id, name] : combos)
        if (!box->SelectedId().isNull() && box->SelectedId().toInt() > 0) {
            id->SetValue(box->SelectedId().toInt());
            name->SetValue(box->SelectedName());
        }
    if (TqdRecordEdit* c = m_boxes->RecordEdit(TCondBox::WareClass); c && !c->IsEmpty()) {
        w->WareClassIdFld->SetValue(c->Holder().HeldCode());
        w->WarecataNameLkpFld->SetValue(c->Text());
    }
    m_status->setText(QStringLiteral("正在查询..."));
    m_progress->setValue(0);
    s.OnProgress = [this](int count, int position) {
        m_progress->setMaximum(std::max(1, count));
        m_progress->setValue(position);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    TqdDBGrid* grid = m_grids[m_current];
    grid->SetFootersActive(false);
    s.Build();
    s.OnProgress = nullptr;
    grid->SetFootersActive(true);
    grid->SetFooterText(QStringLiteral("BuyFund"), s.BuyFundFld->FormatValue(s.TotalBuyFund));
    grid->SetFooterText(QStringLiteral("CostRateCalc"), s.TotalCostRate);
    m_progress->setValue(m_progress->maximum());
    m_saleFund->setText(QString::asprintf("销售额 %.2f", s.SaleFund));
    m_status->setText(QString::asprintf("用时 %f 秒", s.LostTime / 1000.0));
    return s.DataSet()->RecordCount();
}

void TBWCCRateFrm::Print()
{
    TCostRateSet& s = *m_sets[m_current];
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
    PrintJobHook()(job, kReports[m_current].Group, true);
}

void TBWCCRateFrm::ShowMenu() { m_grids[m_current]->PopupButtonClick(m_menu); }

TBWCCRateFrm* OpenCostRates()
{
    auto* f = new TBWCCRateFrm;
    f->ShowWindow();
    return f;
}

void TBWCCRateFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TWinFrm::keyPressEvent(e);
}
