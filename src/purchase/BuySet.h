#pragma once
// The purchase bill list (the finder's rows) and its condition record.
#include "bills/TradeQueries.h"

// The purchase names of the shared condition fields: SupplierId is PartnerId, BuymanId is ManId.
class TBuyCondition : public TTradeCondition {
    Q_OBJECT
public:
    explicit TBuyCondition(QObject* owner = nullptr);
    TField* SupplierIdFld;
    TField* SupplierNameFld;
    TField* BuymanIdFld;
    TField* BuymanNameFld;
};

class TBuySet : public TQuerySet {
    Q_OBJECT
public:
    explicit TBuySet(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return m_condition; }
    // Opens the bills that meet the condition, by date and Id.
    int OpenWhere();
    // The condition text (" and ..." clauses) the list would use, and its parameters.
    QString ConditionText() const;
    TDBParameters ConditionParams() const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* HouseNameFld;
    TField* SupplierNameFld;
    TField* BuymanNameFld;
    TField* TypeNameFld;
    TField* TaxRateFld;
    TField* BizhongNameFld;
    TField* BizhongRateFld;
    TField* ShldFundFld;
    TField* RecpFundFld;
    TField* RecpBankNameFld;
    TField* BillmanFld;
    TField* BillTimeFld;
    TField* CheckmanFld;
    TField* CheckTimeFld;
    TField* NoteFld;
    TField* ShldFund1Fld;
    TField* RecpFund1Fld;
    TField* ShldFundCnFld;

private:
    TBuyCondition* m_condition;
};
