#pragma once
// Balances of the cash and bank accounts, recomputed from every bill that moves money: the
// cash parts of sales and purchase bills, receipts, payments, other income, expenses and
// transfers, on top of each account's opening balance. The calculator and the account book
// read the same movements (BankMoves), so the book's closing balance is always the balance.
#include "data/RecordSet.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace BankMoves {
// The selects that sum every account's movements up to date (invalid: all dates), one per
// source, with the opening balances: rows (BankId, signed amount).
QString BalanceSql(const QDate& date);
// The movements of one account in a period: rows (BizDate, Brief, Fund, TypeId, BillId,
// BillTime, Code, BillNote) in date and time order, Fund signed as the account sees it.
QString BookSql(int bankId, const QDate& beginDate, const QDate& endDate);
} // namespace BankMoves

class TBankFundCalc {
public:
    // Every account's movements up to and including date (invalid: all dates); the opening
    // balances always count.
    void Prepare(const QDate& date = QDate());
    // The account's balance, kept to four decimals; the opening balance of an account
    // without movements, 0 for an unknown one.
    double Compute(int bankId) const;

private:
    QHash<int, double> m_sums;
};

// The balance table (账户余额表).
class TBankFundSet : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TBankFundSet(QObject* owner = nullptr);
    // One row per account whose name holds keyword (all when empty), in Id order, with its
    // balance over all bills (or those up to date when one is given).
    void Build(const QString& keyword = QString(), const QDate& date = QDate());
    double ElapsedSeconds() const { return LostTime / 1000.0; }

    TField* BankIdFld;
    TField* BankNameFld;
    TField* BalanceFundFld;
};

// The account book of one account (现金银行对账单).
class TBankBook : public TQdClientDataSet {
    Q_OBJECT
public:
    explicit TBankBook(QObject* owner = nullptr);
    // The opening line "结存" with the balance at the end of the day before beginDate, then
    // every movement of the period in date and time order with the running balance.
    void Build(int bankId, const QDate& beginDate, const QDate& endDate);
    double ElapsedSeconds() const { return LostTime / 1000.0; }
    // The running balance of the last line (the opening balance when nothing moved).
    double ClosingBalance() const;

    TField* BizDateFld;
    TField* BriefFld;
    TField* InFundFld;
    TField* OutFundFld;
    TField* BalanceFundFld;
    TField* BillIdFld;
    TField* TypeIdFld;
    TField* BillCodeFld;
    TField* BillNoteFld;
};
