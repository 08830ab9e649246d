/*
 * Finds commission bills by date. Search fills the list from the two date boxes. "打开" or a double
 * click takes the current row's Id through OnOk. Execute returns true only when the dialog was
 * accepted with a bill chosen. Running goes through Runner, a shared function that can be
 * replaced; it runs the base dialog by default.
 */
#include "ui/sales/SalemancutFinderFrm.h"

#include "data/Prompter.h"
#include "sales/SalemancutBill.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The commission window finds its finder through this registration; the window's file refers
// to this one, so the linker keeps it.
static TBillFinderRegistration salemancutFinderRegistration(SalemancutKind, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TSalemancutFinderFrm>(owner);
});

std::function<bool(TSalemancutFinderFrm&)>& TSalemancutFinderFrm::Runner()
{
    // One function is shared by all finders; assigning another one changes how every later Execute
    // runs the dialog.
    static std::function<bool(TSalemancutFinderFrm&)> run = [](TSalemancutFinderFrm& f) { return f.TADlgFrm::Execute(); };
    return run;
}

TSalemancutFinderFrm::TSalemancutFinderFrm(QWidget* parent) : TADlgFrm(QStringLiteral("SalemancutFinderFrm"), parent), m_list(new TSalemancutSet(this))
{
    setWindowTitle(QStringLiteral("销售提成查找"));
    OkButton()->setText(QStringLiteral("打开(&O)"));
    auto* row = new QHBoxLayout;
    m_begin = new TqdDateTimePicker(this, true);
    m_begin->setObjectName(QStringLiteral("BeginBox"));
    m_end = new TqdDateTimePicker(this, true);
    m_end->setObjectName(QStringLiteral("EndBox"));
    m_begin->SetFirstDayOfMonth();
    m_end->SetToday();
    m_begin->SetChecked(true);
    m_end->SetChecked(true);
    m_search = new QPushButton(QStringLiteral("查询"), this);
    row->addWidget(new QLabel(QStringLiteral("提成日期"), this));
    row->addWidget(m_begin);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(m_end);
    row->addWidget(m_search);
    row->addStretch(1);
    Body()->addLayout(row);
    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("FinderGrid"));
    m_grid->SetReadOnly(true);
    m_list->CodeFld->DisplayWidth = 14;
    m_list->SalemanNameFld->DisplayWidth = 8;
    m_list->FormulaNameFld->DisplayWidth = 12;
    m_list->NotexFld->DisplayWidth = 16;
    m_grid->SetDataSet(m_list->DataSet());
    m_grid->SetLayoutId(311);
    m_grid->setMinimumSize(900, 320);
    Body()->addWidget(m_grid, 1);
    connect(m_search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OnOk())
            accept();
    });
}

bool TSalemancutFinderFrm::Execute()
{
    // Reset first, so an id left from an earlier run cannot count as this run's choice.
    m_opened = 0;
    return Runner()(*this) && m_opened > 0;
}

int TSalemancutFinderFrm::Search()
{
    TSalemancutWhere* w = m_list->Where();
    w->Clear();
    // A bound whose date is invalid is left out, so the search is open on that side.
    if (m_begin->AsDate().isValid())
        w->BizDate1Fld->SetValue(m_begin->AsDate());
    if (m_end->AsDate().isValid())
        w->BizDate2Fld->SetValue(m_end->AsDate());
    return m_list->OpenWhere();
}

int TSalemancutFinderFrm::CurrentId() const
{
    TDataSet* ds = m_list->DataSet();
    // 0 when nothing has been searched or the result is empty.
    return ds->Active() && ds->RecordCount() > 0 ? m_list->IdFld->AsInteger() : 0;
}

QVector<int> TSalemancutFinderFrm::ResultIds() const
{
    QVector<int> ids;
    TDataSet* ds = m_list->DataSet();
    if (!ds->Active())
        return ids;
    // Ids of all result rows, in grid order, read by column index without moving the cursor.
    for (int r = 0; r < ds->RecordCount(); ++r)
        ids << ds->ValueAt(r, m_list->IdFld->Index()).toInt();
    return ids;
}

bool TSalemancutFinderFrm::OnOk()
{
    m_opened = CurrentId();
    // With no row chosen the dialog stays open after the message.
    if (m_opened <= 0) {
        Prompter().Info(QStringLiteral("\r\n请先查询并选择一张提成单.\t"));
        return false;
    }
    return true;
}
