/*
 * Provides the search dialog over trade bills and the condition boxes it and other windows use.
 * TTradeConditionBoxes builds labelled inputs into a grid from a list of box kinds and keeps them
 * by kind. It copies their values into a TTradeCondition with Fill and back with Show; Reset
 * empties them. TTradeFinderFrm puts those boxes above a result grid: Search fills the list's
 * condition (or calls the list's own Fill) and opens the list, and accepting takes the current
 * row's id. Execute runs the dialog through TradeFinderRunner, a replaceable static function that
 * by default calls TADlgFrm::Execute. TidyColumnWidths and ConditionButtons are helpers for such
 * windows.
 */
#include "TradeFinderFrm.h"

#include "bills/TradeQueries.h"
#include "data/Helpers.h"
#include "masterdata/MasterConsts.h"
#include "ui/core/ErrorDisplay.h"
#include "ui/core/QdControls.h"
#include "ui/masterdata/PickWidgets.h"
#include "ui/reports/QdDBGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- condition boxes

TTradeConditionBoxes::TTradeConditionBoxes(const TTradeWinSide& side, QWidget* parent)
    : QObject(parent), m_side(side), m_parent(parent)
{
}

// Used when a box definition has an empty label; only the partner and man labels depend on the
// side.
QString TTradeConditionBoxes::DefaultLabel(TCondBox kind) const
{
    switch (kind) {
    case TCondBox::Dates:
        return QStringLiteral("时间段");
    case TCondBox::BeginDate:
        return QStringLiteral("起始日期");
    case TCondBox::EndDate:
        return QStringLiteral("截止日期");
    case TCondBox::Partner:
        return m_side.PartnerLabel;
    case TCondBox::House:
        return QStringLiteral("仓库");
    case TCondBox::House2:
        return QStringLiteral("调入仓");
    case TCondBox::Man:
        return m_side.ManLabel;
    case TCondBox::Type:
        return QStringLiteral("类型");
    case TCondBox::District:
        return QStringLiteral("区域");
    case TCondBox::WareClass:
        return QStringLiteral("货品类别");
    case TCondBox::Ware:
        return QStringLiteral("货物");
    case TCondBox::WareCode:
        return QStringLiteral("货号");
    case TCondBox::WareLookId:
        return QStringLiteral("助查码");
    case TCondBox::WareName:
        return WareLabels().Name; // the operator's own name for it (setting 10)
    case TCondBox::BillCode:
        return QStringLiteral("单号");
    case TCondBox::Note:
        return QStringLiteral("备注");
    }
    // Reached only for a value outside the listed kinds.
    return QString();
}

QWidget* TTradeConditionBoxes::Make(TCondBox kind)
{
    // Each picker starts on a null date, and its editor is widened to the width of "0000-00-000"
    // plus 36 pixels.
    auto datePicker = [this] {
        auto* p = new TqdDateTimePicker(m_parent, true);
        p->SetAsDate(QDate()); // unticked: no limit
        p->Editor()->setMinimumWidth(p->Editor()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) + 36);
        return p;
    };
    switch (kind) {
    // Both pickers of the range go into one cell and are stored in m_begin and m_end. BeginDate
    // and EndDate store into the same members, so the pickers made last are the ones Fill, Show
    // and Reset use.
    case TCondBox::Dates: {
        auto* box = new QWidget(m_parent);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        m_begin = datePicker();
        m_end = datePicker();
        row->addWidget(m_begin, 1);
        row->addWidget(new QLabel(QStringLiteral("至"), box));
        row->addWidget(m_end, 1);
        return box;
    }
    case TCondBox::BeginDate:
        return m_begin = datePicker();
    case TCondBox::EndDate:
        return m_end = datePicker();
    case TCondBox::Partner:
        return new TqdRecordEdit(m_side.PartnerKind, m_parent);
    case TCondBox::District:
        return new TqdRecordEdit(THolderKind::District, m_parent);
    case TCondBox::WareClass:
        return new TqdRecordEdit(THolderKind::WareCata, m_parent);
    case TCondBox::Ware:
        return new TqdRecordEdit(THolderKind::Ware, m_parent);
    case TCondBox::House:
    // Both house kinds make a house combo, but Fill and Show read only the House one.
    case TCondBox::House2:
        return new TqdRecordCombo(TChoiceKind::House, m_parent);
    case TCondBox::Man:
        return new TqdRecordCombo(TChoiceKind::Employee, m_parent);
    case TCondBox::Type:
        return new TqdRecordCombo(m_side.TypeKind, m_parent);
    // The text kinds (WareCode, WareLookId, WareName, BillCode, Note) and any other kind get a
    // plain edit, which TextBox finds later.
    default:
        return new TqdEdit(m_parent);
    }
}

void TTradeConditionBoxes::Build(QGridLayout* grid, const QList<TCondBoxDef>& boxes, int columns)
{
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int at = 0;
    for (const TCondBoxDef& box : boxes) {
        QWidget* w = Make(box.Kind);
        if (box.Kind != TCondBox::Dates)
            w->setMinimumWidth(w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
        m_widgets.insert(box.Kind, w);
        // Boxes fill the grid row by row, and each one takes a label column and an input column.
        // With 3 columns, box 4 goes to row 1 with its label in column 2 and its input in column
        // 3.
        const int row = at / columns, col = (at % columns) * 2;
        auto* label = new QLabel(box.Label.isEmpty() ? DefaultLabel(box.Kind) : box.Label, m_parent);
        label->setBuddy(w);
        grid->addWidget(label, row, col, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, row, col + 1);
        grid->setColumnStretch(col + 1, 1);
        ++at;
    }
    // Resetting after the build fills the combos and leaves every box empty.
    Reset();
}

// qobject_cast gives null when the kind was not built or holds another widget type, and callers
// then skip that box.
TqdRecordEdit* TTradeConditionBoxes::RecordEdit(TCondBox kind) const { return qobject_cast<TqdRecordEdit*>(m_widgets.value(kind)); }
TqdRecordCombo* TTradeConditionBoxes::Combo(TCondBox kind) const { return qobject_cast<TqdRecordCombo*>(m_widgets.value(kind)); }
TqdEdit* TTradeConditionBoxes::TextBox(TCondBox kind) const { return qobject_cast<TqdEdit*>(m_widgets.value(kind)); }

void TTradeConditionBoxes::SetRecord(TCondBox kind, const QVariantMap& values)
{
    // Kinds that are not record edits are ignored.
    if (TqdRecordEdit* e = RecordEdit(kind))
        e->SetValues(values);
}

void TTradeConditionBoxes::Reset()
{
    for (QWidget* w : std::as_const(m_widgets)) {
        // Combos are refilled with Fill(false), record edits cleared and text boxes emptied. The
        // dates go back to null, which means no limit.
        if (auto* c = qobject_cast<TqdRecordCombo*>(w))
            c->Fill(false);
        else if (auto* e = qobject_cast<TqdRecordEdit*>(w))
            e->Clear();
        else if (auto* t = qobject_cast<TqdEdit*>(w))
            t->clear();
    }
    if (m_begin)
        m_begin->SetAsDate(QDate());
    if (m_end)
        m_end->SetAsDate(QDate());
}

namespace {
// An id box's value for a condition: ids of 0 and below are no condition.
void SetId(TField* id, TField* name, const QVariant& value, const QString& text)
{
    // A missing id field, a null value or an id of 0 or below adds no condition. The name is
    // written only together with a valid id.
    if (!id)
        return;
    if (value.isNull() || value.toInt() <= 0)
        return;
    id->SetValue(value.toInt());
    if (name)
        name->SetValue(text);
}

void SetText(TField* f, const QString& text)
{
    // Text is trimmed and blank text adds no condition, so "  A12 " becomes "A12" and "   " is
    // skipped.
    if (f && !text.trimmed().isEmpty())
        f->SetValue(text.trimmed());
}
} // namespace

void TTradeConditionBoxes::Fill(TTradeCondition& c) const
{
    // The condition is cleared first, so nothing from an earlier search stays in it.
    c.Clear();
    // An unticked picker gives a null date and leaves that end of the range open.
    if (m_begin && m_begin->AsDate().isValid())
        c.BeginDateFld->SetValue(m_begin->AsDate());
    if (m_end && m_end->AsDate().isValid())
        c.EndDateFld->SetValue(m_end->AsDate());
    if (TqdRecordEdit* e = RecordEdit(TCondBox::Partner))
        SetId(c.PartnerIdFld, c.PartnerNameFld, e->Id(), e->Text());
    if (TqdRecordCombo* b = Combo(TCondBox::House))
        SetId(c.HouseIdFld, c.HouseNameFld, b->SelectedId(), b->SelectedName());
    if (TqdRecordCombo* b = Combo(TCondBox::Man))
        SetId(c.ManIdFld, c.ManNameFld, b->SelectedId(), b->SelectedName());
    if (TqdRecordCombo* b = Combo(TCondBox::Type))
        SetId(c.TypeIdFld, c.TypeNameFld, b->SelectedId(), b->SelectedName());
    if (TqdRecordEdit* e = RecordEdit(TCondBox::Ware))
        SetId(c.WareIdFld, nullptr, e->Id(), e->Text());
    // The trees narrow by the path code of the chosen node.
    if (TqdRecordEdit* e = RecordEdit(TCondBox::WareClass); e && !e->IsEmpty())
        SetText(c.WareClassIdFld, e->Holder().HeldCode());
    if (TqdRecordEdit* e = RecordEdit(TCondBox::District); e && !e->IsEmpty())
        SetText(c.DistCodeFld, e->Holder().HeldCode());
    // Each text box is paired with its condition field; Show uses the same pairs in the other
    // direction.
    const QList<QPair<TCondBox, TField*>> texts{
        {TCondBox::WareCode, c.WareCodeXFld}, {TCondBox::WareLookId, c.WareLookIdXFld}, {TCondBox::WareName, c.WareNameXFld},
        {TCondBox::BillCode, c.BillCodeFld},  {TCondBox::Note, c.xNoteFld},
    };
    for (const auto& [kind, field] : texts)
        if (TqdEdit* t = TextBox(kind))
            SetText(field, t->text());
}

void TTradeConditionBoxes::Show(const TTradeCondition& c)
{
    // Show is the inverse of Fill: the boxes are reset, then only the set condition values are
    // written back.
    Reset();
    if (m_begin)
        m_begin->SetAsDate(c.BeginDateFld->AsDate());
    if (m_end)
        m_end->SetAsDate(c.EndDateFld->AsDate());
    auto record = [this](TCondBox kind, TField* id, TField* name) {
        // The record edit receives an Id and a Name; the name is empty when there is no name
        // field, as for the ware.
        if (id && id->AsInteger() > 0)
            SetRecord(kind, {{QStringLiteral("Id"), id->AsInteger()}, {QStringLiteral("Name"), name ? name->AsString() : QString()}});
    };
    record(TCondBox::Partner, c.PartnerIdFld, c.PartnerNameFld);
    record(TCondBox::Ware, c.WareIdFld, nullptr);
    auto combo = [this](TCondBox kind, TField* id) {
        // A combo selects only a positive id, so an empty condition leaves the filled combo as
        // Reset left it.
        if (TqdRecordCombo* b = Combo(kind); b && id && id->AsInteger() > 0)
            b->SelectById(id->AsInteger());
    };
    combo(TCondBox::House, c.HouseIdFld);
    combo(TCondBox::Man, c.ManIdFld);
    combo(TCondBox::Type, c.TypeIdFld);
    const QList<QPair<TCondBox, TField*>> texts{
        {TCondBox::WareCode, c.WareCodeXFld}, {TCondBox::WareLookId, c.WareLookIdXFld}, {TCondBox::WareName, c.WareNameXFld},
        {TCondBox::BillCode, c.BillCodeFld},  {TCondBox::Note, c.xNoteFld},
    };
    for (const auto& [kind, field] : texts)
        if (TqdEdit* t = TextBox(kind); t && field)
            t->setText(field->AsString());
}

// ---------------------------------------------------------------- finder

void TidyColumnWidths(TDataSet* ds)
{
    // Only widths above 30 are changed: dates become 10, date-times 18 and numbers 10. Other
    // fields become their size capped at 16, or 14 when they have no size. Example: a text field
    // of size 40 and width 40 becomes 16; a width of 25 is kept.
    constexpr int kQueryDefault = 30;
    for (TField* f : ds->Fields()) {
        if (f->DisplayWidth <= kQueryDefault)
            continue;
        switch (f->Kind()) {
        case TFieldKind::Date:
            f->DisplayWidth = 10;
            break;
        case TFieldKind::DateTime:
            f->DisplayWidth = 18;
            break;
        case TFieldKind::Integer:
        case TFieldKind::Float:
        case TFieldKind::Currency:
            f->DisplayWidth = 10;
            break;
        default:
            f->DisplayWidth = f->Size > 0 ? std::min(f->Size, 16) : 14;
            break;
        }
    }
}

std::function<bool(TTradeFinderFrm&)>& TradeFinderRunner()
{
    // The function is static and returned by reference, so assigning to it changes how every later
    // Execute shows the dialog.
    static std::function<bool(TTradeFinderFrm&)> runner = [](TTradeFinderFrm& f) { return f.TADlgFrm::Execute(); };
    return runner;
}

TTradeFinderFrm::TTradeFinderFrm(const QString& name, const QString& caption, const TTradeWinSide& side, int gridNo,
                                 std::function<TFinderList(QObject* owner)> makeList, QWidget* parent)
    : TADlgFrm(name, parent), m_list(makeList(this))
{
    setWindowTitle(caption);
    resize(860, 560);

    auto* top = new QHBoxLayout;
    auto* conditions = new QGridLayout;
    m_boxes = new TTradeConditionBoxes(side, this);
    const QList<TCondBoxDef> tradeBoxes{{TCondBox::Partner, {}},
                                        {TCondBox::House, {}},
                                        {TCondBox::Dates, {}},
                                        {TCondBox::WareCode, {}},
                                        {TCondBox::WareLookId, {}},
                                        {TCondBox::WareName, QStringLiteral("品名")},
                                        {TCondBox::BillCode, {}},
                                        {TCondBox::Man, {}},
                                        {TCondBox::Type, {}},
                                        {TCondBox::Note, {}}};
    // The list's own boxes take precedence. Otherwise the ten trade boxes are laid out three per
    // row, giving four rows.
    m_boxes->Build(conditions, m_list.Boxes.isEmpty() ? tradeBoxes : m_list.Boxes, 3);
    top->addLayout(conditions, 1);
    auto* buttons = new QVBoxLayout;
    m_search = new QPushButton(QStringLiteral("查询"), this);
    m_reset = new QPushButton(QStringLiteral("重置"), this);
    m_search->setAutoDefault(false);
    m_reset->setAutoDefault(false);
    buttons->addWidget(m_search);
    buttons->addWidget(m_reset);
    buttons->addStretch();
    top->addLayout(buttons);
    Body()->addLayout(top);

    m_grid = new TqdDBGrid(this);
    // The widths are narrowed before the grid is bound to the data set.
    TidyColumnWidths(m_list.Set->DataSet());
    m_grid->SetDataSet(m_list.Set->DataSet());
    m_grid->SetLayoutId(gridNo);
    Body()->addWidget(m_grid, 1);
    OkButton()->setText(QStringLiteral("打开(&O)"));

    connect(m_search, &QPushButton::clicked, this, [this] { RunGuarded([this] { Search(); }); });
    connect(m_reset, &QPushButton::clicked, this, [this] { ResetBoxes(); });
    // A double-click acts like OK and closes the dialog only when the current row has a positive
    // id.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (OnOk())
            accept();
    });

    // Opens on this month's bills.
    m_boxes->BeginDate()->SetAsDate(FirstDayOfMonth());
    // This first search runs directly, without RunGuarded, so an error here leaves the
    // constructor.
    Search();
}

TDataSet* TTradeFinderFrm::List() const { return m_list.Set->DataSet(); }

int TTradeFinderFrm::Search()
{
    // The list's own Fill callback replaces the standard copy from the boxes into its condition.
    if (m_list.Fill)
        m_list.Fill(*m_boxes);
    else
        m_boxes->Fill(*m_list.Condition);
    return m_list.Open();
}

void TTradeFinderFrm::ResetBoxes() { m_boxes->Reset(); }

int TTradeFinderFrm::CurrentId() const
{
    TDataSet* ds = List();
    // Returns 0 for a closed or empty list, so OnOk refuses.
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    return m_list.IdField->AsInteger();
}

QVector<int> TTradeFinderFrm::ResultIds() const
{
    QVector<int> ids;
    TDataSet* ds = List();
    if (!ds->Active())
        return ids;
    // Ids are read by column index for every row, without moving the current record.
    const int col = m_list.IdField->Index();
    for (int row = 0; row < ds->RecordCount(); ++row)
        ids.append(ds->ValueAt(row, col).toInt());
    return ids;
}

bool TTradeFinderFrm::OnOk()
{
    // Only a positive id counts as an opened bill.
    m_opened = CurrentId();
    return m_opened > 0;
}

bool TTradeFinderFrm::Execute()
{
    // The id is reset before the run, and again when the run reports no success, so a cancelled
    // dialog never returns an earlier bill. The result is true only when the dialog succeeded and
    // an id was taken.
    m_opened = 0;
    const bool opened = TradeFinderRunner()(*this);
    if (!opened)
        m_opened = 0;
    return opened && m_opened > 0;
}

// The run, reset and menu buttons are stacked from the top, with an 8-pixel top margin and a
// stretch below them. They are returned through the reference parameters and parented to owner,
// and the layout is left for the caller to place.
QVBoxLayout* ConditionButtons(QWidget* owner, const QString& runCaption, QPushButton*& run, QPushButton*& reset, QPushButton*& menu)
{
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    run = new QPushButton(runCaption, owner);
    reset = new QPushButton(QStringLiteral("重置"), owner);
    menu = new QPushButton(QStringLiteral("功能 ▼"), owner);
    for (QPushButton* b : {run, reset, menu})
        buttons->addWidget(b);
    buttons->addStretch();
    return buttons;
}
