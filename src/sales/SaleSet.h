#pragma once
// The sales bill list (finder rows, the printed bill's header) and the condition record every
// sales query shares.
#include "bills/TradeQueries.h"

// The sales names of the shared condition fields: ClientId is PartnerId, SalemanId is ManId.
class TSaleCondition : public TTradeCondition {
    Q_OBJECT
public:
    explicit TSaleCondition(QObject* owner = nullptr);
    TField* ClientIdFld;
    TField* ClientNameFld;
    TField* SalemanIdFld;
    TField* SalemanNameFld;
};

class TSaleSet : public TQuerySet {
    Q_OBJECT
public:
    explicit TSaleSet(QObject* owner = nullptr);
    TSaleCondition* Condition() const { return m_condition; }
    int OpenWhere();
    // The condition text (" and ..." clauses) the list would use, and its parameters.
    QString ConditionText() const;
    TDBParameters ConditionParams() const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* HouseNameFld;
    TField* ClientNameFld;
    TField* ClientLinkmanFld;
    TField* ClientAddrFld;
    TField* ClientTelFld;
    TField* ClientTaxIdFld;
    TField* SalemanNameFld;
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
    TField* ShldFundCnFld;
    TField* HouseIdFld;
    TField* ClientIdFld;
    TField* SalemanIdFld;
    TField* TypeIdFld;
    TField* BizhongIdFld;
    TField* RecpBankIdFld;
    TField* ShldFund1Fld;
    TField* RecpFund1Fld;

private:
    TSaleCondition* m_condition;
};
