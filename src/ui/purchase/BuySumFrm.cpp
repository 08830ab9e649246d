/*
 * Describes the purchase summary to the generic trade summary window: the purchase side, its
 * summary objects and its condition boxes. Two of those boxes get their own captions, 货物类别 and 方向.
 */
#include "BuySumFrm.h"

#include "BuyFinderFrm.h"

#include "purchase/BuyQueries.h"

namespace {
TTradeSumDesc BuySumDesc()
{
    TTradeSumDesc d;
    d.Name = QStringLiteral("BuySumFrm");
    d.Caption = QStringLiteral("采购汇总");
    d.Side = BuyWinSide();
    d.Objects = BuySumObjects();
    d.Boxes = {{TCondBox::Man, {}},       {TCondBox::House, {}},   {TCondBox::BeginDate, {}},
               {TCondBox::EndDate, {}},   {TCondBox::Partner, {}}, {TCondBox::WareClass, QStringLiteral("货物类别")},
               {TCondBox::Type, QStringLiteral("方向")}, {TCondBox::Ware, {}}};
    return d;
}
} // namespace

TBuySumFrm::TBuySumFrm(QWidget* parent) : TTradeSumFrm(BuySumDesc(), parent) {}

TBuySumFrm* OpenBuySum()
{
    auto* f = new TBuySumFrm;
    f->ShowWindow();
    f->showMaximized();
    return f;
}
