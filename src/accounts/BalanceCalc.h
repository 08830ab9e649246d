#pragma once
// What a client owes (receivable) and what is owed to a supplier (payable), computed from the
// bills on demand. One Prepare reads every partner's rows; Compute filters them in memory.
#include <QDate>
#include <QVector>

class TPartnerBalanceCalc {
public:
    virtual ~TPartnerBalanceCalc() = default;
    // Every bill dated up to and including upTo.
    void Prepare(const QDate& upTo);
    // The same for one partner only (an account book's opening line), which reads that
    // partner's rows alone.
    void Prepare(const QDate& upTo, int partnerId);
    // Every bill dated up to the workstation's current date and time.
    void PrepareNow();
    // The same for one partner only (a bill window's balance).
    void PrepareNow(int partnerId);
    // Sets the three results for one partner (zeros for a partner without rows).
    void Compute(int partnerId);

    double AdvanceTotal = 0;
    double DueTotal = 0;
    double Balance = 0; // DueTotal - AdvanceTotal

    // The balance from summed advances and dues, rounded as Compute rounds: each total to
    // cents, then their difference.
    static double RoundedBalance(double advance, double due);

protected:
    virtual QString BalanceSql() const = 0;

private:
    struct TRow {
        int PartnerId = 0;
        double Advance = 0;
        double Due = 0;
    };
    QVector<TRow> m_rows;
};

// Receivables of clients over sales, other receivables and receipts.
class TShldinBalanceCalc : public TPartnerBalanceCalc {
protected:
    QString BalanceSql() const override;
};

// Payables of suppliers over purchases, other payables and payments.
class TShldoutBalanceCalc : public TPartnerBalanceCalc {
protected:
    QString BalanceSql() const override;
};

// The bill windows' "欠款" text: "上欠0.##" "," " 累欠0.##", e.g. 上欠1200, 累欠1500.5.
QString BalanceText(double before, double all);
