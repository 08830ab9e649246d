/*
 * Lets the operator pick a source and a target goods category, each through a category picker, and
 * on OK asks the goods set to move the goods from one to the other. The two read-only boxes show
 * the chosen names, while m_fromId and m_toId hold the ids that OnOk passes on; both start as 未分类
 * with id 0. ReassignWareClass checks the goods right before it builds the dialog, then runs it
 * through a runner that can be replaced.
 */
#include "WareReassignFrm.h"

#include "WareEditorFrm.h"

#include "core/ErrorDisplay.h"
#include "core/Operator.h"
#include "core/QdControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Builds one read-only name box with a narrow "..." button beside it. Both are handed back through
// the reference arguments so the constructor can fill its public members in one call.
QHBoxLayout* PickRow(QWidget* owner, TqdEdit*& edit, QPushButton*& button, const QString& objectName)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    edit = new TqdEdit(owner);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    edit->setMinimumWidth(200);
    button = new QPushButton(QStringLiteral("..."), owner);
    button->setFixedWidth(28);
    button->setAutoDefault(false);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

} // namespace

TWareReassignFrm::TWareReassignFrm(TWareSet* wares, QWidget* parent)
    : TADlgFrm(QStringLiteral("WareReassignFrm"), parent), m_wares(wares)
{
    setWindowTitle(QStringLiteral("更换货品分类"));
    setMinimumWidth(360);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(8);
    form->addRow(QStringLiteral("原分类"), PickRow(this, FromEdit, FromButton, QStringLiteral("FromEdit")));
    form->addRow(QStringLiteral("新分类"), PickRow(this, ToEdit, ToButton, QStringLiteral("ToEdit")));
    Body()->addLayout(form);
    SetFrom(RWareCata());
    SetTo(RWareCata());

    connect(FromButton, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            TWarecataPickFrm pick(m_fromId, this, true);
            if (pick.Execute())
                SetFrom(pick.Selected());
        });
    });
    connect(ToButton, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            TWarecataPickFrm pick(m_toId, this, true);
            if (pick.Execute())
                SetTo(pick.Selected());
        });
    });
}

int TWareReassignFrm::Show(TqdEdit* edit, const RWareCata& cata)
{
    // Ids of 0 or below and the tree's pseudo-nodes both count as no category, so a category with
    // Id -1 shows 未分类 and stores 0, the same as an empty RWareCata.
    const bool none = cata.Id <= 0 || TreeCode::IsPseudo(cata.Code);
    edit->setText(none ? QStringLiteral("未分类") : cata.Name);
    return none ? 0 : cata.Id;
}

void TWareReassignFrm::SetFrom(const RWareCata& cata) { m_fromId = Show(FromEdit, cata); }

void TWareReassignFrm::SetTo(const RWareCata& cata) { m_toId = Show(ToEdit, cata); }

bool TWareReassignFrm::OnOk()
{
    bool moved = false;
    // moved is set only when ReassignClass returns, so a call that throws inside the guard leaves
    // OnOk returning false.
    RunGuarded([this, &moved] { moved = m_wares->ReassignClass(m_fromId, m_toId); });
    return moved;
}

std::function<bool(TWareReassignFrm&)>& WareReassignRunner()
{
    // The default runner runs the dialog modally through Execute. Because it is a function-local
    // static handed out by reference, a function assigned to it stays in place for every later
    // ReassignWareClass call.
    static std::function<bool(TWareReassignFrm&)> runner = [](TWareReassignFrm& f) { return f.Execute(); };
    return runner;
}

bool ReassignWareClass(TWareSet* wares, QWidget* parent)
{
    CheckRight(MasterRight::Ware);
    TWareReassignFrm f(wares, parent);
    return WareReassignRunner()(f);
}
