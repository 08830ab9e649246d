/*
 * Builds a reports window from its description: a list of reports on the left, the condition
 * boxes, the buttons, and a stack holding one grid per report. Each report's page is made by
 * MakePage the first time the report is chosen. A page holds the set, its rows, its condition, its
 * run function, its bill field, its footer sums and its grid, and Describe reads these parts by
 * the set's class. Find, OpenBill, Print and ShowMenu act on the page at m_current and do nothing
 * when no page has been made there.
 */
#include "TradeReportsFrm.h"

#include "data/Helpers.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/reports/QdDBGrid.h"
#include "ui/reports/ReportPrint.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// One report as the window handles it, whatever its set class.
struct TTradeReportsFrm::TPage {
    // The set that CreateSet made, with the window as its owner. Describe reads every pointer
    // below from it except Grid.
    QObject* Set = nullptr;
    TDataSet* Data = nullptr;
    TTradeCondition* Condition = nullptr;
    std::function<int()> Open;
    TField* BillId = nullptr;   // the row's bill (reports that can open it)
    QList<TField*> Sums;        // footer sums
    // Set only for a TTradeGathering report; it alone gets the "只显示未结清单据" menu item.
    TTradeGathering* Gathering = nullptr;
    TqdDBGrid* Grid = nullptr;
};

namespace {
// Reads what the window needs from one of the four kinds of report set.
void Describe(QObject* set, QList<TField*>& sums, TField*& billId, TDataSet*& data, TTradeCondition*& condition, std::function<int()>& open,
              TTradeGathering*& gathering)
{
    // What every kind has alike: its rows, its condition and how it runs.
    const auto common = [&](auto* s) {
        // The lambda is generic, so the same lines serve each set class. Open captures the set's
        // pointer, which the window owns.
        data = s->DataSet(), condition = s->TradeCondition(), open = [s] { return s->OpenWhere(); };
    };
    // A set of none of the four classes leaves every output as it was passed in.
    if (auto* s = qobject_cast<TTradeDetails*>(set)) {
        common(s);
        billId = s->IdFld;
        sums = {s->QtyFld, s->FundFld};
    } else if (auto* s = qobject_cast<TTradeBillSums*>(set)) {
        common(s);
        billId = s->IdFld;
        sums = {s->QtyFld, s->FundFld, s->BillFundFld, s->CostFld, s->ProfitFld};
    } else if (auto* s = qobject_cast<TTradeGathering*>(set)) {
        common(s);
        billId = s->BillIdFld;
        gathering = s;
        sums = {s->QtytFld, s->ShldFundFld, s->XianJieFundFld, s->SettledFundFld, s->DiscountFundFld, s->BalanceFundFld};
    } else if (auto* s = qobject_cast<TTradeObjSums*>(set)) {
        common(s);
        // This kind has no bill field, so billId stays null and OpenBill returns early for it.
        sums = {s->QtyFld, s->FundFld, s->CostFld, s->ProfitFld};
    }
    // A sum field the set does not have comes through as null. Dropping the nulls lets MakePage
    // call FieldName on each entry that is left.
    sums.removeAll(nullptr);
}
} // namespace

TTradeReportsFrm::TTradeReportsFrm(const TTradeReportsDesc& desc, QWidget* parent)
    : TWinFrm(desc.Name, desc.Caption, parent), m_desc(desc)
{
    // Every slot starts empty, and Page returns null for an empty slot; that is how MakePage tells
    // whether a report was already built.
    m_pages.resize(size_t(m_desc.Reports.size()));

    auto* top = new QHBoxLayout;
    auto* listBox = new QGroupBox(QStringLiteral("请选择报表"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    m_list = new QListWidget(listBox);
    for (const TTradeReport& r : std::as_const(m_desc.Reports))
        m_list->addItem(r.Name);
    m_list->setFixedWidth(150);
    listLayout->addWidget(m_list);
    top->addWidget(listBox);

    auto* conditionBox = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* conditions = new QGridLayout(conditionBox);
    m_boxes = new TTradeConditionBoxes(m_desc.Side, this);
    // Three label and box pairs per row.
    m_boxes->Build(conditions, m_desc.Boxes, 3);
    top->addWidget(conditionBox, 1);

    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), m_find, m_reset, m_menu));
    Body()->addLayout(top);

    m_stack = new QStackedWidget(this);
    Body()->addWidget(m_stack, 1);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { RunGuarded([this, row] { SelectReport(row); }); });
    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetBoxes(); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });

    // Starts on the line detail with this month's lines to be asked for.
    m_boxes->BeginDate()->SetAsDate(FirstDayOfMonth());
    // Setting row 0 emits currentRowChanged, so SelectReport builds and shows the first report's
    // page; nothing runs until "查找".
    m_list->setCurrentRow(0);
}

// Defined here because the unique_ptr in m_pages needs TPage to be a complete type.
TTradeReportsFrm::~TTradeReportsFrm() = default;

TTradeReportsFrm::TPage* TTradeReportsFrm::Page(int index) const
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    return m_pages[size_t(index)].get();
}

TTradeReportsFrm::TPage& TTradeReportsFrm::MakePage(int index)
{
    if (TPage* p = Page(index))
        return *p;
    auto page = std::make_unique<TPage>();
    page->Set = m_desc.CreateSet(index, this);
    Describe(page->Set, page->Sums, page->BillId, page->Data, page->Condition, page->Open, page->Gathering);
    const TTradeReport& report = m_desc.Reports[index];

    auto* grid = new TqdDBGrid(m_stack);
    grid->setObjectName(QStringLiteral("ReportGrid%1").arg(index));
    TidyColumnWidths(page->Data);
    grid->SetDataSet(page->Data);
    grid->SetLayoutId(report.Grid);
    for (TField* f : std::as_const(page->Sums))
        grid->SetFooterSum(f->FieldName());
    // Added last, shown first: 打印, then 调出单据 for the reports of bills or lines.
    if (page->Gathering) {
        // The empty handler only creates the item; its toggled connection below filters the rows
        // and recalculates the footers so the sums match what is shown.
        QAction* open = grid->AddMenuItemTop(QStringLiteral("只显示未结清单据"), [] {});
        open->setCheckable(true);
        TTradeGathering* g = page->Gathering;
        connect(open, &QAction::toggled, this, [g, grid](bool on) {
            g->OnlyOpen(on);
            grid->RecalcFooters();
        });
    }
    if (report.OpensBill) {
        grid->AddMenuItemTop(QStringLiteral("调出单据"), [this] { RunGuarded([this] { OpenBill(); }); });
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenBill(); }); });
    }
    grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    page->Grid = grid;
    m_stack->addWidget(grid);
    // The page is stored only after its grid is fully set up; the reference returned points into
    // the vector's storage.
    m_pages[size_t(index)] = std::move(page);
    return *m_pages[size_t(index)];
}

void TTradeReportsFrm::SelectReport(int index)
{
    if (index < 0 || index >= m_desc.Reports.size())
        return;
    TPage& page = MakePage(index);
    m_current = index;
    // When SelectReport was reached from the list signal, the row already matches. The check keeps
    // setCurrentRow from emitting again and re-entering.
    if (m_list->currentRow() != index)
        m_list->setCurrentRow(index);
    m_stack->setCurrentWidget(page.Grid);
}

// Returns 0 when the current report has no page; otherwise it returns the row count from the
// report's run.
int TTradeReportsFrm::Find()
{
    TPage* page = Page(m_current);
    if (!page)
        return 0;
    m_boxes->Fill(*page->Condition);
    const int rows = page->Open();
    page->Grid->RecalcFooters();
    return rows;
}

void TTradeReportsFrm::ResetBoxes() { m_boxes->Reset(); }

// Always works on the first report, whatever is current, and drops the row count.
void TTradeReportsFrm::RunWith(const TCustomWhere& condition)
{
    SelectReport(0);
    TPage* page = Page(0);
    page->Condition->Assign(condition);
    m_boxes->Show(*page->Condition);
    page->Open();
    page->Grid->RecalcFooters();
}

void TTradeReportsFrm::OpenBill()
{
    TPage* page = Page(m_current);
    // Four checks must all pass: a page, a bill field, a report flagged OpensBill, and active,
    // non-empty rows. A row whose bill id is 0 or negative opens nothing.
    if (!page || !page->BillId || !m_desc.Reports[m_current].OpensBill)
        return;
    if (!page->Data->Active() || page->Data->IsEmpty())
        return;
    const int id = page->BillId->AsInteger();
    if (id > 0)
        Mall().ShowBill(m_desc.Side.BillKind, this, id);
}

void TTradeReportsFrm::Print()
{
    TPage* page = Page(m_current);
    if (!page)
        return;
    PrintSetsHook()({page->Data, page->Condition->DataSet()}, m_desc.Reports[m_current].Group);
}

void TTradeReportsFrm::ShowMenu()
{
    if (TPage* page = Page(m_current))
        page->Grid->PopupButtonClick(m_menu);
}

// Reads one member through a pointer to member. For example, Grid(2) before report 2 was chosen
// returns null.
template <class T>
T* TTradeReportsFrm::FromPage(int index, T* TPage::*member) const
{
    TPage* p = Page(index);
    return p ? p->*member : nullptr;
}

TqdDBGrid* TTradeReportsFrm::Grid(int index) const { return FromPage(index, &TPage::Grid); }

TDataSet* TTradeReportsFrm::Data(int index) const { return FromPage(index, &TPage::Data); }

TTradeCondition* TTradeReportsFrm::ReportCondition(int index) const { return FromPage(index, &TPage::Condition); }

QObject* TTradeReportsFrm::ReportSet(int index) const { return FromPage(index, &TPage::Set); }
