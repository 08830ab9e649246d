#pragma once
// "销货单": the sales bill window (grid 8, print group 2).
#include "sales/SaleBill.h"
#include "sales/SaleQueries.h"
#include "sales/SaleSet.h"
#include "ui/bills/TradeBillFrm.h"

struct TSaleBillTraits {
    using Bill = RSale;
    using Store = TSaleBill;
    using LineSet = TSaledlSet;
    using ListSet = TSaleSet;
    using Details = TSaleDetails;
    using BalanceCalc = TShldinBalanceCalc;
    template <class B>
    static auto& PartnerId(B& b) { return b.ClientId; }
    template <class B>
    static auto& PartnerName(B& b) { return b.ClientName; }
    template <class B>
    static auto& PersonId(B& b) { return b.SalemanId; }
    template <class B>
    static auto& PersonName(B& b) { return b.SalemanName; }
    static TField* ListBillId(TSaleSet& s) { return s.Condition()->BillIdFld; }
};

class TSaleBillFrm : public TTradeBillFrmOf<TSaleBillTraits> {
    Q_OBJECT
public:
    explicit TSaleBillFrm(QWidget* parent = nullptr);
    // "历史售价信息" for the current line's goods and the chosen client.
    void ShowPriceHistory();
};

// Opens a sales bill window on bill id (the latest for id <= 0); true when a bill was loaded.
bool OpenSaleBillFrm(QWidget* owner, int billId);
