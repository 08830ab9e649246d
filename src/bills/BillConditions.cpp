#include "BillConditions.h"

#include "BillCore.h"
#include "data/Database.h"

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

void TConditionText::Text(const TField* f, const QString& clause)
{
    const QString t = f->AsString().trimmed();
    if (!t.isEmpty())
        m_text += QStringLiteral(" and ") + QString(clause).replace(QStringLiteral("%1"), LikeText(t));
}
