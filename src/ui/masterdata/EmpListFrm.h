#pragma once
// "员工": the employee list with the field search, import and export.
#include "InfoListFrm.h"

class TEmployeeList;

class TEmpListFrm : public TInfoListFrm {
    Q_OBJECT
public:
    explicit TEmpListFrm(QWidget* parent = nullptr);
    TEmployeeList* Employees() const;
    QSize sizeHint() const override;
};

// Opens an employee list window (the caller has checked the right).
TEmpListFrm* OpenEmpList();
