#pragma once
// A select an operator runs again and again (a book rebuilt on each 查找): on the file it is
// kept prepared (parsed once, then only bound and run); on the server each run goes in one
// round trip with its values, so that the server plans it for them.
#include "Database.h"

#include <QPointer>
#include <QSqlDriver>

#include <functional>
#include <memory>

class TPreparedSelect {
public:
    explicit TPreparedSelect(QString sql);
    ~TPreparedSelect();
    TPreparedSelect(const TPreparedSelect&) = delete;
    TPreparedSelect& operator=(const TPreparedSelect&) = delete;

    // Runs on the current connection with a value for every :Name of the text and hands each
    // row to row(). The statement is reset afterwards, also when row() throws, so that no read
    // stays open; a name without a value throws EDatabaseError.
    void Each(const TDBParameters& params, const std::function<void(const QSqlQuery&)>& row);

private:
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query; // the file's kept statement
    QPointer<QSqlDriver> m_driver;      // the connection it was prepared on
};
