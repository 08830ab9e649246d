#pragma once
// The supplier and client editors and the district picker the client editor opens.
#include "DictEditors.h"
#include "masterdata/MasterRecords.h"

#include <functional>
#include <memory>

class QPushButton;
class QTreeView;
class TCodeTreeModel;
class TDistTree;

// The fields both partner editors show. Lawman has none: the import alone fills it, and the
// list keeps the stored value on an edit.
struct TPartnerFields {
    TqdEdit* NameEdit;
    TqdEdit* LookIdEdit;
    TqdEdit* LinkmanEdit;
    TqdEdit* TelEdit;
    TqdEdit* FaxEdit;
    TqdEdit* AddrEdit;
    TqdEdit* ZipEdit;
    TqdEdit* BankEdit;
    TqdEdit* BankIdEdit;
    TqdEdit* TaxIdEdit;
    TqdEdit* UrlEdit;
    TqdEdit* EmailEdit;
    TqdMemo* NoteMemo;

    // Builds the rows into form; extra (may be null) is called after the address rows and
    // before the bank rows, where the client editor puts its district.
    void Create(QFormLayout* form, const std::function<void(QFormLayout*)>& extra = {});
    void Show(const RSupplier& r);
    void Read(RSupplier& r) const;
    // An empty name shows "名称不能为空" and takes the focus back; false then.
    bool Validate() const;
};

class TSupplierEditorFrm : public TDictEditorFrm<RSupplier> {
    Q_OBJECT
public:
    TSupplierEditorFrm(const RSupplier& record, TSaveFn save, QWidget* parent = nullptr);
    TPartnerFields Fields;

protected:
    bool Validate() override { return Fields.Validate(); }
    RSupplier Build() const override;
    void showEvent(QShowEvent* e) override;
};

class TClientEditorFrm : public TDictEditorFrm<RClient> {
    Q_OBJECT
public:
    TClientEditorFrm(const RClient& record, TSaveFn save, QWidget* parent = nullptr);
    TPartnerFields Fields;
    TqdEdit* DistEdit;
    QPushButton* DistButton;

    // The district the client is filed in (Id 0: none).
    int DistrictId() const { return m_distId; }
    QString DistrictCode() const { return m_distCode; }
    void SetDistrict(const RDistrict& d);
    // "...": the district picker on the current district.
    void PickDistrict();

protected:
    bool Validate() override { return Fields.Validate(); }
    RClient Build() const override;
    void showEvent(QShowEvent* e) override;

private:
    int m_distId = 0;
    QString m_distCode;
    QString m_distName;
};

// "选择": the district tree with the caller's district selected; 确定 (or a double click on a
// district without sub-districts) hands the selected district to the callback and closes when
// it accepts. "设置..." opens the district window and reads the tree again, keeping the
// selected district.
class TDistPickerFrm : public TADlgFrm {
    Q_OBJECT
public:
    using TPickFn = std::function<bool(const RDistrict&)>;
    TDistPickerFrm(const QString& currentCode, TPickFn pick, QWidget* parent = nullptr);
    ~TDistPickerFrm() override;
    TDistTree* Tree() const { return m_tree.get(); }
    QTreeView* View() const { return m_view; }
    QPushButton* SetupButton() const { return m_setup; }
    // Selects the district with this code in the tree and the view.
    bool SelectCode(const QString& code);
    // "设置...": the district window (right 9), then the tree read again.
    void Setup();

protected:
    bool OnOk() override;

private:
    std::unique_ptr<TDistTree> m_tree;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
    QPushButton* m_setup;
    TPickFn m_pick;
};

// How the client editor runs the district picker: modally by default; tests replace it.
std::function<bool(TDistPickerFrm& picker)>& DistPickerRunner();

// Installs the two partner editors as the TSupplierList / TClientList editor hooks (run through
// DictEditorRunner()).
void InstallPartnerEditors();
