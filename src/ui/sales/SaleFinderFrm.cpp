#include "SaleFinderFrm.h"

#include "sales/SaleQueries.h"
#include "sales/SaleSet.h"
#include "ui/core/Mall.h"

// The sales bill window finds its finder through this registration. The sales reports
// and summary windows use SaleWinSide(), so whenever the façade is linked this file is too.
static TBillFinderRegistration saleFinderRegistration(BillKind::Sale, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TSaleFinderFrm>(owner);
});

const TTradeWinSide& SaleWinSide()
{
    static const TTradeWinSide side{BillKind::Sale, THolderKind::Client, TChoiceKind::SaleType, QStringLiteral("客户"),
                                    QStringLiteral("业务员")};
    return side;
}

TSaleFinderFrm::TSaleFinderFrm(QWidget* parent)
    : TTradeFinderFrm(QStringLiteral("SaleFinderFrm"), QStringLiteral("销售查找"), SaleWinSide(), SaleGrids::Finder,
                      [](QObject* owner) {
                          auto* s = new TSaleSet(owner);
                          return TFinderList{s, s->Condition(), s->IdFld, [s] { return s->OpenWhere(); }};
                      },
                      parent)
{
}

TSaleSet* TSaleFinderFrm::Bills() const { return static_cast<TSaleSet*>(ListSet()); }
