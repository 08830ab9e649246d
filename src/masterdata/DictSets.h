#pragma once
// The small dictionaries: employees, warehouses, currencies, cash and bank accounts, sizes,
// the four finance item lists, and the two fixed bill-type tables.
#include "MasterSet.h"

// One table of a dictionary: its columns as the set shows them and its statements.
struct TDictColumn {
    QString Name;
    TFieldKind Kind;
    int Size;
    bool Visible;
    QString Label;
};
struct TDictTable {
    QString Table;
    QString OpenSql;
    QString UpdateSql;
    QString InsertSql;
    QStringList QuickFields;
    QVector<TDictColumn> Columns;
};

// A table-backed dictionary set. Save inserts (Id <= 0, max(Id)+1, written back only on
// success) or updates by Id; both succeed when exactly one row was written. Delete removes
// by Id and succeeds when one row went; rows that bills use make the database refuse.
class TDictSet : public TMasterSet {
    Q_OBJECT
public:
    TDictSet(const TDictTable& table, QObject* owner);
    const TDictTable& Table() const { return m_table; }
    void OpenAll();
    void OpenEmpty();
    // The row with this Id from the database; true when exactly one came back.
    bool LoadById(int id);
    QStringList QuickFields() const override { return m_table.QuickFields; }
    // The row with this Id among the open rows, without moving the cursor.
    bool FindOpenRow(int id, QVariantMap& values) const;

    static bool SaveValues(const TDictTable& table, int& id, const QVariantMap& values);
    static bool DeleteId(const TDictTable& table, int id);
    static bool FindValues(const TDictTable& table, int id, QVariantMap& values);

protected:
    void WriteCurrent(const QVariantMap& values);

private:
    const TDictTable& m_table;
};

// Declares a dictionary set over record type R with the class-level Save, Delete and Find.
// (No Q_OBJECT: moc does not look into macros; the sets add no signals.)
#define LZ_DICT_SET(Class, R)                                                                                          \
    class Class : public TDictSet {                                                                                    \
    public:                                                                                                            \
        explicit Class(QObject* owner = nullptr);                                                                      \
        static const TDictTable& Definition();                                                                         \
        R AsData() const { return R::Read(TDataSetRow(m_ds)); }                                                        \
        void SetAsData(const R& record) { WriteCurrent(record.Values()); }                                             \
        static bool Save(R& record) { return SaveValues(Definition(), record.Id, record.Values()); }                   \
        static bool Delete(int id) { return DeleteId(Definition(), id); }                                              \
        static bool Find(int id, R& record)                                                                            \
        {                                                                                                              \
            QVariantMap values;                                                                                        \
            if (!FindValues(Definition(), id, values))                                                                 \
                return false;                                                                                          \
            record = R::Read(TMapRow(values));                                                                         \
            return true;                                                                                               \
        }                                                                                                              \
    };

// "select * from employee order by Name"; no quick filter.
LZ_DICT_SET(TEmployeeSet, REmployee)
// "select * from warehouse"; quick filter over Name and Tel. FindHouse searches the open rows.
LZ_DICT_SET(THouseSetBase, RHouse)
class THouseSet : public THouseSetBase {
    Q_OBJECT
public:
    explicit THouseSet(QObject* owner = nullptr) : THouseSetBase(owner) {}
    bool FindHouse(int id, RHouse& house) const;
};
// "select * from bizhong"; quick filter over Name.
LZ_DICT_SET(TBizhongSet, RBizhong)
// "select * from fn_bank"
LZ_DICT_SET(TBankSet, RBank)
// "select * from sizes order by Id"
LZ_DICT_SET(TSizeSet, RSize)
LZ_DICT_SET(TShldinItemSet, RShldinItem)
LZ_DICT_SET(TShldoutItemSet, RShldoutItem)
LZ_DICT_SET(TIncomeItemSet, RIncomeItem)
LZ_DICT_SET(TOutlayItemSet, ROutlayItem)

// ---------------------------------------------------------------- list objects

class TEmployeeList : public TRecordList<TEmployeeSet, REmployee> {
public:
    explicit TEmployeeList(QObject* owner = nullptr);

protected:
    QString BatchProblem(const REmployee& e) const override;
};

// The save requires right 12 once more (the editor may have stayed open a long time).
class THouseList : public TRecordList<THouseSet, RHouse> {
public:
    explicit THouseList(QObject* owner = nullptr);

protected:
    void BeforeSave(RHouse& house, const RHouse& original) override;
};

// Currencies, bank accounts, sizes and finance items: a refused delete reaches the
// program-wide error display unchanged.
class TBizhongList : public TRecordList<TBizhongSet, RBizhong> {
public:
    explicit TBizhongList(QObject* owner = nullptr);

protected:
    QString BatchProblem(const RBizhong& b) const override;
};

class TBankList : public TRecordList<TBankSet, RBank> {
public:
    explicit TBankList(QObject* owner = nullptr);
};

class TSizeList : public TRecordList<TSizeSet, RSize> {
public:
    explicit TSizeList(QObject* owner = nullptr);
};

class TShldinItemList : public TRecordList<TShldinItemSet, RShldinItem> {
public:
    explicit TShldinItemList(QObject* owner = nullptr);
};

class TShldoutItemList : public TRecordList<TShldoutItemSet, RShldoutItem> {
public:
    explicit TShldoutItemList(QObject* owner = nullptr);
};

class TIncomeItemList : public TRecordList<TIncomeItemSet, RIncomeItem> {
public:
    explicit TIncomeItemList(QObject* owner = nullptr);
};

class TOutlayItemList : public TRecordList<TOutlayItemSet, ROutlayItem> {
public:
    explicit TOutlayItemList(QObject* owner = nullptr);
};

// ---------------------------------------------------------------- bill types

// The fixed rows of buytype or saletype, read only: "select * from buytype order by Id".
class TBillSignSet : public TQuerySet {
    Q_OBJECT
public:
    TBillSignSet(const QString& table, QObject* owner);
    void OpenAll();
    RBillSign AsData() const { return RBillSign::Read(TDataSetRow(m_ds)); }
    // The Sign of the type with this Id among the open rows (1 when absent).
    int SignOf(int typeId) const;
    TField* IdFld;
    TField* NameFld;
    TField* SignFld;

private:
    QString m_table;
};

class TBuySignSet : public TBillSignSet {
    Q_OBJECT
public:
    explicit TBuySignSet(QObject* owner = nullptr) : TBillSignSet(QStringLiteral("buytype"), owner) {}
};

class TSaleSignSet : public TBillSignSet {
    Q_OBJECT
public:
    explicit TSaleSignSet(QObject* owner = nullptr) : TBillSignSet(QStringLiteral("saletype"), owner) {}
};
