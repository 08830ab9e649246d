#pragma once
// A select an operator runs again and again (a book rebuilt on each 查找): kept prepared on the
// connection, parsed once and then only bound and run. On the server the plan it keeps serves
// any values, so its text must read by indexes that suit every value (a partner's bills by
// partner and date, not by date alone).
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
    QStringList m_names;                // the placeholders in order, written ":Name"
    std::unique_ptr<QSqlQuery> m_query; // the kept statement
    QPointer<QSqlDriver> m_driver;      // the connection it was prepared on
};
