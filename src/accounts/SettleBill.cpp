/*
 * Loads, totals, checks and saves receipts and payments through one template, TSettleBillDef,
 * built once for each side. Each build gets member pointers for the fields whose names differ
 * between the two record types, and a TSettleSide holding the table and column names. The
 * constructor builds every SQL text from those names once. Load reads a header and then its lines
 * in dlId order. Save checks the direction, the rate and duplicate lines, recomputes the totals,
 * then hands the header and line writes to BillSave::Run, checking the settled bills before any
 * line is written. TReceiptBill and TPaymentBill forward to the two function-local definitions,
 * and the remaining bill operations go straight to BillStore with the side's tables.
 */
#include "SettleBill.h"

#include "bills/BillHeader.h"
#include "bills/BillSave.h"
#include "data/Dialect.h"
#include "data/Helpers.h"

#include <QHash>
#include <QSqlQuery>

// Built once, on the first call. The values follow TSettleSide's member order: the braced list
// fills Tables, and the three numbers fill NewRight, BillKind and TradeKind in that order.
const TSettleSide& ReceiptSide()
{
    static const TSettleSide s{true,
                               {QStringLiteral("receipt"), QStringLiteral("receiptdl"), QString(), BillPrefix::Receipt, 57, false},
                               25,
                               8,
                               1,
                               QStringLiteral("client"),
                               QStringLiteral("ClientId"),
                               QStringLiteral("ClientName"),
                               QStringLiteral("RecFund"),
                               QStringLiteral("dlRecFund"),
                               QStringLiteral("sale"),
                               QStringLiteral("saletype"),
                               QStringLiteral("SalemanId"),
                               QStringLiteral("SaleId"),
                               QStringLiteral("SaleCode"),
                               QStringLiteral("SaleDate"),
                               QStringLiteral("SaleType"),
                               QStringLiteral("Saleman"),
                               QStringLiteral("收款单"),
                               QStringLiteral("销货单"),
                               {QStringLiteral("收入"), QStringLiteral("退回")}};
    return s;
}

// Mirror of ReceiptSide for payments. TradeTypeName here is the column TypeName rather than a
// Buy-prefixed name, which matches the RPaymentdl field.
const TSettleSide& PaymentSide()
{
    static const TSettleSide s{false,
                               {QStringLiteral("payment"), QStringLiteral("paymentdl"), QString(), BillPrefix::Payment, 56, false},
                               24,
                               9,
                               0,
                               QStringLiteral("supplier"),
                               QStringLiteral("SupplierId"),
                               QStringLiteral("SupplierName"),
                               QStringLiteral("PayFund"),
                               QStringLiteral("dlPayFund"),
                               QStringLiteral("buy"),
                               QStringLiteral("buytype"),
                               QStringLiteral("BuymanId"),
                               QStringLiteral("BuyId"),
                               QStringLiteral("BuyCode"),
                               QStringLiteral("BuyDate"),
                               QStringLiteral("TypeName"),
                               QStringLiteral("Buyman"),
                               QStringLiteral("付款单"),
                               QStringLiteral("进货单"),
                               {QStringLiteral("支出"), QStringLiteral("收入")}};
    return s;
}

namespace {

// The one implementation behind TReceiptBill and TPaymentBill; the member pointers name the
// fields whose names differ between the two records.
template <class R, class L>
class TSettleBillDef {
public:
    // Each member pointer must name the field that plays the same role as the matching name in S,
    // because Load reads the column named by S into the field named by the pointer. For example,
    // S.Fund is RecFund and Fund must point at RReceipt::RecFund. All SQL texts are built here by
    // QString::arg, so they contain table and column names but never values.
    TSettleBillDef(const TSettleSide& side, int R::*partnerId, QString R::*partnerName, double R::*fund, double R::*fund1,
                   QVector<L> R::*lines, int L::*tradeId, QString L::*tradeCode, QVariant L::*tradeDate, QString L::*tradeType,
                   QString L::*tradeMan, double L::*lineFund)
        : S(side), T(side.Tables), PartnerId(partnerId), PartnerName(partnerName), Fund(fund), Fund1(fund1), Lines(lines), TradeId(tradeId),
          TradeCode(tradeCode), TradeDate(tradeDate), TradeType(tradeType), TradeMan(tradeMan), LineFund(lineFund)
    {
        // On both sides the partner id is read through the ClientId column. The partner's name
        // comes from the S.Partner table joined on that column and is aliased PartnerName, so Load
        // reads it under one name.
        Header = QStringLiteral("select m.*, c.Name as PartnerName, b.Name as BankName, e.Name as HandmanName  from (((%1 m left join %2 c on "
                                "c.Id=m.ClientId)  left join fn_bank b on b.Id=m.BankId)  left join employee e on e.Id=m.HandmanId)  "
                                "where m.Id=:Id")
                     .arg(T.Master, S.Partner);
        // ShldFund1 and RecpFund1 of the settled bill are multiplied by its type's Sign, so a bill
        // whose type has Sign -1 shows negative amounts. They are aliased Shlfund and RecpFund1x,
        // and Load reads them back under those aliases.
        LineSelect = QStringLiteral("select d.*, b.BizDate as TradeDate, t.Sign*b.ShldFund1 as Shlfund, t.Sign*b.RecpFund1 as RecpFund1x, "
                                    "t.Name as TradeTypeName, z.Name as BizhongName, e.Name as TradeManName  from ((((%1 d left join %2 b "
                                    "on b.Id=d.%3)  left join employee e on e.Id=b.%4)  left join bizhong z on z.Id=b.BizhongId)  left "
                                    "join %5 t on t.Id=b.TypeId)  where MastId=:MastId order by d.dlId")
                         .arg(T.Lines, S.Trade, S.TradeId, S.TradeMan, S.TradeType);
        // The header's bill-currency column is S.Fund with '1' appended, e.g. RecFund1. Billman is
        // written only here, at insert.
        InsertHeader = QStringLiteral("insert into %1(Code,BizDate,ClientId,Prefund,OtherFund,BankId,%2,DisFund,Sign,BizhongId,BizhongRate,%3,"
                                      "DisFund1,Prefund1,OtherFund1,HandmanId,Billman,BillTime,[Note],Id)values(:Code,:BizDate,:PartnerId,"
                                      ":Prefund,:OtherFund,:BankId,:Fund,:DisFund,:Sign,:BizhongId,:BizhongRate,:Fund1,:DisFund1,:Prefund1,"
                                      ":OtherFund1,:HandmanId,:Billman,:BillTime,:Note,:Id)")
                           .arg(T.Master, S.Fund, S.Fund + u'1');
        // Billman and CheckTime are guards here, not values. The row changes only when its stored
        // Billman equals the bound operator and the bill is not approved.
        UpdateHeader = QStringLiteral("update %1 set Code=:Code,BizDate=:BizDate,ClientId=:PartnerId,Prefund=:Prefund,OtherFund=:OtherFund,"
                                      "BankId=:BankId,%2=:Fund,DisFund=:DisFund,Sign=:Sign,BizhongId=:BizhongId,BizhongRate=:BizhongRate,"
                                      "%3=:Fund1,DisFund1=:DisFund1,Prefund1=:Prefund1,OtherFund1=:OtherFund1,HandmanId=:HandmanId,"
                                      "BillTime=:BillTime,[Note]=:Note where Id=:Id and Billman=:Billman and CheckTime is null")
                           .arg(T.Master, S.Fund, S.Fund + u'1');
        // Both line statements take dlId from the record. BillSave::WriteLines chooses which of
        // the two statements a line uses.
        InsertLine = QStringLiteral("insert into %1( MastId, %2, %3, %4, dlDisFund, dlNote, dlId)values(:MastId,:TradeId,:TradeCode,"
                                    ":LineFund,:dlDisFund,:dlNote,:dlId)")
                         .arg(T.Lines, S.TradeId, S.TradeCode, S.LineFund);
        UpdateLine = QStringLiteral("update %1 set MastId=:MastId, %2=:TradeId, %3=:TradeCode,%4=:LineFund, dlDisFund=:dlDisFund, "
                                    "dlNote=:dlNote where dlId=:dlId")
                         .arg(T.Lines, S.TradeId, S.TradeCode, S.LineFund);
    }

    // When LoadHeader finds no header, bill is left untouched and false is returned. Otherwise the
    // loaded record, header and lines together, replaces bill as a whole.
    bool Load(R& bill) const
    {
        // The lambda fills the fields whose columns are specific to this bill type or come from
        // the joins.
        std::optional<R> head = BillStore::LoadHeader<R>(Header, bill.Id, [this](const TQueryRows& q, R& b) {
            auto v = [&q](const char* column) { return q.value(QLatin1String(column)); };
            b.*PartnerId = v("ClientId").toInt();
            b.*PartnerName = v("PartnerName").toString();
            b.Prefund = v("Prefund").toDouble();
            b.OtherFund = v("OtherFund").toDouble();
            b.*Fund = q.value(S.Fund).toDouble();
            b.DisFund = v("DisFund").toDouble();
            b.Prefund1 = v("Prefund1").toDouble();
            b.OtherFund1 = v("OtherFund1").toDouble();
            b.*Fund1 = q.value(S.Fund + u'1').toDouble();
            b.DisFund1 = v("DisFund1").toDouble();
            // Total and Total1 are rebuilt from their stored parts instead of being read, and
            // DisFund is not part of either. E.g. Prefund 20, OtherFund 5 and RecFund 100 give
            // Total 125.
            b.Total = b.Prefund + b.OtherFund + b.*Fund;
            b.Total1 = b.Prefund1 + b.OtherFund1 + b.*Fund1;
            b.Sign = v("Sign").toInt();
            b.BizhongId = v("BizhongId").toInt();
            b.BizhongRate = v("BizhongRate").toDouble();
            b.BankId = v("BankId").toInt();
            b.BankName = v("BankName").toString();
            b.HandmanId = v("HandmanId").toInt();
            b.HandmanName = v("HandmanName").toString();
        });
        if (!head)
            return false;
        R& b = *head;

        // Lines are fetched by the Id of the header just found.
        TQueryRows d = Database().Select(LineSelect, {{QStringLiteral("MastId"), b.Id}});
        while (d.next()) {
            L l;
            l.dlId = d.value(QStringLiteral("dlId")).toInt();
            l.MastId = d.value(QStringLiteral("MastId")).toInt();
            l.*TradeId = d.value(S.TradeId).toInt();
            l.*TradeCode = d.value(S.TradeCode).toString();
            const QVariant date = d.value(QStringLiteral("TradeDate"));
            // Only the date part is kept, and a null date stays a null QVariant rather than
            // becoming an invalid date.
            l.*TradeDate = date.isNull() ? QVariant() : QVariant(VariantToDateTime(date).date());
            l.*TradeType = d.value(QStringLiteral("TradeTypeName")).toString();
            l.*TradeMan = d.value(QStringLiteral("TradeManName")).toString();
            l.BizhongName = d.value(QStringLiteral("BizhongName")).toString();
            // NumberOrNull keeps a null amount null instead of turning it into 0.
            l.ShldFund = NumberOrNull(d.value(QStringLiteral("Shlfund")));
            l.RecpFund = NumberOrNull(d.value(QStringLiteral("RecpFund1x")));
            l.*LineFund = d.value(S.LineFund).toDouble();
            l.dlDisFund = d.value(QStringLiteral("dlDisFund")).toDouble();
            l.dlNote = d.value(QStringLiteral("dlNote")).toString();
            (b.*Lines).append(std::move(l));
        }
        bill = std::move(b);
        return true;
    }

    // The bill-currency figures are the source. Fund1 and DisFund1 are summed from the lines, and
    // each local figure is its bill-currency figure times BizhongRate, unrounded. E.g. lines of
    // 100 and 50 with discounts 5 and 0, Prefund1 20, OtherFund1 0 and rate 7 give Fund1 150,
    // DisFund1 5, Total1 170, Fund 1050, DisFund 35 and Total 1190. Discounts are not added to
    // either total.
    void Totals(R& b) const
    {
        double fund1 = 0;
        double dis1 = 0;
        for (const L& l : b.*Lines) {
            fund1 += l.*LineFund;
            dis1 += l.dlDisFund;
        }
        b.*Fund1 = fund1;
        b.DisFund1 = dis1;
        b.Total1 = fund1 + b.Prefund1 + b.OtherFund1;
        const double r = b.BizhongRate;
        b.Prefund = b.Prefund1 * r;
        b.OtherFund = b.OtherFund1 * r;
        b.*Fund = fund1 * r;
        b.DisFund = dis1 * r;
        b.Total = b.*Fund + b.Prefund + b.OtherFund;
    }

    QString DuplicateText(const QVector<L>& lines) const
    {
        QString text;
        for (int i = 0; i < lines.size(); ++i)
            for (int j = 0; j < lines.size(); ++j)
                if (i != j && lines[i].*TradeId == lines[j].*TradeId)
                    text += QStringLiteral("\r\n明细第 %1 行与第 %2 行的记录重复").arg(i + 1).arg(j + 1);
        return text;
    }

    // The checks run in this order: direction, rate, duplicate lines. The first failure sets
    // message and returns before Totals or any write.
    bool Save(R& bill, QString& message) const
    {
        message.clear();
        if (bill.Sign != 1 && bill.Sign != -1) {
            message = QStringLiteral("方向只能是\"%1\"或\"%2\".").arg(S.Directions[0], S.Directions[1]);
            return false;
        }
        // Written as !(rate > 0) so that a NaN rate fails as well as zero and negative rates.
        if (!(bill.BizhongRate > 0)) {
            message = QStringLiteral("汇率必须大于0.");
            return false;
        }
        message = DuplicateText(bill.*Lines);
        if (!message.isEmpty())
            return false;
        Totals(bill);
        // A new bill's header is inserted with its own Billman. An existing bill is updated with
        // the current operator bound as Billman, which the update's where clause turns into an
        // ownership check. The line step checks the settled bills first, so a bad line stops the
        // save before any line is written. The last argument is an empty std::function.
        return BillSave::Run(
            T, bill, message, [this](const R& b) { return BillExec(InsertHeader, HeaderParams(b, b.Billman)); },
            [this](const R& b) { return BillExec(UpdateHeader, HeaderParams(b, BillStore::OperatorId())); },
            [this](R& b, bool isNew, QString& msg) {
                // CheckTradeBills may fill empty TradeCode values in b before WriteLines binds
                // them, so the filled codes are the ones stored.
                return CheckTradeBills(b, msg) &&
                       BillSave::WriteLines(T, b.Id, isNew, b.*Lines, InsertLine, UpdateLine,
                                            [this](const L& l) { return LineParams(l); }, msg);
            },
            std::function<bool(const R&)>());
    }

    // References to the function-local statics from ReceiptSide or PaymentSide; T is S.Tables.
    const TSettleSide& S;
    const TBillTables& T;

private:
    // Turns a non-null value into a double and keeps a null as an empty QVariant.
    static QVariant NumberOrNull(const QVariant& v) { return v.isNull() ? QVariant() : QVariant(v.toDouble()); }

    // Every line must settle a bill that exists and belongs to this bill's partner: a line of
    // another partner's bill would lower this partner's balance while settling the other's bill.
    // Missing codes are taken from the settled bill.
    bool CheckTradeBills(R& b, QString& message) const
    {
        QVector<L>& lines = b.*Lines;
        // An empty line list returns before the query, which would otherwise get an empty in-list.
        if (lines.isEmpty())
            return true;
        // The in-list is built from ints, so it holds only numbers. In Save, DuplicateText has
        // already rejected repeated ids.
        QStringList ids;
        for (const L& l : lines)
            ids << QString::number(l.*TradeId);
        QHash<int, QPair<int, QString>> found;
        // Maps each found bill's Id to its ClientId column and its Code.
        TQueryRows q = Database().Select(
            QStringLiteral("select Id, ClientId, Code from %1 where Id in (%2)").arg(S.Trade, ids.join(QStringLiteral(","))));
        while (q.next())
            found.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toString()});
        q.finish();
        QString text;
        for (int i = 0; i < lines.size(); ++i) {
            L& l = lines[i];
            const auto it = found.constFind(l.*TradeId);
            if (it == found.constEnd())
                text += QStringLiteral("\r\n明细第 %1 行的%2%3已经不存在.").arg(i + 1).arg(S.TradeTitle, l.*TradeCode);
            else if (it->first != b.*PartnerId)
                text += QStringLiteral("\r\n明细第 %1 行的%2%3不是本单单位的单据.").arg(i + 1).arg(S.TradeTitle, it->second);
            else if ((l.*TradeCode).isEmpty())
                l.*TradeCode = it->second;
        }
        // Codes filled above stay in b even when another line fails.
        message = text;
        return text.isEmpty();
    }

    // billman is a parameter because insert and update bind different values: the record's own
    // Billman for insert, the operator for update. The parameter names serve both InsertHeader and
    // UpdateHeader.
    TDBParameters HeaderParams(const R& b, const QString& billman) const
    {
        return {{QStringLiteral("Code"), b.Code},
                {QStringLiteral("BizDate"), DateParam(b.BizDate)},
                {QStringLiteral("PartnerId"), IdParam(b.*PartnerId)},
                {QStringLiteral("Prefund"), b.Prefund},
                {QStringLiteral("OtherFund"), b.OtherFund},
                {QStringLiteral("BankId"), IdParam(b.BankId)},
                {QStringLiteral("Fund"), b.*Fund},
                {QStringLiteral("DisFund"), b.DisFund},
                {QStringLiteral("Sign"), b.Sign},
                {QStringLiteral("BizhongId"), IdParam(b.BizhongId)},
                {QStringLiteral("BizhongRate"), b.BizhongRate},
                {QStringLiteral("Fund1"), b.*Fund1},
                {QStringLiteral("DisFund1"), b.DisFund1},
                {QStringLiteral("Prefund1"), b.Prefund1},
                {QStringLiteral("OtherFund1"), b.OtherFund1},
                {QStringLiteral("HandmanId"), IdParam(b.HandmanId)},
                {QStringLiteral("Billman"), billman},
                {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
                {QStringLiteral("Note"), b.Note},
                {QStringLiteral("Id"), b.Id}};
    }

    // Binds the line's own MastId. Both line statements use all seven names.
    TDBParameters LineParams(const L& l) const
    {
        return {{QStringLiteral("MastId"), l.MastId},       {QStringLiteral("TradeId"), IdParam(l.*TradeId)},
                {QStringLiteral("TradeCode"), l.*TradeCode}, {QStringLiteral("LineFund"), l.*LineFund},
                {QStringLiteral("dlDisFund"), l.dlDisFund},  {QStringLiteral("dlNote"), l.dlNote},
                {QStringLiteral("dlId"), l.dlId}};
    }

    // Member pointers that name the side's fields, set once in the constructor. Load, Totals,
    // DuplicateText, CheckTradeBills and the parameter builders read and write through them.
    int R::*PartnerId;
    QString R::*PartnerName;
    double R::*Fund;
    double R::*Fund1;
    QVector<L> R::*Lines;
    int L::*TradeId;
    QString L::*TradeCode;
    QVariant L::*TradeDate;
    QString L::*TradeType;
    QString L::*TradeMan;
    double L::*LineFund;
    // SQL texts with table and column names already filled in; only the :name parameters change
    // from call to call.
    QString Header;
    QString LineSelect;
    QString InsertHeader;
    QString UpdateHeader;
    QString InsertLine;
    QString UpdateLine;
};

// Built on first use and shared by every TReceiptBill call. Its pointers line up with
// ReceiptSide's column names.
const TSettleBillDef<RReceipt, RReceiptdl>& Receipts()
{
    static const TSettleBillDef<RReceipt, RReceiptdl> def(ReceiptSide(), &RReceipt::ClientId, &RReceipt::ClientName, &RReceipt::RecFund,
                                                         &RReceipt::RecFund1, &RReceipt::Lines, &RReceiptdl::SaleId, &RReceiptdl::SaleCode,
                                                         &RReceiptdl::SaleDate, &RReceiptdl::SaleType, &RReceiptdl::Saleman,
                                                         &RReceiptdl::dlRecFund);
    return def;
}

// The payment counterpart of Receipts, built on first use from PaymentSide.
const TSettleBillDef<RPayment, RPaymentdl>& Payments()
{
    static const TSettleBillDef<RPayment, RPaymentdl> def(PaymentSide(), &RPayment::SupplierId, &RPayment::SupplierName, &RPayment::PayFund,
                                                         &RPayment::PayFund1, &RPayment::Lines, &RPaymentdl::BuyId, &RPaymentdl::BuyCode,
                                                         &RPaymentdl::BuyDate, &RPaymentdl::TypeName, &RPaymentdl::Buyman,
                                                         &RPaymentdl::dlPayFund);
    return def;
}
} // namespace

// ---- TReceiptBill / TPaymentBill: the two descriptions ----------------------------------

bool TReceiptBill::Load(RReceipt& bill) { return Receipts().Load(bill); }
bool TReceiptBill::Save(RReceipt& bill, QString& message) { return Receipts().Save(bill, message); }
// Delete, approval and navigation need only the side's tables, so they go straight to BillStore.
bool TReceiptBill::Delete(const RReceipt& bill, QString& message) { return BillStore::Delete(Receipts().T, bill.Id, message); }
bool TReceiptBill::ToggleCheck(RReceipt& bill) { return BillStore::ToggleCheck(Receipts().T, bill.Id, bill.Checkman, bill.CheckTime); }
int TReceiptBill::PriorId(const RReceipt& bill) { return BillStore::PriorId(Receipts().T, bill.Id); }
int TReceiptBill::NextId(const RReceipt& bill) { return BillStore::NextId(Receipts().T, bill.Id); }
bool TReceiptBill::LastId(int& id) { return BillStore::LastId(Receipts().T, id); }
void TReceiptBill::Totals(RReceipt& bill) { Receipts().Totals(bill); }
QString TReceiptBill::DuplicateText(const RReceiptdls& lines) { return Receipts().DuplicateText(lines); }

bool TPaymentBill::Load(RPayment& bill) { return Payments().Load(bill); }
bool TPaymentBill::Save(RPayment& bill, QString& message) { return Payments().Save(bill, message); }
bool TPaymentBill::Delete(const RPayment& bill, QString& message) { return BillStore::Delete(Payments().T, bill.Id, message); }
bool TPaymentBill::ToggleCheck(RPayment& bill) { return BillStore::ToggleCheck(Payments().T, bill.Id, bill.Checkman, bill.CheckTime); }
int TPaymentBill::PriorId(const RPayment& bill) { return BillStore::PriorId(Payments().T, bill.Id); }
int TPaymentBill::NextId(const RPayment& bill) { return BillStore::NextId(Payments().T, bill.Id); }
bool TPaymentBill::LastId(int& id) { return BillStore::LastId(Payments().T, id); }
void TPaymentBill::Totals(RPayment& bill) { Payments().Totals(bill); }
QString TPaymentBill::DuplicateText(const RPaymentdls& lines) { return Payments().DuplicateText(lines); }
