/*
 * An expense query window built from a condition group (period pickers plus item, employee and
 * client combos), three buttons and a read-only grid over one TOutlaySet. Find moves the boxes
 * into the set's Where record and opens it, and the grid sums Fund in its footer. The grid menu
 * prints the list or opens the current row's bill; a double click also opens the bill. Button and
 * menu actions run inside RunGuarded. OpenOutlayList searches as soon as the window opens,
 * starting from the first day of the current month.
 */
#include "OutlayListFrm.h"

#include "FinanceUi.h"

#include "finance/FnBills.h"
#include "reports/Rep.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Grid layout number and print group of this list.
constexpr int kGridNo = 264;
constexpr int kReportGroup = 56;
} // namespace

TOutlayListFrm::TOutlayListFrm(QWidget* parent) : TWinFrm(QStringLiteral("OutlayListFrm"), QStringLiteral("费用查询"), parent)
{
    setWindowTitle(QStringLiteral("费用查询"));
    m_set = new TOutlaySet(this);
    TidyColumnWidths(m_set->DataSet());

    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    m_begin = new TqdDateTimePicker(box, true);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(box, true);
    m_end->setObjectName(QStringLiteral("EndDate"));
    m_item = new TqdRecordCombo(TChoiceKind::OutlayItem, box);
    m_item->setObjectName(QStringLiteral("ItemBox"));
    m_handman = new TqdRecordCombo(TChoiceKind::Employee, box);
    m_handman->setObjectName(QStringLiteral("HandmanBox"));
    // Expense bills name a client as their related party, so that is what the filter offers.
    m_party = new TqdRecordCombo(TChoiceKind::Client, box);
    m_party->setObjectName(QStringLiteral("PartyBox"));
    for (TqdRecordCombo* c : {m_item, m_handman, m_party})
        c->Fill(false);
    auto* dates = new QHBoxLayout;
    dates->addWidget(m_begin, 1);
    dates->addWidget(new QLabel(QStringLiteral("至"), box));
    dates->addWidget(m_end, 1);
    grid->addWidget(new QLabel(QStringLiteral("时段"), box), 0, 0, Qt::AlignRight);
    grid->addLayout(dates, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("费用项目"), box), 0, 2, Qt::AlignRight);
    grid->addWidget(m_item, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("经手人"), box), 1, 0, Qt::AlignRight);
    grid->addWidget(m_handman, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("相关单位"), box), 1, 2, Qt::AlignRight);
    grid->addWidget(m_party, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    top->addWidget(box, 1);
    // ConditionButtons fills in m_find, m_reset and m_menu, which the connects below need.
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), m_find, m_reset, m_menu));
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("OutlayGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(kGridNo);
    m_grid->SetFooterSum(QStringLiteral("Fund"));
    // Menu actions go through RunGuarded like the buttons, so an error is displayed rather than
    // escaping the menu.
    m_grid->AddMenuItemTop(QStringLiteral("打印..."), [this] { RunGuarded([this] { Print(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("调出单据"), [this] { RunGuarded([this] { OpenBill(); }); });
    Body()->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);

    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenBill(); }); });
    // Reset empties both dates. Only the begin date is then set to the first of the month: on the
    // 17th, addDays(1 - 17) moves back 16 days to the 1st. The end date stays empty, so there is
    // no upper bound.
    Reset();
    m_begin->SetAsDate(QDate::currentDate().addDays(1 - QDate::currentDate().day()));
    m_begin->SetChecked(true);
}

// The grid is detached from the set before Qt deletes the child widgets and the set.
TOutlayListFrm::~TOutlayListFrm() { m_grid->SetDataSet(nullptr); }

int TOutlayListFrm::Find()
{
    m_status->setText(QStringLiteral("正在查询..."));
    // The query runs on this thread, so the status text is repainted now or it would not show
    // until the query is done.
    m_status->repaint();
    QElapsedTimer timer;
    timer.start();
    TFnBillWhere* w = m_set->Where();
    w->Clear();
    // Only positive ids become conditions, while the three names are always written, even when
    // empty.
    auto setId = [](TField* f, const QVariant& id) {
        if (!id.isNull() && id.toInt() > 0)
            f->SetValue(id.toInt());
    };
    setId(w->HandmanIdFld, m_handman->SelectedId());
    setId(w->ClientIdFld, m_party->SelectedId());
    setId(w->ItemIdFld, m_item->SelectedId());
    w->HandmanNameFld->SetValue(m_handman->SelectedName());
    w->ClientNameFld->SetValue(m_party->SelectedName());
    w->ItemNameFld->SetValue(m_item->SelectedName());
    // An empty picker, as after Reset, yields an invalid date and leaves that bound unset.
    if (m_begin->AsDate().isValid())
        w->BizDate1Fld->SetValue(m_begin->AsDate());
    if (m_end->AsDate().isValid())
        w->BizDate2Fld->SetValue(m_end->AsDate());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Footers stay off while the set opens. Both the normal path and the error path turn them back
    // on and restore the cursor; the error path also clears the status and rethrows to the caller.
    m_grid->SetFootersActive(false);
    int rows = 0;
    try {
        rows = m_set->OpenWhere();
    } catch (...) {
        m_grid->SetFootersActive(true);
        QApplication::restoreOverrideCursor();
        m_status->clear();
        throw;
    }
    m_grid->SetFootersActive(true);
    QApplication::restoreOverrideCursor();
    // "%f" prints six decimals: 1234 ms reads "用时 1.234000 秒".
    m_status->setText(QString::asprintf("用时 %f 秒", timer.elapsed() / 1000.0));
    return rows;
}

void TOutlayListFrm::Reset()
{
    m_begin->SetAsDate(QDate());
    m_end->SetAsDate(QDate());
    for (TqdRecordCombo* c : {m_item, m_handman, m_party}) {
        c->Fill(false);
        c->SelectById(-1);
    }
}

// Does nothing when the set is closed or empty; otherwise the current row's id is passed to the
// bill opener.
void TOutlayListFrm::OpenBill()
{
    TDataSet* ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    Mall().ShowBill(11, this, m_set->IdFld->AsInteger());
}

// Printing uses the Where record of the last Find, not the boxes as they are now; false asks for a
// plain job rather than a book.
void TOutlayListFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_set->DataSet(), m_set->Where()->DataSet()});
    PrintJobHook()(job, kReportGroup, false);
}

void TOutlayListFrm::ShowMenu() { m_grid->PopupButtonClick(m_menu); }

// The window searches once right after it is shown, using the default conditions.
TOutlayListFrm* OpenOutlayList()
{
    auto* f = new TOutlayListFrm;
    f->ShowWindow();
    f->Find();
    return f;
}
