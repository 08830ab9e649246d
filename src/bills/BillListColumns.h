#pragma once
// The columns that close the list of a money bill (income, expense, transfer between accounts,
// receipt, payment): the same names and captions in each, so one piece declares and reads them.
#include "data/DataSet.h"
#include "data/RecordSet.h"

#include <QDateTime>
#include <QString>

struct TBillListClosing {
    TField* HandmanIdFld = nullptr;
    TField* HandmanNameFld = nullptr;
    TField* BillmanFld = nullptr;
    TField* BillTimeFld = nullptr;
    TField* CheckmanFld = nullptr;
    TField* CheckTimeFld = nullptr;
    TField* NoteFld = nullptr;

    // Declares handler, maker and approver with their times and the note on s, then the amount in
    // words under wordsName (calculated: the set fills it), which is returned.
    TField* AddClosingColumns(TRecordSet& s, const QString& wordsName)
    {
        HandmanIdFld = s.AddField(TFieldKind::Integer, QStringLiteral("HandmanId"), -1, false, QStringLiteral("HandmanId"));
        HandmanNameFld = s.AddField(TFieldKind::WideString, QStringLiteral("HandmanName"), 30, true, QStringLiteral("经手人"));
        BillmanFld = s.AddField(TFieldKind::WideString, QStringLiteral("Billman"), 20, true, QStringLiteral("制单人"));
        BillTimeFld = s.AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
        CheckmanFld = s.AddField(TFieldKind::WideString, QStringLiteral("Checkman"), 20, true, QStringLiteral("审核人"));
        CheckTimeFld = s.AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
        NoteFld = s.AddField(TFieldKind::WideString, QStringLiteral("Note"), 50, true, QStringLiteral("备注"));
        TField* words = s.AddField(TFieldKind::WideString, wordsName, 50, false, QStringLiteral("金额(大写)"));
        words->Calculated = true;
        return words;
    }

    // Those columns of the current row into a bill record; an empty approval time reads as none.
    template <class R>
    void ReadClosingColumns(R& b) const
    {
        b.HandmanId = HandmanIdFld->AsInteger();
        b.HandmanName = HandmanNameFld->AsString();
        b.Billman = BillmanFld->AsString();
        b.BillTime = BillTimeFld->AsDateTime();
        b.Checkman = CheckmanFld->AsString();
        b.CheckTime = CheckTimeFld->IsNull() ? QDateTime() : CheckTimeFld->AsDateTime();
        b.Note = NoteFld->AsString();
    }
};
