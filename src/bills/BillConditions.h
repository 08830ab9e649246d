#pragma once
// Building the condition text of the bill lists and queries: each condition that is set appends
// " and <clause>"; the first " and " later becomes " where " (TCustomWhere::MakeWhere).
// Text the operator typed is bound as a parameter with its like wildcards escaped, so a quote,
// % or _ in it is looked for literally: it neither breaks the statement nor widens the match.
#include "data/DataSet.h"
#include "data/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TCustomWhere;

class TConditionText {
public:
    // A key: values of 0 or less (and null) set no condition.
    void Id(const TField* f, const QString& clause);
    // A key where null alone means "any" (a bill id).
    void NullableId(const TField* f, const QString& clause);
    void DateFrom(const TField* f, const QString& column);
    void DateTo(const TField* f, const QString& column);
    // " and (e1 like :p escape '!' or e2 like ...)": the text found anywhere in any of the
    // expressions, literally. clause may hold %1 for the whole test when the test sits inside a
    // larger clause (a sub-select); without %1 the test is the clause.
    void Contains(const TField* f, const QStringList& expressions, const QString& clause = QString());
    // The same for values starting with the text (path codes of categories and districts).
    void Prefix(const TField* f, const QString& expression, const QString& clause = QString());
    // A boolean that is null for "any": clause when true, otherwise clause when false.
    void Flag(const TField* f, const QString& whenTrue, const QString& whenFalse);
    // A clause appended as it is.
    void Add(const QString& clause) { m_text += QStringLiteral(" and ") + clause; }

    const QString& Value() const { return m_text; }
    // The parameters the text refers to (:c1, :c2, ...).
    const TDBParameters& Params() const { return m_params; }

private:
    QString Bind(const QString& pattern);
    QString m_text;
    TDBParameters m_params;
};

// A finder's search of a bill list: the conditions emptied, then the period set on its two date
// fields (an invalid date leaves that end open).
void SetSearchPeriod(TCustomWhere* where, TField* from, TField* to, const QDate& begin, const QDate& end);
