/*
 * Two report windows. TBankBookFrm builds one account's statement for a date range into a
 * TBankBook, which a read-only grid shows with sums of money in and money out. TBankFundSetFrm
 * builds per-account balances filtered by a keyword and opens a book for the chosen row. Both Find
 * methods set a status text and a wait cursor and turn the footers off for Build. On success or
 * failure, they restore these states, and on success they report the elapsed time. Buttons and
 * menu actions run through RunGuarded.
 */
#include "BankBookFrm.h"

#include "FinanceUi.h"

#include "data/Helpers.h"
#include "finance/BankFund.h"
#include "reports/Rep.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Layout ids for SetLayoutId and report group numbers for PrintJobHook, one pair per window.
constexpr int kBookGrid = 258;
constexpr int kBookGroup = 53;
constexpr int kTableGrid = 257;
constexpr int kTableGroup = 52;

// Gives every side button the same minimum width of 90.
QPushButton* Button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setMinimumWidth(90);
    return b;
}
} // namespace

// ---------------------------------------------------------------- the book

TBankBookFrm::TBankBookFrm(QWidget* parent) : TWinFrm(QStringLiteral("BankBookFrm"), QStringLiteral("现金银行对账单"), parent)
{
    setWindowTitle(QStringLiteral("报表"));
    m_book = new TBankBook(this);
    m_book->BizDateFld->DisplayWidth = 11;
    m_book->BriefFld->DisplayWidth = 14;
    // The three money columns are shown with thousands separators and two decimals.
    for (TField* f : {m_book->InFundFld, m_book->OutFundFld, m_book->BalanceFundFld}) {
        f->DisplayFormat = QStringLiteral(",0.00");
        f->DisplayWidth = 14;
    }
    m_book->BillCodeFld->DisplayWidth = 16;
    m_book->BillNoteFld->DisplayWidth = 30;

    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    m_account = new TqdRecordCombo(TChoiceKind::Bank, box);
    m_account->setObjectName(QStringLiteral("AccountBox"));
    m_account->Fill(false);
    m_begin = new TqdDateTimePicker(box);
    m_begin->setObjectName(QStringLiteral("BeginDate"));
    m_end = new TqdDateTimePicker(box);
    m_end->setObjectName(QStringLiteral("EndDate"));
    // By default, the period runs from the first day of the current month to today.
    m_begin->SetFirstDayOfMonth();
    m_end->SetToday();
    grid->addWidget(new QLabel(QStringLiteral("帐户"), box), 0, 0, Qt::AlignRight);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("时期"), box), 0, 2, Qt::AlignRight);
    grid->addWidget(m_begin, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("至"), box), 0, 4, Qt::AlignRight);
    grid->addWidget(m_end, 0, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    top->addWidget(box, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    m_find = Button(QStringLiteral("查找"), this);
    m_menu = Button(QStringLiteral("功能 ▼"), this);
    buttons->addWidget(m_find);
    buttons->addWidget(m_menu);
    buttons->addStretch();
    top->addLayout(buttons);
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("BookGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_book->DataSet());
    m_grid->SetLayoutId(kBookGrid);
    // Footer sums are set for money in and money out only, not for the balance.
    m_grid->SetFooterSum(QStringLiteral("InFund"));
    m_grid->SetFooterSum(QStringLiteral("OutFund"));
    // The menu from the top: the three bill windows, 调出单据, 打印, then the grid services.
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("调出单据"), [this] { RunGuarded([this] { OpenBill(); }); });
    // The bill windows open with id -1, where OpenBill passes a real bill id.
    m_grid->AddMenuItemTop(QStringLiteral("存取款"), [this] { RunGuarded([this] { Mall().ShowBill(12, this, -1); }); });
    m_grid->AddMenuItemTop(QStringLiteral("费用开支"), [this] { RunGuarded([this] { Mall().ShowBill(11, this, -1); }); });
    m_grid->AddMenuItemTop(QStringLiteral("其它收入"), [this] { RunGuarded([this] { Mall().ShowBill(10, this, -1); }); });
    Body()->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);

    // Find rethrows Build's exceptions, so, like the menu actions, it runs through RunGuarded.
    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { OpenBill(); }); });
}

// Detaches the grid before the child widgets, m_book among them, are destroyed, so the grid no
// longer refers to the data set during teardown.
TBankBookFrm::~TBankBookFrm() { m_grid->SetDataSet(nullptr); }

void TBankBookFrm::SetAccount(int bankId)
{
    // A positive id that is in the drop-down is used as is. Otherwise the last choice is taken, or
    // -1 when there are none. With choices 1, 4 and 7, SetAccount(0) selects 7.
    if (bankId > 0 && m_account->SelectById(bankId))
        return;
    const int n = m_account->Choices().Count();
    m_account->SelectById(n > 0 ? m_account->Choices().Item(n - 1).Id : -1);
}

void TBankBookFrm::SetPeriod(const QDate& begin, const QDate& end)
{
    // An invalid date leaves its picker unchanged, so a caller can set only one end.
    if (begin.isValid())
        m_begin->SetAsDate(begin);
    if (end.isValid())
        m_end->SetAsDate(end);
}

int TBankBookFrm::Find()
{
    const QVariant bank = m_account->SelectedId();
    if (bank.isNull()) {
        ShowInfo(QStringLiteral("请选择帐户."));
        // Each check returns 0 without building, leaving the previous result in the grid.
        return 0;
    }
    // Equal dates are allowed: a one-day period.
    if (m_begin->AsDate() > m_end->AsDate()) {
        ShowInfo(QStringLiteral("开始日期不能晚于结束日期."));
        return 0;
    }
    m_status->setText(QStringLiteral("正在查询..."));
    // Painted at once, because Build keeps the event loop busy.
    m_status->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->SetFootersActive(false);
    try {
        m_book->Build(bank.toInt(), m_begin->AsDate(), m_end->AsDate());
    } catch (...) {
        m_grid->SetFootersActive(true);
        QApplication::restoreOverrideCursor();
        m_status->clear();
        throw;
    }
    m_grid->SetFootersActive(true);
    QApplication::restoreOverrideCursor();
    m_status->setText(QString::asprintf("用时 %f 秒", m_book->ElapsedSeconds()));
    return m_book->DataSet()->RecordCount();
}

void TBankBookFrm::OpenBill()
{
    TDataSet* ds = m_book->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    const int kind = m_book->TypeIdFld->AsInteger();
    const int id = m_book->BillIdFld->AsInteger();
    // Rows with a negative type or a bill id of 0 or less open nothing.
    if (kind < 0 || id <= 0)
        return;
    Mall().ShowBill(kind, this, id);
}

void TBankBookFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_book->DataSet()});
    job.AddVariable(QStringLiteral("BankName"), m_account->SelectedName());
    job.AddVariable(QStringLiteral("BeginDate"), DateText(m_begin->AsDate()));
    job.AddVariable(QStringLiteral("EndDate"), DateText(m_end->AsDate()));
    // Unlike the balance table, which passes false, this job passes true and adds the account name
    // and the formatted dates as variables.
    PrintJobHook()(job, kBookGroup, true);
}

// Pops up the grid's menu at the 功能 button.
void TBankBookFrm::ShowMenu() { m_grid->PopupButtonClick(m_menu); }

TBankBookFrm* OpenBankBook()
{
    auto* f = new TBankBookFrm;
    // 0 selects the last account in the drop-down. The window is shown before Find so it is
    // visible while the query runs.
    f->SetAccount(0);
    f->ShowWindow();
    f->Find();
    return f;
}

// ---------------------------------------------------------------- the balance table

TBankFundSetFrm::TBankFundSetFrm(QWidget* parent) : TWinFrm(QStringLiteral("BankFundSetFrm"), QStringLiteral("账户余额表"), parent)
{
    setWindowTitle(QStringLiteral("报表"));
    m_table = new TBankFundSet(this);
    m_table->BankNameFld->DisplayWidth = 30;
    m_table->BalanceFundFld->DisplayFormat = QStringLiteral(",0.00");
    m_table->BalanceFundFld->DisplayWidth = 16;

    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto* grid = new QGridLayout(box);
    m_keyword = new TqdEdit(box);
    m_keyword->setObjectName(QStringLiteral("KeywordEdit"));
    m_keyword->setMaxLength(30);
    grid->addWidget(new QLabel(QStringLiteral("帐户名称"), box), 0, 0, Qt::AlignRight);
    m_keyword->setMaximumWidth(320);
    grid->addWidget(m_keyword, 0, 1);
    grid->setColumnStretch(2, 1);
    top->addWidget(box, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    m_find = Button(QStringLiteral("查找"), this);
    m_reset = Button(QStringLiteral("重置"), this);
    m_menu = Button(QStringLiteral("功能 ▼"), this);
    for (QPushButton* b : {m_find, m_reset, m_menu})
        buttons->addWidget(b);
    buttons->addStretch();
    top->addLayout(buttons);
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    m_grid->setObjectName(QStringLiteral("FundGrid"));
    m_grid->SetReadOnly(true);
    m_grid->SetDataSet(m_table->DataSet());
    m_grid->SetLayoutId(kTableGrid);
    m_grid->SetFooterSum(QStringLiteral("BalanceFund"));
    m_grid->AddMenuItemTop(QStringLiteral("查阅明细"), [this] { RunGuarded([this] { ShowDetail(); }); });
    m_grid->AddMenuItemTop(QStringLiteral("打印"), [this] { RunGuarded([this] { Print(); }); });
    Body()->addWidget(m_grid, 1);
    m_progress = new QProgressBar(this);
    m_progress->setVisible(false);
    Body()->addWidget(m_progress);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    Body()->addWidget(m_status);

    m_table->OnProgress = [this](int count, int position) {
        // The bar follows Build's progress; processEvents without user input keeps it painted
        // during the run.
        m_progress->setMaximum(count);
        m_progress->setValue(position);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Enter in the keyword box runs the same search as 查找.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { Find(); }); });
    connect(m_find, &QPushButton::clicked, this, [this] { RunGuarded([this] { Find(); }); });
    // Only clears the keyword; the grid keeps its rows until the next Find.
    connect(m_reset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(m_menu, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowMenu(); }); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { ShowDetail(); }); });
}

TBankFundSetFrm::~TBankFundSetFrm() { m_grid->SetDataSet(nullptr); }

int TBankFundSetFrm::Find()
{
    m_status->setText(QStringLiteral("正在查询..."));
    m_progress->setValue(0);
    // The progress bar is visible only while Build runs and is hidden again on both paths.
    m_progress->setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->SetFootersActive(false);
    try {
        m_table->Build(m_keyword->text());
    } catch (...) {
        m_grid->SetFootersActive(true);
        m_progress->setVisible(false);
        QApplication::restoreOverrideCursor();
        m_status->clear();
        throw;
    }
    m_grid->SetFootersActive(true);
    m_progress->setVisible(false);
    QApplication::restoreOverrideCursor();
    m_status->setText(QString::asprintf("用时 %f 秒", m_table->ElapsedSeconds()));
    return m_table->DataSet()->RecordCount();
}

void TBankFundSetFrm::Reset() { m_keyword->clear(); }

TBankBookFrm* TBankFundSetFrm::ShowDetail()
{
    TDataSet* ds = m_table->DataSet();
    // Returns nullptr when there are no rows. Otherwise it opens a new book on the current row's
    // account and runs it.
    if (!ds->Active() || ds->IsEmpty())
        return nullptr;
    auto* f = new TBankBookFrm;
    // If this id is not in the book's drop-down, SetAccount falls back to the last account.
    f->SetAccount(m_table->BankIdFld->AsInteger());
    f->ShowWindow();
    f->Find();
    return f;
}

void TBankFundSetFrm::Print()
{
    TProjRep job;
    job.AddDataSets({m_table->DataSet()});
    // Only the data set is passed; there are no variables, and the third argument is false.
    PrintJobHook()(job, kTableGroup, false);
}

void TBankFundSetFrm::ShowMenu() { m_grid->PopupButtonClick(m_menu); }

TBankFundSetFrm* OpenBankFundSet()
{
    auto* f = new TBankFundSetFrm;
    f->ShowWindow();
    // Runs at once with the empty keyword.
    f->Find();
    return f;
}
