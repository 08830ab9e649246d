#pragma once
// Goods (table ware) and goods categories (table wareclass).
#include "CodeTree.h"
#include "MasterSet.h"

// The condition record of a goods set: one row whose non-empty fields become the WHERE
// clause of OpenWhere.
class TWareWhere : public TCustomWhere {
    Q_OBJECT
public:
    explicit TWareWhere(QObject* owner = nullptr);
    TField* IdFld;
    TField* ClassIdFld;
    TField* CataCodeFld;
    TField* LookIdFld;
    TField* WareCodeFld;
    TField* WareNameFld;
    TField* WarePartNoFld;
    TField* WarePackageFld;
    TField* WareBarcodeFld;
    TField* WareLocationFld;
};

class TWareSet : public TMasterSet {
    Q_OBJECT
public:
    // The client-side narrowing slots, in order.
    enum TSlot { SlotClassId = 0, SlotLookId = 1, SlotWareName = 2, SlotPartNo = 3, SlotWareCode = 4 };

    explicit TWareSet(QObject* owner = nullptr);

    TWareWhere* Where() const { return m_where; }
    // Opens the goods that Where() selects. Typed text is bound as a parameter and matched
    // literally, without regard to case.
    int OpenWhere();
    // All goods (an empty Where()).
    void OpenAll();
    // No rows but every field (the importer's target).
    void OpenEmpty();

    // Slot SlotClassId takes a category code ("sys-all" or empty: no narrowing, "sys-classed",
    // "sys-nulled", or a path code: that category and everything below it); the others take
    // text that the column must contain. Empty text clears the slot; an open set re-filters.
    void NarrowBy(int slot, const QString& text);
    // Over Name, Code, LookId, PartNo and Barcode.
    QStringList QuickFields() const override;

    // Clears Where(), sets its Id and opens; true when exactly one row came back.
    bool LoadById(int id);
    static bool FindWare(int id, RWare& ware);

    RWare AsData() const;
    void SetAsData(const RWare& ware);

    // Insert (Id <= 0, new Id max+1 written back on success) or update; a ClassId of 0 or
    // less is stored as NULL. True when exactly one row was written.
    static bool SaveWare(RWare& ware);
    // True when exactly one row was deleted; a row still used by bills raises the database's
    // refusal (EDatabaseError).
    static bool DeleteWare(int id);
    static bool Save(RWare& ware) { return SaveWare(ware); }
    static bool Delete(int id) { return DeleteWare(id); }

    // The neighbouring Ids; 0 when there is none.
    static int PriorWareId(int id);
    static int NextWareId(int id);

    // Goods directly in category fromId move to toId (0 or less: 未分类 on either side);
    // an open set is read again.
    void MoveClass(int fromId, int toId);
    // "更换货品分类": the same category twice shows "两个分类相同, 请重新指定." and moves nothing.
    bool ReassignClass(int fromId, int toId);

    // Purchase price statistics of one goods item over all purchase lines; 0 when never bought.
    static double GetLowestInPrice(int wareId);  // 4 decimal places
    static double GetHighestInPrice(int wareId); // 4 decimal places
    static double GetLastInPrice(int wareId);    // 4 decimal places; latest bill date, then largest bill Id
    static double GetAvgInPrice(int wareId);

    // The four figures of the goods picker's stock panel and their label texts
    // ("最低进价 %.4f", "最高进价 %.4f", "最后进价 %.4f", "平均进价 %.4f").
    struct TPriceStats {
        double Lowest = 0, Highest = 0, Last = 0, Avg = 0;
        QStringList Texts() const;
    };
    static TPriceStats PriceStats(int wareId);

    TField* IdFld;
    TField* ClassIdFld;
    TField* CataCodeFld;
    TField* CataNameFld;
    TField* CodeFld;
    TField* NameFld;
    TField* LookIdFld;
    TField* PartNoFld;
    TField* BrandFld;
    TField* PackageFld;
    TField* BarcodeFld;
    TField* UnitFld;
    TField* InPriceFld;
    TField* OutPriceFld;
    TField* MinQtyFld;
    TField* MaxQtyFld;
    TField* CostIdFld;
    TField* CostNameFld;
    TField* NoteFld;

private:
    TWareWhere* m_where;
};

// The goods list of the list window and the pickers: right 14, report group 27, grid 114
// (list) and 219 (picker).
class TWareList : public TRecordList<TWareSet, RWare> {
public:
    explicit TWareList(QObject* owner = nullptr);
    // The category a new goods item starts in: the window's selected tree node (pseudo-nodes
    // and Id 0 give none).
    void SetNewWareCata(const RWareCata& cata) { m_newCata = cata; }
    RWareCata NewWareCata() const { return m_newCata; }
    // A bill window's keyword box. The list is narrowed to the rows in which any text column
    // contains the keyword (an empty keyword removes that narrowing). The first row whose
    // code or barcode equals the keyword (case aside) becomes current, else the first row.
    // Returns how many rows match the keyword exactly: one means that goods item is meant,
    // whatever else merely contains the text.
    int ResolveKeyword(const QString& keyword);

protected:
    RWare NewRecord() override;
    QVariantMap MirrorValues(const RWare& ware) override;
    QStringList FixedFields() const override;
    QString BatchProblem(const RWare& ware) const override;

private:
    RWareCata m_newCata;
};

// All categories in tree order.
class TWareCataSet : public TCodeTreeSet {
    Q_OBJECT
public:
    explicit TWareCataSet(QObject* owner = nullptr) : TCodeTreeSet(CataTreeKind(), owner) {}
    RWareCata AsData() const { return CurrentRow(); }
    // The whole tree in one transaction (see SaveCodeTree); new Ids come back in cats.
    static bool SaveTree(RWareCatas& cats) { return SaveCodeTree(CataTreeKind(), cats); }
};

// The process-wide category set, created and opened on first use and kept to the end of
// the process. Re-open it (OpenAll) before reading: it is not refreshed by saves.
TWareCataSet& CataCache();
