/*
 * Sets up the two stock-bill finders on top of the shared trade finder. Each constructor passes a
 * factory that creates the bill set under the given owner, sets its starting column widths and
 * returns a list description with its condition boxes and a Fill callback. Fill clears the set's
 * condition record and copies into it only the boxes that hold something, so an empty box leaves
 * its field cleared. The transfer finder adds an out and an in warehouse box and the count finder
 * adds one warehouse box; both then get the common kTail boxes. Bills() casts the finder's list
 * set back to its concrete type.
 */
#include "ui/inventory/StockFinderFrm.h"

#include "data/DataSet.h"
#include "inventory/StockBillSets.h"
#include "ui/core/Mall.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"

#include <QHash>

namespace {
// Only an id above 0 is copied. A null box, no selection, or an id of 0 or less leaves the field
// as the condition's Clear left it.
void SetId(TField* f, const TqdRecordCombo* box)
{
    if (box && box->SelectedId().toInt() > 0)
        f->SetValue(box->SelectedId().toInt());
}

// The text is trimmed before both the test and the copy, so " A12 " is stored as "A12" and a box
// holding only spaces sets nothing.
void SetText(TField* f, const TqdEdit* box)
{
    if (box && !box->text().trimmed().isEmpty())
        f->SetValue(box->text().trimmed());
}

// The boxes both kinds of bill have: dates, handler, number, goods texts and note.
template <class Condition>
void FillShared(const TTradeConditionBoxes& b, Condition& c)
{
    // Each bound is set only when its date is valid, so an invalid date leaves that end of the
    // range unset.
    if (b.BeginDate()->AsDate().isValid())
        c.BeginDateFld->SetValue(b.BeginDate()->AsDate());
    if (b.EndDate()->AsDate().isValid())
        c.EndDateFld->SetValue(b.EndDate()->AsDate());
    SetId(c.HandmanIdFld, b.Combo(TCondBox::Man));
    SetText(c.BillCodeFld, b.TextBox(TCondBox::BillCode));
    SetText(c.WareCodeFld, b.TextBox(TCondBox::WareCode));
    SetText(c.WareLookIdFld, b.TextBox(TCondBox::WareLookId));
    SetText(c.WareNameFld, b.TextBox(TCondBox::WareName));
    SetText(c.NoteXFld, b.TextBox(TCondBox::Note));
}

// The two sides are function statics, built once on the first call, so the returned reference
// stays valid. Any kind other than BillKind::Move gets the count side.
const TTradeWinSide& StockSide(int billKind)
{
    static const TTradeWinSide move{BillKind::Move, THolderKind::Supplier, TChoiceKind::BuyType, QString(), QStringLiteral("经手人")};
    static const TTradeWinSide count{BillKind::Regulate, THolderKind::Supplier, TChoiceKind::BuyType, QString(), QStringLiteral("经手人")};
    return billKind == BillKind::Move ? move : count;
}

// The bill lists start at widths that show every column at 1280 pixels (a saved layout still
// decides); the rest get the query windows' usual widths.
void StartWidths(TDataSet* ds)
{
    // Fields whose names are not in this table keep the widths they already had.
    const QHash<QString, int> widths{{QStringLiteral("Id"), 6},           {QStringLiteral("Code"), 12},         {QStringLiteral("InHouseName"), 10},
                                     {QStringLiteral("OutHouseName"), 10}, {QStringLiteral("HouseName"), 10},    {QStringLiteral("HandmanName"), 8},
                                     {QStringLiteral("Billman"), 8},       {QStringLiteral("Checkman"), 8},      {QStringLiteral("Fund"), 10},
                                     {QStringLiteral("Note"), 16}};
    for (TField* f : ds->Fields())
        if (widths.contains(f->FieldName()))
            f->DisplayWidth = widths.value(f->FieldName());
}

// These boxes follow each finder's own warehouse boxes. Only the goods-name box carries its own
// label, "品名"; the others pass an empty one.
const QList<TCondBoxDef> kTail{{TCondBox::Man, {}},      {TCondBox::Dates, {}},    {TCondBox::BillCode, {}},
                               {TCondBox::WareCode, {}}, {TCondBox::WareLookId, {}}, {TCondBox::WareName, QStringLiteral("品名")},
                               {TCondBox::Note, {}}};
} // namespace

TMoveFinderFrm::TMoveFinderFrm(QWidget* parent)
    : TTradeFinderFrm(QStringLiteral("MoveFinderFrm"), QStringLiteral("调拨查找"), StockSide(BillKind::Move), StockGrids::MoveFinder,
                      [](QObject* owner) {
                          auto* s = new TMoveSet(owner);
                          StartWidths(s->DataSet());
                          // The opener lambda captures the set pointer and runs its OpenWhere when
                          // the finder asks for the list.
                          TFinderList l{s, nullptr, s->IdFld, [s] { return s->OpenWhere(); }, {}, {}};
                          l.Boxes = QList<TCondBoxDef>{{TCondBox::House, QStringLiteral("调出仓")}, {TCondBox::House2, QStringLiteral("调入仓")}} + kTail;
                          l.Fill = [s](const TTradeConditionBoxes& b) {
                              TMoveCondition& c = *s->Condition();
                              // The condition record is reused from one search to the next.
                              // Without this Clear, a box emptied since the last search would keep
                              // its old value.
                              c.Clear();
                              SetId(c.OutHouseIdFld, b.Combo(TCondBox::House));
                              SetId(c.InHouseIdFld, b.Combo(TCondBox::House2));
                              FillShared(b, c);
                          };
                          return l;
                      },
                      parent)
{
}

// The cast relies on the list set being the TMoveSet that the constructor's factory creates; the
// same holds for the count finder below.
TMoveSet* TMoveFinderFrm::Bills() const { return static_cast<TMoveSet*>(ListSet()); }

TRegulateFinderFrm::TRegulateFinderFrm(QWidget* parent)
    : TTradeFinderFrm(QStringLiteral("RegulateFinderFrm"), QStringLiteral("盘点查找"), StockSide(BillKind::Regulate),
                      StockGrids::RegulateFinder,
                      [](QObject* owner) {
                          auto* s = new TRegulateSet(owner);
                          StartWidths(s->DataSet());
                          TFinderList l{s, nullptr, s->IdFld, [s] { return s->OpenWhere(); }, {}, {}};
                          l.Boxes = QList<TCondBoxDef>{{TCondBox::House, {}}} + kTail;
                          l.Fill = [s](const TTradeConditionBoxes& b) {
                              TReguCondition& c = *s->Condition();
                              c.Clear();
                              SetId(c.HouseIdFld, b.Combo(TCondBox::House));
                              FillShared(b, c);
                          };
                          return l;
                      },
                      parent)
{
}

TRegulateSet* TRegulateFinderFrm::Bills() const { return static_cast<TRegulateSet*>(ListSet()); }
