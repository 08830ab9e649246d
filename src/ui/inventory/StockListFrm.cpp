/*
 * Shows one warehouse's stock at a date from a TStockSet and a single grid. The constructor
 * formats the figures, hides the cost columns from operators without the SeeCost right, and builds
 * the boxes, the sort box, the zero tick and the red-row grid. It then resets the boxes and loads
 * the sort saved in the settings. Find fills the set's condition record from the boxes and the
 * current sort, runs Calculate held with a progress callback, then applies the zero tick. The sort
 * string and its caption change only through SetSort and are written to the settings once, when
 * the window closes.
 */
#include "StockListFrm.h"

#include "InventoryUi.h"

#include "bills/TradeFinderFrm.h"
#include "core/AppInfo.h"
#include "core/ErrorDisplay.h"
#include "core/KeyValue.h"
#include "core/Operator.h"
#include "core/Mall.h"
#include "core/QdControls.h"
#include "data/Helpers.h"
#include "inventory/StockSet.h"
#include "masterdata/MasterConsts.h"
#include "masterdata/PickWidgets.h"
#include "reports/QdDBGrid.h"
#include "ui/reports/GridDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <cmath>

namespace {
// These are the grid layout number and the print report group used for this list.
constexpr int kGridNo = 103;
constexpr int kReportGroup = 21;

// The goods columns the sort window offers, as the list names them.
std::unique_ptr<TQdClientDataSet> GoodsColumns(const TStockSet& stock)
{
    auto set = std::make_unique<TQdClientDataSet>();
    for (const TField* f : {stock.WareLookIdFld, stock.WareCodeFld, stock.WareNameFld, stock.WarePartNoFld, stock.WareBrandFld,
                            stock.WarePackageFld, stock.WareUnitFld, stock.WareBarCodeFld, stock.WareMinQtyFld, stock.WareMaxQtyFld})
        set->AddFieldDef(f->Kind(), f->FieldName(), f->Size, true, f->DisplayLabel);
    set->CreateDataSet();
    return set;
}

// "货号 升序,品名 降序": what the sort box shows of a sort.
QString SortCaptionOf(const QVector<TSortItem>& items)
{
    // Items with an empty Direction are left out. An empty list, or one where every direction is
    // empty, gives an empty caption.
    QStringList parts;
    for (const TSortItem& i : items)
        if (!i.Direction.isEmpty())
            parts << i.Label + u' ' + SortDirectionCaption(i.Direction);
    return parts.join(u',');
}
} // namespace

std::function<bool(TGridSortFrm&)>& StockSortRunner()
{
    // The default simply runs the dialog's Execute. Because a reference to the static is returned,
    // assigning to it changes how ChooseSort runs the window.
    static std::function<bool(TGridSortFrm&)> runner = [](TGridSortFrm& dlg) { return dlg.Execute(); };
    return runner;
}

TStockListFrm::TStockListFrm(QWidget* parent)
    : TReportWinFrm({.Name = QStringLiteral("StockListFrm"), .Title = QStringLiteral("库存报表"), .Caption = QStringLiteral("库存报表")},
                    parent)
{
    m_stock = new TStockSet(this);
    const TGlobalOptions& o = GlobalOptions();
    m_stock->StockQtyFld->DisplayFormat = o.QtyFormat;
    m_stock->WareMinQtyFld->DisplayFormat = o.QtyFormat;
    m_stock->WareMaxQtyFld->DisplayFormat = o.QtyFormat;
    m_stock->AvgPriceFld->DisplayFormat = o.PriceFormat;
    m_stock->CostFundFld->DisplayFormat = QStringLiteral(",0.00");
    // The grid's columns come from the visible fields; the run would hide them as well.
    const bool seeCost = HasRight(CurrentOperator(), Rights::SeeCost);
    // AddGrid below still names CostFundFld as a figure, but the field is already invisible when
    // the grid is built for an operator without the right.
    m_stock->AvgPriceFld->Visible = seeCost;
    m_stock->CostFundFld->Visible = seeCost;
    // Narrow goods columns leave the figures room (a saved layout still decides).
    const QList<QPair<TField*, int>> widths{{m_stock->WareLookIdFld, 8}, {m_stock->WareCodeFld, 10}, {m_stock->WareNameFld, 16},
                                            {m_stock->WarePartNoFld, 12}, {m_stock->WareBrandFld, 8},  {m_stock->WarePackageFld, 8},
                                            {m_stock->WareUnitFld, 4},    {m_stock->WareBarCodeFld, 12}, {m_stock->WareMinQtyFld, 7},
                                            {m_stock->WareMaxQtyFld, 7},  {m_stock->StockQtyFld, 9},    {m_stock->AvgPriceFld, 9},
                                            {m_stock->CostFundFld, 11}};
    for (const auto& [f, w] : widths)
        f->DisplayWidth = w;

    // ---- conditions and buttons
    BuildTop(TTradeWinSide(),
             QList<TCondBoxDef>{{TCondBox::House, QStringLiteral("仓库")}, {TCondBox::EndDate, QStringLiteral("截止日期")}} +
                 GoodsBoxes(),
             4, [this](QGridLayout* conditions) {
                 QWidget* conditionBox = conditions->parentWidget();
                 AddPartNoBox(conditions, 4);

                 m_sortBox = new TqdEdit(conditionBox);
                 m_sortBox->setObjectName(QStringLiteral("SortBox"));
                 // The box is read-only, so the sort can change only through the "..." window or
                 // SetSort.
                 m_sortBox->setReadOnly(true);
                 m_sortButton = new QToolButton(conditionBox);
                 m_sortButton->setText(QStringLiteral("..."));
                 m_sortButton->setToolTip(QStringLiteral("排序"));
                 auto* sortRow = new QHBoxLayout;
                 sortRow->setContentsMargins(0, 0, 0, 0);
                 sortRow->setSpacing(2);
                 sortRow->addWidget(m_sortBox, 1);
                 sortRow->addWidget(m_sortButton);
                 auto* sortLabel = new QLabel(QStringLiteral("排序"), conditionBox);
                 sortLabel->setBuddy(m_sortBox);
                 // The sort label goes in row 1, column 6, with the box and its button in column
                 // 7; the zero tick goes in row 2.
                 conditions->addWidget(sortLabel, 1, 6, Qt::AlignRight | Qt::AlignVCenter);
                 conditions->addLayout(sortRow, 1, 7);
                 m_hideZero = new QCheckBox(QStringLiteral("不显示库存为零的货物"), conditionBox);
                 conditions->addWidget(m_hideZero, 2, 1, 1, 3);
             });

    // ---- the list
    TqdDBGrid* grid = AddGrid(QStringLiteral("StockGrid"), m_stock->DataSet(), kGridNo,
                              {m_stock->StockQtyFld->FieldName(), m_stock->CostFundFld->FieldName()},
                              {{QStringLiteral("明细"), [this] { ShowDetail(); }},
                               {QStringLiteral("属性"), [this] { ShowProp(); }},
                               {QStringLiteral("打印"), [this] { Print(); }}},
                              [this] { ShowDetail(); });
    // Rows whose stock IsRedRow reports below zero are drawn with red text.
    grid->OnRowStyle = [this](int row, TqdDBGrid::TRowStyle& s) {
        if (IsRedRow(row))
            s.Text = Qt::red;
    };
    BuildStatusRow();

    // Choosing a sort also runs Find again, so the list is rebuilt whenever the sort window is
    // confirmed.
    connect(m_sortButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseSort(); }); });
    connect(m_hideZero, &QCheckBox::toggled, this, [this](bool on) { SetHideZero(on); });

    ResetBoxes();
    // ResetBoxes clears the sort, so the saved sort and caption are restored after it, not before.
    SetSort(GetText(Keys::StockListSort), GetText(Keys::StockListSortCaption));
}

void TStockListFrm::closeEvent(QCloseEvent* e)
{
    // m_saved limits the write to the first close event that arrives. Both keys are written before
    // the base class handles the close.
    if (!m_saved) {
        m_saved = true;
        RunGuarded([this] {
            SetValue(Keys::StockListSort, m_sort);
            SetValue(Keys::StockListSortCaption, m_sortCaption);
        });
    }
    TWinFrm::closeEvent(e);
}

void TStockListFrm::SetSort(const QString& sortString, const QString& caption)
{
    // A sort that is empty after trimming drops the caption too. For example, ("  ", "货号 升序")
    // leaves the box blank. Setting the cursor to 0 shows the start of a long caption.
    m_sort = sortString.trimmed();
    m_sortCaption = m_sort.isEmpty() ? QString() : caption;
    m_sortBox->setText(m_sortCaption);
    m_sortBox->setCursorPosition(0);
}

// Besides the boxes, the reset clears the sort and unticks the zero box. The end date is set to
// today.
void TStockListFrm::ResetBoxes()
{
    Boxes()->Reset();
    Boxes()->EndDate()->SetAsDate(QDate::currentDate());
    Boxes()->EndDate()->SetChecked(true);
    PartNoBox()->clear();
    SetSort(QString(), QString());
    m_hideZero->setChecked(false);
    TqdRecordCombo* house = Boxes()->Combo(TCondBox::House);
    if (house->Count() > 0)
        house->SelectById(house->Choices().Item(0).Id);
}

void TStockListFrm::FillWhere()
{
    TStockWhere* w = m_stock->Where();
    w->Clear();
    TqdRecordCombo* house = Boxes()->Combo(TCondBox::House);
    // A warehouse is set only when the selection is non-null and above 0. When it is unset,
    // ShowProp and ShowDetail pass warehouse 0.
    if (!house->SelectedId().isNull() && house->SelectedId().toInt() > 0) {
        w->HouseIdFld->SetValue(house->SelectedId().toInt());
        w->HouseNameLkpFld->SetValue(house->SelectedName());
    }
    if (Boxes()->EndDate()->AsDate().isValid())
        w->EndDateFld->SetValue(Boxes()->EndDate()->AsDate());
    TakeWareClass(w->WarecataCodeFld, w->WarecataNameLkpFld);
    TakeGoodsTexts(w->WareCodeFld, w->WareLookIdFld, w->WareNameFld, w->WarePartNoFld);
    // The caption is written only when there is a sort and the caption is non-empty.
    if (!m_sort.isEmpty()) {
        w->SortStringFld->SetValue(m_sort);
        if (!m_sortCaption.isEmpty())
            w->SortCaptionLkpFld->SetValue(m_sortCaption);
    }
}

int TStockListFrm::Find()
{
    FillWhere();
    Progress()->setValue(0);
    // The status text is cleared so the previous run's elapsed time does not stay on screen during
    // a new run.
    StatusLabel()->clear();
    // Repainting costs more than costing one goods item: the bar moves in steps.
    m_stock->OnProgress = [this](int count, int position) {
        // With 450 goods items, the bar is updated at 200, 400 and 450; the last update comes from
        // position == count.
        if (position % 200 == 0 || position == count)
            ShowProgress(count, position, true);
    };
    RunHeld([this] {
        m_stock->Calculate();
        // The callback is dropped right after Calculate. The zero tick is then applied to the
        // fresh rows.
        m_stock->OnProgress = nullptr;
        m_stock->HideZero(m_hideZero->isChecked());
    });
    Grid()->SyncSortMarkers();
    ShowElapsed(m_stock->ElapsedSeconds());
    return m_stock->DataSet()->RecordCount();
}

void TStockListFrm::SetHideZero(bool on)
{
    // setChecked emits toggled, which calls this method again with the same value. On that nested
    // call the box already matches, so it is not set a second time.
    if (m_hideZero->isChecked() != on)
        m_hideZero->setChecked(on); // comes back here through the box's signal
    m_stock->HideZero(on);
    Grid()->RecalcFooters();
}

bool TStockListFrm::IsRedRow(int row) const
{
    // A null quantity, such as an empty cell, never makes a row red. For example, -1.5 rounds to
    // -2 and is red, while -0.5 rounds to 0 and is not.
    const QVariant qty = Grid()->ValueAt(row, m_stock->StockQtyFld->FieldName());
    // Rounded as the quantity is read: -0.4 is 0, -0.6 is -1; halves go to the even number.
    return !qty.isNull() && std::nearbyint(qty.toDouble()) < 0;
}

void TStockListFrm::ChooseSort()
{
    // The dialog is declared after the column set, so it is destroyed first; the column set lives
    // for the whole dialog and is freed when the method returns.
    std::unique_ptr<TQdClientDataSet> goods = GoodsColumns(*m_stock);
    // The current sort is turned into the column set's terms so that the window opens showing it.
    goods->DataSet()->SetSort(m_stock->SortText(m_sort));
    TGridSortFrm dlg(goods->DataSet(), this);
    // Cancelling leaves the sort, the box and the list as they were.
    if (!StockSortRunner()(dlg))
        return;
    SetSort(dlg.SortText(), SortCaptionOf(dlg.Items()));
    Find();
}

bool TStockListFrm::HasRows() const
{
    const TDataSet* ds = m_stock->DataSet();
    // Used by ShowProp and ShowDetail to do nothing before the first Find or when the list is
    // empty.
    return ds->Active() && !ds->IsEmpty();
}

void TStockListFrm::Print()
{
    PrintRows(m_stock->DataSet(), m_stock->Where()->DataSet(), kReportGroup);
}

void TStockListFrm::ShowProp()
{
    if (!HasRows())
        return;
    // With no warehouse in the condition record, 0 is passed.
    const int house = m_stock->Where()->HouseIdFld->IsNull() ? 0 : m_stock->Where()->HouseIdFld->AsInteger();
    Mall().ShowWareProp(this, m_stock->WareIdFld->AsInteger(), house);
}

void TStockListFrm::ShowDetail()
{
    if (!HasRows())
        return;
    const int ware = m_stock->WareIdFld->AsInteger();
    TStockWhere* w = m_stock->Where();
    const int house = w->HouseIdFld->IsNull() ? 0 : w->HouseIdFld->AsInteger();
    // The ledger's closing row is then the list's figure: its month up to the list's date.
    const QDate end = w->EndDateFld->IsNull() ? QDate() : w->EndDateFld->AsDate();
    // An end date on day d of a month gives the period from day 1 of that month to day d. An
    // invalid end date passes two invalid dates.
    Mall().ShowWareBook(ware, house, end.isValid() ? QDate(end.year(), end.month(), 1) : QDate(), end);
}

TStockListFrm* OpenStockList()
{
    // The window is created without a parent, shown through ShowWindow, then maximized.
    auto* f = new TStockListFrm;
    f->ShowWindow();
    f->showMaximized();
    return f;
}
