#pragma once
// The firm's own record (one row of Company), printed on reports.
#include <QString>

struct TCompany {
    int Id = 1;
    QString CompanyName;
    QString Manager;
    QString Tel;
    QString Fax;
    QString Address;
    QString Zip;
    QString Profile;
    bool Updated = false;
};

TCompany& Company();
// Reads the first row of Company into Company().
void LoadCompany();
// Writes Company() back (update, or insert when the row is missing). Throws on failure.
void SaveCompany();
