#include "LoginFrm.h"

#include "QdControls.h"
#include "core/AppInfo.h"
#include "core/Operator.h"
#include "data/Configer.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// Only a convenience for the next start: a settings file that cannot be written (a read-only
// data folder, said at start-up) must not stop a login that succeeded.
void RememberLoginId(const QString& id)
{
    try {
        TConfiger::SetLastLoginId(id);
    } catch (const EqdError&) {
    }
}
} // namespace

bool Login(bool firstTime, const QStringList& arguments)
{
    if (firstTime && arguments.size() == 4) {
        if (!CommandLineLogin(arguments, CurrentOperator())) {
            // Started by a script or a shortcut: say why on both roads, the box and stderr.
            const QString why = QStringLiteral("命令行登录失败: 用户名 %1 不存在或密码不正确.").arg(arguments[1]);
            std::fprintf(stderr, "lzjxc: %s\n", why.toUtf8().constData());
            Prompter().Error(QStringLiteral("\r\n%1\t").arg(why));
            return false;
        }
        RememberLoginId(arguments[1]);
        return true;
    }
    TLoginFrm frm;
    return frm.Execute();
}

TLoginFrm::TLoginFrm(QWidget* parent) : TADlgFrm(QStringLiteral("LoginFrm"), parent)
{
    setWindowTitle(QStringLiteral("登陆"));

    auto* title = new QLabel(AppInfo::Title, this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 9);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 51, 153));
    title->setPalette(pal);
    Body()->addWidget(title);
    Body()->addSpacing(14);

    Body()->addWidget(new QLabel(QStringLiteral("请输入您的用户名和密码:"), this));

    m_login = new TqdComboBox(this);
    m_login->setEditable(true);
    TQueryRows q = Database().Select(QStringLiteral("select LoginId from operator where LoginId<>'sa' order by LoginId"));
    while (q.next())
        m_login->addItem(q.value(0).toString());
    const QString last = TConfiger::LastLoginId();
    m_login->setEditText(last.isEmpty() ? QStringLiteral("sa") : last);

    m_password = new TqdEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    // Enter here logs in (see eventFilter) instead of moving on.
    m_password->TabOnEnter = false;
    m_password->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(24, 6, 24, 6);
    grid->setHorizontalSpacing(10);
    auto* loginLabel = new QLabel(QStringLiteral("用户名(&U)"), this);
    loginLabel->setBuddy(m_login);
    auto* passwordLabel = new QLabel(QStringLiteral("密码(&P)"), this);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(loginLabel, 0, 0);
    grid->addWidget(m_login, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->setColumnStretch(1, 1);
    Body()->addLayout(grid);
    Body()->addStretch();

    setMinimumWidth(400);
    // The login id is usually the remembered one: start on the password.
    m_password->setFocus();
}

bool TLoginFrm::TryAccept()
{
    const QString id = m_login->currentText().trimmed();
    // A fresh operator each time, so a failed attempt leaves nothing behind for the next.
    TOperator op;
    if (!TryLogin(op, id, m_password->text())) {
        m_password->setFocus();
        m_password->selectAll();
        return false;
    }
    CurrentOperator() = op;
    RememberLoginId(id);
    return true;
}

bool TLoginFrm::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_password && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OkButton()->click();
            return true;
        }
    }
    return TADlgFrm::eventFilter(o, e);
}
