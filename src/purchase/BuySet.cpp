/*
 * Builds the purchase bill list and the condition record that filters it. TBuyCondition adds its
 * filter fields, points the shared partner and man fields at its supplier and buyman fields, then
 * creates and clears its data set. TBuySet owns one condition. OpenWhere posts the condition's
 * pending edits, turns its values into clause text with parameters through the shared
 * trade-condition builder, and opens a joined select of buy rows with that text in place of
 * %where. A calculated field writes each row's discounted goods amount in words.
 */
#include "BuySet.h"

#include "bills/BillConditions.h"
#include "data/Helpers.h"
#include "bills/TradeQueries.h"

TBuyCondition::TBuyCondition(QObject* owner) : TTradeCondition(owner)
{
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("开始日期"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    SupplierIdFld = AddField(TFieldKind::Integer, QStringLiteral("SupplierId"), true, QStringLiteral("SupplierId"));
    SupplierNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SupplierName"), 100, true, QStringLiteral("供应商"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), true, QStringLiteral("HouseId"));
    HouseNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseName"), 50, true, QStringLiteral("仓库"));
    BuymanIdFld = AddField(TFieldKind::Integer, QStringLiteral("BuymanId"), true, QStringLiteral("BuymanId"));
    BuymanNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BuymanName"), 50, true, QStringLiteral("采购员"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), true, QStringLiteral("TypeId"));
    TypeNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("TypeName"), 50, true, QStringLiteral("类型"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    WareClassIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareClassId"), 50, true, QStringLiteral("货品类别"));
    WareIdFld = AddField(TFieldKind::Integer, QStringLiteral("WareId"), true, QStringLiteral("WareId"));
    WareCodeXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCodeX"), 30, true, QStringLiteral("货号"));
    WareLookIdXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookIdX"), 30, true, QStringLiteral("助查码"));
    WareNameXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareNameX"), 50, true, QStringLiteral("品名"));
    xNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("xNote"), 50, true, QStringLiteral("备注"));
    TopFld = AddField(TFieldKind::Integer, QStringLiteral("Top"), true, QStringLiteral("Top"));
    OrderByDateDescFld = AddField(TFieldKind::Boolean, QStringLiteral("OrderByDateDesc"), true, QStringLiteral("OrderByDateDesc"));
    // The shared trade-condition code reads PartnerIdFld, PartnerNameFld, ManIdFld and ManNameFld,
    // so these aliases make its partner and man clauses filter on the supplier and buyman fields.
    PartnerIdFld = SupplierIdFld;
    PartnerNameFld = SupplierNameFld;
    ManIdFld = BuymanIdFld;
    ManNameFld = BuymanNameFld;
    // Runs only after every field is added, so the data set is built with all of them; Clear needs
    // that data set to exist.
    CreateDataSet();
    Clear();
}

// The condition gets this set as its QObject owner, so it lives as long as the set, and
// Condition() always returns that one record.
TBuySet::TBuySet(QObject* owner) : TQuerySet(owner), m_condition(new TBuyCondition(this))
{
    // Each Name must match a column or alias the select in OpenWhere returns; HouseName,
    // SupplierName, BuymanName and the other names are aliases of joined tables.
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("ID"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), -1, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    HouseNameFld = AddField(TFieldKind::WideString, QStringLiteral("HouseName"), -1, true, QStringLiteral("仓库"));
    SupplierNameFld = AddField(TFieldKind::WideString, QStringLiteral("SupplierName"), -1, true, QStringLiteral("供应商"));
    BuymanNameFld = AddField(TFieldKind::WideString, QStringLiteral("BuymanName"), -1, true, QStringLiteral("采购员"));
    TypeNameFld = AddField(TFieldKind::WideString, QStringLiteral("TypeName"), -1, true, QStringLiteral("类别"));
    TaxRateFld = AddField(TFieldKind::Integer, QStringLiteral("TaxRate"), -1, true, QStringLiteral("税率(%)"));
    BizhongNameFld = AddField(TFieldKind::WideString, QStringLiteral("BizhongName"), -1, true, QStringLiteral("币种"));
    BizhongRateFld = AddField(TFieldKind::Float, QStringLiteral("BizhongRate"), -1, true, QStringLiteral("汇率"));
    ShldFundFld = AddField(TFieldKind::Currency, QStringLiteral("ShldFund"), -1, true, QStringLiteral("本币折后"));
    RecpFundFld = AddField(TFieldKind::Currency, QStringLiteral("RecpFund"), -1, true, QStringLiteral("本币现结"));
    RecpBankNameFld = AddField(TFieldKind::WideString, QStringLiteral("RecpBankName"), -1, true, QStringLiteral("现结账户"));
    BillmanFld = AddField(TFieldKind::WideString, QStringLiteral("Billman"), -1, true, QStringLiteral("制单人"));
    BillTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
    CheckmanFld = AddField(TFieldKind::WideString, QStringLiteral("Checkman"), -1, true, QStringLiteral("审核人"));
    CheckTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
    NoteFld = AddField(TFieldKind::WideString, QStringLiteral("Note"), -1, true, QStringLiteral("备注"));
    ShldFund1Fld = AddField(TFieldKind::Currency, QStringLiteral("ShldFund1"), -1, true, QStringLiteral("折后货款"));
    RecpFund1Fld = AddField(TFieldKind::Currency, QStringLiteral("RecpFund1"), -1, true, QStringLiteral("现结金额"));
    ShldFundCnFld = AddField(TFieldKind::WideString, QStringLiteral("ShldFundCn"), -1, true, QStringLiteral("金额(大写)"));
    // ShldFundCn is not a column of the select; marking it calculated lets the data set fill it
    // through OnCalcFields.
    ShldFundCnFld->Calculated = true;
    // The words come from ShldFund1, not from ShldFund. For each row the data set computes,
    // ShldFund1 is read as a float, passed to MoneyInWords, and the result is stored in
    // ShldFundCn.
    m_ds->OnCalcFields = [this](TDataSet&) { ShldFundCnFld->SetValue(MoneyInWords(ShldFund1Fld->AsFloat())); };
}

namespace {
// Builds the purchase-side clause text and parameters from exactly these clause kinds. Both
// ConditionText and ConditionParams call it, so the text and the parameter list come from the same
// clause list.
TConditionText ListConditions(const TBuyCondition& c)
{
    return TradeConditions(BuySide(), c,
                           {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::House, TTradeClause::Man,
                            TTradeClause::BillCode, TTradeClause::Type, TTradeClause::BillNote, TTradeClause::BillId, TTradeClause::BillWareTexts});
}
} // namespace

QString TBuySet::ConditionText() const { return ListConditions(*m_condition).Value(); }

TDBParameters TBuySet::ConditionParams() const { return ListConditions(*m_condition).Params(); }

int TBuySet::OpenWhere()
{
    // Pushes any edit still pending in the condition record into its fields first; without it, a
    // value still being edited would be left out of both the text and the parameters.
    m_condition->PostEdits();
    // ApplyWhere replaces %where with the condition text. The left joins keep a bill whose
    // warehouse, supplier, employee, currency, type or bank row is missing, giving a null name.
    // ClientId is also returned as SupplierId, rows come ordered by BizDate and then Id, and
    // Open's result is returned unchanged.
    return Open(TCustomWhere::ApplyWhere(
        QStringLiteral("select m.*, m.ClientId as SupplierId, h.Name as HouseName, u.Name as SupplierName, e.Name as BuymanName, b.Name as "
                       "BizhongName, t.Name as TypeName, k.Name as RecpBankName  from ((((((buy m left join warehouse h on h.Id=m.HouseId) "
                       "left join supplier u on u.Id=m.ClientId) left join employee e on e.Id=m.BuymanId) left join bizhong b on "
                       "b.Id=m.BizhongId) left join buytype t on t.Id=m.TypeId) left join fn_bank k on k.Id=m.RecpBankId) %where order by "
                       "m.Bizdate, m.Id "),
        ConditionText()),
        ConditionParams());
}
