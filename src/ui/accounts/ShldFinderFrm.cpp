/*
 * Implements the period list dialog of the other receivable and payable bills on a TShldSet of one
 * side. The constructor builds the date row and the grid, then runs a first search from the first
 * day of the month with the end left open. "查询" runs Search, "重置" empties both boxes, and "打开" or
 * a double click runs OpenCurrent, which records the chosen Id. Execute clears that Id before each
 * modal run, so OpenedId and the result of Execute always describe the latest run. ResultIds reads
 * the Ids straight from the set's rows, in grid order.
 */
#include "ui/accounts/ShldFinderFrm.h"

#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>


TShldFinderFrm::TShldFinderFrm(const TShldSide& side, QWidget* owner)
    : TADlgFrm(QStringLiteral("ShldFinderFrm"), owner),
      m_set(new TShldSet(side, this))
{
    setWindowTitle(QStringLiteral("查找"));
    auto* row = new QHBoxLayout;
    m_begin = new TqdDateTimePicker(this, true);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(this, true);
    m_end->setObjectName(QStringLiteral("EndDate"));
    auto* find = new QPushButton(QStringLiteral("查询"), this);
    auto* reset = new QPushButton(QStringLiteral("重置"), this);
    row->addWidget(new QLabel(QStringLiteral("时间段"), this));
    row->addWidget(m_begin);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(m_end);
    row->addWidget(find);
    row->addWidget(reset);
    row->addStretch();
    Body()->addLayout(row);
    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("FinderGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(side.IsClient ? 232 : 230);
    Body()->addWidget(m_grid, 1);
    OkButton()->setText(QStringLiteral("打开"));
    // Run through RunGuarded, so an error while querying is handled there instead of escaping the
    // click handler.
    connect(find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetDates(); });
    // The dialog closes only when a valid row was taken; a double click on an empty list does
    // nothing.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OpenCurrent())
            accept();
    });
    resize(900, 480);
    // Opened on the first day of the month with no end date, and searched at once.
    ResetDates();
    m_begin->SetFirstDayOfMonth();
    m_begin->SetChecked(true);
    Search();
}

// Detaches the data set from the grid before the child objects, including the set, are destroyed.
TShldFinderFrm::~TShldFinderFrm() { m_grid->SetDataSet(nullptr); }

bool TShldFinderFrm::Execute()
{
    // Cleared before each run, so a run closed without "打开" yields false and OpenedId() 0 instead
    // of the previous bill.
    m_opened = 0;
    return TADlgFrm::Execute() && m_opened > 0;
}

QVector<int> TShldFinderFrm::ResultIds() const
{
    QVector<int> ids;
    TDataSet* ds = m_set->DataSet();
    // A set that was never opened gives an empty list, and the bill window then falls back to the
    // table's own neighbours.
    if (!ds->Active())
        return ids;
    for (int r = 0; r < ds->RecordCount(); ++r)
        ids.append(ds->ValueAt(r, m_set->IdFld->Index()).toInt());
    return ids;
}

void TShldFinderFrm::Search()
{
    const QDate b = m_begin->AsDate();
    const QDate e = m_end->AsDate();
    // A date that is not valid is passed as a null QVariant, which leaves that end of the period
    // open.
    m_set->Search(b.isValid() ? QVariant(b) : QVariant(), e.isValid() ? QVariant(e) : QVariant());
}

void TShldFinderFrm::ResetDates()
{
    m_begin->SetChecked(false);
    m_end->SetChecked(false);
}

bool TShldFinderFrm::OpenCurrent()
{
    int id = 0;
    // Fails on an empty list or on a row without a positive Id; m_opened is then left as it was.
    if (!m_set->CurrentId(id) || id <= 0)
        return false;
    m_opened = id;
    return true;
}
