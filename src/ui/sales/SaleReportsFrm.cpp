/*
 * Builds the sales reports window from a description: the sales side, the report list, a set
 * factory over five sales query types and twelve condition boxes.
 */
#include "SaleReportsFrm.h"

#include "SaleFinderFrm.h"

#include "sales/SaleQueries.h"

namespace {
TTradeReportsDesc SaleReportsDesc()
{
    TTradeReportsDesc d;
    d.Name = QStringLiteral("SaleReportsFrm");
    d.Caption = QStringLiteral("销售报表");
    d.Side = SaleWinSide();
    d.Reports = SaleReports();
    d.CreateSet = CreateTradeReportSet<TSaleDetails, TSaleBillSums, TSaleGathering, TSaleDaySums, TSaleMonthSums>;
    d.Boxes = {{TCondBox::Dates, {}},    {TCondBox::Partner, {}},   {TCondBox::House, {}},    {TCondBox::Man, {}},
               {TCondBox::Type, {}},     {TCondBox::District, {}},  {TCondBox::WareClass, {}}, {TCondBox::Ware, {}},
               {TCondBox::WareCode, {}}, {TCondBox::WareLookId, {}}, {TCondBox::WareName, {}}, {TCondBox::Note, {}}};
    return d;
}
} // namespace

TSaleReportsFrm::TSaleReportsFrm(QWidget* parent) : TTradeReportsFrm(SaleReportsDesc(), parent) {}

TSaleReportsFrm* OpenSaleReports(const TSaleCondition* condition)
{
    auto* f = new TSaleReportsFrm;
    // With a condition the report runs before the window is shown; the window has no parent and is
    // returned to the caller.
    if (condition)
        f->RunWith(*condition);
    f->ShowWindow();
    return f;
}
