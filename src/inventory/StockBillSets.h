/*
 * Declares the transfer and count bill lists and their condition records. A caller edits the
 * record returned by Condition(), then calls OpenWhere to reload the list, and the filter those
 * fields produce is also available through ConditionText and ConditionParams.
 */
#pragma once
// The transfer and stock-count bill lists with their condition records.
#include "data/RecordSet.h"

// One row of conditions; ids of 0 and null dates or texts set no condition.
class TMoveCondition : public TCustomWhere {
    Q_OBJECT
public:
    explicit TMoveCondition(QObject* owner = nullptr);
    TField* InHouseIdFld;
    TField* OutHouseIdFld;
    TField* HandmanIdFld;
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* BillCodeFld;
    TField* WareCodeFld;
    TField* WareLookIdFld;
    TField* WareNameFld;
    TField* NoteXFld;
    TField* BillIdFld;
};

class TMoveSet : public TQuerySet {
    Q_OBJECT
public:
    explicit TMoveSet(QObject* owner = nullptr);
    // The record is owned by the set. Edits made to it take effect at the next OpenWhere.
    TMoveCondition* Condition() const { return m_condition; }
    int OpenWhere();
    // Built anew from the current condition fields on each call.
    QString ConditionText() const;
    TDBParameters ConditionParams() const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* InIdFld;
    TField* InHouseNameFld;
    TField* OutIdFld;
    TField* OutHouseNameFld;
    TField* HandmanIdFld;
    TField* HandmanNameFld;
    TField* BillmanFld;
    TField* BillTimeFld;
    TField* CheckmanFld;
    TField* CheckTimeFld;
    TField* NoteFld;

private:
    TMoveCondition* m_condition;
};

// Same rule as the transfer conditions: ids of 0 and null dates or texts set no condition.
class TReguCondition : public TCustomWhere {
    Q_OBJECT
public:
    explicit TReguCondition(QObject* owner = nullptr);
    TField* BillIdFld;
    TField* HouseIdFld;
    TField* HandmanIdFld;
    TField* BeginDateFld;
    TField* EndDateFld;
    TField* BillCodeFld;
    TField* NoteXFld;
    TField* WareCodeFld;
    TField* WareLookIdFld;
    TField* WareNameFld;
};

class TRegulateSet : public TQuerySet {
    Q_OBJECT
public:
    explicit TRegulateSet(QObject* owner = nullptr);
    TReguCondition* Condition() const { return m_condition; }
    int OpenWhere();
    QString ConditionText() const;
    TDBParameters ConditionParams() const;

    TField* IdFld;
    TField* CodeFld;
    TField* BizDateFld;
    TField* HouseNameFld;
    TField* HandmanNameFld;
    TField* FundFld;
    TField* BillmanFld;
    TField* BillTimeFld;
    TField* CheckmanFld;
    TField* CheckTimeFld;
    TField* NoteFld;

private:
    // Created in the constructor with this set as its owner.
    TReguCondition* m_condition;
};
