// Money: account balances and the account book.
#include "CliCommon.h"

#include "data/Errors.h"
#include "finance/BankFund.h"

#include <cstdio>

namespace {
// Two commands that open a business session, build a report set and write its rows to stdout as
// CSV, with the build time on stderr. accounts writes each account's id, name and balance as of
// the optional --date. bankbook first checks that the --account id exists in fn_bank, then writes
// every column of that account's book between --from and --to. Both are registered by static
// TCliCommandRegistrar objects when the program starts.
int Accounts(const TCliOptions& o)
{
    TBizSession session(o);
    TBankFundSet table;
    table.Build(QString(), o.Date(QStringLiteral("date"), false));
    OutUtf8(QStringLiteral("AccountId,AccountName,Balance"));
    TDataSet* ds = table.DataSet();
    for (int r = 0; r < ds->RecordCount(); ++r)
        OutCsv({CsvCell(ds, r, table.BankIdFld), CsvCell(ds, r, table.BankNameFld), CsvCell(ds, r, table.BalanceFundFld, 4)});
    std::fprintf(stderr, "用时 %f 秒\n", table.ElapsedSeconds());
    return 0;
}

int BankBook(const TCliOptions& o)
{
    TBizSession session(o);
    const int bank = int(o.Int(QStringLiteral("account"), true));
    const QDate from = o.Date(QStringLiteral("from"), true);
    const QDate to = o.Date(QStringLiteral("to"), true);
    // An invalid QVariant means no fn_bank row matched, so an unknown account stops with an error
    // before the book is built.
    if (!session.db.Scalar(QStringLiteral("select Id from fn_bank where Id=:Id"), {{QStringLiteral("Id"), bank}}).isValid())
        throw EqdError(QStringLiteral("找不到账户 %1").arg(bank));
    TBankBook book;
    book.Build(bank, from, to);
    QStringList names;
    // The header and column order follow the data set's own fields, so a field added to TBankBook
    // reaches the output with no change here.
    for (int c = 0; c < book.DataSet()->FieldCount(); ++c)
        names << book.DataSet()->Field(c)->FieldName();
    OutColumns(book, names);
    std::fprintf(stderr, "用时 %f 秒\n", book.ElapsedSeconds());
    return 0;
}

const TCliCommandRegistrar kAccounts(QStringLiteral("accounts"),
                                     QStringLiteral("  accounts [--date yyyy-mm-dd]  账户余额表: 每个现金银行账户的余额 (CSV)"), Accounts);
const TCliCommandRegistrar kBankBook(QStringLiteral("bankbook"),
                                     QStringLiteral("  bankbook --account A --from yyyy-mm-dd --to yyyy-mm-dd  现金银行对账单 (CSV)"), BankBook);
} // namespace
