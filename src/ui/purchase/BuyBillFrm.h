#pragma once
// "进货单": the purchase bill window (grid 2, print group 1).
#include "purchase/BuyBill.h"
#include "purchase/BuyQueries.h"
#include "purchase/BuySet.h"
#include "ui/bills/TradeBillFrm.h"

struct TBuyBillTraits {
    using Bill = RBuy;
    using Store = TBuyBill;
    using LineSet = TBuydlSet;
    using ListSet = TBuySet;
    using Details = TBuyDetails;
    using BalanceCalc = TShldoutBalanceCalc;
    template <class B>
    static auto& PartnerId(B& b) { return b.SupplierId; }
    template <class B>
    static auto& PartnerName(B& b) { return b.SupplierName; }
    template <class B>
    static auto& PersonId(B& b) { return b.BuymanId; }
    template <class B>
    static auto& PersonName(B& b) { return b.BuymanName; }
    static TField* ListBillId(TBuySet& s) { return s.Condition()->BillIdFld; }
};

class TBuyBillFrm : public TTradeBillFrmOf<TBuyBillTraits> {
    Q_OBJECT
public:
    explicit TBuyBillFrm(QWidget* parent = nullptr);
    // "历史进价信息" for the current line's goods and the chosen supplier.
    void ShowPriceHistory();
};

// Opens a purchase bill window on bill id (the latest for id <= 0); true when a bill was loaded.
bool OpenBuyBillFrm(QWidget* owner, int billId);
