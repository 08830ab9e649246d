/*
 * Finds the receipt or payment bills whose lines settle a sales or purchase bill, and turns any it
 * finds into a refusal message. SettledBy picks the receipt tables for "sale" and the payment
 * tables for "buy". SettlingCodes collects the codes of the settling bills through their lines,
 * and the two guards build their message from those codes and from the bill's own code, which
 * BillCode reads. A bill kind with no settlement tables is always allowed.
 */
#include "SettleGuard.h"

#include "data/Database.h"

#include <QStringList>

namespace {
struct TSettledBy {
    QString Lines;    // "receiptdl"
    QString Master;   // "receipt"
    QString BillId;   // "SaleId"
    QString BillName; // "销货单"
    QString Name;     // "收款单"
    QString Partner;  // "客户"
};

// Chosen only by the master table name. The two descriptions are built once and returned by
// address, so callers never own them.
const TSettledBy* SettledBy(const TBillTables& t)
{
    static const TSettledBy sale{QStringLiteral("receiptdl"), QStringLiteral("receipt"), QStringLiteral("SaleId"), QStringLiteral("销货单"),
                                 QStringLiteral("收款单"), QStringLiteral("客户")};
    static const TSettledBy buy{QStringLiteral("paymentdl"), QStringLiteral("payment"), QStringLiteral("BuyId"), QStringLiteral("进货单"),
                                QStringLiteral("付款单"), QStringLiteral("供货商")};
    if (t.Master == QLatin1String("sale"))
        return &sale;
    if (t.Master == QLatin1String("buy"))
        return &buy;
    return nullptr;
}

// Codes of the settling bills (each once, in Id order) matching the extra condition.
QStringList SettlingCodes(const TSettledBy& s, int billId, const QString& extra, const TDBParameters& extraParams)
{
    TDBParameters params{{QStringLiteral("BillId"), billId}};
    // The caller's parameters follow BillId, so an extra condition can name its own placeholders,
    // such as PartnerId.
    params += extraParams;
    TQueryRows q = Database().Select(QStringLiteral("select distinct m.Id, m.Code from %1 d inner join %2 m on m.Id=d.MastId "
                                                   "where d.%3=:BillId%4 order by m.Id")
                                        .arg(s.Lines, s.Master, s.BillId, extra),
                                    params);
    QStringList codes;
    while (q.next())
        codes << q.value(1).toString();
    return codes;
}

QString BillCode(const TBillTables& t, int billId)
{
    return Database().Scalar(QStringLiteral("select Code from %1 where Id=:Id").arg(t.Master), {{QStringLiteral("Id"), billId}}).toString();
}
} // namespace

namespace SettleGuard {

bool AllowsDelete(const TBillTables& t, int billId, QString& message)
{
    const TSettledBy* s = SettledBy(t);
    if (!s)
        return true;
    const QStringList codes = SettlingCodes(*s, billId, QString(), {});
    // An empty list means no settlement line points at the bill, so the delete may go ahead.
    if (codes.isEmpty())
        return true;
    message = QStringLiteral("%1%2已经由%3%4结算,不允许删除.\r\n请先在%3中删除这张%1的结算明细.")
                  .arg(s->BillName, BillCode(t, billId), s->Name, codes.join(QStringLiteral("、")));
    return false;
}

bool AllowsPartnerChange(const TBillTables& t, int billId, int partnerId, QString& message)
{
    const TSettledBy* s = SettledBy(t);
    if (!s)
        return true;
    // Example: a bill is settled by receipts with ClientId 5 and 7 and by one with no ClientId,
    // and the partner changes to 5. The check lists the receipt with 7 and the one with a null
    // client. The explicit null test is needed because ClientId<>:PartnerId alone is not true for
    // a null.
    const QStringList codes = SettlingCodes(*s, billId, QStringLiteral(" and (m.ClientId is null or m.ClientId<>:PartnerId)"),
                                            {{QStringLiteral("PartnerId"), partnerId}});
    if (codes.isEmpty())
        return true;
    message = QStringLiteral("%1%2已经由%3%4结算,不允许更改%5.\r\n请先在%3中删除这张%1的结算明细.")
                  .arg(s->BillName, BillCode(t, billId), s->Name, codes.join(QStringLiteral("、")), s->Partner);
    return false;
}

} // namespace SettleGuard
