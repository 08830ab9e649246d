/*
 * Defines the condition record every sales query reads and the sales bill list that filters with
 * it. TSaleCondition adds the sales filter fields and points the shared partner and man fields at
 * the client and salesman ones, so the shared trade clause builder filters sales by client and
 * salesman. TSaleSet opens the sale table joined to its lookup tables. ListConditions builds its
 * filter clauses from the set's own TSaleCondition, and ConditionText and ConditionParams expose
 * those same clauses to other code. The amount-in-words column is filled on each field calculation
 * from ShldFund1.
 */
#include "SaleSet.h"

#include "bills/BillConditions.h"
#include "data/Helpers.h"
#include "bills/TradeQueries.h"

TSaleCondition::TSaleCondition(QObject* owner) : TTradeCondition(owner)
{
    BeginDateFld = AddField(TFieldKind::Date, QStringLiteral("BeginDate"), true, QStringLiteral("开始日期"));
    EndDateFld = AddField(TFieldKind::Date, QStringLiteral("EndDate"), true, QStringLiteral("截止日期"));
    ClientIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), true, QStringLiteral("ClientId"));
    ClientNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("ClientName"), 100, true, QStringLiteral("客户"));
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), true, QStringLiteral("HouseId"));
    HouseNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("HouseName"), 50, true, QStringLiteral("仓库"));
    SalemanIdFld = AddField(TFieldKind::Integer, QStringLiteral("SalemanId"), true, QStringLiteral("SalemanId"));
    SalemanNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("SalemanName"), 50, true, QStringLiteral("业务员"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), true, QStringLiteral("TypeId"));
    TypeNameFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("TypeName"), 50, true, QStringLiteral("类型"));
    DistCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("DistCode"), 50, true, QStringLiteral("区域"));
    WareClassIdFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareClassId"), 50, true, QStringLiteral("货品类别"));
    BillCodeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("BillCode"), 30, true, QStringLiteral("单号"));
    BillIdFld = AddField(TFieldKind::Integer, QStringLiteral("BillId"), true, QStringLiteral("BillId"));
    WareIdFld = AddField(TFieldKind::Integer, QStringLiteral("WareId"), true, QStringLiteral("WareId"));
    WareCodeXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareCodeX"), 30, true, QStringLiteral("货号"));
    WareLookIdXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareLookIdX"), 30, true, QStringLiteral("助查码"));
    WareNameXFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("WareNameX"), 50, true, QStringLiteral("品名"));
    xNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("xNote"), 50, true, QStringLiteral("备注"));
    TopFld = AddField(TFieldKind::Integer, QStringLiteral("Top"), true, QStringLiteral("Top"));
    OrderByDateDescFld = AddField(TFieldKind::Boolean, QStringLiteral("OrderByDateDesc"), true, QStringLiteral("OrderByDateDesc"));
    SalemancutIfFld = AddField(TFieldKind::Boolean, QStringLiteral("SalemancutIf"), true, QStringLiteral("SalemancutIf"));
    // The shared trade code reads PartnerId, PartnerName, ManId and ManName. Pointing them at the
    // client and salesman fields makes those clauses act on the sales columns, with no second set
    // of fields to keep in step.
    PartnerIdFld = ClientIdFld;
    PartnerNameFld = ClientNameFld;
    ManIdFld = SalemanIdFld;
    ManNameFld = SalemanNameFld;
    // The data set is created only after every field is added, so it carries all of them. Clear
    // then resets the record before any caller fills it.
    CreateDataSet();
    Clear();
}

// m_condition is made here once. Condition() hands out this same object, and OpenWhere and the
// condition text read it.
TSaleSet::TSaleSet(QObject* owner) : TQuerySet(owner), m_condition(new TSaleCondition(this))
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, true, QStringLiteral("编号"));
    CodeFld = AddField(TFieldKind::WideString, QStringLiteral("Code"), -1, true, QStringLiteral("单号"));
    BizDateFld = AddField(TFieldKind::Date, QStringLiteral("BizDate"), -1, true, QStringLiteral("日期"));
    HouseNameFld = AddField(TFieldKind::WideString, QStringLiteral("HouseName"), -1, true, QStringLiteral("仓库"));
    ClientNameFld = AddField(TFieldKind::WideString, QStringLiteral("ClientName"), -1, true, QStringLiteral("客户"));
    ClientLinkmanFld = AddField(TFieldKind::WideString, QStringLiteral("ClientLinkman"), -1, true, QStringLiteral("联系人"));
    ClientAddrFld = AddField(TFieldKind::WideString, QStringLiteral("ClientAddr"), -1, true, QStringLiteral("客户地址"));
    ClientTelFld = AddField(TFieldKind::WideString, QStringLiteral("ClientTel"), -1, true, QStringLiteral("客户电话"));
    ClientTaxIdFld = AddField(TFieldKind::WideString, QStringLiteral("ClientTaxId"), -1, true, QStringLiteral("客户税号"));
    SalemanNameFld = AddField(TFieldKind::WideString, QStringLiteral("SalemanName"), -1, true, QStringLiteral("业务员"));
    TypeNameFld = AddField(TFieldKind::WideString, QStringLiteral("TypeName"), -1, true, QStringLiteral("类别"));
    TaxRateFld = AddField(TFieldKind::Integer, QStringLiteral("TaxRate"), -1, true, QStringLiteral("税率(%)"));
    BizhongNameFld = AddField(TFieldKind::WideString, QStringLiteral("BizhongName"), -1, true, QStringLiteral("币种"));
    BizhongRateFld = AddField(TFieldKind::Float, QStringLiteral("BizhongRate"), -1, true, QStringLiteral("汇率"));
    ShldFundFld = AddField(TFieldKind::Currency, QStringLiteral("ShldFund"), -1, true, QStringLiteral("折后货款"));
    RecpFundFld = AddField(TFieldKind::Currency, QStringLiteral("RecpFund"), -1, true, QStringLiteral("现结金额"));
    RecpBankNameFld = AddField(TFieldKind::WideString, QStringLiteral("RecpBankName"), -1, true, QStringLiteral("现结账户"));
    BillmanFld = AddField(TFieldKind::WideString, QStringLiteral("Billman"), -1, true, QStringLiteral("制单人"));
    BillTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("BillTime"), -1, true, QStringLiteral("制单时间"));
    CheckmanFld = AddField(TFieldKind::WideString, QStringLiteral("Checkman"), -1, true, QStringLiteral("审核人"));
    CheckTimeFld = AddField(TFieldKind::DateTime, QStringLiteral("CheckTime"), -1, true, QStringLiteral("审核时间"));
    NoteFld = AddField(TFieldKind::WideString, QStringLiteral("Note"), -1, true, QStringLiteral("备注"));
    ShldFundCnFld = AddField(TFieldKind::WideString, QStringLiteral("ShldFundCn"), -1, true, QStringLiteral("金额(大写)"));
    // ShldFundCn has no column in the query. Being calculated, it gets its value only from
    // OnCalcFields below.
    ShldFundCnFld->Calculated = true;
    // The id columns from sale m.* are added with the flag false, unlike the named columns above,
    // and are kept for lookups by id.
    HouseIdFld = AddField(TFieldKind::Integer, QStringLiteral("HouseId"), -1, false, QStringLiteral("HouseId"));
    ClientIdFld = AddField(TFieldKind::Integer, QStringLiteral("ClientId"), -1, false, QStringLiteral("ClientId"));
    SalemanIdFld = AddField(TFieldKind::Integer, QStringLiteral("SalemanId"), -1, false, QStringLiteral("SalemanId"));
    TypeIdFld = AddField(TFieldKind::Integer, QStringLiteral("TypeId"), -1, false, QStringLiteral("TypeId"));
    BizhongIdFld = AddField(TFieldKind::Integer, QStringLiteral("BizhongId"), -1, false, QStringLiteral("BizhongId"));
    RecpBankIdFld = AddField(TFieldKind::Integer, QStringLiteral("RecpBankId"), -1, false, QStringLiteral("RecpBankId"));
    ShldFund1Fld = AddField(TFieldKind::Currency, QStringLiteral("ShldFund1"), -1, false, QStringLiteral("ShldFund1"));
    RecpFund1Fld = AddField(TFieldKind::Currency, QStringLiteral("RecpFund1"), -1, false, QStringLiteral("RecpFund1"));
    // Each field calculation spells out ShldFund1, not the displayed ShldFund, in words. The
    // lambda captures this, so it reads the fields of this very set.
    m_ds->OnCalcFields = [this](TDataSet&) { ShldFundCnFld->SetValue(MoneyInWords(ShldFund1Fld->AsFloat())); };
}

namespace {
// Builds the list's clause text and parameters using only the clauses named here: dates, client,
// warehouse, salesman, bill code and id, type, bill note and the ware texts. Condition fields
// outside this list, such as DistCode or WareClassId, do not narrow the bill list even when set.
TConditionText ListConditions(const TSaleCondition& c)
{
    return TradeConditions(SaleSide(), c,
                           {TTradeClause::BeginDate, TTradeClause::EndDate, TTradeClause::Partner, TTradeClause::House, TTradeClause::Man,
                            TTradeClause::BillCode, TTradeClause::BillId, TTradeClause::Type, TTradeClause::BillNote, TTradeClause::BillWareTexts});
}
} // namespace

// Text and parameters each come from a fresh call on the same condition, so their placeholders
// match as long as the condition does not change between the two calls.
QString TSaleSet::ConditionText() const { return ListConditions(*m_condition).Value(); }

TDBParameters TSaleSet::ConditionParams() const { return ListConditions(*m_condition).Params(); }

int TSaleSet::OpenWhere()
{
    // Pending edits in the condition record are posted first, so the clauses read the values just
    // entered.
    m_condition->PostEdits();
    // ApplyWhere puts the clauses in place of %where. Every lookup is a left join, so a bill whose
    // warehouse, client, salesman, currency, type or bank is missing still lists, with an empty
    // name. Rows are ordered by date, then by Id for bills of the same day.
    return Open(TCustomWhere::ApplyWhere(
        QStringLiteral("select m.*, h.Name as HouseName, u.Name as ClientName, u.Linkman as ClientLinkman, u.Tel as ClientTel, u.TaxId as "
                       "ClientTaxId, u.Addr as ClientAddr, e.Name as SalemanName, b.Name as BizhongName, t.Name as TypeName, k.Name as "
                       "RecpBankName  from ((((((sale m left join warehouse h on h.Id=m.HouseId) left join client u on u.Id=m.ClientId) left "
                       "join employee e on e.Id=m.SalemanId) left join bizhong b on b.Id=m.BizhongId) left join saletype t on "
                       "t.Id=m.TypeId) left join fn_bank k on k.Id=m.RecpBankId) %where order by m.Bizdate, m.Id "),
        ConditionText()),
        ConditionParams());
}
