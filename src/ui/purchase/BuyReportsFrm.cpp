/*
 * Describes the purchase reports to the generic trade reports window: the purchase side, the
 * report list, a set factory over the five purchase queries, and the condition boxes it shows, all
 * with their default captions.
 */
#include "BuyReportsFrm.h"

#include "BuyFinderFrm.h"

#include "purchase/BuyQueries.h"

namespace {
TTradeReportsDesc BuyReportsDesc()
{
    TTradeReportsDesc d;
    d.Name = QStringLiteral("BuyReportsFrm");
    d.Caption = QStringLiteral("采购报表");
    d.Side = BuyWinSide();
    d.Reports = BuyReports();
    d.CreateSet = CreateTradeReportSet<TBuyDetails, TBuyBillSums, TBuyGathering, TBuyDaySums, TBuyMonthSums>;
    d.Boxes = {{TCondBox::Dates, {}},     {TCondBox::Partner, {}},    {TCondBox::House, {}},
               {TCondBox::Man, {}},       {TCondBox::Type, {}},       {TCondBox::WareClass, {}},
               {TCondBox::Ware, {}},      {TCondBox::WareCode, {}},   {TCondBox::WareLookId, {}},
               {TCondBox::WareName, {}},  {TCondBox::Note, {}}};
    return d;
}
} // namespace

TBuyReportsFrm::TBuyReportsFrm(QWidget* parent) : TTradeReportsFrm(BuyReportsDesc(), parent) {}

TBuyReportsFrm* OpenBuyReports(const TBuyCondition* condition)
{
    auto* f = new TBuyReportsFrm;
    // With a condition, the reports run on it before the window is shown. Without one, the window
    // is only shown.
    if (condition)
        f->RunWith(*condition);
    f->ShowWindow();
    return f;
}
