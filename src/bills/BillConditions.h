#pragma once
// Building the condition text of the bill lists: each condition that is set appends
// " and <clause>"; the first " and " later becomes " where " (TCustomWhere::MakeWhere).
#include "data/DataSet.h"

#include <QString>

class TConditionText {
public:
    // A key: values of 0 or less (and null) set no condition.
    void Id(const TField* f, const QString& clause);
    // A key where null alone means "any" (a bill id).
    void NullableId(const TField* f, const QString& clause);
    void DateFrom(const TField* f, const QString& column);
    void DateTo(const TField* f, const QString& column);
    // Text contained in a column: clause holds %1 for the quoted text.
    void Text(const TField* f, const QString& clause);
    const QString& Value() const { return m_text; }

private:
    QString m_text;
};
