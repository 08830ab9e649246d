/*
 * Keeps one process-wide TCompany and moves it to and from the Company table. LoadCompany builds a
 * fresh record from the first row and assigns it whole, so any field it does not read returns to
 * its TCompany default. SaveCompany writes by Id, inserting when no row carries that Id.
 */
#include "Company.h"

#include "data/Database.h"

TCompany& Company()
{
    static TCompany company;
    return company;
}

void LoadCompany()
{
    TQueryRows q = Database().Select(QStringLiteral("select * from Company"));
    TCompany c;
    // With no row, Company() becomes a default record: Id 1 and empty texts.
    if (q.next()) {
        // Names as the engine reports them: PostgreSQL gives them in lower case.
        auto text = [&](const char* name) { return q.value(QString::fromLatin1(name)).toString(); };
        const QVariant id = q.value(QStringLiteral("Id"));
        // A null Id keeps the default 1, so a later save targets Id 1.
        if (!id.isNull())
            c.Id = id.toInt();
        c.CompanyName = text("CompanyName");
        c.Manager = text("Manager");
        c.Tel = text("Tel");
        c.Fax = text("Fax");
        c.Address = text("Address");
        c.Zip = text("Zip");
        c.Profile = text("Profile");
        c.Updated = q.value(QStringLiteral("Updated")).toBool();
    }
    q.finish();
    Company() = c;
}

void SaveCompany()
{
    const TCompany& c = Company();
    TDatabase& db = Database();
    // Existence is tested by Id, not by row count: a table whose only row has another Id gains a
    // second row on save.
    const bool exists = !db.Scalar(QStringLiteral("select 1 from Company where Id=:Id"), {{QStringLiteral("Id"), c.Id}}).isNull();
    const TDBParameters params{
        {QStringLiteral("CompanyName"), c.CompanyName}, {QStringLiteral("Manager"), c.Manager},
        {QStringLiteral("Tel"), c.Tel},                 {QStringLiteral("Fax"), c.Fax},
        {QStringLiteral("Address"), c.Address},         {QStringLiteral("Zip"), c.Zip},
        {QStringLiteral("Profile"), c.Profile},         {QStringLiteral("Updated"), c.Updated},
        {QStringLiteral("Id"), c.Id},
    };
    if (exists)
        db.Execute(QStringLiteral("update Company set CompanyName=:CompanyName,Manager=:Manager,Tel=:Tel,Fax=:Fax,Address=:Address,"
                                  "Zip=:Zip,Profile=:Profile,Updated=:Updated where Id=:Id"),
                   params);
    else
        db.Execute(QStringLiteral("insert into Company(Id,CompanyName,Manager,Tel,Fax,Address,Zip,Profile,Updated)"
                                  "values(:Id,:CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,:Profile,:Updated)"),
                   params);
}
