/*
 * Describes the stock-count bill to the shared stock-bill template and edits its lines.
 * StockBillDef<RRegulate>() supplies the statements and column hooks that
 * TStockBill<RRegulate>::Load and Save call: LoadSizes and WriteSizes read and write the size
 * rows, and ReadLine and LineParams read and write the book and counted quantities. TRegulatedlSet
 * holds the lines being edited. Each post of a line recomputes its book quantity, difference and
 * amount, except while SetAsDatas is filling the set from stored lines.
 */
#include "RegulateBill.h"

#include "StockBillDef.h"
#include "WareQtyCalc.h"

namespace {
// The count's table set, used by the definition below and for new size-row ids.
const TBillTables& T = BillTables::Regulate;

// A count's size rows carry the book and counted quantities; an entry without a counted one is
// removed.
bool WriteSizes(const RRegulatedls& lines)
{
    // Each size entry is either deleted, updated in place or inserted.
    bool ok = true;
    for (const RRegulatedl& l : lines) {
        for (const RRegudlSize& s : l.Sizes) {
            // A size row is identified by its line's dlId together with the SizeId, not by its own
            // Id.
            const TDBParameters key{{QStringLiteral("BilldlId"), l.dlId}, {QStringLiteral("SizeId"), s.SizeId}};
            if (!s.ReguQty) {
                BillExec(QStringLiteral("delete from regulatedlsizes where BilldlId=:BilldlId and SizeId=:SizeId"), key);
                continue;
            }
            const TDBParameters values{{QStringLiteral("Qty"), s.Qty}, {QStringLiteral("BookQty"), s.BookQty}, {QStringLiteral("ReguQty"), *s.ReguQty}};
            int n = BillExec(QStringLiteral("update regulatedlsizes set Qty=:Qty, BookQty=:BookQty, ReguQty=:ReguQty where BilldlId=:BilldlId "
                                            "and SizeId=:SizeId"),
                             values + key);
            // No row updated means the line had no entry for this size yet, so one is inserted
            // with a fresh Id from the size table.
            if (n == 0)
                n = BillExec(QStringLiteral("insert into regulatedlsizes(Qty, BookQty, ReguQty, BilldlId, SizeId, Id)values(:Qty,:BookQty,"
                                            ":ReguQty,:BilldlId,:SizeId,:Id)"),
                             values + key + TDBParameters{{QStringLiteral("Id"), Database().NewId(T.Sizes)}});
            ok = n == 1;
        }
    }
    return ok;
}

// Returns every size row of the bill's lines, grouped by the line's dlId. Load hands each line its
// group, and a line with no sizes gets an empty vector.
QHash<int, QVector<RRegudlSize>> LoadSizes(int mastId)
{
    QHash<int, QVector<RRegudlSize>> sizes;
    // The filter on d.MastId drops size rows whose line is missing, since their joined MastId is
    // null. The order by z.Id keeps each line's entries in the order of their Ids.
    TQueryRows z = Database().Select(QStringLiteral("select z.Id, z.BilldlId, z.SizeId, z.Qty, z.BookQty, z.ReguQty from (regulatedlsizes z "
                                                    "left join regulatedl d on z.BilldlId=d.dlId)  where d.MastId=:MastId order by z.Id"),
                                     {{QStringLiteral("MastId"), mastId}});
    while (z.next()) {
        RRegudlSize s;
        s.Id = z.value(0).toInt();
        s.SizeId = z.value(2).toInt();
        s.Qty = z.value(3).toInt();
        s.BookQty = z.value(4).toInt();
        // A null counted quantity stays an empty optional, so saving the loaded bill again deletes
        // that entry.
        if (!z.value(5).isNull())
            s.ReguQty = z.value(5).toInt();
        sizes[z.value(1).toInt()].append(s);
    }
    return sizes;
}
} // namespace

template <>
const TStockBillDef<RRegulate>& StockBillDef<RRegulate>()
{
    // Built once, on the first call, and shared by every Load and Save of a count.
    static const TStockBillDef<RRegulate> def{
        .T = T,
        .Select = QStringLiteral("select m.*, h.Name as HouseName, e.Name as HandmanName from ((regulate m left join warehouse h on "
                                 "h.Id=m.HouseId) left join employee e on e.Id=m.HandmanId) where m.Id=:Id"),
        .InsertHeader = QStringLiteral("insert into regulate(Code,BizDate,HouseId,HandmanId, Fund, Billman, BillTime, [Note], Id)values("
                                       ":Code,:BizDate,:HouseId,:HandmanId, :Fund, :Billman, :BillTime, :Note, :Id)"),
        .UpdateHeader = QStringLiteral("update regulate set BizDate=:BizDate,HouseId=:HouseId,HandmanId=:HandmanId,Fund=:Fund, [Note]=:Note "
                                       "where Id=:Id and Billman=:Billman and CheckTime is null"),
        .InsertLine = QStringLiteral("insert into regulatedl(MastId, WareId, Color, [Size], BookQty, ReguQty, Qty, Price, Fund, dlNote, "
                                     "dlHouseId, dlBizDate, dlId)values(:MastId,:WareId,:Color,:Size,:BookQty,:ReguQty, :Qty,:Price,:Fund,"
                                     ":dlNote,:dlHouseId,:dlBizDate,:dlId)"),
        .UpdateLine = QStringLiteral("update regulatedl set MastId=:MastId, WareId=:WareId, Color=:Color, [Size]=:Size, BookQty=:BookQty, "
                                     "ReguQty=:ReguQty, Qty=:Qty, Price=:Price, Fund=:Fund, dlNote=:dlNote, dlHouseId=:dlHouseId, "
                                     "dlBizDate=:dlBizDate where dlId=:dlId"),
        .ReadHeader =
            [](const TQueryRows& q, RRegulate& b) {
                b.HouseId = q.value(QStringLiteral("HouseId")).toInt();
                b.HouseName = q.value(QStringLiteral("HouseName")).toString();
                b.Fund = q.value(QStringLiteral("Fund")).toDouble();
            },
        .HeaderParams =
            [](const RRegulate& b) {
                return TDBParameters{{QStringLiteral("HouseId"), IdParam(b.HouseId)}, {QStringLiteral("Fund"), b.Fund}};
            },
        .ReadLine =
            [](const TQueryRows& d, RRegulatedl& l) {
                l.BookQty = d.value(QStringLiteral("BookQty")).toDouble();
                // BookQty and ReguQty are the count's own line columns. Qty, Price and Fund come
                // through the shared TradeLines::ReadStored.
                l.ReguQty = d.value(QStringLiteral("ReguQty")).toDouble();
            },
        // A line carries its bill's warehouse and date (see the goods index of the lines).
        .LineParams =
            [](const RRegulate& b, const RRegulatedl& l) {
                return TDBParameters{{QStringLiteral("BookQty"), l.BookQty},
                                     {QStringLiteral("ReguQty"), l.ReguQty},
                                     {QStringLiteral("dlHouseId"), IdParam(b.HouseId)},
                                     {QStringLiteral("dlBizDate"), DateParam(b.BizDate)}};
            },
        .LoadSizes = LoadSizes,
        .WriteSizes = WriteSizes,
    };
    return def;
}

// Compiles the template's members here, matching the extern template declaration in the header.
template class TStockBill<RRegulate>;

// ---- TRegulatedlSet ------------------------------------------------------------------------

TRegulatedlSet::TRegulatedlSet(QObject* owner) : TStoredDlSet(owner), m_qty(new TWareQtyCalc(this))
{
    dlIdFld = AddField(TFieldKind::Integer, QStringLiteral("dlId"), false, QStringLiteral("dlId"));
    MastIdFld = AddField(TFieldKind::Integer, QStringLiteral("MastId"), false, QStringLiteral("MastId"));
    // Adds the goods columns through the shared helper.
    Ware.Declare(*this, 50, 100, 250, 50, 50, 30);
    ColorFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Color"), 10, true, QStringLiteral("颜色"));
    SizeFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("Size"), 10, true, QStringLiteral("尺码"));
    BookQtyFld = AddField(TFieldKind::Float, QStringLiteral("BookQty"), true, QStringLiteral("账面数量"));
    ReguQtyFld = AddField(TFieldKind::Float, QStringLiteral("ReguQty"), true, QStringLiteral("盘点数量"));
    QtyFld = AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("损溢数量"));
    PriceFld = AddField(TFieldKind::Float, QStringLiteral("Price"), true, QStringLiteral("单价"));
    FundFld = AddField(TFieldKind::Float, QStringLiteral("Fund"), true, QStringLiteral("金额"));
    FundFld->DisplayFormat = QStringLiteral("0.00");
    dlNoteFld = AddFieldDef(TFieldKind::WideString, QStringLiteral("dlNote"), 50, true, QStringLiteral("备注"));
    SizeKeyFld = AddField(TFieldKind::Integer, QStringLiteral("SizeKey"), false, QStringLiteral("SizeKey"));
    // These three are derived by Recalculate, so the user enters only the counted quantity and the
    // price.
    BookQtyFld->ReadOnly = QtyFld->ReadOnly = FundFld->ReadOnly = true;
    CreateDataSet();
    // Every post recomputes the line. m_loading suppresses this while SetAsDatas writes stored
    // lines, which keep their saved figures.
    m_ds->BeforePost = [this](TDataSet&) {
        if (!m_loading)
            Recalculate();
    };
}

TRegulatedlSet::~TRegulatedlSet() = default;

void TRegulatedlSet::Recalculate()
{
    // The whole history up to the bill date, re-read at every post.
    const int wareId = Ware.WareId->AsInteger();
    // Without both a warehouse and a goods item, the book quantity already in the field is kept
    // and only the difference and amount are recomputed.
    if (HouseId > 0 && wareId > 0) {
        m_qty->LoadQty(wareId, BizDate, BillId);
        BookQtyFld->SetValue(m_qty->QtyOf(HouseId, ColorFld->AsString(), SizeFld->AsString()));
    }
    // For example, a count of 12 against a book of 15 gives -3, a loss, and the amount is
    // RoundMoney(-3 × price).
    double qty = ReguQtyFld->AsFloat() - BookQtyFld->AsFloat();
    if (qty != 0)
        qty = RoundQty(qty);
    QtyFld->SetValue(qty);
    if (!PriceFld->IsNull())
        PriceFld->SetValue(RoundPrice(PriceFld->AsFloat()));
    FundFld->SetValue(RoundMoney(qty * PriceFld->AsFloat()));
}

RRegulatedls TRegulatedlSet::AsDatas()
{
    // The shared stored columns are read first by ReadStored, then the count's own two quantities.
    return ReadAllLines<RRegulatedl>(m_ds, [this](RRegulatedl& l) {
        ReadStored(l);
        l.BookQty = BookQtyFld->AsFloat();
        l.ReguQty = ReguQtyFld->AsFloat();
    });
}

void TRegulatedlSet::SetAsDatas(const RRegulatedls& lines)
{
    // Drops the size entries held by the set before the new lines are written.
    m_sizes.clear();
    // Stored lines keep their figures: a line is recomputed only when it is posted again.
    m_loading = true;
    // The flag is reset on both paths, so an exception while writing does not leave later posts
    // unrecalculated.
    try {
        WriteAllLines(m_ds, lines, [this](const RRegulatedl& l, int) {
            BookQtyFld->SetValue(l.BookQty);
            ReguQtyFld->SetValue(l.ReguQty);
            WriteStored(l);
        });
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}
