/*
 * Turns master-data sets into lists of pick items for drop-downs, and holds the single record of
 * an edit box. Rows are copied out of each set's dataset into TPickItem values keyed by column
 * name, so the set can be destroyed right after reading. TRecordChoices keeps the items with a
 * current index and fires OnChanged only when that index really changes. TRecordHolder keeps one
 * row map and decides per kind which events a pick raises. Both map their kind to the list class
 * the generic picker opens.
 */
#include "PickControls.h"

#include "DictSets.h"
#include "PartnerSet.h"
#include "WareSet.h"

namespace {
// Every row of a set as items, in the set's order.
void ReadItems(TRecordSet& set, QVector<TPickItem>& items)
{
    // The set must have Id and Name columns, because both FieldByName results are dereferenced
    // without a check. Items are appended, so callers clear the vector first.
    TDataSet* ds = set.DataSet();
    const QList<TField*> fields = ds->Fields();
    const TField* id = ds->FieldByName(QStringLiteral("Id"));
    const TField* name = ds->FieldByName(QStringLiteral("Name"));
    for (int r = 0; r < ds->RecordCount(); ++r) {
        TPickItem item;
        item.Id = ds->ValueAt(r, id->Index()).toInt();
        item.Name = ds->ValueAt(r, name->Index()).toString();
        // Every column goes into Values, so a client item also carries DistCode and DistName.
        for (const TField* f : fields)
            item.Values.insert(f->FieldName(), ds->ValueAt(r, f->Index()));
        items.append(item);
    }
}

template <class TSet>
void ReadSet(QVector<TPickItem>& items)
{
    // The temporary set is opened with all rows and destroyed on return; the items keep copies of
    // its values.
    TSet set;
    set.OpenAll();
    ReadItems(set, items);
}
} // namespace

std::unique_ptr<TInfoList> CreateChoiceList(TChoiceKind kind)
{
    // BuyType, SaleType and Formula have no list class and give nullptr. The final return covers
    // an enum value outside the listed ones.
    switch (kind) {
    case TChoiceKind::House:
        return std::make_unique<THouseList>();
    case TChoiceKind::Employee:
        return std::make_unique<TEmployeeList>();
    case TChoiceKind::Supplier:
        return std::make_unique<TSupplierList>();
    case TChoiceKind::Client:
        return std::make_unique<TClientList>();
    case TChoiceKind::Bank:
        return std::make_unique<TBankList>();
    case TChoiceKind::Bizhong:
        return std::make_unique<TBizhongList>();
    case TChoiceKind::ShldinItem:
        return std::make_unique<TShldinItemList>();
    case TChoiceKind::ShldoutItem:
        return std::make_unique<TShldoutItemList>();
    case TChoiceKind::IncomeItem:
        return std::make_unique<TIncomeItemList>();
    case TChoiceKind::OutlayItem:
        return std::make_unique<TOutlayItemList>();
    case TChoiceKind::BuyType:
    case TChoiceKind::SaleType:
    case TChoiceKind::Formula:
        return nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------- drop-down

void TRecordChoices::Fill(bool withAll)
{
    // Clearing first makes a refill replace the items and drops the selection to -1.
    Clear();
    switch (m_kind) {
    case TChoiceKind::House:
        ReadSet<THouseSet>(m_items);
        break;
    case TChoiceKind::Employee:
        ReadSet<TEmployeeSet>(m_items);
        break;
    case TChoiceKind::Supplier:
        ReadSet<TSupplierSet>(m_items);
        break;
    case TChoiceKind::Client:
        ReadSet<TClientSet>(m_items);
        break;
    case TChoiceKind::BuyType:
        ReadSet<TBuySignSet>(m_items);
        break;
    case TChoiceKind::SaleType:
        ReadSet<TSaleSignSet>(m_items);
        break;
    // Formulas have no set class of their own, so a plain query reads them, ordered by Id.
    case TChoiceKind::Formula: {
        TQuerySet set;
        set.Open(QStringLiteral("select * from salemancutformula order by Id"));
        ReadItems(set, m_items);
        break;
    }
    case TChoiceKind::Bank:
        ReadSet<TBankSet>(m_items);
        break;
    case TChoiceKind::Bizhong:
        ReadSet<TBizhongSet>(m_items);
        break;
    case TChoiceKind::ShldinItem:
        ReadSet<TShldinItemSet>(m_items);
        break;
    case TChoiceKind::ShldoutItem:
        ReadSet<TShldoutItemSet>(m_items);
        break;
    case TChoiceKind::IncomeItem:
        ReadSet<TIncomeItemSet>(m_items);
        break;
    case TChoiceKind::OutlayItem:
        ReadSet<TOutlayItemSet>(m_items);
        break;
    }
    // The extra item is added only for warehouses, after the rows. Index 0 is then the first
    // warehouse, or the all item itself when there are no warehouses.
    if (withAll && m_kind == TChoiceKind::House) {
        TPickItem all;
        all.Id = -1;
        all.Name = QStringLiteral("(全部)");
        all.Values = {{QStringLiteral("Id"), -1}, {QStringLiteral("Name"), all.Name}};
        m_items.append(all);
        SetCurrent(0);
    }
}

void TRecordChoices::Clear()
{
    m_items.clear();
    SetCurrent(-1);
}

QStringList TRecordChoices::Names() const
{
    QStringList names;
    for (const TPickItem& i : m_items)
        names << i.Name;
    return names;
}

void TRecordChoices::SetCurrent(int index)
{
    // Any index outside -1 to Count()-1 becomes -1; for example, 5 with three items deselects.
    if (index < -1 || index >= m_items.size())
        index = -1;
    // Setting the same index again fires nothing, so listeners see only real changes.
    if (index == m_current)
        return;
    m_current = index;
    if (OnChanged)
        OnChanged();
}

void TRecordChoices::SetCurrentIndex(int index) { SetCurrent(index); }

bool TRecordChoices::SelectById(int id)
{
    // When Ids repeat, the first item with the Id wins.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Id == id) {
            SetCurrent(i);
            return true;
        }
    SetCurrent(-1);
    return false;
}

TPickItem TRecordChoices::Selected() const
{
    if (m_current < 0)
        return TPickItem();
    return m_items[m_current];
}

QVariant TRecordChoices::SelectedId() const
{
    if (m_current < 0)
        return QVariant();
    return m_items[m_current].Id;
}

void TRecordChoices::TakePicked(const QVariantMap& values)
{
    const TMapRow row(values);
    // The picked row is matched to an item by its Id column.
    const int id = row.Int(QStringLiteral("Id"));
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Id == id) {
            m_items[i].Values = values; // the picker's copy is the fresher one
            // The shown name is refreshed from the picked row as well, so Names() reflects any
            // rename made in the picker.
            m_items[i].Name = row.Text(QStringLiteral("Name"));
            SetCurrent(i);
            return;
        }
    // A row missing from the list, such as one added in the picker after Fill, is appended and
    // selected as the last item.
    TPickItem item;
    item.Id = id;
    item.Name = row.Text(QStringLiteral("Name"));
    item.Values = values;
    m_items.append(item);
    SetCurrent(int(m_items.size()) - 1);
}

// A list object is created and discarded only to test for nullptr, so the answer always follows
// CreateChoiceList.
bool TRecordChoices::HasPicker() const { return CreateChoiceList(m_kind) != nullptr; }

// ---------------------------------------------------------------- record edit

QVariant TRecordHolder::Id() const
{
    if (m_values.isEmpty())
        return QVariant();
    // An empty map gives a null QVariant; any other map gives the integer in its Id column.
    return TMapRow(m_values).Int(QStringLiteral("Id"));
}

QString TRecordHolder::Text() const { return TMapRow(m_values).Text(QStringLiteral("Name")); }

QString TRecordHolder::HeldCode() const { return TMapRow(m_values).Text(QStringLiteral("Code")); }

void TRecordHolder::TakePicked(const QVariantMap& values)
{
    m_values = values;
    // Categories and districts return right after storing the row, so neither OnChanged nor
    // OnWarePicked fires for them.
    if (m_kind == THolderKind::WareCata || m_kind == THolderKind::District)
        return;
    if (OnChanged)
        OnChanged();
    // OnChanged runs before OnWarePicked, and the ware record is read from the row just stored.
    if (m_kind == THolderKind::Ware && OnWarePicked)
        OnWarePicked(Record<RWare>());
}

std::unique_ptr<TInfoList> TRecordHolder::CreatePickList() const
{
    // Uses the same list classes as CreateChoiceList for the shared kinds; WareCata and District
    // give nullptr.
    switch (m_kind) {
    case THolderKind::Supplier:
        return std::make_unique<TSupplierList>();
    case THolderKind::Client:
        return std::make_unique<TClientList>();
    case THolderKind::Employee:
        return std::make_unique<TEmployeeList>();
    case THolderKind::Ware:
        return std::make_unique<TWareList>();
    case THolderKind::WareCata:
    case THolderKind::District:
        return nullptr;
    }
    return nullptr;
}

int TRecordHolder::PickerGrid() const
{
    // Kinds without a generic picker return grid 0.
    switch (m_kind) {
    case THolderKind::Supplier:
        return MasterGrid::SupplierPicker;
    case THolderKind::Client:
        return MasterGrid::ClientPicker;
    case THolderKind::Employee:
        return MasterGrid::EmployeePicker;
    case THolderKind::Ware:
        return MasterGrid::WarePicker;
    default:
        return 0;
    }
}
