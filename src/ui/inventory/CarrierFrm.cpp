/*
 * A carry-forward dialog with advice lines, the last carry date, a date picker, a progress bar and
 * buttons to carry, undo the carry or fill missing sales costs. Each action asks for confirmation,
 * then runs through RunAction. RunAction disables the buttons and refuses closing while the work
 * reports progress into the bar. A successful carry or undo closes the dialog with accept; after a
 * failure the last carry date is reloaded. CarrierRunner holds a replaceable function that by
 * default runs the dialog modally with exec.
 */
#include "CarrierFrm.h"

#include "InventoryUi.h"

#include "core/ErrorDisplay.h"
#include "core/QdControls.h"
#include "data/Helpers.h"
#include "data/Prompter.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Callers may replace the runner. The dialog lives on ShowCarrierWindow's stack, so a replacement
// must be done with it before it returns.
std::function<void(TCarrierFrm&)>& CarrierRunner()
{
    static std::function<void(TCarrierFrm&)> runner = [](TCarrierFrm& f) { f.exec(); };
    return runner;
}

void ShowCarrierWindow(QWidget* owner)
{
    TCarrierFrm f(owner);
    CarrierRunner()(f);
}

TCarrierFrm::TCarrierFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("CarrierFrm"), parent)
{
    setWindowTitle(QStringLiteral("结转"));
    Body()->setContentsMargins(16, 12, 16, 4);
    Body()->setSpacing(8);

    auto* advice = new QVBoxLayout;
    advice->setSpacing(6);
    for (const QString& line : {QStringLiteral("1.结转有助于加快库存及成本的计算速度"), QStringLiteral("2.结转可以保证结转前的数据不再被更改"),
                                QStringLiteral("3.请根据实际业务量按每月或每季度结转一次"), QStringLiteral("4.结转时建议暂停录入或修改业务数据"),
                                QStringLiteral("5.系统允许反结转,但不建议进行反复结转操作")})
        advice->addWidget(new QLabel(line, this));
    Body()->addLayout(advice);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    Body()->addWidget(rule);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    m_last = new QLabel(this);
    m_last->setObjectName(QStringLiteral("LastCarryLabel"));
    grid->addWidget(m_last, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("7.本次结转日期是:"), this), 1, 0);
    m_date = new TqdDateTimePicker(this);
    m_date->setObjectName(QStringLiteral("CarryDate"));
    m_date->SetToday();
    grid->addWidget(m_date, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("8.进度"), this), 2, 0);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    grid->addWidget(m_bar, 2, 1);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Body()->addStretch();

    // 结转, 反结转 and 退出 on the right; the missing-cost fill apart on the left.
    m_carry = new QPushButton(QStringLiteral("结转"), this);
    m_carry->setObjectName(QStringLiteral("CarryButton"));
    m_undo = new QPushButton(QStringLiteral("反结转"), this);
    m_undo->setObjectName(QStringLiteral("UndoButton"));
    m_fill = new QPushButton(QStringLiteral("重新计算销售发货成本..."), this);
    m_fill->setObjectName(QStringLiteral("FillCostsButton"));
    CloseButton()->setText(QStringLiteral("退出"));
    // With autoDefault off, no button becomes the default by taking focus, so pressing Enter
    // cannot start a carry.
    for (QPushButton* b : {m_carry, m_undo, m_fill, CloseButton()})
        b->setAutoDefault(false);
    // The fill button goes leftmost in the close button's row; carry, then undo, go just before
    // close. If no layout holds the close button, these three buttons are added to no layout.
    if (QBoxLayout* row = LayoutHolding(layout(), CloseButton())) {
        row->insertWidget(0, m_fill);
        row->insertWidget(row->indexOf(CloseButton()), m_carry);
        row->insertWidget(row->indexOf(CloseButton()), m_undo);
    }
    connect(m_carry, &QPushButton::clicked, this, &TCarrierFrm::Carry);
    connect(m_undo, &QPushButton::clicked, this, &TCarrierFrm::UndoCarry);
    connect(m_fill, &QPushButton::clicked, this, &TCarrierFrm::FillCosts);

    // The carrier reports through this window's progress bar for every carry and undo.
    m_carrier.OnProgress = [this](int count, int position) { Progress(count, position); };
    ShowLastCarry();
    setMinimumWidth(460);
}

void TCarrierFrm::ShowLastCarry()
{
    QString text = QStringLiteral("6.上次结转日期是:");
    // An error is shown by RunGuarded and leaves the label with only its prefix.
    RunGuarded([&] {
        const TCarryPoint last = TStockCarrier::FindLastCarry(QDate());
        text += last.Found ? DateText(last.EndDate) : QStringLiteral("(未曾结转过)");
    });
    m_last->setText(text);
}

// The maximum is at least 1, so a count of 0 still gives a valid range. A position at or past the
// count empties the bar: count 50, position 50 shows 0.
void TCarrierFrm::Progress(int count, int position)
{
    m_bar->setMaximum(std::max(count, 1));
    m_bar->setValue(position >= count ? 0 : position);
    // Long runs stay on this thread: let the bar repaint now and then, but take no input.
    if (!m_paint.isValid() || m_paint.elapsed() > 100) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_paint.restart();
    }
}

void TCarrierFrm::closeEvent(QCloseEvent* e)
{
    // Closing and Esc are both refused while an action runs, since the action is still using this
    // dialog.
    if (m_busy) {
        e->ignore();
        return;
    }
    TAInfoDlgFrm::closeEvent(e);
}

void TCarrierFrm::reject()
{
    if (!m_busy)
        TAInfoDlgFrm::reject();
}

// ok stays false when RunGuarded catches an error. The buttons, the busy flag and the bar are
// restored on both outcomes.
bool TCarrierFrm::RunAction(const std::function<void()>& action)
{
    bool ok = false;
    m_busy = true;
    const QList<QPushButton*> buttons{m_carry, m_undo, m_fill, CloseButton()};
    for (QPushButton* b : buttons)
        b->setEnabled(false);
    m_paint.invalidate();
    RunGuarded([&] {
        // The wait cursor goes before the error display shows anything.
        struct TCursor {
            // The guard's destructor restores the cursor even when the action throws.
            TCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~TCursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        action();
        ok = true;
    });
    m_busy = false;
    m_bar->setValue(0);
    for (QPushButton* b : buttons)
        b->setEnabled(true);
    return ok;
}

void TCarrierFrm::Carry()
{
    // The picker's date is read once, so the confirmation and the carry use the same date.
    const QDate date = m_date->AsDate();
    if (!Prompter().OkCancel(QStringLiteral("确定要结转至 %1 吗?\t").arg(DateText(date))))
        return;
    // On failure the dialog stays open and reloads the last carry date, so the label shows what is
    // stored after the failed run.
    if (!RunAction([&] { m_carrier.CarryForward(date); })) {
        ShowLastCarry();
        return;
    }
    Prompter().Info(QStringLiteral("结转操作成功!"));
    accept();
}

void TCarrierFrm::UndoCarry()
{
    const QDate date = m_date->AsDate();
    if (!Prompter().OkCancel(QStringLiteral("确定要反结转至 %1 吗?\t").arg(DateText(date))))
        return;
    if (!RunAction([&] { m_carrier.UndoCarry(date); })) {
        ShowLastCarry();
        return;
    }
    Prompter().Info(QStringLiteral("反结转成功!"));
    accept();
}

void TCarrierFrm::FillCosts()
{
    if (!Prompter().OkCancel(QStringLiteral("确定要重新计算销售发货成本吗?\t")))
        return;
    int groups = 0;
    // Unlike carry and undo, the dialog stays open after the fill and shows a message only on
    // success.
    if (!RunAction([&] {
            FillMissingSaleCosts([&](int count, int position) {
                groups = count;
                Progress(count, position);
            });
        }))
        return;
    Prompter().Info(groups == 0 ? QStringLiteral("没有需要计算成本的销售明细.") : QStringLiteral("销售发货成本计算完成!"));
}
