#pragma once
// The firm's own record (公司信息), printed on every report.
#include "Forms.h"

class TqdEdit;
class TqdMemo;

class TCompanyFrm : public TADlgFrm {
    Q_OBJECT
public:
    // readOnly: shows the record without letting it be changed (the confirm button is off).
    explicit TCompanyFrm(bool readOnly, QWidget* parent = nullptr);

    // Puts the fields into Company() and stores it. On failure the message is shown, the
    // record is read again and false comes back (the window keeps the input).
    bool Store();

    TqdEdit* NameEdit = nullptr;
    TqdEdit* ManagerEdit = nullptr;
    TqdEdit* TelEdit = nullptr;
    TqdEdit* FaxEdit = nullptr;
    TqdEdit* AddressEdit = nullptr;
    TqdEdit* ZipEdit = nullptr;
    TqdMemo* ProfileMemo = nullptr;

protected:
    bool OnOk() override { return Store(); }
};

// Opens the company window modally; true when the record was stored.
bool EditCompany(bool readOnly);
