/*
 * Shows a stock ledger for one goods item in one warehouse over a date period. The constructor
 * builds a condition box and a read-only grid bound to a TStockBook. The condition box holds the
 * warehouse, a goods picker with step buttons, read-only goods fields and the period. Quantity and
 * price columns take their formats from the global options. SetWare loads a goods record into
 * m_ware and the value boxes, and Find asks the book to rebuild its rows for the chosen warehouse,
 * item and period. Every button, grid menu item and double-click runs through RunGuarded.
 * OpenStockBook creates the window, records it as last opened, applies the given selections and
 * runs a first query when the goods id resolves.
 */
#include "StockBookFrm.h"

#include "InventoryUi.h"

#include "core/AppInfo.h"
#include "core/ErrorDisplay.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "inventory/StockBook.h"
#include "masterdata/MasterConsts.h"
#include "masterdata/PickWidgets.h"
#include "masterdata/WareSet.h"
#include "reports/QdDBGrid.h"
#include "reports/Rep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// Layout id for the ledger grid and report group for its print job.
constexpr int kGridNo = 107;
constexpr int kReportGroup = 25;

// Holds the window OpenStockBook made last; because it is a QPointer, it reads as null once that
// window is destroyed.
QPointer<TStockBookFrm>& Last()
{
    static QPointer<TStockBookFrm> last;
    return last;
}
} // namespace

// Returns nullptr when no window was opened this way or the last one has been destroyed.
TStockBookFrm* TStockBookFrm::LastOpened() { return Last().data(); }

TStockBookFrm::TStockBookFrm(QWidget* parent) : TWinFrm(QStringLiteral("StockBookFrm"), QStringLiteral("存货明细账"), parent)
{
    setWindowTitle(QStringLiteral("报表"));
    m_book = new TStockBook(this);
    const TGlobalOptions& o = GlobalOptions();
    // Quantities and prices follow the global options, while amount columns always use the fixed
    // ',0.00' format.
    for (TField* f : {m_book->InQtyFld, m_book->OutQtyFld, m_book->StockQtyFld})
        f->DisplayFormat = o.QtyFormat;
    for (TField* f : {m_book->InPriceFld, m_book->OutPriceFld, m_book->CostPriceFld, m_book->StockPriceFld})
        f->DisplayFormat = o.PriceFormat;
    for (TField* f : {m_book->InFundFld, m_book->OutFundFld, m_book->CostFundFld, m_book->StockFundFld})
        f->DisplayFormat = QStringLiteral(",0.00");
    m_book->BizDateFld->DisplayWidth = 10;
    m_book->BriefFld->DisplayWidth = 12;
    m_book->BillCodeFld->DisplayWidth = 12;

    // ---- conditions: warehouse and goods item on the first row, its fields and the period below
    const TWareLabels labels = WareLabels();
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    m_house = new TqdRecordCombo(TChoiceKind::House, box);
    m_house->Fill(false);
    m_wareBox = new TqdRecordEdit(THolderKind::Ware, box);
    m_prior = new QPushButton(QStringLiteral("<<"), box);
    m_next = new QPushButton(QStringLiteral(">>"), box);
    for (QPushButton* b : {m_prior, m_next})
        b->setFixedWidth(36);
    auto* wareRow = new QHBoxLayout;
    wareRow->addWidget(m_wareBox, 1);
    wareRow->addWidget(m_prior);
    wareRow->addWidget(m_next);
    m_partNo = ValueBox(QStringLiteral("PartNoBox"), QString(), box);
    m_brand = ValueBox(QStringLiteral("BrandBox"), QString(), box);
    m_unit = ValueBox(QStringLiteral("UnitBox"), QString(), box);
    m_costName = ValueBox(QStringLiteral("CostNameBox"), QString(), box);
    m_begin = new TqdDateTimePicker(box);
    m_end = new TqdDateTimePicker(box);
    // The period starts as the first through the last day of the month, as these picker calls set
    // it.
    m_begin->SetFirstDayOfMonth();
    m_end->SetLastDayOfMonth();

    auto label = [box](const QString& text) { return new QLabel(text, box); };
    grid->addWidget(label(QStringLiteral("仓库")), 0, 0, Qt::AlignRight);
    grid->addWidget(m_house, 0, 1);
    grid->addWidget(label(QStringLiteral("货物")), 0, 2, Qt::AlignRight);
    // The goods picker and its two step buttons span columns 3–5 of row 0, above the three value
    // columns.
    grid->addLayout(wareRow, 0, 3, 1, 3);
    grid->addWidget(label(labels.PartNo), 1, 0, Qt::AlignRight);
    grid->addWidget(m_partNo, 1, 1);
    grid->addWidget(label(labels.Brand), 1, 2, Qt::AlignRight);
    grid->addWidget(m_brand, 1, 3);
    grid->addWidget(label(QStringLiteral("单位")), 1, 4, Qt::AlignRight);
    grid->addWidget(m_unit, 1, 5);
    grid->addWidget(label(QStringLiteral("成本核算法")), 2, 0, Qt::AlignRight);
    grid->addWidget(m_costName, 2, 1);
    grid->addWidget(label(QStringLiteral("本期")), 2, 2, Qt::AlignRight);
    grid->addWidget(m_begin, 2, 3);
    grid->addWidget(label(QStringLiteral("截止")), 2, 4, Qt::AlignRight);
    grid->addWidget(m_end, 2, 5);
    // Only the control columns 1, 3 and 5 stretch; the label columns keep their natural width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    top->addWidget(box, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    m_find = new QPushButton(QStringLiteral("查找"), this);
    m_menu = new QPushButton(QStringLiteral("功能 ▼"), this);
    m_star = new QPushButton(QStringLiteral("★"), this);
    m_star->setToolTip(QStringLiteral("库存分布"));
    for (QPushButton* b : {m_find, m_menu, m_star})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("BookGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_book->DataSet());
    m_grid->SetLayoutId(kGridNo);
    // Footers sum only the in and out amounts and quantities; the cost and balance columns get no
    // footer sum.
    for (const QString& f : {QStringLiteral("InFund"), QStringLiteral("InQty"), QStringLiteral("OutFund"), QStringLiteral("OutQty")})
        m_grid->SetFooterSum(f);
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("调出单据"), [this] { RunGuarded([this] { OpenBill(); }); });
    Body()->addWidget(m_grid, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);

    // Picking a goods item runs the query at once, but only when its id resolves to a goods
    // record.
    m_wareBox->OnWarePicked = [this](const RWare& w) { RunGuarded([this, w] {
        if (SetWare(w.Id))
            Find();
    }); };
    connect(m_prior, &QPushButton::clicked, this, [this] { RunGuarded([this] { PriorWare(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { RunGuarded([this] { NextWare(); }); });
    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    connect(m_star, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowWareProp(); }); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenBill(); }); });
}

// Unbinds the grid from the book's data set while both objects still exist, before the window's
// children are torn down.
TStockBookFrm::~TStockBookFrm() { m_grid->SetDataSet(nullptr); }

bool TStockBookFrm::SetWare(int wareId)
{
    RWare w;
    // For an id of 0 or below, or one with no goods record, the current item and its fields stay
    // as they are and the call returns false.
    if (wareId <= 0 || !TWareSet::FindWare(wareId, w))
        return false;
    m_ware = w;
    ShowWareFields();
    return true;
}

void TStockBookFrm::ShowWareFields()
{
    m_wareBox->SetRecord(m_ware);
    m_partNo->setText(m_ware.PartNo);
    m_brand->setText(m_ware.Brand);
    m_unit->setText(m_ware.Unit);
    // The costing method id is shown by its name, not its number.
    m_costName->setText(CostingName(m_ware.CostId));
}

void TStockBookFrm::SetHouse(int houseId)
{
    // An id of 0 or less, or one the combo does not hold, selects the first choice; with no
    // choices, -1 is passed.
    if (houseId <= 0 || !m_house->SelectById(houseId))
        m_house->SelectById(m_house->Choices().Count() > 0 ? m_house->Choices().Item(0).Id : -1);
}

void TStockBookFrm::SetPeriod(const QDate& begin, const QDate& end)
{
    // An invalid date leaves that end of the period unchanged, so a caller can pass QDate() to
    // keep the monthly default.
    if (begin.isValid())
        m_begin->SetAsDate(begin);
    if (end.isValid())
        m_end->SetAsDate(end);
}

int TStockBookFrm::Find()
{
    // Without a goods item or a warehouse, the query is refused with a message and 0 is returned.
    if (m_ware.Id <= 0) {
        ShowInfo(QStringLiteral("请先选择货品."));
        return 0;
    }
    const QVariant house = m_house->SelectedId();
    if (house.isNull()) {
        ShowInfo(QStringLiteral("请选择仓库."));
        return 0;
    }
    m_status->setText(QStringLiteral("正在查询..."));
    // repaint() paints the status text synchronously, so it shows before the build starts.
    m_status->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->SetFootersActive(false);
    m_book->Build(house.toInt(), m_ware.Id, m_end->AsDate(), m_begin->AsDate());
    ++m_builds;
    m_grid->SetFootersActive(true);
    QApplication::restoreOverrideCursor();
    // LostTime is divided by 1000 for the seconds text. For example, 1250 gives 用时 1.250000 秒,
    // because %f prints six decimals.
    m_status->setText(QString::asprintf("用时 %f 秒", m_book->LostTime / 1000.0));
    // The result is the number of ledger rows the build produced.
    return m_book->DataSet()->RecordCount();
}

void TStockBookFrm::StepWare(bool forward)
{
    // Stepping follows goods id order, not code or name. Forward takes the smallest id above the
    // current one and back takes the largest below it: with ids 4, 7, 9 and current 7, forward
    // gives 9 and back gives 4.
    const QVariant id = Database().Scalar(forward ? QStringLiteral("select min(Id) from ware where Id>:Id")
                                                  : QStringLiteral("select max(Id) from ware where Id<:Id"),
                                          {{QStringLiteral("Id"), m_ware.Id}});
    // When there is no neighbour, min/max returns NULL, the first/last message is shown and the
    // current item stays.
    if (id.isNull() || id.toInt() <= 0) {
        ShowInfo(forward ? QStringLiteral("已经是最后一个货品了.") : QStringLiteral("已经是第一个货品了."));
        return;
    }
    // If the neighbour cannot be loaded by SetWare, no query runs.
    if (SetWare(id.toInt()))
        Find();
}

void TStockBookFrm::PriorWare() { StepWare(false); }
void TStockBookFrm::NextWare() { StepWare(true); }

void TStockBookFrm::OpenBill()
{
    TDataSet* ds = m_book->DataSet();
    // Does nothing on an inactive or empty ledger, or on a row whose bill kind is negative or
    // whose bill id is not positive.
    if (!ds->Active() || ds->IsEmpty())
        return;
    const int kind = m_book->TypeIdFld->AsInteger();
    const int id = m_book->BillIdFld->AsInteger();
    if (kind < 0 || id <= 0)
        return;
    // The row's bill kind decides which bill window Mall opens on that id.
    Mall().ShowBill(kind, this, id);
}

void TStockBookFrm::Print()
{
    // The goods name comes from m_ware, while part number, brand, unit and costing name are taken
    // from the displayed boxes.
    TProjRep job;
    job.AddDataSets({m_book->DataSet()});
    job.AddVariable(QStringLiteral("HouseName"), m_house->SelectedName());
    job.AddVariable(QStringLiteral("WareName"), m_ware.Name);
    job.AddVariable(QStringLiteral("WarePartNo"), m_partNo->text());
    job.AddVariable(QStringLiteral("WareBrand"), m_brand->text());
    job.AddVariable(QStringLiteral("WareUnit"), m_unit->text());
    job.AddVariable(QStringLiteral("WareCostName"), m_costName->text());
    job.AddVariable(QStringLiteral("BeginDate"), DateText(m_begin->AsDate()));
    job.AddVariable(QStringLiteral("EndDate"), DateText(m_end->AsDate()));
    PrintJobHook()(job, kReportGroup, true);
}

void TStockBookFrm::ShowWareProp()
{
    const QVariant house = m_house->SelectedId();
    // When no warehouse is selected, 0 is passed as the warehouse.
    Mall().ShowWareProp(this, m_ware.Id, house.isNull() ? 0 : house.toInt());
}

// Opens the grid's popup menu from the 功能 button.
void TStockBookFrm::ShowMenu() { m_grid->PopupButtonClick(m_menu); }

TStockBookFrm* OpenStockBook(int wareId, int houseId, const QDate& begin, const QDate& end)
{
    auto* f = new TStockBookFrm;
    // The window is recorded as last opened before any setup. The house and period are then
    // applied, the window is shown maximized, and the query runs only if wareId loads a goods
    // record.
    Last() = f;
    f->SetHouse(houseId);
    f->SetPeriod(begin, end);
    f->ShowWindow();
    f->showMaximized();
    if (f->SetWare(wareId))
        f->Find();
    return f;
}
