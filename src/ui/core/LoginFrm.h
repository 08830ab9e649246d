#pragma once
// The login: at start-up (and from 重新登陆) the operator gives a login id and a password.
#include "Forms.h"

#include <QStringList>

class QLabel;
class TqdComboBox;
class TqdEdit;

// Logs an operator in. At start-up (firstTime) a program started with exactly three
// arguments (login id, password, one more) logs in without a window; otherwise the login
// window is shown. True when an operator logged in: CurrentOperator() is that operator and
// his login id is remembered for the next time. On false CurrentOperator() is unchanged,
// so a cancelled re-login keeps the operator who was working.
bool Login(bool firstTime, const QStringList& arguments);

class TLoginFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget* parent = nullptr);

    // One attempt with the typed login id and password: on success the operator becomes the
    // current one and true is returned; on failure nothing is said, the password is selected
    // for typing again and false is returned.
    bool TryAccept();

    TqdComboBox* LoginBox() const { return m_login; }
    TqdEdit* PasswordEdit() const { return m_password; }

protected:
    bool OnOk() override { return TryAccept(); }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TqdComboBox* m_login;
    TqdEdit* m_password;
};
