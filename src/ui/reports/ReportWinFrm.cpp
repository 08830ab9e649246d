/*
 * Builds the shared frame of a report window in steps that a subclass calls: BuildTop lays out the
 * report list, the condition boxes and the buttons, AddGrid adds one grid per report, and
 * BuildStatusRow adds the status line. Row i of the list shows grid i, so grids must be added in
 * list order. m_current names the report that the menu and RunHeld work on. The list and the stack
 * exist only with two or more reports, and the methods that touch them check for that.
 */
#include "ReportWinFrm.h"

#include "data/DataSet.h"
#include "data/Prompter.h"
#include "masterdata/MasterConsts.h"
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

// The status label takes the row's stretch and the bar is capped at 260 pixels, so extra width
// goes to the text; a lead widget gets 24 pixels of space after it.
QHBoxLayout* StatusRow(QWidget* owner, QLabel*& status, QProgressBar*& progress, QLabel* lead)
{
    auto* row = new QHBoxLayout;
    if (lead) {
        row->addWidget(lead);
        row->addSpacing(24);
    }
    status = new QLabel(owner);
    status->setObjectName(QStringLiteral("StatusLabel"));
    row->addWidget(status, 1);
    progress = new QProgressBar(owner);
    progress->setMaximumWidth(260);
    progress->setTextVisible(false);
    progress->setValue(0);
    row->addWidget(progress);
    return row;
}

TReportWinFrm::TReportWinFrm(const TReportWinInfo& info, QWidget* parent) : TWinFrm(info.Name, info.Title, parent), m_info(info)
{
    setWindowTitle(info.Caption);
}

TReportWinFrm::~TReportWinFrm()
{
    for (TqdDBGrid* g : m_grids)
        g->SetDataSet(nullptr);
}

void TReportWinFrm::BuildTop(const TTradeWinSide& side, const QList<TCondBoxDef>& boxes, int columns,
                             const std::function<void(QGridLayout*)>& more)
{
    auto* top = new QHBoxLayout;
    const bool several = m_info.Reports.size() > 1;
    if (several) {
        auto* listBox = new QGroupBox(QStringLiteral("请选择报表"), this);
        auto* listLayout = new QVBoxLayout(listBox);
        m_list = new QListWidget(listBox);
        m_list->addItems(m_info.Reports);
        m_list->setFixedWidth(m_info.ListWidth);
        // The height fits every entry without scrolling: for example, three reports with a 20
        // pixel row give 3 × 20 + 8 = 68 pixels.
        m_list->setFixedHeight(m_list->sizeHintForRow(0) * m_info.Reports.size() + 8);
        listLayout->addWidget(m_list);
        listLayout->addStretch();
        top->addWidget(listBox);
    }

    auto* conditionBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* conditions = new QGridLayout(conditionBox);
    m_boxes = new TTradeConditionBoxes(side, this);
    m_boxes->Build(conditions, boxes, columns);
    if (more)
        more(conditions);
    top->addWidget(conditionBox, 1);
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), m_find, m_reset, m_menu));
    Body()->addLayout(top);

    if (several) {
        m_stack = new QStackedWidget(this);
        Body()->addWidget(m_stack, 1);
        connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { SelectReport(row); });
    }
    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetBoxes(); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
}

TqdDBGrid* TReportWinFrm::AddGrid(const QString& name, TDataSet* rows, int layoutId, const QStringList& footerSums,
                                  const TMenuEntries& menu, const std::function<void()>& onDoubleClick)
{
    // A grid is parented to the stack when there is one, else to the window; its index in m_grids
    // is its report number.
    auto* grid = new TqdDBGrid(m_stack ? static_cast<QWidget*>(m_stack) : this);
    grid->setObjectName(name);
    grid->SetReadOnly(true);
    grid->SetDataSet(rows);
    grid->SetLayoutId(layoutId);
    for (const QString& f : footerSums)
        grid->SetFooterSum(f);
    for (const auto& [text, run] : menu)
        grid->AddMenuItemTop(text, [run] { RunGuarded(run); });
    if (onDoubleClick)
        connect(grid, &QAbstractItemView::doubleClicked, this, [onDoubleClick] { RunGuarded(onDoubleClick); });
    m_grids.append(grid);
    if (m_stack)
        m_stack->addWidget(grid);
    else
        Body()->addWidget(grid, 1);
    return grid;
}

void TReportWinFrm::BuildStatusRow(QLabel* lead) { Body()->addLayout(StatusRow(this, m_status, m_progress, lead)); }

QList<TCondBoxDef> TReportWinFrm::GoodsBoxes()
{
    return {{TCondBox::WareClass, QStringLiteral("类别")},
            {TCondBox::WareCode, QStringLiteral("货号")},
            {TCondBox::WareLookId, QStringLiteral("助查码")},
            {TCondBox::WareName, WareLabels().Name}};
}

void TReportWinFrm::AddPartNoBox(QGridLayout* conditions, int column)
{
    // The label and the edit belong to the condition group box, found through the layout's parent
    // widget; they go on row 1, the label at column and the edit at column + 1.
    QWidget* conditionBox = conditions->parentWidget();
    m_partNo = new TqdEdit(conditionBox);
    m_partNo->setObjectName(QStringLiteral("PartNoBox"));
    auto* label = new QLabel(WareLabels().PartNo, conditionBox);
    label->setBuddy(m_partNo);
    conditions->addWidget(label, 1, column, Qt::AlignRight | Qt::AlignVCenter);
    conditions->addWidget(m_partNo, 1, column + 1);
}

void TReportWinFrm::TakeWareClass(TField* code, TField* name) const
{
    // Nothing is written when the category box is missing or empty, leaving the condition's fields
    // as they were.
    if (TqdRecordEdit* c = m_boxes->RecordEdit(TCondBox::WareClass); c && !c->IsEmpty()) {
        code->SetValue(c->Holder().HeldCode());
        name->SetValue(c->Text());
    }
}

void TReportWinFrm::TakeGoodsTexts(TField* code, TField* lookId, TField* name, TField* partNo) const
{
    // Reads the 规格 box as well, so AddPartNoBox must have run first; a text of only spaces counts
    // as empty.
    const QList<QPair<QString, TField*>> texts{{m_boxes->TextBox(TCondBox::WareCode)->text(), code},
                                               {m_boxes->TextBox(TCondBox::WareLookId)->text(), lookId},
                                               {m_boxes->TextBox(TCondBox::WareName)->text(), name},
                                               {m_partNo->text(), partNo}};
    for (const auto& [text, field] : texts)
        if (!text.trimmed().isEmpty())
            field->SetValue(text.trimmed());
}

void TReportWinFrm::SelectReport(int report)
{
    // Out-of-range rows, such as the -1 a list sends when it has no current item, are ignored.
    if (report < 0 || report >= m_grids.size())
        return;
    m_current = report;
    if (!m_list)
        return;
    // setCurrentRow fires currentRowChanged, which calls back here with the list already on the
    // row; the comparison stops that second call from setting it again.
    if (m_list->currentRow() != report)
        m_list->setCurrentRow(report);
    m_stack->setCurrentWidget(m_grids[report]);
    TitleBand()->SetTitle(m_info.Reports.value(report));
}

void TReportWinFrm::ShowMenu() { Grid(m_current)->PopupButtonClick(m_menu); }

void TReportWinFrm::RunHeld(const std::function<void()>& build)
{
    TqdDBGrid* grid = Grid(m_current);
    grid->SetFootersActive(false);
    build();
    grid->SetFootersActive(true);
}

void TReportWinFrm::ShowProgress(int count, int position, bool repaint)
{
    // A count of 0 would make the minimum and maximum both 0, which QProgressBar shows as a busy
    // indicator; the floor of 1 keeps it a plain bar.
    m_progress->setMaximum(std::max(1, count));
    m_progress->setValue(position);
    // User input waits while events are processed, so only painting and other non-input events run
    // in the middle of a run.
    if (repaint)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TReportWinFrm::ShowElapsed(double seconds, bool fillBar)
{
    if (fillBar)
        m_progress->setValue(m_progress->maximum());
    // %f prints six decimals: 1.5 seconds shows as 用时 1.500000 秒.
    m_status->setText(QString::asprintf("用时 %f 秒", seconds));
}

bool TReportWinFrm::TakePeriod(TField* begin, TField* end) const
{
    const QDate from = m_boxes->BeginDate()->AsDate(), to = m_boxes->EndDate()->AsDate();
    // Only two valid dates are compared; a date that is not valid leaves its field untouched and
    // never blocks the run.
    if (from.isValid() && to.isValid() && from > to) {
        Prompter().Info(QStringLiteral("起始日期不能晚于截止日期."));
        return false;
    }
    if (from.isValid())
        begin->SetValue(from);
    if (to.isValid())
        end->SetValue(to);
    return true;
}

void TReportWinFrm::PrintRows(TDataSet* rows, TDataSet* condition, int group) const
{
    TProjRep job;
    // The order sets the names, rows as d0 and the condition as d1; book is false, so by default
    // PrintJob takes the job, which lives only for this call.
    job.AddDataSets({rows, condition});
    PrintJobHook()(job, group, false);
}

void TReportWinFrm::keyPressEvent(QKeyEvent* e)
{
    // The title band's window lets plain Esc close it already; these take it with keys held too.
    if (m_info.EscWithModifiers && e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TWinFrm::keyPressEvent(e);
}
