/*
 * A modal dialog that lists bills for a date period and hands the chosen bill's Id back to its
 * caller. The constructor lays out the two date pickers, the "查询" and "重置" buttons and a read-only
 * grid over the query set, then runs one search. Search passes the pickers' dates to the stored
 * search functor, and CurrentId and ResultIds read the Id field from the set's data set. Execute
 * runs the dialog through FnFinderRunner and reports success only when the dialog was accepted and
 * OpenCurrent stored a positive Id.
 */
#include "ui/bills/FnBillFinderFrm.h"

#include "data/Helpers.h"
#include "data/Prompter.h"
#include "data/RecordSet.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

std::function<bool(TFnBillFinderFrm&)>& FnFinderRunner()
{
    // Calls the base Execute explicitly; calling the override here would re-enter this runner
    // without end.
    static std::function<bool(TFnBillFinderFrm&)> runner = [](TFnBillFinderFrm& f) { return f.TADlgFrm::Execute(); };
    return runner;
}

TFnBillFinderFrm::TFnBillFinderFrm(const TFnFinderInfo& info, TQuerySet* set, TField* idField, TSearch search, QWidget* parent)
    : TADlgFrm(info.ObjectName, parent), m_set(set), m_id(idField), m_search(std::move(search))
{
    // Once it is a child of the dialog, Qt deletes the set with the finder.
    m_set->setParent(this);
    setWindowTitle(info.Title);
    resize(1120, 560);
    auto* top = new QHBoxLayout;
    m_begin = new TqdDateTimePicker(this, true);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(this, true);
    m_end->setObjectName(QStringLiteral("EndDate"));
    for (TqdDateTimePicker* p : {m_begin, m_end})
        p->setMinimumWidth(150);
    m_find = new QPushButton(QStringLiteral("查询"), this);
    m_reset = new QPushButton(QStringLiteral("重置"), this);
    top->addWidget(new QLabel(info.DateCaption, this));
    top->addWidget(m_begin);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_end);
    top->addStretch(1);
    top->addWidget(m_find);
    top->addWidget(m_reset);
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("FinderGrid"));
    m_grid->SetReadOnly(true);
    TidyColumnWidths(m_set->DataSet());
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(info.GridNo);
    Body()->addWidget(m_grid, 1);
    OkButton()->setText(QStringLiteral("打开(&O)"));

    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetDates(); });
    // Accepts only when the current row gives a positive Id, so a double click on an empty list
    // leaves the dialog open.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OpenCurrent())
            accept();
    });

    // Both boxes are cleared first, so the first search runs from the first day of this month with
    // the end box left empty.
    ResetDates();
    m_begin->SetAsDate(FirstDayOfMonth());
    m_begin->SetChecked(true);
    Search();
}

// The set became a child before the grid did, and Qt deletes children in that order, so the grid
// is detached here to keep it from holding an already deleted data set.
TFnBillFinderFrm::~TFnBillFinderFrm() { m_grid->SetDataSet(nullptr); }

TDataSet* TFnBillFinderFrm::List() const { return m_set->DataSet(); }

int TFnBillFinderFrm::Search() { return m_search(m_begin->AsDate(), m_end->AsDate()); }

void TFnBillFinderFrm::ResetDates()
{
    m_begin->SetAsDate(QDate());
    m_end->SetAsDate(QDate());
}

int TFnBillFinderFrm::CurrentId() const
{
    TDataSet* ds = List();
    // 0 stands for "nothing to open"; OpenCurrent and Execute accept only Ids above 0.
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    return m_id->AsInteger();
}

QVector<int> TFnBillFinderFrm::ResultIds() const
{
    QVector<int> ids;
    TDataSet* ds = List();
    if (!ds->Active())
        return ids;
    // Reads each row by column index, so the result does not depend on which row is current.
    for (int row = 0; row < ds->RecordCount(); ++row)
        ids.append(ds->ValueAt(row, m_id->Index()).toInt());
    return ids;
}

bool TFnBillFinderFrm::OpenCurrent()
{
    m_opened = CurrentId();
    return m_opened > 0;
}

bool TFnBillFinderFrm::OnOk()
{
    if (OpenCurrent())
        return true;
    Prompter().Info(QStringLiteral("\r\n没有可以打开的单据, 请先查询并选择一张单据.\t"));
    return false;
}

bool TFnBillFinderFrm::Execute()
{
    m_opened = 0;
    // m_opened is cleared first so an Id from an earlier run cannot count, and again on cancel so
    // OpenedId gives 0.
    const bool opened = FnFinderRunner()(*this);
    if (!opened)
        m_opened = 0;
    return opened && m_opened > 0;
}
