/*
 * Builds the sales summary window from the sales side, the summary objects and eight condition
 * boxes, two of which carry their own labels.
 */
#include "SaleSumFrm.h"

#include "SaleFinderFrm.h"

#include "sales/SaleQueries.h"

namespace {
TTradeSumDesc SaleSumDesc()
{
    TTradeSumDesc d;
    d.Name = QStringLiteral("SaleSumFrm");
    d.Caption = QStringLiteral("销售汇总");
    d.Side = SaleWinSide();
    d.Objects = SaleSumObjects();
    d.Boxes = {{TCondBox::Man, {}},       {TCondBox::House, {}},   {TCondBox::BeginDate, {}},
               {TCondBox::EndDate, {}},   {TCondBox::Partner, {}}, {TCondBox::WareClass, QStringLiteral("货物类别")},
               {TCondBox::Type, QStringLiteral("方向")}, {TCondBox::Ware, {}}};
    return d;
}
} // namespace

TSaleSumFrm::TSaleSumFrm(QWidget* parent) : TTradeSumFrm(SaleSumDesc(), parent) {}

TSaleSumFrm* OpenSaleSum()
{
    // ShowWindow comes first, then showMaximized, on a window with no parent.
    auto* f = new TSaleSumFrm;
    f->ShowWindow();
    f->showMaximized();
    return f;
}
