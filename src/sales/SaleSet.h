#pragma once
// The sales bill list (finder rows, the printed bill's header) and the condition record every
// sales query shares.
#include "data/RecordSet.h"

class TSaleCondition : public TCustomWhere {
    Q_OBJECT
public:
    explicit TSaleCondition(QObject* owner = nullptr);
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* ClientIdFld;
    TField* ClientNameFld;
    TField* HouseIdFld;
    TField* HouseNameFld;
    TField* SalemanIdFld;
    TField* SalemanNameFld;
    TField* TypeIdFld;
    TField* TypeNameFld;
    TField* DistCodeFld;
    TField* WareClassIdFld;
    TField* BillCodeFld;
    TField* BillIdFld;
    TField* WareIdFld;
    TField* WareCodeXFld;
    TField* WareLookIdXFld;
    TField* WareNameXFld;
    TField* xNoteFld;
    TField* TopFld;
    TField* OrderByDateDescFld;
    TField* SalemancutIfFld;
};

class TSaleSet : public TQuerySet {
    Q_OBJECT
public:
    explicit TSaleSet(QObject* owner = nullptr);
    TSaleCondition* Condition() const { return m_condition; }
    int OpenWhere();
    QString ConditionText() const;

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
