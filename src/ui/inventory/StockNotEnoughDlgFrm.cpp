#include "StockNotEnoughDlgFrm.h"

#include "InventoryUi.h"

#include "core/AppInfo.h"
#include "inventory/StockCheck.h"
#include "reports/QdDBGrid.h"
#include "reports/ReportPrint.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPair>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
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
    // Under the refusing setting the save ends here; the operator must not think it went through.
    m_refused = new QLabel(StockRefusedText(), this);
    m_refused->setObjectName(QStringLiteral("RefusedLabel"));
    m_refused->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_refused->setWordWrap(true);
    m_refused->setVisible(m_set.Refused);
    Body()->addWidget(m_refused);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("ShortageGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_set.DataSet());
    m_grid->SetLayoutId(kGridNo);
    Body()->addWidget(m_grid, 1);
    m_grid->viewport()->installEventFilter(this);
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

bool TStockNotEnoughDlgFrm::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_grid->viewport() && e->type() == QEvent::Resize)
        FitColumns();
    return TADlgFrm::eventFilter(o, e);
}

void TStockNotEnoughDlgFrm::FitColumns()
{
    // The stock column is the point of the window and comes last: when the columns are wider
    // than the grid, the long goods texts give up width first, then the prices and the unit,
    // each down to a readable minimum.
    const int room = m_grid->viewport()->width();
    if (room <= 0)
        return;
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QList<QPair<QStringList, int>> rounds{
        {{m_set.WareNameFld->FieldName(), m_set.WarePartNoFld->FieldName(), m_set.WareBrandFld->FieldName(),
          m_set.WarePackageFld->FieldName(), m_set.WareLocationFld->FieldName(), m_set.WareCodeFld->FieldName()},
         digit * 5},
        {{m_set.WareInPriceFld->FieldName(), m_set.WareOutPriceFld->FieldName(), m_set.WareUnitFld->FieldName()}, digit * 4},
    };
    for (const auto& [fields, minimum] : rounds) {
        int total = 0, slack = 0;
        for (int i = 0; i < m_grid->ColumnCount(); ++i) {
            const TqdColumn* c = m_grid->Column(i);
            if (!c->Visible())
                continue;
            total += c->Width();
            if (fields.contains(c->FieldName()))
                slack += std::max(0, c->Width() - minimum);
        }
        const int over = total - room;
        if (over <= 0)
            return;
        if (slack <= 0)
            continue;
        const double keep = std::max(0.0, 1.0 - double(over) / slack);
        for (int i = 0; i < m_grid->ColumnCount(); ++i) {
            TqdColumn* c = m_grid->Column(i);
            if (c->Visible() && fields.contains(c->FieldName()) && c->Width() > minimum)
                c->SetWidth(minimum + int((c->Width() - minimum) * keep));
        }
    }
}

void TStockNotEnoughDlgFrm::PrintRows() { PrintDataSets({m_set.DataSet()}, kReportGroup); }
