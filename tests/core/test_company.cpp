// The firm's own record.
#include "DbTest.h"

#include "core/Company.h"
#include "data/Errors.h"

class CompanyTest : public DbTest {};

namespace {
TCompany Sample()
{
    TCompany c;
    c.Id = 1;
    c.CompanyName = QStringLiteral("岚舟商贸有限公司");
    c.Manager = QStringLiteral("王经理");
    c.Tel = QStringLiteral("0571-88886666");
    c.Fax = QStringLiteral("0571-88886667");
    c.Address = QStringLiteral("杭州市西湖区文三路 1 号");
    c.Zip = QStringLiteral("310012");
    c.Profile = QStringLiteral("批发五金\r\n兼营建材");
    c.Updated = true;
    return c;
}

void ExpectSame(const TCompany& a, const TCompany& b)
{
    EXPECT_EQ(a.Id, b.Id);
    EXPECT_EQ(a.CompanyName, b.CompanyName);
    EXPECT_EQ(a.Manager, b.Manager);
    EXPECT_EQ(a.Tel, b.Tel);
    EXPECT_EQ(a.Fax, b.Fax);
    EXPECT_EQ(a.Address, b.Address);
    EXPECT_EQ(a.Zip, b.Zip);
    EXPECT_EQ(a.Profile, b.Profile);
    EXPECT_EQ(a.Updated, b.Updated);
}
} // namespace

TEST_P(CompanyTest, SaveAndLoadRoundTrip)
{
    // Company() is the shared record that SaveCompany writes and LoadCompany fills, so the test
    // sets it, saves it, then clears it before the load to prove the values come back from the
    // table.
    Company() = Sample();
    SaveCompany();
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from Company")).toInt(), 1) << "the fixed row is updated";
    // Resetting to TCompany() before the load means any field that matches Sample() afterwards was
    // read from the row.
    Company() = TCompany();
    LoadCompany();
    ExpectSame(Company(), Sample());

    // The second round checks that a save can turn a stored true Updated into false, and that the
    // load overwrites a record already holding Sample().
    Company().Updated = false;
    Company().CompanyName = QStringLiteral("新名称");
    SaveCompany();
    Company() = Sample();
    LoadCompany();
    EXPECT_FALSE(Company().Updated);
    EXPECT_EQ(Company().CompanyName, QStringLiteral("新名称"));
}

TEST_P(CompanyTest, MissingRowIsInserted)
{
    // With the table empty, the load resets the record to TCompany() defaults instead of keeping
    // Sample(), and the next save inserts the row.
    Db().ExecSql(QStringLiteral("delete from Company"));
    Company() = Sample();
    LoadCompany();
    ExpectSame(Company(), TCompany()); // no row: the defaults

    Company() = Sample();
    SaveCompany();
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from Company")).toInt(), 1);
    Company() = TCompany();
    LoadCompany();
    ExpectSame(Company(), Sample());
}

TEST_P(CompanyTest, FailureReachesTheCaller)
{
    // Without the table, both calls throw EDatabaseError instead of returning quietly.
    Db().ExecSql(QStringLiteral("drop table Company"));
    Company() = Sample();
    EXPECT_THROW(SaveCompany(), EDatabaseError);
    EXPECT_THROW(LoadCompany(), EDatabaseError);
    ExpectSame(Company(), Sample()); // a failed load leaves the record alone
}

INSTANTIATE_DB_TEST(CompanyTest);
