#pragma once
// The goods editor and the small category picker behind its "..." button.
// An existing goods item can be left for the one before or after it (by Id) without closing
// the editor; changes to the one shown are saved first when the operator wants them.
#include "DictEditors.h"
#include "masterdata/WareSet.h"

class QPushButton;
class QTreeView;
class TCodeTreeModel;

class TWareEditorFrm : public TDictEditorFrm<RWare> {
    Q_OBJECT
public:
    TWareEditorFrm(const RWare& record, TSaveFn save, QWidget* parent = nullptr);
    // The category the new or edited item will be filed in (Id 0: none).
    void SetCategory(const RWareCata& cata);
    // "上一个" / "下一个": the goods item with the next smaller or larger Id. When the input
    // differs from the item shown, asks whether to save it first (a failed save stays).
    // False when there is none or the editor stayed on its item.
    bool MovePrior();
    bool MoveNext();
    // The Id of the item shown (0: a new one).
    int WareId() const { return m_record.Id; }
    // Whether the input differs from the item as it was shown (an unreadable number counts).
    bool Modified() const;

    TqdEdit* CataEdit;
    QPushButton* CataButton;
    TqdEdit* CodeEdit;
    TqdComboBox* NameBox;
    TqdEdit* LookIdEdit;
    TqdComboBox* PartNoBox;
    TqdComboBox* BrandBox;
    TqdComboBox* PackageBox;
    TqdEdit* BarcodeEdit;
    TqdComboBox* UnitBox;
    TqdEdit* InPriceEdit;
    TqdEdit* OutPriceEdit;
    TqdEdit* MinQtyEdit;
    TqdEdit* MaxQtyEdit;
    TqdComboBox* CostBox;
    TqdEdit* NoteEdit;
    QPushButton* PriorButton;
    QPushButton* NextButton;

protected:
    bool Validate() override;
    RWare Build() const override;

private:
    void PickCategory();
    void ShowRecord(const RWare& record);
    bool MoveTo(int id, const QString& noneText);
    int m_classId = 0;
    QString m_cataCode;
    QString m_cataName;
};

// "选择...": the categories with the given one selected; 确定 or a double click on a leaf takes
// the selected category. withUnclassified: the browse load, in which "未分类" (Id 0) can be
// taken too ("全部" and "已分类" cannot).
class TWarecataPickFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TWarecataPickFrm(int selectedId, QWidget* parent = nullptr, bool withUnclassified = false);
    TWarecataTree* Tree() const { return m_tree; }
    QTreeView* View() const { return m_view; }
    // The selected category; Id -1 when none is selected.
    RWareCata Selected() const { return m_tree->SelectedRow(); }

protected:
    bool OnOk() override;

private:
    TWarecataTree* m_tree;
    TCodeTreeModel* m_model;
    QTreeView* m_view;
};
