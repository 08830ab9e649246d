#pragma once
// Suppliers (table supplier), clients (table client) and sales districts (table districts).
#include "CodeTree.h"
#include "MasterSet.h"

// The columns suppliers and clients share.
class TPartnerSet : public TMasterSet {
    Q_OBJECT
public:
    TPartnerSet(const QString& nameLabel, QObject* owner);
    // Over Name, Tel, LookId, TaxId, BankId, Linkman and Fax.
    QStringList QuickFields() const override;

    TField* IdFld;
    TField* LookIdFld;
    TField* NameFld;
    TField* LinkmanFld;
    TField* TelFld;
    TField* FaxFld;
    TField* AddrFld;
    TField* ZipFld;
    TField* UrlFld;
    TField* EmailFld;
    TField* LawmanFld;
    TField* TaxIdFld;
    TField* BankFld;
    TField* BankIdFld;
    TField* NoteFld;
};

class TSupplierSet : public TPartnerSet {
    Q_OBJECT
public:
    explicit TSupplierSet(QObject* owner = nullptr);
    // "select * from Supplier"
    void OpenAll();
    void OpenEmpty();
    bool LoadById(int id);
    RSupplier AsData() const;
    void SetAsData(const RSupplier& s);

    static bool FindSupplier(int id, RSupplier& s);
    // Insert (Id <= 0; the new Id is written back on success) or update; true when exactly
    // one row was written.
    static bool SaveSupplier(RSupplier& s);
    // True when one row went; bills that use the supplier make the database refuse.
    static bool DeleteSupplier(int id);
    static bool Save(RSupplier& s) { return SaveSupplier(s); }
    static bool Delete(int id) { return DeleteSupplier(id); }
};

class TClientSet : public TPartnerSet {
    Q_OBJECT
public:
    explicit TClientSet(QObject* owner = nullptr);
    // The clients with their districts' codes and names.
    void OpenAll();
    void OpenEmpty();
    bool LoadById(int id);
    RClient AsData() const;
    void SetAsData(const RClient& c);

    // Clients of the district with this path code and of every district below it; an empty
    // code shows all clients again.
    void NarrowByDistrict(const QString& code);

    static bool FindClient(int id, RClient& c);
    // As SaveSupplier; a DistrictId of 0 or less is stored as NULL.
    static bool SaveClient(RClient& c);
    static bool DeleteClient(int id);
    static bool Save(RClient& c) { return SaveClient(c); }
    static bool Delete(int id) { return DeleteClient(id); }

    TField* DistrictIdFld;
    TField* DistIdFld;
    TField* DistCodeFld;
    TField* DistNameFld;
};

// Supplier list: right 10, report group 28, grids 116 (list) and 105 (picker). An edit keeps
// the stored legal representative (Lawman), which the editor neither shows nor holds.
class TSupplierList : public TRecordList<TSupplierSet, RSupplier> {
public:
    explicit TSupplierList(QObject* owner = nullptr);

protected:
    void BeforeSave(RSupplier& s, const RSupplier& original) override;
};

// Client list: right 9, report group 26, grids 115 (list) and 100 (picker).
class TClientList : public TRecordList<TClientSet, RClient> {
public:
    explicit TClientList(QObject* owner = nullptr);

protected:
    void BeforeSave(RClient& c, const RClient& original) override;
    QVariantMap MirrorValues(const RClient& c) override;
    // The district is chosen from its tree in the editor, never typed.
    QStringList FixedFields() const override
    {
        return {QStringLiteral("DistrictId"), QStringLiteral("DistCode"), QStringLiteral("DistName")};
    }
};

// All districts in tree order.
class TDistrictSet : public TCodeTreeSet {
    Q_OBJECT
public:
    explicit TDistrictSet(QObject* owner = nullptr) : TCodeTreeSet(DistTreeKind(), owner) {}
    RDistrict AsData() const { return CurrentRow(); }
    // The whole tree in one transaction; deleted districts free their clients.
    static bool SaveTree(RDistricts& districts) { return SaveCodeTree(DistTreeKind(), districts); }
};
