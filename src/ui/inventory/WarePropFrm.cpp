/*
 * Builds the goods stock window in the mode its warehouse id picks, and runs each instance through
 * a replaceable runner. ShowWarePropWindow checks the goods id and looks the item up before any
 * window is made. The constructor fills a missing costing name and then builds either the
 * distribution or the detail. The distribution is a per-warehouse stock grid whose double-click
 * opens a nested detail window of the same class. The detail has the goods fields, purchase price
 * labels, a colour-and-size quantity grid and a cost layer grid. Both modes share BuildWareFields,
 * which adds the warehouse row only in detail mode.
 */
#include "WarePropFrm.h"

#include "InventoryUi.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "core/QdControls.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "inventory/CostCalc.h"
#include "inventory/StockByHouse.h"
#include "inventory/WareQtyCalc.h"
#include "masterdata/MasterConsts.h"
#include "masterdata/WareSet.h"
#include "reports/QdDBGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kQtyGridNo = 305;
constexpr int kLayerGridNo = 306;
} // namespace

// The default runner shows the window modally; tests may assign another function, and both
// ShowWarePropWindow and ShowHouseDetail go through whatever is stored here.
std::function<void(TWarePropFrm&)>& WarePropRunner()
{
    static std::function<void(TWarePropFrm&)> runner = [](TWarePropFrm& f) { f.exec(); };
    return runner;
}

void ShowWarePropWindow(QWidget* owner, int wareId, int houseId)
{
    // An id of zero or below means no goods item was chosen; the operator is told and no window is
    // built.
    if (wareId <= 0) {
        ShowInfo(QStringLiteral("请先选择货品."));
        return;
    }
    RWare ware;
    if (!TWareSet::FindWare(wareId, ware)) {
        ShowInfo(QStringLiteral("对不起,找不到货品(%1),请刷新检查.").arg(wareId));
        return;
    }
    // The window lives on this stack frame, so the runner must be done with it before this
    // function returns.
    TWarePropFrm f(ware, houseId, owner);
    WarePropRunner()(f);
}

// A negative warehouse id is stored as 0, so IsDetail can be a plain test for m_houseId > 0.
TWarePropFrm::TWarePropFrm(const RWare& ware, int houseId, QWidget* parent)
    : TAInfoDlgFrm(QStringLiteral("WarePropFrm"), parent), m_ware(ware), m_houseId(houseId > 0 ? houseId : 0)
{
    // The costing name is filled from the costing id only when the record lacks one, and before
    // BuildWareFields shows it.
    if (m_ware.CostName.isEmpty())
        m_ware.CostName = CostingName(m_ware.CostId);
    if (IsDetail())
        BuildDetail();
    else
        BuildDistribution();
}

TWarePropFrm::~TWarePropFrm() = default;

void TWarePropFrm::BuildWareFields(QWidget* box, const QString& houseName)
{
    const TWareLabels labels = WareLabels();
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Each entry is the caption, the object name of its value box, and the text shown in it.
    QList<std::tuple<QString, QString, QString>> fields;
    if (IsDetail())
        fields.append({QStringLiteral("仓库"), QStringLiteral("HouseBox"), houseName});
    fields.append({QStringLiteral("货号"), QStringLiteral("CodeBox"), m_ware.Code});
    fields.append({labels.Name, QStringLiteral("NameBox"), m_ware.Name});
    fields.append({labels.PartNo, QStringLiteral("PartNoBox"), m_ware.PartNo});
    fields.append({labels.Brand, QStringLiteral("BrandBox"), m_ware.Brand});
    fields.append({QStringLiteral("单位"), QStringLiteral("UnitBox"), m_ware.Unit});
    fields.append({QStringLiteral("成本核算法"), QStringLiteral("CostNameBox"), m_ware.CostName});
    // Two pairs of label and box a row.
    for (int i = 0; i < fields.size(); ++i) {
        const auto& [label, name, value] = fields[i];
        // Entry i goes to row i/2 and column (i%2)*2. In detail mode the seven entries run 仓库 at
        // (0,0) and 货号 at (0,2), down to 成本核算法 alone at (3,0). In distribution mode the six
        // entries fill rows 0 to 2.
        const int row = i / 2, col = (i % 2) * 2;
        grid->addWidget(new QLabel(label, box), row, col, Qt::AlignRight);
        grid->addWidget(ValueBox(name, value, box), row, col + 1);
    }
    // Columns 1 and 3 hold the value boxes and take the spare width, while the caption columns
    // keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TWarePropFrm::BuildDistribution()
{
    setWindowTitle(QStringLiteral("库存分布"));
    auto* fields = new QWidget(this);
    // The warehouse name is empty here because distribution mode adds no 仓库 row.
    BuildWareFields(fields, QString());
    Body()->addWidget(fields);

    const TGlobalOptions& o = GlobalOptions();
    m_byHouse = new TStockByHouse(this);
    m_byHouse->StockQtyFld->DisplayFormat = o.QtyFormat;
    m_byHouse->AvgPriceFld->DisplayFormat = o.PriceFormat;
    // The stock fund gets a fixed money format rather than the global price format.
    m_byHouse->StockFundFld->DisplayFormat = QStringLiteral(",0.00");
    m_byHouse->LoadStock(m_ware.Id);

    m_houseGrid = new TqdDBGrid(this);
    m_houseGrid->setObjectName(QStringLiteral("HouseGrid"));
    m_houseGrid->SetReadOnly(true);
    m_houseGrid->SetDataSet(m_byHouse->DataSet());
    // The width is set only if the grid actually has a HouseName column.
    if (TqdColumn* c = m_houseGrid->FindColumn(QStringLiteral("HouseName")))
        c->SetWidth(90);
    m_houseGrid->SetFooterSum(QStringLiteral("StockQty"));
    m_houseGrid->SetFooterSum(QStringLiteral("StockFund"));
    Body()->addWidget(m_houseGrid, 1);
    // ShowHouseDetail reads the set's current record, not the clicked index, to find the
    // warehouse.
    connect(m_houseGrid, &QAbstractItemView::doubleClicked, this, [this] { ShowHouseDetail(); });

    // The hint goes first in the row that holds the close button, ahead of the buttons.
    auto* row = LayoutHolding(layout(), CloseButton());
    m_hint = new QLabel(QStringLiteral("双击可以查看分仓库存详情"), this);
    m_hint->setObjectName(QStringLiteral("HintLabel"));
    if (row)
        row->insertWidget(0, m_hint);
}

void TWarePropFrm::ShowHouseDetail()
{
    // Detail mode has no per-warehouse set, and an empty set has no current warehouse, so either
    // case does nothing.
    TDataSet* ds = m_byHouse ? m_byHouse->DataSet() : nullptr;
    if (!ds || ds->IsEmpty())
        return;
    const int house = m_byHouse->HouseIdFld->AsInteger();
    // A warehouse id of zero or below would build a distribution window again, so it is ignored.
    if (house <= 0)
        return;
    // The nested detail is parented to this window and goes through the same runner, so a test
    // driver sees it too.
    TWarePropFrm detail(m_ware, house, this);
    WarePropRunner()(detail);
}

void TWarePropFrm::BuildDetail()
{
    setWindowTitle(QStringLiteral("分仓库存"));
    const TGlobalOptions& o = GlobalOptions();
    // This one right decides both the 库存单价 label and whether the layer grid shows its in-price and
    // cost fund columns.
    const bool seeCost = HasRight(CurrentOperator(), Rights::SeeCost);
    const QString houseName =
        Database().Scalar(QStringLiteral("select Name from warehouse where Id=:Id"), {{QStringLiteral("Id"), m_houseId}}).toString();

    auto* fields = new QWidget(this);
    BuildWareFields(fields, houseName);
    Body()->addWidget(fields);

    // The purchase price figures and, for those who may see it, the unit cost here.
    const TWareSet::TPriceStats stats = TWareSet::PriceStats(m_ware.Id);
    QList<QPair<QString, double>> prices{{QStringLiteral("最低进价: "), stats.Lowest},
                                         {QStringLiteral("最高进价: "), stats.Highest},
                                         {QStringLiteral("最后进价: "), stats.Last},
                                         {QStringLiteral("平均进价: "), stats.Avg}};
    if (seeCost)
        prices.append({QStringLiteral("库存单价: "), TCostCalc::WareCostPrice(m_houseId, m_ware.Id)});
    auto* priceBox = new QGroupBox(this);
    auto* priceRow = new QHBoxLayout(priceBox);
    priceRow->setSpacing(18);
    for (const auto& [label, value] : prices) {
        // Each label reads caption plus value in the global price format, so the first shows
        // "最低进价: " followed by the lowest purchase price.
        auto* l = new QLabel(label + FormatFloat(o.PriceFormat, value), priceBox);
        l->setObjectName(QStringLiteral("PriceLabel"));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        priceRow->addWidget(l);
        // The labels are kept in the order shown, so PriceLabels has four entries, or five for an
        // operator who may see cost.
        m_prices.append(l);
    }
    priceRow->addStretch();
    Body()->addWidget(priceBox);

    // Quantities by colour and size over all dates.
    m_qty = new TWareQtyCalc(this);
    m_qty->QtyFld->DisplayFormat = o.QtyFormat;
    m_qty->ColorFld->DisplayWidth = 8;
    m_qty->SizeFld->DisplayWidth = 6;
    m_qty->QtyFld->DisplayWidth = 8;
    m_qty->LoadQty(m_ware.Id);
    // LoadQty takes only the goods id; the warehouse is given afterwards through SelectHouse.
    m_qty->SelectHouse(m_houseId);
    m_qtyGrid = new TqdDBGrid(this);
    m_qtyGrid->setObjectName(QStringLiteral("QtyGrid"));
    m_qtyGrid->SetReadOnly(true);
    m_qtyGrid->SetDataSet(m_qty->DataSet());
    m_qtyGrid->SetLayoutId(kQtyGridNo);
    m_qtyGrid->SetFooterSum(QStringLiteral("Qty"));

    // The current cost layers (from the last carry point on).
    m_cost = new TCostCalc(this);
    // Brief and warehouse id are hidden because this window is already about one warehouse.
    m_cost->BriefFld->Visible = false;
    m_cost->HouseIdFld->Visible = false;
    m_cost->InPriceFld->Visible = seeCost;
    m_cost->CostFundFld->Visible = seeCost;
    m_cost->StockQtyFld->DisplayFormat = o.QtyFormat;
    m_cost->InPriceFld->DisplayFormat = o.PriceFormat;
    m_cost->CostFundFld->DisplayFormat = QStringLiteral(",0.00");
    m_cost->StockQtyFld->DisplayWidth = 8;
    m_cost->InPriceFld->DisplayWidth = 8;
    m_cost->CostFundFld->DisplayWidth = 10;
    // Moves are loaded for this warehouse and item first; CalcWare then builds the layers under
    // the item's costing method, and LayerDataSet exposes them.
    m_cost->LoadWareMoves(m_houseId, m_ware.Id);
    m_cost->CalcWare(m_houseId, m_ware.Id, m_ware.CostId);
    m_layerGrid = new TqdDBGrid(this);
    m_layerGrid->setObjectName(QStringLiteral("LayerGrid"));
    m_layerGrid->SetReadOnly(true);
    m_layerGrid->SetDataSet(m_cost->LayerDataSet());
    m_layerGrid->SetLayoutId(kLayerGridNo);
    m_layerGrid->SetFooterSum(QStringLiteral("StockQty"));
    m_layerGrid->SetFooterSum(QStringLiteral("CostFund"));

    auto* grids = new QHBoxLayout;
    auto* qtyBox = new QGroupBox(QStringLiteral("颜色尺码数量"), this);
    (new QVBoxLayout(qtyBox))->addWidget(m_qtyGrid);
    auto* layerBox = new QGroupBox(QStringLiteral("库存成本批次"), this);
    (new QVBoxLayout(layerBox))->addWidget(m_layerGrid);
    // Both group boxes get stretch 1, so the quantity and layer grids share the width evenly.
    grids->addWidget(qtyBox, 1);
    grids->addWidget(layerBox, 1);
    Body()->addLayout(grids, 1);
}
