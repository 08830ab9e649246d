/*
 * Holds, for one kind of trade bill, the SQL that reads and writes a header and its trade lines,
 * built once in the constructor from table and column names. Member pointers into the bill record
 * tell Load and HeaderParams which partner and man fields to use, so one template serves both
 * purchase and sales bills. Load reads the header and then its lines. Save hands the insert,
 * update and line-writing steps to BillSave::Run, and for an existing bill it refuses a partner
 * change that SettleGuard rejects before any line is written. ApplyRate converts bill-currency
 * amounts into base money.
 */
#pragma once
// What purchase and sales bills share: a header with a partner (column ClientId) and a man
// (BuymanId or SalemanId), trade lines with sizes, and the statements that read and write them.
// TBuyBill and TSaleBill are descriptions over this.
#include "BillHeader.h"
#include "BillSave.h"
#include "SettleGuard.h"
#include "TradeLines.h"
#include "data/Dialect.h"

#include <QSqlQuery>

template <class R, class L>
class TTradeBillDef {
public:
    // Reads a line's own extra columns (the sales line's Cost).
    using TLineReader = void (*)(const TQueryRows& row, L& line);

    // partnerAlias and manAlias name the joined name columns in Select, and Load reads them back
    // under those names. readLine may be null when a kind has no extra line columns.
    TTradeBillDef(const TBillTables& tables, const QString& partnerTable, const QString& typeTable, const QString& manColumn,
                  const QString& partnerAlias, const QString& manAlias, int R::*partnerId, QString R::*partnerName, int R::*manId,
                  QString R::*manName, TLineReader readLine = nullptr)
        : T(tables), ManColumn(manColumn), PartnerId(partnerId), PartnerName(partnerName), ManId(manId), ManName(manName),
          PartnerAlias(partnerAlias), ManAlias(manAlias), ReadLine(readLine)
    {
        // The partner goes into ClientId for both kinds. manColumn fills both the column name and
        // its parameter name, and HeaderParams binds it under the same name.
        InsertHeader = QStringLiteral(
                           "insert into %1( Code, BizDate, ClientId, HouseId, TypeId, TaxRate, %2, ShldFund, RecpFund, RecpBankId, Billman, "
                           "BillTime,[Note],BizhongId, BizhongRate,  ShldFund1, RecpFund1, Id)values(:Code,:BizDate,:ClientId,:HouseId,:TypeId,"
                           ":TaxRate,:%2,:ShldFund,:RecpFund,:RecpBankId,:Billman,:BillTime,:Note,:BizhongId,:BizhongRate, :ShldFund1,"
                           ":RecpFund1, :Id)")
                           .arg(T.Master, manColumn);
        // Billman is not written here but tested in the where clause. The row changes only when
        // its stored Billman equals the bound value and CheckTime is null, so a checked bill or a
        // bill with another Billman matches no row. Save binds BillStore::OperatorId() as that
        // value.
        UpdateHeader = QStringLiteral(
                           "update %1 set Code=:Code,BizDate=:BizDate,ClientId=:ClientId,HouseId=:HouseId,TypeId=:TypeId,TaxRate=:TaxRate,"
                           "%2=:%2,ShldFund=:ShldFund,RecpFund=:RecpFund,RecpBankId=:RecpBankId,BillTime=:BillTime,[Note]=:Note,"
                           "BizhongId=:BizhongId,BizhongRate=:BizhongRate, ShldFund1=:ShldFund1,RecpFund1=:RecpFund1 where Id=:Id and "
                           "Billman=:Billman and CheckTime is null")
                           .arg(T.Master, manColumn);
        InsertLine = QStringLiteral(
                         "insert into %1(MastId, WareId, Color, [Size], Qty, Price, Fund, Price1, dlNote, dlHouseId, dlBizDate, dlTypeId, "
                         "dlId)values(:MastId,:WareId,:Color,:Size,:Qty,:Price,:Fund,:Price1,:dlNote,:dlHouseId,:dlBizDate,:dlTypeId,:dlId)")
                         .arg(T.Lines);
        // dlId is the key of the line and is not itself updated; MastId is rewritten along with
        // the other columns.
        UpdateLine = QStringLiteral(
                         "update %1 set MastId=:MastId, WareId=:WareId, Color=:Color, [Size]=:Size, Qty=:Qty, Price=:Price, Fund=:Fund, "
                         "Price1=:Price1, dlNote=:dlNote, dlHouseId=:dlHouseId, dlBizDate=:dlBizDate, dlTypeId=:dlTypeId where dlId=:dlId")
                         .arg(T.Lines);
        // Every join is a left join, so a header whose warehouse, partner, employee, type, bizhong
        // or bank row is gone still loads, with null names.
        Select = QStringLiteral(
                     "select m.*, h.Name as HouseName, u.Name as %2, e.Name as %3, t.Name as TypeName, b.Name as BizhongName, a.Name as "
                     "RecpBankName from ((((((%1 m left join warehouse h on h.Id=m.HouseId) left join %4 u on u.Id=m.ClientId) left join "
                     "employee e on e.Id=m.%5) left join %6 t on t.Id=m.TypeId) left join bizhong b on b.Id=m.BizhongId) left join "
                     "fn_bank a on a.Id=m.RecpBankId) where m.Id=:Id")
                     .arg(T.Master, partnerAlias, manAlias, partnerTable, manColumn, typeTable);
    }

    // Found when exactly one bill has the record's Id; fills the record with its lines.
    bool Load(R& bill) const
    {
        // The lambda copies the joined columns. Partner and man go through the member pointers and
        // are read by the aliases given to the constructor.
        std::optional<R> head = BillStore::LoadHeader<R>(Select, bill.Id, [this](const TQueryRows& q, R& b) {
            auto v = [&q](const char* column) { return q.value(QLatin1String(column)); };
            b.HouseId = v("HouseId").toInt();
            b.HouseName = v("HouseName").toString();
            b.*ManId = q.value(ManColumn).toInt();
            b.*ManName = q.value(ManAlias).toString();
            b.*PartnerId = v("ClientId").toInt();
            b.*PartnerName = q.value(PartnerAlias).toString();
            b.TypeId = v("TypeId").toInt();
            b.TypeName = v("TypeName").toString();
            b.BizhongId = v("BizhongId").toInt();
            b.BizhongName = v("BizhongName").toString();
            b.RecpBankId = v("RecpBankId").toInt();
            b.RecpBankName = v("RecpBankName").toString();
            b.ShldFund = v("ShldFund").toDouble();
            b.RecpFund = v("RecpFund").toDouble();
            b.ShldFund1 = v("ShldFund1").toDouble();
            b.RecpFund1 = v("RecpFund1").toDouble();
            b.TaxRate = v("TaxRate").toInt();
            b.BizhongRate = v("BizhongRate").toDouble();
        });
        // When the header is not found, the caller's record is left untouched.
        if (!head)
            return false;
        R& b = *head;

        // T is passed as the tables and T.Lines as the line table name. The hook runs after the
        // shared columns are read, and only when a reader was given.
        b.Lines = TradeLines::Load<L>(T, T.Lines, b.Id, [this](const TQueryRows& row, L& line) {
            if (ReadLine)
                ReadLine(row, line);
        });
        // Only a complete load replaces the caller's record, by move.
        bill = std::move(b);
        return true;
    }

    // New bill (Id 0): fills Id, Code, BillTime and Billman; new lines get their dlId.
    template <class Check>
    bool Save(R& bill, QString& message, const Check& check) const
    {
        // The insert binds the record's own Billman. The update binds the current operator, which
        // its where clause compares with the stored Billman.
        return BillSave::Run(
            T, bill, message, [this](const R& b) { return BillExec(InsertHeader, HeaderParams(b, b.Billman)); },
            [this](const R& b) { return BillExec(UpdateHeader, HeaderParams(b, BillStore::OperatorId())); },
            [this](R& b, bool isNew, QString& msg) {
                // Only an existing bill is checked, since a new one cannot have settlements yet.
                // The check runs before any line is written, so a refusal leaves the lines
                // unwritten and msg holds the guard's message.
                if (!isNew && !SettleGuard::AllowsPartnerChange(T, b.Id, b.*PartnerId, msg))
                    return false;
                // && stops at the first failure, so sizes are written only after every line was
                // written.
                return BillSave::WriteLines(
                           T, b.Id, isNew, b.Lines, InsertLine, UpdateLine, [&b](const L& l) { return LineParams(b, l); }, msg) &&
                       BillSave::WriteSizes(T, b.Lines);
            },
            check);
    }

    // Line amounts in base money at rate r: Price = Price1*r by the price format, Fund =
    // Price*Qty by money; header ShldFund and RecpFund likewise.
    static void ApplyRate(R& bill, double rate)
    {
        for (L& l : bill.Lines) {
            // Example: Price1 10, rate 6.5 and Qty 3 give Price 65 and Fund 195. Fund is computed
            // from the rounded Price, not from Price1*rate*Qty.
            l.Price = RoundPrice(l.Price1 * rate);
            l.Fund = RoundMoney(l.Price * l.Qty);
        }
        bill.BizhongRate = rate;
        // The header totals are converted from their own bill-currency values, not summed from the
        // lines.
        bill.ShldFund = RoundMoney(bill.ShldFund1 * rate);
        bill.RecpFund = RoundMoney(bill.RecpFund1 * rate);
    }

    // A reference: the tables object must outlive this definition.
    const TBillTables& T;

private:
    // billman is a parameter because insert and update bind different values. Id is bound in both:
    // as the new Id for the insert and as the key for the update.
    TDBParameters HeaderParams(const R& b, const QString& billman) const
    {
        return {{QStringLiteral("Code"), b.Code},
                {QStringLiteral("BizDate"), DateParam(b.BizDate)},
                {QStringLiteral("ClientId"), IdParam(b.*PartnerId)},
                {QStringLiteral("HouseId"), IdParam(b.HouseId)},
                {QStringLiteral("TypeId"), IdParam(b.TypeId)},
                {QStringLiteral("TaxRate"), b.TaxRate},
                {ManColumn, IdParam(b.*ManId)},
                {QStringLiteral("ShldFund"), b.ShldFund},
                {QStringLiteral("RecpFund"), b.RecpFund},
                {QStringLiteral("RecpBankId"), IdParam(b.RecpBankId)},
                {QStringLiteral("Billman"), billman},
                {QStringLiteral("BillTime"), DateTimeParam(b.BillTime)},
                {QStringLiteral("Note"), b.Note},
                {QStringLiteral("BizhongId"), IdParam(b.BizhongId)},
                {QStringLiteral("BizhongRate"), b.BizhongRate},
                {QStringLiteral("ShldFund1"), b.ShldFund1},
                {QStringLiteral("RecpFund1"), b.RecpFund1},
                {QStringLiteral("Id"), b.Id}};
    }

    // A line carries its bill's warehouse, date and type (see the goods index of the lines).
    static TDBParameters LineParams(const R& b, const L& l)
    {
        // GoodsLineParams supplies the columns shared with other kinds of lines; only Price1 and
        // the three header-derived columns are added here.
        return BillSave::GoodsLineParams(l) + TDBParameters{{QStringLiteral("Price1"), l.Price1},
                                                            {QStringLiteral("dlHouseId"), IdParam(b.HouseId)},
                                                            {QStringLiteral("dlBizDate"), DateParam(b.BizDate)},
                                                            {QStringLiteral("dlTypeId"), IdParam(b.TypeId)}};
    }

    // Both the column name and the parameter name of the man id in the header statements.
    QString ManColumn;
    // These four member pointers choose which fields of the bill record hold the partner and the
    // man. HeaderParams reads them and Load fills them.
    int R::*PartnerId;
    QString R::*PartnerName;
    int R::*ManId;
    QString R::*ManName;
    QString PartnerAlias;
    QString ManAlias;
    // Called for each loaded line when it is not null.
    TLineReader ReadLine;
    // Built once by the constructor and reused by every Save and Load.
    QString InsertHeader;
    QString UpdateHeader;
    QString InsertLine;
    QString UpdateLine;
    QString Select;
};
