/*
 * Datasets for receipts and payments, each built from a TSettleSide so that one class serves both
 * sides. TSettleWhere holds the filter. TSettleSet lists bills by the filter's conditions.
 * TSettledlSet holds the editable lines of one bill, and its receipt and payment subclasses copy
 * rows to and from RReceiptdl or RPaymentdl records. TSettleHistorySet lists how one sales or
 * purchase bill was settled. Column names come from the side, and captions switch on IsReceipt.
 * The list and history sets are opened from SQL; the line set is filled through SetAsDatas and
 * read back through AsDatas.
 */
#include "SettleSets.h"

#include "bills/BillCore.h"
#include "data/Helpers.h"
#include "data/Numbers.h"

#include <cmath>

// ConditionText treats any of these three fields left null as no condition.
TSettleWhere::TSettleWhere(QObject* owner) : TCustomWhere(owner)
{
    // BillId narrows the list to one bill and combines with the date limits by and.
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    BizDate1Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate1"), true, QStringLiteral("开始日期"));
    BizDate2Fld = AddField(TFieldKind::Date, QStringLiteral("BizDate2"), true, QStringLiteral("截止日期"));
    CreateDataSet();
    Clear();
}

// ---- the bill list ---------------------------------------------------------------------

TSettleSet::TSettleSet(const TSettleSide& side, QObject* owner) : TQuerySet(owner), m_side(side), m_where(new TSettleWhere(this))
{
    // Where the two sides' tables differ, columns take the side's names.
    const bool r = side.IsReceipt;
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), 20, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    // PartnerIdName and PartnerNameName are also the aliases OpenWhere gives the joined columns,
    // so these fields find them on either side.
    PartnerIdFld = AddField(TFieldKind::Integer, side.PartnerIdName, -1, false, side.PartnerIdName);
    PartnerNameFld = AddField(TFieldKind::WideString, side.PartnerNameName, 50, true, r ? QStringLiteral("付款单位") : QStringLiteral("单位名称"));
    PrefundFld = AddField(TFieldKind::Currency, QStringLiteral("Prefund"), -1, true, r ? QStringLiteral("预收") : QStringLiteral("预付"));
    OtherFundFld = AddField(TFieldKind::Currency, QStringLiteral("OtherFund"), -1, true, r ? QStringLiteral("其他") : QStringLiteral("其他款"));
    FundFld = AddField(TFieldKind::Currency, side.Fund, -1, true, r ? QStringLiteral("收到合计") : QStringLiteral("付款合计"));
    DisFundFld = AddField(TFieldKind::Currency, QStringLiteral("DisFund"), -1, true, QStringLiteral("折扣合计"));
    // Not read from the query; OnCalcFields below fills it.
    TotalFundCalcFld = AddField(TFieldKind::Currency, QStringLiteral("TotalFundCalc"), -1, true, QStringLiteral("合计"));
    TotalFundCalcFld->Calculated = true;
    SignFld = AddField(TFieldKind::Integer, QStringLiteral("Sign"), -1, true, QStringLiteral("方向"));
    BankIdFld = AddField(TFieldKind::Integer, QStringLiteral("BankId"), -1, false, QStringLiteral("BankId"));
    BankNameFld = AddField(TFieldKind::WideString, QStringLiteral("BankName"), 50, true, QStringLiteral("账户"));
    // The field returned here receives the total in words below.
    TotalFundCnCalcFld = AddClosingColumns(*this, QStringLiteral("TotalFundCnCalc"));
    // The total is Fund + Prefund + OtherFund rounded to 4 decimals, the same sum Load uses:
    // DisFund and Sign are not applied. The words are built from the absolute value, with 负
    // prepended for a negative total. E.g. -12.5 gives 负 followed by the words for 12.5.
    m_ds->OnCalcFields = [this](TDataSet&) {
        const double total = RoundByFormat(FundFld->AsFloat() + PrefundFld->AsFloat() + OtherFundFld->AsFloat(), 4);
        TotalFundCalcFld->SetValue(total);
        const QString words = MoneyInWords(std::fabs(total));
        TotalFundCnCalcFld->SetValue(total < 0 ? QStringLiteral("负") + words : words);
    };
}

// Returns only fragments that each begin with " and ", for ApplyWhere to place. params may be null
// when only the text is wanted. E.g. BillId 5 plus a start date gives " and m.Id=:BillId and
// m.BizDate >= :BizDate1" with two parameters.
QString TSettleSet::ConditionText(TDBParameters* params) const
{
    QString text;
    TDBParameters p;
    if (!m_where->BillIdFld->IsNull()) {
        text += QStringLiteral(" and m.Id=:BillId");
        p.append({QStringLiteral("BillId"), m_where->BillIdFld->AsInteger()});
    }
    if (!m_where->BizDate1Fld->IsNull()) {
        text += QStringLiteral(" and m.BizDate >= :BizDate1");
        p.append({QStringLiteral("BizDate1"), DateParam(m_where->BizDate1Fld->AsDate())});
    }
    // The last day is part of the period on both sides.
    if (!m_where->BizDate2Fld->IsNull()) {
        text += QStringLiteral(" and m.BizDate <= :BizDate2");
        p.append({QStringLiteral("BizDate2"), DateParam(m_where->BizDate2Fld->AsDate())});
    }
    if (params)
        *params = p;
    return text;
}

int TSettleSet::OpenWhere()
{
    // Pending filter edits are posted first so that ConditionText reads them.
    m_where->PostEdits();
    TDBParameters params;
    const QString cond = ConditionText(&params);
    // %where is not a numbered marker, so arg leaves it for ApplyWhere to replace with cond. The
    // partner id is the ClientId column on both sides and is re-exposed under PartnerIdName, e.g.
    // as SupplierId for payments. Rows are ordered by date, then by Id.
    return Open(TCustomWhere::ApplyWhere(QStringLiteral("select m.*, m.ClientId as %2, c.Name as %3, b.Name as BankName, e.Name as HandmanName  "
                                                        "from (((%1 m left join %4 c on c.Id=m.ClientId)  left join fn_bank b on "
                                                        "b.Id=m.BankId)  left join employee e on e.Id=m.HandmanId)  %where order by "
                                                        "m.BizDate, m.Id")
                                             .arg(m_side.Tables.Master, m_side.PartnerIdName, m_side.PartnerNameName, m_side.Partner),
                                         cond),
                params);
}

// ---- the lines being edited ----------------------------------------------------------------

TSettledlSet::TSettledlSet(const TSettleSide& side, QObject* owner) : TQdClientDataSet(owner), m_side(side)
{
    const bool r = side.IsReceipt;
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    // The settled bill's id column takes the side's name, e.g. SaleId or BuyId, as do the
    // descriptive columns after it.
    TradeIdFld = AddField(TFieldKind::Integer, side.TradeId, false, side.TradeId);
    TradeCodeFld = AddFieldDef(TFieldKind::WideString, side.TradeCode, 20, true, r ? QStringLiteral("销货单号") : QStringLiteral("采购单号"));
    TradeDateFld = AddField(TFieldKind::Date, side.TradeDate, true, r ? QStringLiteral("销货日期") : QStringLiteral("采购日期"));
    TradeTypeFld = AddFieldDef(TFieldKind::WideString, side.TradeTypeName, 20, true, QStringLiteral("类别"));
    TradeManFld = AddFieldDef(TFieldKind::WideString, side.TradeManName, 30, true, r ? QStringLiteral("业务员") : QStringLiteral("采购员"));
    BizhongNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BizhongName"), 30, false, QStringLiteral("币种"));
    ShldFundFld = AddField(TFieldKind::Currency, QStringLiteral("ShldFund"), true, QStringLiteral("总金额"));
    RecpFundFld = AddField(TFieldKind::Currency, QStringLiteral("RecpFund"), true, QStringLiteral("现结金额"));
    LineFundFld = AddField(TFieldKind::Currency, side.LineFund, true, QStringLiteral("本次结算"));
    dlDisFundFld = AddField(TFieldKind::Currency, QStringLiteral("dlDisFund"), true, r ? QStringLiteral("本次折让") : QStringLiteral("本次折扣"));
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    // Only the columns copied from the settled bill are read-only. The ids, trade id, settled
    // amount, discount and note stay writable.
    for (TField* f : {TradeCodeFld, TradeDateFld, TradeTypeFld, TradeManFld, BizhongNameFld, ShldFundFld, RecpFundFld})
        f->ReadOnly = true;
    CreateDataSet();
}

// ShldFund and RecpFund are copied as raw values so a null amount stays null in the record.
void TSettledlSet::ReadCommon(RSettledl& l) const
{
    l.dlId = dlIdFld->AsInteger();
    l.MastId = MastIdFld->AsInteger();
    l.BizhongName = BizhongNameFld->AsString();
    l.ShldFund = ShldFundFld->Value();
    l.RecpFund = RecpFundFld->Value();
    l.dlDisFund = dlDisFundFld->AsFloat();
    l.dlNote = dlNoteFld->AsString();
}

// Mirror of ReadCommon, writing the shared columns of the current row.
void TSettledlSet::WriteCommon(const RSettledl& l) const
{
    dlIdFld->SetValue(l.dlId);
    MastIdFld->SetValue(l.MastId);
    BizhongNameFld->SetValue(l.BizhongName);
    ShldFundFld->SetValue(l.ShldFund);
    RecpFundFld->SetValue(l.RecpFund);
    dlDisFundFld->SetValue(l.dlDisFund);
    dlNoteFld->SetValue(l.dlNote);
}

// Each row becomes one record: the shared columns go through ReadCommon, and the side columns go
// into the sales fields. SaleDate stays a QVariant, so an empty date stays null.
RReceiptdls TReceiptdlSet::AsDatas()
{
    return ReadAllLines<RReceiptdl>(m_ds, [this](RReceiptdl& l) {
        ReadCommon(l);
        l.SaleId = TradeIdFld->AsInteger();
        l.SaleCode = TradeCodeFld->AsString();
        l.SaleDate = TradeDateFld->Value();
        l.SaleType = TradeTypeFld->AsString();
        l.Saleman = TradeManFld->AsString();
        l.dlRecFund = LineFundFld->AsFloat();
    });
}

// Mirror of AsDatas: each line's shared fields go through WriteCommon, and its sales fields fill
// the side columns.
void TReceiptdlSet::SetAsDatas(const RReceiptdls& lines)
{
    WriteAllLines(m_ds, lines, [this](const RReceiptdl& l, int) {
        WriteCommon(l);
        TradeIdFld->SetValue(l.SaleId);
        TradeCodeFld->SetValue(l.SaleCode);
        TradeDateFld->SetValue(l.SaleDate);
        TradeTypeFld->SetValue(l.SaleType);
        TradeManFld->SetValue(l.Saleman);
        LineFundFld->SetValue(l.dlRecFund);
    });
}

// Same as TReceiptdlSet::AsDatas, with the side columns read into the purchase fields.
RPaymentdls TPaymentdlSet::AsDatas()
{
    return ReadAllLines<RPaymentdl>(m_ds, [this](RPaymentdl& l) {
        ReadCommon(l);
        l.BuyId = TradeIdFld->AsInteger();
        l.BuyCode = TradeCodeFld->AsString();
        l.BuyDate = TradeDateFld->Value();
        l.TypeName = TradeTypeFld->AsString();
        l.Buyman = TradeManFld->AsString();
        l.dlPayFund = LineFundFld->AsFloat();
    });
}

// Same as TReceiptdlSet::SetAsDatas, writing the purchase fields.
void TPaymentdlSet::SetAsDatas(const RPaymentdls& lines)
{
    WriteAllLines(m_ds, lines, [this](const RPaymentdl& l, int) {
        WriteCommon(l);
        TradeIdFld->SetValue(l.BuyId);
        TradeCodeFld->SetValue(l.BuyCode);
        TradeDateFld->SetValue(l.BuyDate);
        TradeTypeFld->SetValue(l.TypeName);
        TradeManFld->SetValue(l.Buyman);
        LineFundFld->SetValue(l.dlPayFund);
    });
}

// ---- the settlement history of one bill --------------------------------------------------

TSettleHistorySet::TSettleHistorySet(const TSettleSide& side, QObject* owner) : TQuerySet(owner), m_side(side)
{
    const bool r = side.IsReceipt;
    // History captions switch between receipt and payment wording on IsReceipt.
    RecdateFld = AddField(TFieldKind::Date, QStringLiteral("Recdate"), -1, true, r ? QStringLiteral("收款日期") : QStringLiteral("付款日期"));
    BillCodeFld = AddField(TFieldKind::WideString, QStringLiteral("BillCode"), 50, true, r ? QStringLiteral("收款单号") : QStringLiteral("付款单号"));
    RecbankFld = AddField(TFieldKind::WideString, QStringLiteral("Recbank"), 50, true, r ? QStringLiteral("收款账户") : QStringLiteral("付款账户"));
    RecfundFld = AddField(TFieldKind::Currency, QStringLiteral("Recfund"), -1, true, r ? QStringLiteral("收款金额") : QStringLiteral("付款金额"));
    DisfundFld = AddField(TFieldKind::Currency, QStringLiteral("Disfund"), -1, true, QStringLiteral("本次折让"));
    HandmanFld = AddField(TFieldKind::WideString, QStringLiteral("Handman"), 30, true, QStringLiteral("经手人"));
    BillTypeFld = AddField(TFieldKind::Integer, QStringLiteral("BillType"), -1, false, QStringLiteral("BillType"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), -1, false, QStringLiteral("BillId"));
}

// The query unites two row sources under one column list. The first is the settled bill's own cash
// part, present only when the bill has a RecpBankId; it is signed by its type's Sign and carries a
// zero discount. The second is every settlement line naming the bill, signed by its settlement's
// Sign. BillType tells the two apart: TradeKind for the first and BillKind for the second. order
// by 7, 1, 8 sorts by BillType, then date, then bill Id.
int TSettleHistorySet::OpenFor(int tradeBillId)
{
    const TSettleSide& s = m_side;
    const QString sql =
        QStringLiteral("select m.BizDate as Recdate, m.Code as BillCode, t.Sign*m.RecpFund1 as Recfund, k.Name as Recbank, 1.01*0 as Disfund, "
                       "e.Name as Handman, %1 as BillType, m.Id as BillId  from (((%3 m left join fn_bank k on k.Id=m.RecpBankId)  left join "
                       "employee e on e.Id=m.%4)  left join %5 t on t.Id=m.TypeId)  where (not (m.RecpBankId is null)) and m.Id=:TradeId "
                       "union all select m.BizDate, m.Code, m.Sign*d.%6, k.Name, m.Sign*d.dlDisFund, e.Name, %2, m.Id  from (((%7 d left "
                       "join %8 m on m.Id=d.MastId)  left join fn_bank k on k.Id=m.BankId)  left join employee e on e.Id=m.HandmanId)  "
                       "where d.%9=:TradeId2 order by 7, 1, 8")
            .arg(s.TradeKind)
            .arg(s.BillKind)
            .arg(s.Trade, s.TradeMan, s.TradeType, s.LineFund, s.Tables.Lines, s.Tables.Master, s.TradeId);
    // The same id is bound twice, once for each half of the union, under two names.
    return Open(sql, {{QStringLiteral("TradeId"), tradeBillId}, {QStringLiteral("TradeId2"), tradeBillId}});
}
