#pragma once
// The purchase bill list (the finder's rows) and its condition record.
#include "data/RecordSet.h"

class TBuyCondition : public TCustomWhere {
    Q_OBJECT
public:
    explicit TBuyCondition(QObject* owner = nullptr);
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* SupplierIdFld;
    TField* SupplierNameFld;
    TField* HouseIdFld;
    TField* HouseNameFld;
    TField* BuymanIdFld;
    TField* BuymanNameFld;
    TField* TypeIdFld;
    TField* TypeNameFld;
    TField* BillCodeFld;
    TField* BillIdFld;
    TField* WareClassIdFld;
    TField* WareIdFld;
    TField* WareCodeXFld;
    TField* WareLookIdXFld;
    TField* WareNameXFld;
    TField* xNoteFld;
    TField* TopFld;
    TField* OrderByDateDescFld;
};

class TBuySet : public TQuerySet {
    Q_OBJECT
public:
    explicit TBuySet(QObject* owner = nullptr);
    TBuyCondition* Condition() const { return m_condition; }
    // Opens the bills that meet the condition, by date and Id.
    int OpenWhere();
    // The condition text (" and ..." clauses) the list would use.
    QString ConditionText() const;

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
