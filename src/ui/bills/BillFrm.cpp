/*
 * Implements the bill window frame shared by the bill kinds, together with its mode machine.
 * BuildFrame lays out the toolbar, the title line, the header grid, the lines grid, the keyword
 * row, the footer and the status line. Subclasses add their inputs and supply the virtual hooks
 * that show, build, check, store and print a bill. A keeper loads, deletes and checks bills, and
 * every change of the shown bill ends in SetMode, whose enable rules decide what the operator may
 * do. Save runs a fixed order: post the cell editor, check the header and the inputs, build the
 * bill, check the lines, store it, then show the stored bill. m_loading guards Fill, so filling
 * controls never counts as an operator edit.
 */
#include "ui/bills/BillFrm.h"

#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/Prompter.h"
#include "masterdata/MasterRecords.h"
#include "ui/bills/BillGrid.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/core/QtPrompter.h"
#include "ui/masterdata/WarePickerFrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kDisabledInput = 15793151; // light cream of fields that may not be edited
constexpr int kRequiredMissing = 255;    // red label of a required item left empty
} // namespace

// The word shown after the title in the window caption; a value not listed gives an empty string.
QString BillModeWord(TBillMode mode)
{
    switch (mode) {
    case TBillMode::New:
        return QStringLiteral("新建");
    case TBillMode::Edit:
        return QStringLiteral("修改");
    case TBillMode::Browse:
        return QStringLiteral("浏览");
    case TBillMode::Closed:
        return QStringLiteral("关闭");
    case TBillMode::Checked:
        return QStringLiteral("审核");
    }
    return QString();
}

// The question closeEvent asks about unsaved changes. A reference to the static function is
// returned, so it can be replaced. Any way of closing the box other than Yes or No counts as
// Cancel.
std::function<TSaveAnswer(QWidget*, const QString&)>& BillSaveQuestion()
{
    static std::function<TSaveAnswer(QWidget*, const QString&)> ask = [](QWidget* window, const QString& text) {
        QMessageBox box(QMessageBox::Question, AppTitle(), text.trimmed(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Yes);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return TSaveAnswer::Yes;
        case QMessageBox::No:
            return TSaveAnswer::No;
        default:
            return TSaveAnswer::Cancel;
        }
    };
    return ask;
}

// A replaceable sound, played by AddLine when the keyword matches no goods.
std::function<void()>& BillBeep()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

// ---------------------------------------------------------------- building

TBillFrm::TBillFrm(const TBillWindowInfo& info, QWidget* parent) : TaFrm(info.ObjectName, parent), m_info(info)
{
    // The frame is built before the subclass constructor runs, so subclasses can add header and
    // footer inputs to it. It ends in Closed mode.
    BuildFrame();
}

TBillFrm::~TBillFrm()
{
    // m_picker is a QPointer, so it is null when the picker is already gone and the delete is
    // skipped.
    if (m_picker)
        delete m_picker.data();
}

TWarePickerFrm* TBillFrm::Picker() const { return m_picker.data(); }

void TBillFrm::BuildFrame()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_toolbar = new QToolBar(this);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(20, 20));
    outer->addWidget(m_toolbar);
    QStyle* st = style();
    // Wraps each toolbar action so that its member function runs inside RunGuarded.
    auto act = [this](const QString& text, const QIcon& icon, void (TBillFrm::*fn)()) {
        auto* a = new QAction(icon, text, this);
        connect(a, &QAction::triggered, this, [this, fn] { RunGuarded([&] { (this->*fn)(); }); });
        return a;
    };
    ActNew = act(QStringLiteral("新建"), st->standardIcon(QStyle::SP_FileIcon), &TBillFrm::New);
    ActCopy = act(QStringLiteral("复制"), st->standardIcon(QStyle::SP_FileDialogNewFolder), &TBillFrm::Copy);
    // Save is connected separately because it returns bool, and act takes only functions that
    // return void.
    ActSave = new QAction(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存"), this);
    connect(ActSave, &QAction::triggered, this, [this] { RunGuarded([this] { Save(); }); });
    ActCancel = act(QStringLiteral("取消"), st->standardIcon(QStyle::SP_DialogCancelButton), &TBillFrm::CancelEdit);
    ActDrop = act(QStringLiteral("删除"), st->standardIcon(QStyle::SP_TrashIcon), &TBillFrm::Drop);
    ActApprove = act(QStringLiteral("审核"), st->standardIcon(QStyle::SP_DialogApplyButton), &TBillFrm::Approve);
    ActWithdraw = act(QStringLiteral("反审"), st->standardIcon(QStyle::SP_DialogResetButton), &TBillFrm::Withdraw);
    ActPrint = act(QStringLiteral("打印"), st->standardIcon(QStyle::SP_FileDialogDetailedView), &TBillFrm::Print);
    ActFind = act(QStringLiteral("查找"), st->standardIcon(QStyle::SP_FileDialogContentsView), &TBillFrm::Find);
    ActPrior = act(QStringLiteral("上一单"), st->standardIcon(QStyle::SP_ArrowBack), &TBillFrm::Prior);
    ActNext = act(QStringLiteral("下一单"), st->standardIcon(QStyle::SP_ArrowForward), &TBillFrm::Next);
    ActSetting = new QAction(st->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("设置"), this);
    ActHelp = new QAction(st->standardIcon(QStyle::SP_DialogHelpButton), QStringLiteral("帮助"), this);
    connect(ActHelp, &QAction::triggered, this, [this] { ShowHelpTopic(HelpTopicOf(this)); });
    ActExit = new QAction(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出"), this);
    connect(ActExit, &QAction::triggered, this, &QWidget::close);
    ActAddLine = act(QStringLiteral("增加明细"), QIcon(), &TBillFrm::AddLine);
    ActDeleteLine = act(QStringLiteral("删除该行"), QIcon(), &TBillFrm::DeleteLine);

    m_toolbar->addAction(ActNew);
    m_toolbar->addAction(ActCopy);
    m_toolbar->addAction(ActSave);
    m_toolbar->addAction(ActCancel);
    m_toolbar->addSeparator();
    m_toolbar->addAction(ActDrop);
    m_toolbar->addAction(ActApprove);
    m_toolbar->addAction(ActWithdraw);
    m_toolbar->addSeparator();
    m_toolbar->addAction(ActPrint);
    m_toolbar->addAction(ActFind);
    m_toolbar->addAction(ActPrior);
    m_toolbar->addAction(ActNext);
    m_toolbar->addSeparator();
    m_toolbar->addAction(ActSetting);
    m_toolbar->addAction(ActHelp);
    m_toolbar->addAction(ActExit);
    // The settings button opens the lines grid's popup next to the toolbar button.
    connect(ActSetting, &QAction::triggered, this, [this] { m_grid->PopupButtonClick(m_toolbar->widgetForAction(ActSetting)); });

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 4);
    body->setSpacing(6);
    outer->addLayout(body, 1);

    // Title line: the bill's name in the middle, its number on the right.
    auto* titleRow = new QHBoxLayout;
    m_title = new QLabel(m_info.Title, this);
    QFont tf = m_title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.7);
    tf.setBold(true);
    tf.setUnderline(true);
    m_title->setFont(tf);
    m_title->setAlignment(Qt::AlignCenter);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("BillCode"));
    m_code->setMinimumWidth(180);
    m_code->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An empty widget as wide as the code label keeps the title centred between them.
    auto* spacer = new QWidget(this);
    spacer->setMinimumWidth(180);
    titleRow->addWidget(spacer);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_code);
    body->addLayout(titleRow);

    m_head = new QGridLayout;
    m_head->setHorizontalSpacing(8);
    m_head->setVerticalSpacing(6);
    body->addLayout(m_head);

    m_grid = new TqdBillGrid(this);
    m_grid->setMinimumHeight(200);
    body->addWidget(m_grid, 1);

    // Under the grid: the keyword box and the line actions.
    auto* lineRow = new QHBoxLayout;
    auto* kwLabel = new QLabel(QStringLiteral("货号/条码:"), this);
    m_keyword = new TqdEdit(this);
    m_keyword->setObjectName(QStringLiteral("KeywordEdit"));
    m_keyword->TabOnEnter = false;
    m_keyword->setPlaceholderText(QStringLiteral("输入货号、名称或条码后回车"));
    m_keyword->setMinimumWidth(220);
    kwLabel->setBuddy(m_keyword);
    auto* addBtn = new QToolButton(this);
    addBtn->setDefaultAction(ActAddLine);
    addBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* delBtn = new QToolButton(this);
    delBtn->setDefaultAction(ActDeleteLine);
    delBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_related = new QToolButton(this);
    m_related->setText(QStringLiteral("相关▲"));
    m_related->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The grid's menu is opened above the button, raised by the menu's own height.
    connect(m_related, &QToolButton::clicked, this, [this] {
        QMenu* menu = m_grid->PopupMenuQd();
        menu->popup(m_related->mapToGlobal(QPoint(0, -menu->sizeHint().height())));
    });
    lineRow->addWidget(kwLabel);
    lineRow->addWidget(m_keyword);
    lineRow->addWidget(addBtn);
    lineRow->addWidget(delBtn);
    lineRow->addStretch(1);
    lineRow->addWidget(m_related);
    body->addLayout(lineRow);
    // Enter in an empty keyword box does nothing; otherwise it runs AddLine as if the button were
    // pressed.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        if (!m_keyword->text().isEmpty())
            RunGuarded([this] { AddLine(); });
    });
    connect(m_grid, &TqdBillGrid::LeaveToKeyword, this, [this] { m_keyword->setFocus(); });
    // Starting to edit a line cell counts as a change, which moves a browsed bill into Edit.
    connect(m_grid, &TqdBillGrid::LineEditStarted, this, &TBillFrm::Touched);

    auto* footFrame = new QFrame(this);
    footFrame->setFrameShape(QFrame::StyledPanel);
    m_foot = new QGridLayout(footFrame);
    m_foot->setContentsMargins(8, 6, 8, 6);
    m_foot->setHorizontalSpacing(8);
    m_foot->setVerticalSpacing(6);
    body->addWidget(footFrame);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("BillStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setContentsMargins(8, 2, 8, 2);
    outer->addWidget(m_status);

    if (m_info.GridNo == 0) {
        // A bill without lines (income, expense, transfer): the header is the whole bill.
        m_grid->hide();
        for (int i = 0; i < lineRow->count(); ++i)
            if (QWidget* w = lineRow->itemAt(i)->widget())
                w->hide();
        footFrame->hide();
        // The settings action works on the grid, so it is hidden together with it.
        ActSetting->setVisible(false);
    }

    resize(900, 620);
    SetMode(TBillMode::Closed);
}

// Binds the lines data set to the grid. The footer sums are set again after each ColumnsRebuilt,
// so they stay after a rebuild of the columns. Any handler already on BeforePost runs first, and
// then Touched, so each posted line edit also switches Browse to Edit.
void TBillFrm::SetLines(TDataSet* lines, const QStringList& editableFields, const QStringList& footerSums)
{
    m_lines = lines;
    m_grid->SetLayoutId(m_info.GridNo);
    m_grid->SetDataSet(lines);
    m_grid->SetEditableFields(editableFields);
    for (const QString& f : footerSums)
        m_grid->SetFooterSum(f);
    connect(m_grid, &TqdDBGrid::ColumnsRebuilt, this, [this, footerSums] {
        for (const QString& f : footerSums)
            m_grid->SetFooterSum(f);
    });
    auto before = lines->BeforePost;
    lines->BeforePost = [this, before](TDataSet& ds) {
        if (before)
            before(ds);
        Touched();
    };
}

// Input controls are enabled in New, Edit and Browse mode, the same set ApplyEnableRules uses, so
// an input added after SetMode starts in the right state. The disabled-palette colours are copied
// to the existing children as well, such as the inner line edit of a combo.
void TBillFrm::AddInput(QWidget* input)
{
    // Fields that may not be edited show cream with readable text instead of greyed out.
    QPalette pal = input->palette();
    for (QPalette::ColorRole r : {QPalette::Base, QPalette::Button, QPalette::Window})
        pal.setColor(QPalette::Disabled, r, ColorFromNumber(kDisabledInput));
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        pal.setColor(QPalette::Disabled, r, QColor(Qt::black));
    input->setPalette(pal);
    for (QWidget* child : input->findChildren<QWidget*>())
        child->setPalette(pal);
    m_inputs << input;
    input->setEnabled(m_mode == TBillMode::New || m_mode == TBillMode::Edit || m_mode == TBillMode::Browse);
}

// The requirements are checked in the order they are added, and the first unmet one gets the
// focus.
void TBillFrm::AddRequired(QLabel* label, QWidget* focus, std::function<bool()> chosen)
{
    m_required.append({label, focus, std::move(chosen)});
}

void TBillFrm::AddGridMenuTop(const QString& text, std::function<void()> run)
{
    m_grid->AddMenuItemTop(text, std::move(run));
}

// ---------------------------------------------------------------- modes

void TBillFrm::SetMode(TBillMode mode)
{
    m_mode = mode;
    // For example, Browse mode gives the caption "<title> - 浏览".
    setWindowTitle(QStringLiteral("%1 - %2").arg(m_info.Title, BillModeWord(mode)));
    ApplyEnableRules();
}

// Browse counts as editable, so the operator can start changing a shown bill at once and Touched
// then turns it into Edit. An approved (Checked) or Closed bill disables all inputs and line
// actions. New, Find, Prior and Next are enabled only while not editing, so changes must be saved
// or cancelled before leaving the bill.
void TBillFrm::ApplyEnableRules()
{
    const TBillMode m = m_mode;
    const bool editing = m == TBillMode::New || m == TBillMode::Edit;
    const bool shown = m == TBillMode::Browse || m == TBillMode::Checked;
    const bool idle = m == TBillMode::Browse || m == TBillMode::Closed || m == TBillMode::Checked;
    const bool editable = editing || m == TBillMode::Browse;
    ActSave->setEnabled(editing);
    ActCancel->setEnabled(editing);
    ActCopy->setEnabled(shown);
    ActPrint->setEnabled(shown);
    ActDrop->setEnabled(m == TBillMode::Browse);
    ActApprove->setEnabled(m == TBillMode::Browse);
    ActWithdraw->setEnabled(m == TBillMode::Checked);
    // One button: 反审 on an approved bill, 审核 otherwise.
    ActApprove->setVisible(m != TBillMode::Checked);
    ActWithdraw->setVisible(m == TBillMode::Checked);
    ActNew->setEnabled(idle);
    ActFind->setEnabled(idle);
    ActPrior->setEnabled(idle);
    ActNext->setEnabled(idle);
    ActAddLine->setEnabled(editable);
    ActDeleteLine->setEnabled(editable);
    m_keyword->setEnabled(editable);
    m_related->setEnabled(editable);
    for (QWidget* w : m_inputs)
        w->setEnabled(editable);
    m_grid->SetLinesEditable(editable);
}

void TBillFrm::Touched()
{
    // Fires only from Browse. During Fill, or in New or Edit, nothing changes.
    if (!m_loading && m_mode == TBillMode::Browse)
        SetMode(TBillMode::Edit);
}

void TBillFrm::UpdateStatus()
{
    const TBillIdentity& s = m_shown;
    // A time that is not valid, as on a bill not yet approved, shows as an empty field.
    auto time = [](const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(); };
    m_status->setText(QStringLiteral("制单人: %1      制单时间: %2      审核人: %3      审核时间: %4")
                          .arg(s.Billman, time(s.BillTime), s.Checkman, time(s.CheckTime)));
    m_code->setText(s.Code.isEmpty() ? QString() : QStringLiteral("单号: %1").arg(s.Code));
}

void TBillFrm::Fill(const std::function<void()>& show)
{
    // The flag is cleared on the exception path as well before it is rethrown; otherwise a failed
    // show would leave Touched disabled for good.
    m_loading = true;
    try {
        show();
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

// Shows the keeper's current bill. The stamp is read before filling, so ShowBill and the status
// line agree.
void TBillFrm::ShowCurrent()
{
    m_shown = m_keeper->Stamp();
    Fill([this] { ShowBill(); });
    // Red marks from a failed CheckHeader are cleared, since they belonged to the bill shown
    // before.
    for (const TRequired& r : m_required)
        r.Label->setPalette(QPalette());
    m_missing.clear();
    UpdateStatus();
    // The mode comes from the stamp: no Id means New, an approved bill means Checked, and anything
    // else means Browse.
    SetMode(m_shown.Id <= 0 ? TBillMode::New : m_shown.Approved() ? TBillMode::Checked : TBillMode::Browse);
    AfterShow();
}

void TBillFrm::ShowClosed()
{
    // The keeper is cleared before ShowBill, so the subclass shows from an empty keeper.
    m_keeper->Clear();
    m_shown = TBillIdentity();
    Fill([this] { ShowBill(); });
    UpdateStatus();
    SetMode(TBillMode::Closed);
    AfterShow();
}

void TBillFrm::LoadAndShow(int id)
{
    if (m_keeper->Load(id)) {
        ShowCurrent();
        return;
    }
    // The message names the Id, and the window falls back to Closed instead of keeping the
    // previous bill.
    Prompter().Warning(QStringLiteral("\r\n对不起,找不到单据(%1),请刷新检查.").arg(id));
    ShowClosed();
}

bool TBillFrm::OpenBill(int id)
{
    bool loaded = false;
    // An id of 0 or less means the table's last bill. LastId fills id when there is one; for
    // example, OpenBill(0) with last Id 57 loads 57.
    if (id <= 0 && !m_keeper->LastId(id)) {
        // An empty table: start the first bill when the operator may make one.
        if (HasRight(CurrentOperator(), m_info.NewRight))
            New();
        else
            ShowClosed();
    } else {
        LoadAndShow(id);
        // A failed load ends in Closed mode, so this is true only when a bill is shown. A started
        // new bill returns false.
        loaded = m_mode != TBillMode::Closed;
    }
    ShowWindow();
    return loaded;
}

// ---------------------------------------------------------------- actions

void TBillFrm::New() { StartNew(false); }

void TBillFrm::Copy() { StartNew(true); }

void TBillFrm::StartNew(bool copy)
{
    // The right is checked before anything on show is changed.
    CheckRight(m_info.NewRight);
    m_shown = TBillIdentity();
    // The status line shows the operator and server time of the new bill before it is saved.
    m_shown.Billman = CurrentOperator().LoginId;
    m_shown.BillTime = Database().ServerNow();
    Fill([this, copy] { ShowNewBill(copy); });
    UpdateStatus();
    SetMode(TBillMode::New);
    AfterShow();
}

bool TBillFrm::CheckHeader()
{
    m_missing.clear();
    QWidget* first = nullptr;
    for (const TRequired& r : m_required) {
        if (r.Chosen()) {
            r.Label->setPalette(QPalette());
            continue;
        }
        QPalette pal = r.Label->palette();
        pal.setColor(QPalette::WindowText, ColorFromNumber(kRequiredMissing));
        r.Label->setPalette(pal);
        // The label text is cleaned of '&', ':' and the full-width colon for the message. For
        // example, "经手人：" becomes "经手人".
        m_missing << r.Label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).remove(QChar(0xFF1A));
        if (!first)
            first = r.Focus;
    }
    if (m_missing.isEmpty())
        return true;
    if (first)
        first->setFocus();
    Prompter().Info(QStringLiteral("\r\n必须填写以下项目: %1").arg(m_missing.join(QStringLiteral(", "))));
    return false;
}

QString TBillFrm::LineErrors()
{
    QString text;
    TDataSet* ds = m_lines;
    if (!ds)
        return text;
    // A line still being edited is posted first, so it is counted and checked.
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert)
        ds->Post();
    const int n = ds->RecordCount();
    if (n == 0)
        return QStringLiteral("\r\n明细不能为空,至少需要添加一条记录");
    const int qty = ds->FieldByName(QStringLiteral("Qty"))->Index();
    const int ware = ds->FieldByName(QStringLiteral("WareId"))->Index();
    for (int i = 0; m_info.QtyMustBePositive && i < n; ++i) {
        const QVariant q = ds->ValueAt(i, qty);
        if (q.isNull() || q.toDouble() <= 0)
            text += QStringLiteral("\r\n明细第 %1 行数量必须大于0").arg(i + 1);
    }
    // Every ordered pair is compared, so the same two rows are reported in both orders. For
    // example, rows 1 and 3 with the same WareId give "第 1 行与第 3 行" and "第 3 行与第 1 行".
    if (!GlobalOptions().AllowRepeatWare)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j && ds->ValueAt(i, ware).toInt() == ds->ValueAt(j, ware).toInt())
                    text += QStringLiteral("\r\n明细第 %1 行与第 %2 行的记录重复").arg(i + 1).arg(j + 1);
    return text;
}

bool TBillFrm::Save()
{
    // Returns false when there is nothing to save, so closeEvent and the toolbar can call it
    // without checking the mode.
    if (!ActSave->isEnabled())
        return false;
    // The open cell editor is committed first, so its value reaches both the checks and the built
    // bill.
    m_grid->PostEditor();
    if (!CheckHeader() || !CheckInputs())
        return false;
    // The bill is built before the lines are checked, so a subclass's LineErrors can rely on it.
    // ReadHead in a subclass may throw here on a bad number.
    BuildBill();
    const QString errors = LineErrors();
    if (!errors.isEmpty()) {
        Prompter().Info(errors);
        return false;
    }
    QString message;
    if (!StoreBill(message)) {
        // A failure with no message shows nothing; the store step is then expected to have told
        // the operator itself.
        if (!message.isEmpty())
            Prompter().Error(QStringLiteral("\r\n对不起,保存操作失败,返回的提示如下:\r\n\r\n%1").arg(message));
        return false;
    }
    // The stored bill is shown again from the keeper, which refreshes the code, the stamp and the
    // mode.
    ShowCurrent();
    return true;
}

void TBillFrm::CancelEdit()
{
    if (!Prompter().OkCancel(QStringLiteral("\r\n确定要取消所做的修改吗?\t\t")))
        return;
    // A new bill started while another was on show (the keeper still holds Id > 0) returns to that
    // bill; a new bill from a closed window closes again.
    if (m_mode == TBillMode::Edit || (m_mode == TBillMode::New && m_keeper->Stamp().Id > 0))
        ShowCurrent();
    else
        ShowClosed();
}

void TBillFrm::Drop()
{
    const TBillIdentity s = m_keeper->Stamp();
    // Only the operator who made the bill may delete it.
    if (s.Billman != CurrentOperator().LoginId) {
        Prompter().Warning(QStringLiteral("对不起, 您不是该单据的编制人,不允许删除."));
        return;
    }
    if (!Prompter().OkCancel(QStringLiteral("\r\n您确定要删除该单据%1吗?\t\t").arg(s.Code)))
        return;
    QString message;
    if (m_keeper->Delete(message))
        ShowClosed();
    else
        Prompter().Error(message);
}

void TBillFrm::Approve()
{
    // After a successful toggle the bill is shown again, so the mode switches between Browse and
    // Checked.
    if (m_keeper->ToggleCheck())
        ShowCurrent();
}

void TBillFrm::Withdraw()
{
    if (m_keeper->ToggleCheck())
        ShowCurrent();
}

void TBillFrm::Print() { PrintBill(); }

void TBillFrm::Find()
{
    // The finder is made once, on first use, and kept, so its conditions and results survive
    // between searches. If the maker returns null, nothing happens and the next Find tries again.
    if (!m_finder) {
        const TBillFinderMaker& maker = BillFinderMaker(m_info.BillKind);
        if (!maker) {
            Prompter().Info(QStringLiteral("“%1查找”功能在本版本中还没有提供.").arg(m_info.Title));
            return;
        }
        m_finder = maker(this);
        if (!m_finder)
            return;
    }
    if (!m_finder->Execute() || m_finder->OpenedId() <= 0)
        return;
    // The cursor is placed on the opened bill's row before loading, so the next "上一单" / "下一单" step
    // from it.
    m_cursor.Reset(m_finder->ResultIds(), m_finder->OpenedId());
    LoadAndShow(m_finder->OpenedId());
}

void TBillFrm::Prior()
{
    int id;
    // The finder's list is used only when it has rows; otherwise the keeper's table neighbours are
    // used. An Id of 0 means there is nowhere to go.
    if (m_finder && !m_finder->ResultIds().isEmpty())
        id = m_cursor.Step(m_finder->ResultIds(), m_keeper->Stamp().Id, -1);
    else
        id = m_keeper->PriorId();
    if (id > 0)
        LoadAndShow(id);
}

void TBillFrm::Next()
{
    int id;
    if (m_finder && !m_finder->ResultIds().isEmpty())
        id = m_cursor.Step(m_finder->ResultIds(), m_keeper->Stamp().Id, +1);
    else
        id = m_keeper->NextId();
    if (id > 0)
        LoadAndShow(id);
}

void TBillFrm::AddLine()
{
    if (!ActAddLine->isEnabled())
        return;
    // Goods lines need a warehouse, and HouseChosen and FocusHouse are the hooks that check and
    // point to it.
    if (!HouseChosen()) {
        Prompter().Warning(QStringLiteral("\r\n请先选择仓库.\t"));
        FocusHouse();
        return;
    }
    if (!m_picker) {
        m_picker = new TWarePickerFrm(this, true);
        // Each pick adds a line through RunGuarded and then puts the focus back in the bill on the
        // new line's first field.
        m_picker->OnPicked = [this](const RWare& w) {
            // The picker stays open: each 选入 adds one more line. The quantity typed next
            // belongs to the bill, not to the picker's search box.
            RunGuarded([&] { AddWareLine(w); });
            activateWindow();
            if (m_lines && !m_lines->IsEmpty())
                m_grid->EditCell(m_lines->RecNo(), m_info.FirstLineField);
            return false;
        };
    }
    // A scanned barcode or a typed code that names one goods item adds it at once, even when
    // other codes merely contain the text (A001 beside A0010..A0019).
    const int exact = m_picker->ResolveKeyword(m_keyword->text());
    const int rows = m_picker->RowCount();
    // An exact match adds the goods item. So does a search with no exact match that lists one row.
    // The keyword is then cleared for the next scan.
    if (exact == 1 || (exact == 0 && rows == 1)) {
        AddWareLine(m_picker->CurrentWare());
        m_keyword->clear();
    } else if (rows == 0) {
        // Nothing matched: a beep, and the text is selected so the next typing replaces it.
        BillBeep()();
        m_keyword->setFocus();
        m_keyword->selectAll();
    } else {
        m_picker->ShowPicker();
    }
}

void TBillFrm::AddWareLine(const RWare& ware)
{
    if (!m_lines || ware.Id <= 0)
        return;
    // Approved or closed bills take no lines, even from a picker left open.
    if (m_mode == TBillMode::Checked || m_mode == TBillMode::Closed)
        return;
    m_grid->PostEditor();
    // A pending line edit is posted before Append, so it is not lost when the new row starts.
    if (m_lines->State() == TDataSetState::Edit || m_lines->State() == TDataSetState::Insert)
        m_lines->Post();
    m_lines->Append();
    FillWareLine(ware);
    // This post passes BeforePost, which calls Touched, so adding a line to a browsed bill moves
    // it into Edit.
    m_lines->Post();
    m_grid->EditCell(m_lines->RecNo(), m_info.FirstLineField);
}

void TBillFrm::DeleteLine()
{
    if (!m_lines || !ActDeleteLine->isEnabled() || m_lines->IsEmpty())
        return;
    m_grid->PostEditor();
    m_lines->Delete();
    // Touched is called directly because a delete does not pass BeforePost.
    Touched();
}

void TBillFrm::closeEvent(QCloseEvent* e)
{
    // Save is enabled only in New or Edit, so only unsaved work asks the question.
    if (ActSave->isEnabled()) {
        bool close = false;
        RunGuarded([&] {
            switch (BillSaveQuestion()(this, QStringLiteral("\r\n单据已修改,是否保存?\t\t"))) {
            case TSaveAnswer::Yes:
                // Yes closes only when the save succeeded; a failed check keeps the window open
                // with the bill as typed.
                close = Save();
                break;
            case TSaveAnswer::No:
                close = true;
                break;
            case TSaveAnswer::Cancel:
                break;
            }
        });
        if (!close) {
            e->ignore();
            return;
        }
    }
    // The picker is closed together with the window, since it may still be open after the last
    // pick.
    if (m_picker)
        m_picker->close();
    TaFrm::closeEvent(e);
}
