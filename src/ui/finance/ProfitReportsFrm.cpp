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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TProfitReportsFrm::TProfitReportsFrm(QWidget* parent)
    : TWinFrm(QStringLiteral("ProfitReportsFrm"), QStringLiteral("经营利润汇总表"), parent), m_sums(new TProfitSumset(this))
{
    setWindowTitle(QStringLiteral("经营利润汇总表"));
    auto* top = new QHBoxLayout;
    auto* conditionBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* conditions = new QGridLayout(conditionBox);
    m_boxes = new TTradeConditionBoxes(SaleWinSide(), this);
    m_boxes->Build(conditions,
                   {{TCondBox::Dates, QStringLiteral("时间段")},
                    {TCondBox::Partner, QStringLiteral("客户")},
                    {TCondBox::Man, QStringLiteral("业务员")},
                    {TCondBox::House, QStringLiteral("仓库")},
                    {TCondBox::Type, QStringLiteral("类型")}},
                   3);
    top->addWidget(conditionBox, 1);
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), m_find, m_reset, m_menu));
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("ProfitGrid"));
    m_grid->SetReadOnly(true);
    m_sums->TypeNameFld->DisplayWidth = 14;
    m_sums->ItemNameFld->DisplayWidth = 24;
    for (TField* f : {m_sums->FundFld, m_sums->CostFld, m_sums->ProfitFld})
        f->DisplayWidth = 16;
    m_grid->SetDataSet(m_sums->DataSet());
    m_grid->SetLayoutId(237);
    for (const QString& f : {QStringLiteral("Fund"), QStringLiteral("Cost"), QStringLiteral("Profit")})
        m_grid->SetFooterSum(f);
    m_grid->AddMenuItemTop(QStringLiteral("重新计算销售发货成本..."), [this] { RunGuarded([this] { FillCosts(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    Body()->addWidget(m_grid, 1);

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

    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetBoxes(); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    ResetBoxes();
}

TProfitReportsFrm::~TProfitReportsFrm() { m_grid->SetDataSet(nullptr); }

void TProfitReportsFrm::ResetBoxes() { m_boxes->Reset(); }

int TProfitReportsFrm::Find()
{
    TProfitWhere* w = m_sums->Where();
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
    if (TqdRecordEdit* c = m_boxes->RecordEdit(TCondBox::Partner); c && !c->Id().isNull() && c->Id().toInt() > 0) {
        w->ClientIdFld->SetValue(c->Id().toInt());
        w->ClientNameLkpFld->SetValue(c->Text());
    }
    const QList<QPair<TCondBox, QPair<TField*, TField*>>> combos{{TCondBox::Man, {w->SalemanIdFld, w->SalemanNameLkpFld}},
                                                               {TCondBox::House, {w->HouseIdFld, w->HouseNameLkpFld}},
                                                               {TCondBox::Type, {w->TypeIdFld, w->TypeNameLkpFld}}};
    for (const auto& [kind, fields] : combos)
        if (TqdRecordCombo* c = m_boxes->Combo(kind); c && !c->SelectedId().isNull() && c->SelectedId().toInt() > 0) {
            fields.first->SetValue(c->SelectedId().toInt());
            fields.second->SetValue(c->SelectedName());
        }
    m_status->setText(QStringLiteral("正在查询..."));
    m_grid->SetFootersActive(false);
    m_sums->Build();
    m_grid->SetFootersActive(true);
    m_status->setText(QString::asprintf("用时 %f 秒", m_sums->LostTime / 1000.0));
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
    m_progress->setValue(0);
    m_status->setText(QStringLiteral("正在计算销售发货成本..."));
    FillMissingSaleCosts([&](int count, int position) {
        groups = count;
        m_progress->setMaximum(std::max(1, count));
        m_progress->setValue(position);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_progress->setValue(m_progress->maximum());
    m_status->setText(QString::asprintf("用时 %f 秒", timer.elapsed() / 1000.0));
    Prompter().Info(groups == 0 ? QStringLiteral("没有需要计算成本的销售明细.") : QStringLiteral("销售发货成本计算完成!"));
    if (m_sums->DataSet()->RecordCount() > 0)
        Find();
}

void TProfitReportsFrm::ShowMenu() { m_grid->PopupButtonClick(m_menu); }

TProfitReportsFrm* OpenProfitReports()
{
    auto* f = new TProfitReportsFrm;
    f->ShowWindow();
    return f;
}

void TProfitReportsFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TWinFrm::keyPressEvent(e);
}
