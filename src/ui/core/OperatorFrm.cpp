/*
 * Maintains operators and their rights through two dialogs. TOperatorFrm loads every operator once
 * into a TOperatorSet, lists the login names, and offers edit, add and delete. Edits go through
 * EditLoop, which runs a fresh TOperatorEditFrm through the replaceable RunEditor and calls Store
 * until the store succeeds, the user cancels, or the row has vanished. The editor shows the fields
 * plus one checkable row per right; ticks are read from the comma-wrapped op.Rights text and
 * written back through RightsText. Two rows carrying right 55 are kept in step.
 */
#include "OperatorFrm.h"

#include "QdControls.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Prompter.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Each rights row stores its right number under this role, so ticks are matched by number rather
// than by row; SetOperator, TickedRights and RightChanged all read it.
constexpr int kNumberRole = Qt::UserRole;
// 采购审核 and 盘点审核 are one right: ticking one ticks the other.
constexpr int kSharedRight = 55;

// Creates an edit box that masks its text, used for both the password and its confirmation.
TqdEdit* PasswordBox(QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

// Shows the operator list modally; the dialog lives on the stack and is destroyed when exec
// returns.
void ShowOperatorList(QWidget* parent)
{
    TOperatorFrm frm(parent);
    frm.exec();
}

// ---------------------------------------------------------------- TOperatorEditFrm

TOperatorEditFrm::TOperatorEditFrm(QWidget* parent) : TADlgFrm(QStringLiteral("OperatorEditFrm"), parent)
{
    setWindowTitle(QStringLiteral("操作员属性"));

    m_loginId = new TqdEdit(this);
    m_loginId->setMaxLength(20);
    m_name = new TqdEdit(this);
    m_name->setMaxLength(30);
    m_contact = new TqdEdit(this);
    m_contact->setMaxLength(50);
    m_note = new TqdEdit(this);
    m_note->setMaxLength(50);
    m_password = PasswordBox(this);
    m_password2 = PasswordBox(this);
    // The hint is shown only when a stored operator is edited (see SetOperator), where empty boxes
    // keep the stored password.
    m_hint = new QLabel(QStringLiteral("不修改密码请留空"), this);
    QPalette grey = m_hint->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_hint->setPalette(grey);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setHorizontalSpacing(10);
    form->addRow(QStringLiteral("登陆名:"), m_loginId);
    form->addRow(QStringLiteral("姓名:"), m_name);
    form->addRow(QStringLiteral("联系方式:"), m_contact);
    form->addRow(QStringLiteral("备注:"), m_note);
    form->addRow(QStringLiteral("密码:"), m_password);
    form->addRow(QStringLiteral("验证密码:"), m_password2);
    form->addRow(QString(), m_hint);

    m_rights = new QListWidget(this);
    // Columns filled top to bottom, like a check list box with several columns.
    m_rights->setFlow(QListView::TopToBottom);
    m_rights->setWrapping(true);
    m_rights->setResizeMode(QListView::Adjust);
    m_rights->setSpacing(1);
    // Adds one checkable row per entry of RightItems, in that order; all rows start unticked until
    // SetOperator ticks them.
    for (const TRightItem& r : RightItems()) {
        auto* item = new QListWidgetItem(r.Caption, m_rights);
        item->setData(kNumberRole, r.Number);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_rights->setMinimumSize(460, 400);
    // itemChanged fires on every check-state change, including those made by SetOperator, so the
    // right-55 pairing holds no matter how a tick is set.
    connect(m_rights, &QListWidget::itemChanged, this, &TOperatorEditFrm::RightChanged);
    // Double-clicking a row toggles its tick, as well as clicking its check box.
    connect(m_rights, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });

    auto* fields = new QVBoxLayout;
    fields->addLayout(form);
    fields->addStretch();
    auto* rightsBox = new QGroupBox(QStringLiteral("权限"), this);
    auto* rightsLayout = new QVBoxLayout(rightsBox);
    rightsLayout->addWidget(m_rights);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addLayout(fields, 0);
    row->addWidget(rightsBox, 1);
    Body()->addLayout(row);
    m_loginId->setMinimumWidth(200);
}

void TOperatorEditFrm::SetOperator(const TOperator& op, bool isNew)
{
    m_loginId->setText(op.LoginId);
    m_loginId->setReadOnly(!isNew);
    // The key of a stored operator cannot change: show it as a greyed box.
    QPalette pal = m_loginId->palette();
    // The login box takes the window colour when read-only and the normal base colour for a new
    // operator.
    pal.setColor(QPalette::Base, isNew ? palette().color(QPalette::Base) : palette().color(QPalette::Window));
    m_loginId->setPalette(pal);
    m_name->setText(op.Name);
    m_contact->setText(op.Contact);
    m_note->setText(op.Note);
    // Both boxes get the same text so TryAccept's comparison passes unchanged. EditSelected
    // supplies an empty password; a repeat round of EditLoop supplies what was typed.
    m_password->setText(op.Password);
    m_password2->setText(op.Password);
    m_hint->setVisible(!isNew);
    // A right is ticked when its comma-wrapped number appears in op.Rights. With ",3,55,", rights
    // 3 and 55 are ticked but 5 is not, since ",5," is absent. Each tick may fire RightChanged.
    for (int i = 0; i < m_rights->count(); ++i) {
        const int number = m_rights->item(i)->data(kNumberRole).toInt();
        SetRightTicked(i, op.Rights.contains(QStringLiteral(",%1,").arg(number)));
    }
    if (isNew)
        m_loginId->setFocus();
    else
        m_name->setFocus();
}

TOperator TOperatorEditFrm::Operator() const
{
    TOperator op;
    // Only the login name is trimmed, matching the emptiness check in TryAccept; the rights are
    // rebuilt by RightsText from the ticked rows, in list order.
    op.LoginId = m_loginId->text().trimmed();
    op.Name = m_name->text();
    op.Contact = m_contact->text();
    op.Note = m_note->text();
    op.Password = m_password->text();
    op.Rights = RightsText(TickedRights());
    return op;
}

bool TOperatorEditFrm::TryAccept()
{
    // A login name that is blank or only spaces is refused, and focus returns to that box.
    if (m_loginId->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("必须填写登陆名."));
        m_loginId->setFocus();
        return false;
    }
    // Two empty boxes count as equal and pass. On a mismatch both boxes are cleared so the user
    // retypes them.
    if (m_password->text() != m_password2->text()) {
        ShowInfo(QStringLiteral("两次输入的密码不一样,请重新输入."));
        m_password->clear();
        m_password2->clear();
        m_password->setFocus();
        return false;
    }
    return true;
}

bool TOperatorEditFrm::IsRightTicked(int row) const { return m_rights->item(row)->checkState() == Qt::Checked; }

void TOperatorEditFrm::SetRightTicked(int row, bool on) { m_rights->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

QVector<int> TOperatorEditFrm::TickedRights() const
{
    // Collects the numbers of ticked rows from top to bottom; a number carried by two ticked rows
    // appears twice.
    QVector<int> numbers;
    for (int i = 0; i < m_rights->count(); ++i)
        if (IsRightTicked(i))
            numbers << m_rights->item(i)->data(kNumberRole).toInt();
    return numbers;
}

void TOperatorEditFrm::RightChanged(QListWidgetItem* item)
{
    // m_syncing stops the setCheckState calls below from re-entering this handler through
    // itemChanged; rows with any number other than 55 are ignored.
    if (m_syncing || item->data(kNumberRole).toInt() != kSharedRight)
        return;
    m_syncing = true;
    // Copies the new state to every other row with the same number, so ticking either 55 row ticks
    // both.
    for (int i = 0; i < m_rights->count(); ++i) {
        QListWidgetItem* other = m_rights->item(i);
        if (other != item && other->data(kNumberRole).toInt() == kSharedRight)
            other->setCheckState(item->checkState());
    }
    m_syncing = false;
}

// ---------------------------------------------------------------- TOperatorFrm

TOperatorFrm::TOperatorFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("OperatorFrm"), parent)
{
    setWindowTitle(QStringLiteral("操作员及权限"));
    // RunEditor decides whether the editor was confirmed. The default runs Execute; since it is a
    // member, it can be replaced to drive the editor without showing it.
    RunEditor = [](TOperatorEditFrm& f) { return f.Execute(); };

    m_set = new TOperatorSet(this);
    // Loads every operator once. The list below is built from the set and afterwards is changed by
    // hand after each add or delete, not reloaded.
    m_set->OpenAll();

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting keeps the list alphabetical by login name, whatever order the set has, and items
    // added later are sorted in too.
    m_list->setSortingEnabled(true);
    TDataSet* ds = m_set->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        m_list->addItem(m_set->LoginIdFld->AsString());
    m_list->setMinimumSize(220, 260);

    auto* listBox = new QGroupBox(QStringLiteral("用户列表"), this);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(m_list);

    m_prop = new QPushButton(QStringLiteral("属性"), this);
    m_add = new QPushButton(QStringLiteral("添加"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addSpacing(18);
    buttons->addWidget(m_prop);
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();

    auto* row = new QHBoxLayout;
    row->addWidget(listBox, 1);
    row->addLayout(buttons);
    Body()->addLayout(row);

    connect(m_prop, &QPushButton::clicked, this, &TOperatorFrm::EditSelected);
    connect(m_add, &QPushButton::clicked, this, &TOperatorFrm::AddOperator);
    connect(m_delete, &QPushButton::clicked, this, &TOperatorFrm::DeleteSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TOperatorFrm::UpdateButtons);
    // Nothing is selected yet, so 属性 and 删除 start disabled.
    UpdateButtons();
}

QString TOperatorFrm::SelectedLoginId() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // Empty when nothing is selected; with single selection, the first selected item is the only
    // one.
    return selected.isEmpty() ? QString() : selected.first()->text();
}

bool TOperatorFrm::Select(const QString& loginId)
{
    // Matches the list text exactly and case-sensitively; returns false, leaving the selection as
    // it was, when the name is not listed.
    const QList<QListWidgetItem*> found = m_list->findItems(loginId, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return false;
    m_list->setCurrentItem(found.first());
    found.first()->setSelected(true);
    return true;
}

void TOperatorFrm::UpdateButtons()
{
    const bool any = !m_list->selectedItems().isEmpty();
    m_prop->setEnabled(any);
    m_delete->setEnabled(any);
}

void TOperatorFrm::AddOperator() { EditLoop(TOperator(), true); }

void TOperatorFrm::EditSelected()
{
    const QString id = SelectedLoginId();
    // Locate moves the set's cursor to this operator's row, so the field reads below come from
    // that row; if the row is not found, nothing opens.
    if (id.isEmpty() || !m_set->DataSet()->Locate(QStringLiteral("LoginId"), id))
        return;
    TOperator op;
    op.LoginId = id;
    op.Name = m_set->NameFld->AsString();
    op.Contact = m_set->ContactFld->AsString();
    op.Note = m_set->NoteFld->AsString();
    op.Rights = m_set->RightsFld->AsString();
    // The stored password is a hash: the boxes start empty, which keeps it.
    EditLoop(op, false);
}

void TOperatorFrm::DeleteSelected()
{
    const QString id = SelectedLoginId();
    if (id.isEmpty() || !ConfirmDelete(id))
        return;
    // The list item is deleted only after DeleteOperator returns. Deleting a QListWidgetItem
    // removes it from its list, and UpdateButtons then disables the buttons that need a selection.
    m_set->DeleteOperator(id);
    const QList<QListWidgetItem*> found = m_list->findItems(id, Qt::MatchExactly | Qt::MatchCaseSensitive);
    qDeleteAll(found);
    UpdateButtons();
}

void TOperatorFrm::EditLoop(TOperator op, bool isNew)
{
    // Each round builds a fresh editor from op. After a failed store, op holds what was typed, so
    // the editor reopens with those values.
    for (;;) {
        TOperatorEditFrm editor(this);
        editor.SetOperator(op, isNew);
        if (!RunEditor(editor))
            return;
        op = editor.Operator();
        // A new name is added to the list here; an existing name is already listed. Either way it
        // is then selected.
        if (Store(op, isNew)) {
            if (isNew)
                m_list->addItem(op.LoginId);
            Select(op.LoginId);
            return;
        }
        // Deleted at another workstation meanwhile: the set has dropped it already.
        if (!isNew && !m_set->DataSet()->Locate(QStringLiteral("LoginId"), op.LoginId)) {
            // The stale list item is removed and the buttons updated, and the loop ends without
            // reopening the editor.
            qDeleteAll(m_list->findItems(op.LoginId, Qt::MatchExactly | Qt::MatchCaseSensitive));
            UpdateButtons();
            return;
        }
    }
}

bool TOperatorFrm::Store(const TOperator& op, bool isNew)
{
    // The database would refuse a second row with the same key, but in its own words.
    if (isNew && Database().Scalar(QStringLiteral("select count(*) from operator where LoginId=:LoginId"),
                                   {{QStringLiteral("LoginId"), op.LoginId}})
                         .toInt() > 0 &&
        op.LoginId != QStringLiteral("sa")) {
        // The count check applies only to new operators and is skipped for the name sa, which goes
        // straight to AddOperator.
        ShowInfo(QStringLiteral("登陆名 %1 已经存在,请换一个登陆名.").arg(op.LoginId));
        return false;
    }
    // Both caught kinds give false: EAbort has already informed the user, and EqdError is shown
    // through the Prompter. Other exceptions pass on to the caller.
    try {
        if (isNew)
            m_set->AddOperator(op);
        else
            m_set->UpdateOperator(op);
    } catch (const EAbort&) {
        return false; // the reason was shown already
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
        return false;
    }
    return true;
}
