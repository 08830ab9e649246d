/*
 * Adds an " and ..." clause to m_text only when its condition field holds a usable value. Typed
 * text is collected as numbered parameters in m_params.
 */
#include "BillConditions.h"

#include "BillCore.h"
#include "data/RecordSet.h"
#include "masterdata/MasterSet.h"

// Null, zero and negative keys add nothing. Key 5 with clause "m.ClientId=%1" appends " and
// m.ClientId=5".
void TConditionText::Id(const TField* f, const QString& clause)
{
    if (!f->IsNull() && f->AsInteger() > 0)
        m_text += QStringLiteral(" and ") + clause.arg(f->AsInteger());
}

void TConditionText::NullableId(const TField* f, const QString& clause)
{
    if (!f->IsNull())
        m_text += QStringLiteral(" and ") + clause.arg(f->AsInteger());
}

// Dates are inlined as the dialect's literal, not bound. A null or invalid date adds nothing.
void TConditionText::DateFrom(const TField* f, const QString& column)
{
    if (!f->IsNull() && f->AsDate().isValid())
        m_text += QStringLiteral(" and %1>=%2").arg(column, Database().DateLiteral(f->AsDate()));
}

void TConditionText::DateTo(const TField* f, const QString& column)
{
    if (!f->IsNull() && f->AsDate().isValid())
        m_text += QStringLiteral(" and %1<=%2").arg(column, Database().DateLiteral(f->AsDate()));
}

QString TConditionText::Bind(const QString& pattern)
{
    // Names follow the count of bound patterns on this object: the first is :c1, the next :c2, and
    // so on.
    const QString name = QStringLiteral("c%1").arg(m_params.size() + 1);
    m_params.append({name, pattern});
    return u':' + name;
}

void TConditionText::Contains(const TField* f, const QStringList& expressions, const QString& clause)
{
    const QString t = f->AsString().trimmed();
    if (t.isEmpty())
        return;
    QStringList tests;
    // One parameter per use: a name bound twice is not portable across the drivers.
    for (const QString& e : expressions)
        tests << e + QStringLiteral(" like ") + Bind(LikeContains(t)) + LikeEscape;
    QString test = tests.join(QStringLiteral(" or "));
    // The group is parenthesised only when it holds several tests, so the "or" stays inside the
    // surrounding "and".
    if (tests.size() > 1)
        test = u'(' + test + u')';
    m_text += QStringLiteral(" and ") + (clause.isEmpty() ? test : QString(clause).replace(QStringLiteral("%1"), test));
}

void TConditionText::Prefix(const TField* f, const QString& expression, const QString& clause)
{
    const QString t = f->AsString().trimmed();
    if (t.isEmpty())
        return;
    const QString test = expression + QStringLiteral(" like ") + Bind(LikePrefix(t)) + LikeEscape;
    m_text += QStringLiteral(" and ") + (clause.isEmpty() ? test : QString(clause).replace(QStringLiteral("%1"), test));
}

void TConditionText::Flag(const TField* f, const QString& whenTrue, const QString& whenFalse)
{
    // A null field adds nothing; otherwise exactly one of the two clauses is added.
    if (!f->IsNull())
        m_text += QStringLiteral(" and ") + (f->AsBoolean() ? whenTrue : whenFalse);
}

void SetSearchPeriod(TCustomWhere* where, TField* from, TField* to, const QDate& begin, const QDate& end)
{
    where->Clear();
    if (begin.isValid())
        from->SetValue(begin);
    if (end.isValid())
        to->SetValue(end);
}
