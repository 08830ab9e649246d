/*
 * Builds the receivable or payable windows for clients or suppliers, chosen by TPartnerSide: a
 * per-partner book (detailed ledger or statement), an all-partner summary, an aging analysis and a
 * one-partner summary dialog. Each window owns a data set whose Build fills its rows on Find,
 * shown read-only in a grid with money footers. The summary, aging and dialog windows drill down
 * by opening a new book window and calling ShowPartner, which sets the partner and period and then
 * searches. Every search goes through Running, and footer sums are switched off while a build runs
 * and switched on after it. Each destructor detaches its grid from its data set.
 */
#include "ui/accounts/PartnerBookFrms.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/Numbers.h"
#include "reports/Rep.h"
#include "ui/accounts/ShldBillFrm.h"
#include "ui/bills/TradeFinderFrm.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The money columns with their footer sums; titles with "|" show on two lines.
void MoneyColumns(TqdDBGrid* grid, const QList<TField*>& fields)
{
    // Every field gets thousands separators with two decimals and width 11, and its footer sum is
    // registered under its field name.
    for (TField* f : fields) {
        f->DisplayFormat = QStringLiteral(",0.00");
        f->DisplayWidth = 11;
        grid->SetFooterSum(f->FieldName());
    }
}

// The run callback returns the elapsed time in milliseconds. For example, a return of 1234 shows
// "用时 1.234000 秒", because %f prints six decimals.
void Running(QLabel* status, const std::function<double()>& run)
{
    status->setText(QStringLiteral("正在查询..."));
    // Repainting draws the busy text before the blocking query starts, because the event loop does
    // not run until the query returns.
    status->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    double ms = 0;
    try {
        // If the query throws, the cursor is restored and the status label is cleared before the
        // exception is rethrown, so the wait cursor is not left set.
        ms = run();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        status->clear();
        throw;
    }
    QApplication::restoreOverrideCursor();
    status->setText(QString::asprintf("用时 %f 秒", ms / 1000.0));
}

// This word is used in the "choose a partner first" message and in the aging checkbox caption.
QString PartnerWord(const TPartnerSide& s) { return s.IsClient ? QStringLiteral("客户") : QStringLiteral("供应商"); }
} // namespace

// ---- account books ---------------------------------------------------------------------------------

TPartnerBookFrm::TPartnerBookFrm(const TPartnerSide& side, QWidget* parent)
    : TWinFrm(QStringLiteral("PartnerBookFrm"),
              side.IsClient ? QStringLiteral("应收账") : QStringLiteral("应付账"), parent),
      m_side(side), m_detailed(new TPartnerBookdl(side, this)), m_statement(new TPartnerBook(side, this))
{
    setWindowTitle(side.IsClient ? QStringLiteral("应收账") : QStringLiteral("应付账"));
    // The detailed book is cast to its TPartnerBook base so that both books can share one list and
    // get the same widths on their common columns.
    for (TPartnerBook* b : {static_cast<TPartnerBook*>(m_detailed), m_statement}) {
        b->BizDateFld->DisplayWidth = 10;
        b->BriefFld->DisplayWidth = 14;
        b->BillCodeFld->DisplayWidth = 13;
        b->BillNoteFld->DisplayWidth = 16;
        b->HouseNameFld->DisplayWidth = 10;
    }
    // Only the detailed ledger has quantity, price and ware columns, so the global quantity and
    // price formats and the hidden ware extras apply to it alone.
    const TGlobalOptions& o = GlobalOptions();
    m_detailed->QtyFld->DisplayFormat = o.QtyFormat;
    m_detailed->PriceFld->DisplayFormat = o.PriceFormat;
    for (TField* f : {m_detailed->WareLookIdFld, m_detailed->WarePartNoFld, m_detailed->WareBrandFld, m_detailed->WarePackageFld,
                      m_detailed->WareBarCodeFld, m_detailed->WareMinQtyFld, m_detailed->WareMaxQtyFld})
        f->Visible = false;
    m_detailed->WareCodeFld->DisplayWidth = 10;
    m_detailed->WareNameFld->DisplayWidth = 14;
    m_detailed->WareUnitFld->DisplayWidth = 4;
    m_detailed->QtyFld->DisplayWidth = 7;
    m_detailed->PriceFld->DisplayWidth = 8;
    m_detailed->dlNoteFld->DisplayWidth = 10;

    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    m_reportBox = new QComboBox(box);
    m_reportBox->setObjectName(QStringLiteral("ReportBox"));
    const QString word = side.IsClient ? QStringLiteral("应收") : QStringLiteral("应付");
    m_reportBox->addItems({word + QStringLiteral("明细账"), word + QStringLiteral("对账单")});
    m_partner = new TqdRecordCombo(side.IsClient ? TChoiceKind::Client : TChoiceKind::Supplier, box);
    m_partner->setObjectName(QStringLiteral("PartnerBox"));
    m_partner->Fill(false);
    m_begin = new TqdDateTimePicker(box);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(box);
    m_end->setObjectName(QStringLiteral("EndDate"));
    m_begin->SetFirstDayOfMonth();
    m_end->SetToday();
    grid->addWidget(new QLabel(QStringLiteral("请选择一个报表"), box), 0, 0, Qt::AlignRight);
    grid->addWidget(m_reportBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("单位"), box), 0, 2, Qt::AlignRight);
    grid->addWidget(m_partner, 0, 3, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("时段"), box), 1, 0, Qt::AlignRight);
    grid->addWidget(m_begin, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 1, 2, Qt::AlignRight);
    grid->addWidget(m_end, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    top->addWidget(box, 1);
    QPushButton *find, *reset, *menu;
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), find, reset, menu));
    // This window has no text keys to clear, so the reset button is hidden and never connected.
    reset->hide();
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("BookGrid"));
    m_grid->SetReadOnly(true);
    Body()->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);

    // ShowBill gets -1 here, where OpenBill passes the current row's bill id.
    const int moneyKind = side.MoneyKind;
    const int shouldKind = side.ShouldKind;
    m_grid->AddMenuItemTop(side.IsClient ? QStringLiteral("应收") : QStringLiteral("应付"),
                           [this, shouldKind] { RunGuarded([&] { Mall().ShowBill(shouldKind, this, -1); }); });
    m_grid->AddMenuItemTop(side.IsClient ? QStringLiteral("收款") : QStringLiteral("付款"),
                           [this, moneyKind] { RunGuarded([&] { Mall().ShowBill(moneyKind, this, -1); }); });
    m_grid->AddMenuItemTop(QStringLiteral("调出单据"), [this] { RunGuarded([this] { OpenBill(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenBill(); }); });
    connect(find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(menu, &QPushButton::clicked, this, [this, menu] { m_grid->PopupButtonClick(menu); });
    connect(m_reportBox, qOverload<int>(&QComboBox::activated), this, [this](int i) { RunGuarded([this, i] { ChooseReport(i); }); });
    // This runs last because ChooseReport uses both m_reportBox and m_grid. It only binds if
    // m_report does not already equal 0, because ChooseReport returns early for the current index.
    ChooseReport(0);
}

// Detaching the grid first means it holds no pointer to a book's data set while the child objects
// are destroyed.
TPartnerBookFrm::~TPartnerBookFrm() { m_grid->SetDataSet(nullptr); }

TPartnerBook* TPartnerBookFrm::CurrentBook() const
{
    // Report index 0 is the detailed ledger and 1 is the statement. The same mapping is used by
    // ChooseReport, Find, OpenBill and Print.
    return m_report == 0 ? static_cast<TPartnerBook*>(m_detailed) : m_statement;
}

void TPartnerBookFrm::ChooseReport(int index)
{
    // Picking the report already shown does not rebind the grid, and any index outside 0..1 is
    // ignored.
    if (index == m_report || index < 0 || index > 1)
        return;
    m_report = index;
    m_reportBox->setCurrentIndex(index);
    TPartnerBook* book = CurrentBook();
    m_grid->SetDataSet(book->DataSet());
    m_grid->SetLayoutId(m_side.IsClient ? (index == 0 ? 253 : 234) : (index == 0 ? 254 : 227));
    // Each book has its own field objects, so the formats and footer sums are applied again on
    // every switch. Balance gets the money format but no footer sum.
    MoneyColumns(m_grid, {book->InFundFld, book->OutFundFld});
    book->BalanceFld->DisplayFormat = QStringLiteral(",0.00");
    book->BalanceFld->DisplayWidth = 11;
}

void TPartnerBookFrm::ShowPartner(int partnerId, const QDate& begin, const QDate& end)
{
    m_partner->SelectById(partnerId);
    // An invalid date falls back to the window's defaults, first day of month and today. The
    // search then runs at once with the chosen partner.
    if (begin.isValid())
        m_begin->SetAsDate(begin);
    else
        m_begin->SetFirstDayOfMonth();
    if (end.isValid())
        m_end->SetAsDate(end);
    else
        m_end->SetToday();
    Find();
}

int TPartnerBookFrm::Find()
{
    const QVariant partner = m_partner->SelectedId();
    // Without a partner nothing is built: the user is told to choose a client or supplier, and the
    // result is 0 rows.
    if (partner.isNull()) {
        ShowInfo(QStringLiteral("请先选择%1.").arg(PartnerWord(m_side)));
        return 0;
    }
    TPartnerBook* book = CurrentBook();
    m_grid->SetFootersActive(false);
    // The lambda builds whichever book m_report selects and returns that book's LostTime, which
    // Running shows as seconds. Find returns the row count afterwards.
    Running(m_status, [&] {
        if (m_report == 0)
            m_detailed->Build(partner.toInt(), m_begin->AsDate(), m_end->AsDate());
        else
            m_statement->Build(partner.toInt(), m_begin->AsDate(), m_end->AsDate());
        return book->LostTime;
    });
    m_grid->SetFootersActive(true);
    return book->DataSet()->RecordCount();
}

void TPartnerBookFrm::OpenBill()
{
    TPartnerBook* book = CurrentBook();
    TDataSet* ds = book->DataSet();
    // There is nothing to open when the book has not been built or has no rows.
    if (!ds->Active() || ds->IsEmpty())
        return;
    const int kind = book->TypeIdFld->AsInteger();
    const int id = book->BillIdFld->AsInteger();
    // Rows that carry no bill are skipped: a null or negative type, or an id of 0 or less.
    if (book->TypeIdFld->IsNull() || kind < 0 || id <= 0)
        return;
    Mall().ShowBill(kind, this, id);
}

void TPartnerBookFrm::Print()
{
    TProjRep job;
    job.AddDataSets({CurrentBook()->DataSet()});
    job.AddVariable(m_side.IsClient ? QStringLiteral("ClientName") : QStringLiteral("SupplierName"), m_partner->SelectedName());
    job.AddVariable(QStringLiteral("BeginDate"), DateText(m_begin->AsDate()));
    job.AddVariable(QStringLiteral("EndDate"), DateText(m_end->AsDate()));
    // The print group depends on side and report: client 49 for the ledger and 20 for the
    // statement, supplier 50 and 12.
    const int group = m_side.IsClient ? (m_report == 0 ? 49 : 20) : (m_report == 0 ? 50 : 12);
    PrintJobHook()(job, group, true);
}

// ---- all-partner summary -----------------------------------------------------------------------------

TPartnerFundFrm::TPartnerFundFrm(const TPartnerSide& side, QWidget* parent)
    : TWinFrm(QStringLiteral("PartnerFundFrm"),
              side.IsClient ? QStringLiteral("应收款汇总") : QStringLiteral("应付款汇总"), parent),
      m_side(side), m_set(new TPartnerFundSet(side, this))
{
    setWindowTitle(side.IsClient ? QStringLiteral("应收账") : QStringLiteral("应付款"));
    m_set->NameFld->DisplayWidth = 16;
    // AddrFld is the only null check, and it gates all four contact columns. When it is present,
    // Tel, TaxId and Linkman are assumed present too.
    if (m_set->AddrFld) {
        m_set->AddrFld->DisplayWidth = 14;
        m_set->TelFld->DisplayWidth = 11;
        m_set->TaxIdFld->Visible = false;
        m_set->LinkmanFld->DisplayWidth = 6;
    }
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    m_lookId = new TqdEdit(box);
    m_lookId->setObjectName(QStringLiteral("LookIdBox"));
    m_name = new TqdEdit(box);
    m_name->setObjectName(QStringLiteral("NameBox"));
    m_tel = new TqdEdit(box);
    m_tel->setObjectName(QStringLiteral("TelBox"));
    m_begin = new TqdDateTimePicker(box);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(box);
    m_end->setObjectName(QStringLiteral("EndDate"));
    m_begin->SetFirstDayOfMonth();
    m_end->SetToday();
    grid->addWidget(new QLabel(QStringLiteral("助查码"), box), 0, 0, Qt::AlignRight);
    grid->addWidget(m_lookId, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("公司名称"), box), 0, 2, Qt::AlignRight);
    grid->addWidget(m_name, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("联系电话"), box), 0, 4, Qt::AlignRight);
    grid->addWidget(m_tel, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("时期"), box), 1, 0, Qt::AlignRight);
    grid->addWidget(m_begin, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 1, 2, Qt::AlignRight);
    grid->addWidget(m_end, 1, 3);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    top->addWidget(box, 1);
    QPushButton *find, *reset, *menu;
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), find, reset, menu));
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("FundGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(side.IsClient ? 233 : 228);
    MoneyColumns(m_grid, {m_set->BalanceAFld, m_set->TradeFundFld, m_set->ReturnFundFld, m_set->SettledFundFld, m_set->AdvanceFundFld,
                          m_set->DiscountFundFld, m_set->OtherFundFld, m_set->BalanceFundFld});
    m_grid->AddMenuItemTop(QStringLiteral("账龄分析"), [this] { RunGuarded([this] { ShowAging(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("查阅明细"), [this] { RunGuarded([this] { ShowDetails(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    Body()->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);
    // Progress shows only for builds over 200 rows, on every position divisible by 200. For
    // example, a count of 450 updates at positions 0, 200 and 400.
    m_set->OnProgress = [this](int count, int position) {
        if (count > 200 && position % 200 == 0) {
            m_status->setText(QStringLiteral("正在查询... %1/%2").arg(position).arg(count));
            // The repaint is needed because the build blocks the event loop.
            m_status->repaint();
        }
    };

    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ShowDetails(); }); });
    connect(find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    // Reset clears only the three text keys; the period stays as it is.
    connect(reset, &QPushButton::clicked, this, [this] { ResetKeys(); });
    connect(menu, &QPushButton::clicked, this, [this, menu] { m_grid->PopupButtonClick(menu); });
}

TPartnerFundFrm::~TPartnerFundFrm() { m_grid->SetDataSet(nullptr); }

void TPartnerFundFrm::ResetKeys()
{
    m_lookId->clear();
    m_name->clear();
    m_tel->clear();
}

int TPartnerFundFrm::Find()
{
    m_grid->SetFootersActive(false);
    Running(m_status, [this] {
        // Keys are trimmed, so a key made only of spaces is passed as empty.
        m_set->Build(m_lookId->text().trimmed(), m_name->text().trimmed(), m_tel->text().trimmed(), m_begin->AsDate(), m_end->AsDate());
        return m_set->LostTime;
    });
    m_grid->SetFootersActive(true);
    return m_set->DataSet()->RecordCount();
}

void TPartnerFundFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_set->DataSet()});
    job.AddVariable(QStringLiteral("BeginDate"), DateText(m_begin->AsDate()));
    job.AddVariable(QStringLiteral("EndDate"), DateText(m_end->AsDate()));
    // The print group is 19 for clients and 11 for suppliers.
    PrintJobHook()(job, m_side.IsClient ? 19 : 11, false);
}

// The current row's partner opens in a new book window over this window's period. The result is
// nullptr when there is no row to drill into.
TPartnerBookFrm* TPartnerFundFrm::ShowDetails()
{
    TDataSet* ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return nullptr;
    TPartnerBookFrm* f = OpenPartnerBook(m_side);
    f->ShowPartner(m_set->PartnerIdFld->AsInteger(), m_begin->AsDate(), m_end->AsDate());
    return f;
}

void TPartnerFundFrm::ShowAging()
{
    // The aging window opens as of this summary's end date and searches at once.
    TPartnerAgingFrm* f = OpenPartnerAging(m_side);
    f->DateBox()->SetAsDate(m_end->AsDate());
    f->Find();
}

// ---- aging --------------------------------------------------------------------------------------------

TPartnerAgingFrm::TPartnerAgingFrm(const TPartnerSide& side, QWidget* parent)
    : TWinFrm(QStringLiteral("PartnerAgingFrm"),
              side.IsClient ? QStringLiteral("应收账龄分析") : QStringLiteral("应付账龄分析"), parent),
      m_side(side), m_set(new TPartnerAging(side, this))
{
    setWindowTitle(QStringLiteral("报表"));
    m_set->PartnerNameFld->DisplayWidth = 20;
    m_set->PartnerCodeFld->DisplayWidth = 10;
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    m_date = new TqdDateTimePicker(box);
    m_date->setObjectName(QStringLiteral("DateBox"));
    m_date->SetToday();
    m_onlyOpen = new QCheckBox(QStringLiteral("只列出有余额的") + PartnerWord(side), box);
    m_onlyOpen->setObjectName(QStringLiteral("OnlyOpenBox"));
    // By default only partners with a balance are listed. Find passes this flag to Build.
    m_onlyOpen->setChecked(true);
    grid->addWidget(new QLabel(QStringLiteral("截止日期"), box), 0, 0, Qt::AlignRight);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(m_onlyOpen, 0, 2);
    grid->setColumnStretch(3, 1);
    top->addWidget(box, 1);
    QPushButton *find, *reset, *menu;
    top->addLayout(ConditionButtons(this, QStringLiteral("查找"), find, reset, menu));
    reset->hide();
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("AgingGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_set->DataSet());
    m_grid->SetLayoutId(side.IsClient ? 341 : 342);
    MoneyColumns(m_grid, {m_set->OpenFld, m_set->Days0_30Fld, m_set->Days31_60Fld, m_set->Days61_90Fld, m_set->Over90Fld});
    m_grid->AddMenuItemTop(QStringLiteral("查阅明细"), [this] { RunGuarded([this] { ShowDetails(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    Body()->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ShowDetails(); }); });
    connect(find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(menu, &QPushButton::clicked, this, [this, menu] { m_grid->PopupButtonClick(menu); });
}

TPartnerAgingFrm::~TPartnerAgingFrm() { m_grid->SetDataSet(nullptr); }

int TPartnerAgingFrm::Find()
{
    m_grid->SetFootersActive(false);
    Running(m_status, [this] {
        m_set->Build(m_date->AsDate(), m_onlyOpen->isChecked());
        return m_set->LostTime;
    });
    m_grid->SetFootersActive(true);
    return m_set->DataSet()->RecordCount();
}

void TPartnerAgingFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_set->DataSet()});
    job.AddVariable(QStringLiteral("EndDate"), DateText(m_date->AsDate()));
    // The print group is 120 for clients and 121 for suppliers, and the cut-off date is the only
    // variable.
    PrintJobHook()(job, m_side.IsClient ? 120 : 121, true);
}

TPartnerBookFrm* TPartnerAgingFrm::ShowDetails()
{
    TDataSet* ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return nullptr;
    // The statement of the last half year up to the aging date: the bills still open are in it.
    TPartnerBookFrm* f = OpenPartnerBook(m_side);
    // The statement is chosen before ShowPartner so that its search builds the statement rather
    // than the ledger.
    f->ChooseReport(1);
    const QDate end = m_date->AsDate();
    // The start is the first of the month five months before the aging date's month, so six
    // calendar months are covered. For example, an aging date in March starts on October 1 of the
    // year before.
    f->ShowPartner(m_set->PartnerIdFld->AsInteger(), QDate(end.year(), end.month(), 1).addMonths(-5), end);
    return f;
}

// ---- one partner's summary dialog ------------------------------------------------------------------

TShldfundFrm::TShldfundFrm(const TPartnerSide& side, int partnerId, QWidget* parent)
    : TADlgFrm(QStringLiteral("ShldfundFrm"), parent), m_side(side), m_partnerId(partnerId)
{
    setWindowTitle(side.IsClient ? QStringLiteral("应收账款") : QStringLiteral("应付账款"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    m_partnerName = new QLabel(this);
    m_partnerName->setObjectName(QStringLiteral("PartnerName"));
    // The partner's name is looked up by id in the table named by the side's Partner.
    m_partnerName->setText(
        Database().Scalar(QStringLiteral("select Name from %1 where Id=:Id").arg(side.Partner), {{QStringLiteral("Id"), partnerId}}).toString());
    m_period = new QLabel(QStringLiteral("<< 选择时期"), this);
    m_period->setObjectName(QStringLiteral("PeriodLabel"));
    m_periodBox = new QComboBox(this);
    m_periodBox->setObjectName(QStringLiteral("PeriodBox"));
    m_periodBox->addItems({QStringLiteral("本周"), QStringLiteral("本月"), QStringLiteral("上月")});
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(m_period, 1);
    periodRow->addWidget(m_periodBox);
    grid->addWidget(new QLabel(QStringLiteral("对方单位:"), this), 0, 0);
    grid->addWidget(m_partnerName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("统计时期:"), this), 1, 0);
    grid->addLayout(periodRow, 1, 1);
    // The seven captions must stay in the order ChoosePeriod fills m_values: opening, trade,
    // settled, advance, other, period end, and balance up to today.
    const QStringList labels = side.IsClient ? QStringList{QStringLiteral("期初金额"), QStringLiteral("本期销售"), QStringLiteral("本期收款"),
                                                           QStringLiteral("本期预收"), QStringLiteral("其他应收"), QStringLiteral("期末余额"),
                                                           QStringLiteral("截止今天")}
                                             : QStringList{QStringLiteral("期初金额"), QStringLiteral("本期进货"), QStringLiteral("本期付款"),
                                                           QStringLiteral("本期预付"), QStringLiteral("其他应付"), QStringLiteral("期末余额"),
                                                           QStringLiteral("截止今天")};
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(new QLabel(labels[i], this), i + 2, 0);
        m_values[i] = new QLabel(this);
        m_values[i]->setObjectName(QStringLiteral("Value%1").arg(i));
        m_values[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_values[i]->setMinimumWidth(140);
        grid->addWidget(m_values[i], i + 2, 1);
    }
    Body()->addLayout(grid);
    auto* reconcile = new QPushButton(QStringLiteral("对账"), this);
    reconcile->setObjectName(QStringLiteral("ReconcileButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(reconcile);
    Body()->addLayout(buttons);
    OkButton()->hide();
    CancelButton()->setText(QStringLiteral("关闭"));
    connect(reconcile, &QPushButton::clicked, this, [this] { RunGuarded([this] { Reconcile(); }); });
    connect(m_periodBox, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { RunGuarded([this, i] { ChoosePeriod(TFundPeriod(i)); }); });
    // 本月 at once.
    m_periodBox->setCurrentIndex(1);
    // ChoosePeriod also sets the combo index itself, so the dialog opens on this month with its
    // figures already filled.
    ChoosePeriod(TFundPeriod::ThisMonth);
}

// This overload uses the current date; the two-argument form takes the reference day explicitly.
void TShldfundFrm::ChoosePeriod(TFundPeriod period) { ChoosePeriod(period, QDate::currentDate()); }

void TShldfundFrm::ChoosePeriod(TFundPeriod period, const QDate& today)
{
    // FundPeriodDates fills m_beginDate and m_endDate. Reconcile later reuses them as the book's
    // period.
    FundPeriodDates(period, today, m_beginDate, m_endDate);
    m_periodBox->setCurrentIndex(int(period));
    m_period->setText(QStringLiteral("%1 至 %2").arg(DateText(m_beginDate), DateText(m_endDate)));
    const TPartnerFundSummary s = PartnerFundSummary(m_side, m_partnerId, m_beginDate, m_endDate);
    const double values[7] = {s.BalanceA, s.TradeNet, s.Settled, s.Advance, s.Other, s.BalanceEnd, s.BalanceNow};
    // Every figure is shown with two decimals in the caption order. For example, 1234.5 shows as
    // "1234.50".
    for (int i = 0; i < 7; ++i)
        m_values[i]->setText(FormatFloat(QStringLiteral("0.00"), values[i]));
}

// Rows outside 0..6 give an empty string rather than an out-of-range access.
QString TShldfundFrm::ValueText(int row) const { return row >= 0 && row < 7 ? m_values[row]->text() : QString(); }

TPartnerBookFrm* TShldfundFrm::Reconcile()
{
    // The right is checked before any window opens: 30 for clients and 29 for suppliers.
    CheckRight(m_side.IsClient ? 30 : 29);
    TPartnerBookFrm* f = OpenPartnerBook(m_side);
    f->ShowPartner(m_partnerId, m_beginDate, m_endDate);
    return f;
}

// ---- openers ----------------------------------------------------------------------------------------

TPartnerBookFrm* OpenPartnerBook(const TPartnerSide& side)
{
    // Each opener creates its window without a parent, shows it, and returns it so callers can
    // drive it, for example with ShowPartner or Find.
    auto* f = new TPartnerBookFrm(side);
    f->ShowWindow();
    return f;
}

TPartnerFundFrm* OpenPartnerFund(const TPartnerSide& side)
{
    auto* f = new TPartnerFundFrm(side);
    f->ShowWindow();
    return f;
}

TPartnerAgingFrm* OpenPartnerAging(const TPartnerSide& side)
{
    auto* f = new TPartnerAgingFrm(side);
    f->ShowWindow();
    return f;
}

void ShowPartnerFundDialog(QWidget* owner, const TPartnerSide& side, int partnerId)
{
    // The dialog lives on the stack: Execute runs it and the dialog is destroyed when this
    // function returns.
    TShldfundFrm dlg(side, partnerId, owner);
    dlg.Execute();
}
