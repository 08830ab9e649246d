#pragma once
// The logged-in operator changes his own password.
#include "Forms.h"

class TqdEdit;

// Runs the change-password window for CurrentOperator().
void ChangeMyPassword(QWidget* parent = nullptr);

class TPasswordFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TPasswordFrm(QWidget* parent = nullptr);

    // Checks the typed passwords and stores the new one. False keeps the window open: the new
    // passwords differ (both are cleared) or the current password is wrong.
    bool TryAccept();

    TqdEdit* CurrentEdit() const { return m_current; }
    TqdEdit* NewEdit() const { return m_new; }
    TqdEdit* ConfirmEdit() const { return m_confirm; }

protected:
    bool OnOk() override { return TryAccept(); }

private:
    TqdEdit* m_current;
    TqdEdit* m_new;
    TqdEdit* m_confirm;
};
