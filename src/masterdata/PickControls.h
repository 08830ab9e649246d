#pragma once
// The logic of the shared pick controls without their widgets:
//  - TRecordChoices: the items of a record drop-down (each carries a copy of its row), the
//    selection by Id, and taking a row picked through "..." (inserted when not listed);
//  - TRecordHolder: the one record a record edit box holds and what taking a picked row does.
// A widget shows Names() and follows CurrentIndex(); "..." opens the generic picker over
// CreatePickList() and hands the picked row to TakePicked().
#include "MasterSet.h"

#include <memory>

// The kinds a record drop-down can be filled with.
enum class TChoiceKind {
    House,
    Employee,
    Supplier,
    Client,
    BuyType,
    SaleType,
    Formula, // commission formulas (salemancutformula)
    Bank,
    Bizhong,
    ShldinItem,
    ShldoutItem,
    IncomeItem,
    OutlayItem,
};

struct TPickItem {
    int Id = -1;
    QString Name;
    QVariantMap Values; // the row by column name

    template <class R>
    R Record() const
    {
        return R::Read(TMapRow(Values));
    }
};

// A fresh list object of the kind, unopened (nullptr for bill types and formulas, which
// have no list). The caller owns it.
std::unique_ptr<TInfoList> CreateChoiceList(TChoiceKind kind);

class TRecordChoices {
public:
    explicit TRecordChoices(TChoiceKind kind) : m_kind(kind) {}
    TChoiceKind Kind() const { return m_kind; }

    // Reads the rows of the kind in their set's order. withAll adds "(全部)" with Id -1 after
    // them (warehouses only) and then selects the first item; otherwise nothing is selected.
    void Fill(bool withAll = false);
    // Releases the items.
    void Clear();

    int Count() const { return int(m_items.size()); }
    const TPickItem& Item(int index) const { return m_items[index]; }
    QStringList Names() const;

    int CurrentIndex() const { return m_current; }
    void SetCurrentIndex(int index);
    // No selection when absent.
    bool SelectById(int id);
    // The selected item; Id -1 when nothing is selected.
    TPickItem Selected() const;
    // The selected Id, null when nothing is selected.
    QVariant SelectedId() const;

    // The row picked through "...": selected, appended first when the list lacks it.
    void TakePicked(const QVariantMap& values);
    // Whether "..." can open a picker for this kind.
    bool HasPicker() const;

    // Called whenever the selection changes.
    std::function<void()> OnChanged;

private:
    void SetCurrent(int index);
    TChoiceKind m_kind;
    QVector<TPickItem> m_items;
    int m_current = -1;
};

// The kinds a record edit box can hold.
enum class THolderKind { Supplier, Client, Employee, Ware, WareCata, District };

class TRecordHolder {
public:
    explicit TRecordHolder(THolderKind kind) : m_kind(kind) {}
    THolderKind Kind() const { return m_kind; }

    bool IsEmpty() const { return m_values.isEmpty(); }
    // The row held; empty when none.
    const QVariantMap& Values() const { return m_values; }
    // The record held, or an empty record.
    template <class R>
    R Record() const
    {
        return R::Read(TMapRow(m_values));
    }
    // Null when empty.
    QVariant Id() const;
    // What the box shows: the held record's name.
    QString Text() const;

    // Holds a row without any event (a bill being loaded).
    void SetValues(const QVariantMap& values) { m_values = values; }
    void Clear() { m_values.clear(); }

    // The picked row: held and shown. Suppliers, clients, employees and goods fire OnChanged
    // (a bill in 浏览 turns to 修改); goods then call OnWarePicked when set. Categories and
    // districts are held without an event.
    void TakePicked(const QVariantMap& values);

    // The generic picker's list for suppliers, clients, employees and goods (nullptr for the
    // trees, which have their own pickers) and its grid number.
    std::unique_ptr<TInfoList> CreatePickList() const;
    int PickerGrid() const;
    // Suppliers and clients start the picker at the held row; employees and goods at the first.
    bool LocatesHeld() const { return m_kind == THolderKind::Supplier || m_kind == THolderKind::Client; }
    // Code of the held category or district, to select it in the tree picker.
    QString HeldCode() const;

    std::function<void()> OnChanged;
    std::function<void(const RWare&)> OnWarePicked;

private:
    THolderKind m_kind;
    QVariantMap m_values;
};
