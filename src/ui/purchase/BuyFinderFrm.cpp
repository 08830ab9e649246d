#include "BuyFinderFrm.h"

#include "purchase/BuyQueries.h"
#include "purchase/BuySet.h"
#include "ui/core/Mall.h"

// The purchase bill window finds its finder through this registration. The purchase reports
// and summary windows use BuyWinSide(), so whenever the façade is linked this file is too.
static TBillFinderRegistration buyFinderRegistration(BillKind::Buy, [](QWidget* owner) -> std::unique_ptr<IBillFinder> {
    return std::make_unique<TBuyFinderFrm>(owner);
});

const TTradeWinSide& BuyWinSide()
{
    static const TTradeWinSide side{BillKind::Buy, THolderKind::Supplier, TChoiceKind::BuyType, QStringLiteral("供货商"),
                                    QStringLiteral("采购员")};
    return side;
}

TBuyFinderFrm::TBuyFinderFrm(QWidget* parent)
    : TTradeFinderFrm(QStringLiteral("BuyFinderFrm"), QStringLiteral("采购查找"), BuyWinSide(), BuyGrids::Finder,
                      [](QObject* owner) {
                          auto* s = new TBuySet(owner);
                          return TFinderList{s, s->Condition(), s->IdFld, [s] { return s->OpenWhere(); }};
                      },
                      parent)
{
}

TBuySet* TBuyFinderFrm::Bills() const { return static_cast<TBuySet*>(ListSet()); }
