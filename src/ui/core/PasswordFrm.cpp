/*
 * Runs the dialog where the logged-in operator changes his own password. It has three masked
 * boxes, and TryAccept, reached through OnOk, first compares the two new entries. Only when they
 * match does it call ChangePassword, which checks the current password and stores the new one.
 */
#include "PasswordFrm.h"

#include "QdControls.h"
#include "core/Operator.h"
#include "data/Helpers.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

void ChangeMyPassword(QWidget* parent)
{
    TPasswordFrm frm(parent);
    frm.Execute();
}

namespace {
// Masks the typed text with the platform's password echo.
TqdEdit* PasswordBox(QWidget* parent)
{
    auto* e = new TqdEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

TPasswordFrm::TPasswordFrm(QWidget* parent) : TADlgFrm(QStringLiteral("PasswordFrm"), parent)
{
    setWindowTitle(QStringLiteral("更改密码"));
    AddTitleBand(QStringLiteral("更改密码"));

    auto* user = new QLabel(CurrentOperator().LoginId, this);
    QFont bold = user->font();
    bold.setBold(true);
    user->setFont(bold);
    m_current = PasswordBox(this);
    m_new = PasswordBox(this);
    m_confirm = PasswordBox(this);

    auto* form = new QFormLayout;
    form->setContentsMargins(12, 4, 12, 4);
    form->setHorizontalSpacing(12);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("当前用户:"), user);
    form->addRow(QStringLiteral("当前密码:"), m_current);
    form->addRow(QStringLiteral("新密码:"), m_new);
    form->addRow(QStringLiteral("新密码验证:"), m_confirm);
    Body()->addLayout(form);
    Body()->addStretch();

    setMinimumWidth(360);
    m_current->setFocus();
}

bool TPasswordFrm::TryAccept()
{
    // The two new entries are compared first, so ChangePassword is called only with a confirmed
    // new password.
    if (m_new->text() != m_confirm->text()) {
        ShowInfo(QStringLiteral("两次输入的新密码不一样,请确认并重新输入."));
        m_new->clear();
        m_confirm->clear();
        m_new->setFocus();
        return false;
    }
    // A false result is reported as a wrong current password; the current password is selected so
    // that retyping replaces it.
    if (!ChangePassword(CurrentOperator(), m_current->text(), m_new->text())) {
        ShowInfo(QStringLiteral("当前密码验证失败,请确认并重新输入."));
        m_current->setFocus();
        m_current->selectAll();
        return false;
    }
    ShowInfo(QStringLiteral("密码更改成功! 下次登陆时请使用新密码."));
    return true;
}
