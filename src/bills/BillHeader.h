#pragma once
// Reading one bill header, the same for every kind of bill.
#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlQuery>
#include <QString>

#include <optional>

namespace BillStore {
// The header row of select (by :Id) as a fresh record: the columns every bill header has, then
// the kind's own through readOwn(row, record). Empty unless exactly one row has the Id.
template <class R, class ReadOwn>
std::optional<R> LoadHeader(const QString& select, int id, ReadOwn readOwn)
{
    TQueryRows q = Database().Select(select, {{QStringLiteral("Id"), id}});
    if (!q.next())
        return std::nullopt;
    R b;
    auto v = [&q](const char* column) { return q.value(QLatin1String(column)); };
    b.Id = v("Id").toInt();
    b.Code = v("Code").toString();
    b.BizDate = VariantToDateTime(v("BizDate")).date();
    b.Billman = v("Billman").toString();
    b.BillTime = VariantToDateTime(v("BillTime"));
    b.Checkman = v("Checkman").toString();
    b.CheckTime = VariantToDateTime(v("CheckTime"));
    b.Note = v("Note").toString();
    readOwn(q, b);
    if (q.next())
        return std::nullopt; // found means exactly one row
    q.finish();
    return b;
}
} // namespace BillStore
