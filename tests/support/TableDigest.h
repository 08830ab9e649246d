#pragma once
// Every table's rows as one ordered checksum, to compare two databases (or one database before
// and after) table by table, whatever engine holds them.
#include "data/Database.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSqlRecord>

// Rows of each schema table, ordered by every column, hashed: table -> "rows:md5".
inline QMap<QString, QString> TableDigests(TDatabase& db)
{
    QMap<QString, QString> out;
    for (const TTableDef& t : SchemaTables()) {
        QStringList cols;
        for (const TColumnDef& c : t.Columns)
            cols << db.Dialect().IdentifierQuote(c.Name);
        TQueryRows q = db.Select(QStringLiteral("select %1 from %2 order by %1").arg(cols.join(u','), db.Dialect().IdentifierQuote(t.Name)));
        QCryptographicHash h(QCryptographicHash::Md5);
        int rows = 0;
        while (q.next()) {
            ++rows;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = q.value(i);
                h.addData(v.isNull() ? QByteArray("\x01null") : v.toString().toUtf8());
                h.addData(QByteArray("\x00", 1));
            }
        }
        q.finish();
        out.insert(t.Name, QStringLiteral("%1:%2").arg(rows).arg(QString::fromLatin1(h.result().toHex())));
    }
    return out;
}
