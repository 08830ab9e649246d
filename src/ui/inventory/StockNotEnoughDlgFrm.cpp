#include "StockNotEnoughDlgFrm.h"

#include "InventoryUi.h"

#include "core/AppInfo.h"
#include "inventory/StockCheck.h"
#include "reports/QdDBGrid.h"
#include "reports/ReportPrint.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {
constexpr int kGridNo = 259;
constexpr int kReportGroup = 54;
} // namespace

std::function<void(TStockNotEnoughDlgFrm&)>& StockNotEnoughRunner()
{
    static std::function<void(TStockNotEnoughDlgFrm&)> runner = [](TStockNotEnoughDlgFrm& f) { f.exec(); };
    return runner;
}

TStockNotEnoughDlgFrm::TStockNotEnoughDlgFrm(TStockCheckSet& shortages, QWidget* parent)
    : TADlgFrm(QStringLiteral("StockNotEnoughDlgFrm"), parent), m_set(shortages)
{
    setWindowTitle(QStringLiteral("提示"));
    const TGlobalOptions& o = GlobalOptions();
    m_set.WareInPriceFld->DisplayFormat = o.PriceFormat;
    m_set.WareOutPriceFld->DisplayFormat = o.PriceFormat;
    m_set.StockQtyFld->DisplayFormat = o.QtyFormat;
    // Starting widths in characters (a saved layout of the grid overrides them).
    for (const auto& [field, chars] : {std::pair{m_set.WareCodeFld, 10}, {m_set.WareNameFld, 16}, {m_set.WarePartNoFld, 12},
                                       {m_set.WareBrandFld, 8}, {m_set.WarePackageFld, 8}, {m_set.WareUnitFld, 4},
                                       {m_set.WareLocationFld, 6}, {m_set.WareInPriceFld, 8}, {m_set.WareOutPriceFld, 8},
                                       {m_set.StockQtyFld, 8}})
        field->DisplayWidth = chars;

    m_text = new QLabel(QStringLiteral("操作将产生以下负库存："), this);
    m_text->setObjectName(QStringLiteral("TextLabel"));
    Body()->addWidget(m_text);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("ShortageGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_set.DataSet());
    m_grid->SetLayoutId(kGridNo);
    Body()->addWidget(m_grid, 1);
    // The grid menu: 打印 and a separator above the grid services.
    m_grid->AddMenuItemTop(QStringLiteral("-"), {});
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { PrintRows(); });

    // 确定 closes; 帮助; 功能 ▼ drops the grid menu down. Nothing here can be cancelled.
    OkButton()->setText(QStringLiteral("确定"));
    OkButton()->setDefault(true);
    CancelButton()->hide();
    m_function = new QPushButton(QStringLiteral("功能 ▼"), this);
    m_function->setObjectName(QStringLiteral("FunctionButton"));
    m_function->setAutoDefault(false);
    if (QBoxLayout* row = LayoutHolding(layout(), HelpButton()))
        row->insertWidget(row->indexOf(HelpButton()) + 1, m_function);
    connect(m_function, &QPushButton::clicked, this, [this] { m_grid->PopupButtonClick(m_function); });

}

void TStockNotEnoughDlgFrm::PrintRows() { PrintDataSets({m_set.DataSet()}, kReportGroup); }
