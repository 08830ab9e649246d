/*
 * Builds the stock warning window over a TStockWarning set and prints or searches it from two
 * buttons. The constructor gives the set's quantity fields the global quantity format and every
 * listed field a display width, then binds a read-only grid to the set's data set. 查找 runs
 * Calculate with a progress callback that moves the bar and keeps the window painting, then
 * reports the row count and the time taken. 打印 hands the rows to the print hook under report group
 * 22, and the grid stays bound to the set until the destructor unbinds it.
 */
#include "StockWarningFrm.h"

#include "InventoryUi.h"

#include "core/AppInfo.h"
#include "core/ErrorDisplay.h"
#include "inventory/StockSet.h"
#include "reports/QdDBGrid.h"
#include "reports/Rep.h"
#include "reports/ReportWinFrm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr int kGridNo = 128;
constexpr int kReportGroup = 22;
} // namespace

TStockWarningFrm::TStockWarningFrm(QWidget* parent) : TWinFrm(QStringLiteral("StockWarningFrm"), QStringLiteral(" 库存报警表 "), parent)
{
    setWindowTitle(QStringLiteral("库存报警表"));
    m_warning = new TStockWarning(this);
    const TGlobalOptions& o = GlobalOptions();
    for (TField* f : {m_warning->WareMinQtyFld, m_warning->WareMaxQtyFld, m_warning->StockQtyFld})
        f->DisplayFormat = o.QtyFormat;
    const QList<QPair<TField*, int>> widths{{m_warning->WareLookIdFld, 8}, {m_warning->WareCodeFld, 10}, {m_warning->WareNameFld, 16},
                                            {m_warning->WarePartNoFld, 12}, {m_warning->WareBrandFld, 8}, {m_warning->WarePackageFld, 8},
                                            {m_warning->WareUnitFld, 4},    {m_warning->WareBarCodeFld, 12}, {m_warning->WareMinQtyFld, 8},
                                            {m_warning->WareMaxQtyFld, 8},  {m_warning->StockQtyFld, 9}};
    for (const auto& [f, w] : widths)
        f->DisplayWidth = w;

    auto* buttons = new QHBoxLayout;
    m_find = new QPushButton(QStringLiteral("查找"), this);
    m_menu = new QPushButton(QStringLiteral("功能 ▼"), this);
    buttons->addWidget(m_find);
    buttons->addWidget(m_menu);
    buttons->addStretch();
    Body()->addLayout(buttons);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("WarningGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_warning->DataSet());
    m_grid->SetLayoutId(kGridNo);
    // 打印 lives in the grid's own menu, which the 功能 button pops up through ShowMenu; like the
    // buttons, it runs inside RunGuarded so an error is shown rather than escaping the slot.
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    Body()->addWidget(m_grid, 1);

    Body()->addLayout(StatusRow(this, m_status, m_progress));

    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
}

// The grid is a child and is deleted after this body, so it is unbound here to keep it from
// reading the set while the children are torn down.
TStockWarningFrm::~TStockWarningFrm() { m_grid->SetDataSet(nullptr); }

int TStockWarningFrm::Find()
{
    QElapsedTimer timer;
    timer.start();
    m_progress->setValue(0);
    m_status->clear();
    // The bar moves only on every 200th position and on the last one; with count 450 it is set at
    // 0, 200, 400 and 450. processEvents lets the window repaint during Calculate but takes no
    // clicks or keys meanwhile.
    m_warning->OnProgress = [this](int count, int position) {
        // A count of zero still gives the bar a range of 1, so the value set after Calculate fills
        // it.
        m_progress->setMaximum(std::max(1, count));
        if (position % 200 == 0 || position == count) {
            m_progress->setValue(position);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    m_warning->Calculate();
    // The callback is cleared after the run so the set keeps no reference into the window between
    // runs.
    m_warning->OnProgress = nullptr;
    m_progress->setValue(m_progress->maximum());
    const int rows = m_warning->DataSet()->RecordCount();
    // The elapsed milliseconds are shown in seconds to three decimals; 1234 ms shows as 1.234.
    m_status->setText(QStringLiteral("共 %1 种货品超出库存上下限, 用时 %2 秒").arg(rows).arg(timer.elapsed() / 1000.0, 0, 'f', 3));
    return rows;
}

void TStockWarningFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_warning->DataSet()});
    PrintJobHook()(job, kReportGroup, false);
}

void TStockWarningFrm::ShowMenu() { m_grid->PopupButtonClick(m_menu); }

// The window is made without a parent, shown and maximized, and the caller gets the pointer back.
TStockWarningFrm* OpenStockWarning()
{
    auto* f = new TStockWarningFrm;
    f->ShowWindow();
    f->showMaximized();
    return f;
}
