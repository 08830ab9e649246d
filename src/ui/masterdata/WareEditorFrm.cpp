/*
 * Builds the goods item editor dialog and the goods category picker. The editor lays out two form
 * columns, with drop-downs filled from the options table's lists. ShowRecord fills the widgets and
 * stores the record as the baseline in m_record; Build reads the widgets back into a trimmed
 * RWare; Validate checks the name and costing method; Modified compares Build with the baseline.
 * Previous and next move among items through TWareSet, offering to save through the base editor's
 * OnOk first. The category picker shows a code tree, and its OK accepts only a real node or the
 * Nulled pseudo node.
 */
#include "WareEditorFrm.h"

#include "core/ErrorDisplay.h"
#include "core/KeyValue.h"
#include "core/QdControls.h"
#include "data/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

namespace {

// Position of each pick list in the options table.
constexpr int kUnitList = 0;
constexpr int kNameList = 2;
constexpr int kPartNoList = 3;
constexpr int kBrandList = 4;
constexpr int kPackageList = 5;

// The box is editable with NoInsert, so typed text is kept without being added to the list. Index
// -1 starts it blank, and a maxLength of 0 or below sets no limit.
TqdComboBox* AddPickRow(QFormLayout* form, const QString& caption, const QString& objectName, int maxLength,
                        const QStringList& items)
{
    auto* box = new TqdComboBox(form->parentWidget());
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    if (maxLength > 0)
        box->lineEdit()->setMaxLength(maxLength);
    box->setMinimumWidth(200);
    form->addRow(caption, box);
    return box;
}

TqdEdit* AddNumberRow(QFormLayout* form, const QString& caption, const QString& objectName)
{
    TqdEdit* edit = AddEditRow(form, caption, objectName, 20);
    // etNumber marks the box as numeric; its value is read back with AsDouble in Build.
    edit->EditType = TEditType::etNumber;
    edit->setMinimumWidth(160);
    return edit;
}

QFormLayout* NewColumn(QHBoxLayout* row)
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    row->addLayout(form, 1);
    return form;
}

} // namespace

TWareEditorFrm::TWareEditorFrm(const RWare& record, TSaveFn save, QWidget* parent)
    : TDictEditorFrm(QStringLiteral("WareEditorFrm"), record, std::move(save), parent)
{
    const TWareLabels labels = WareLabels();
    TOptions options;
    // The options table is opened once, and each drop-down then takes the lines of its own list
    // position.
    options.OpenAll();

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    Body()->addLayout(columns);
    QFormLayout* left = NewColumn(columns);
    QFormLayout* right = NewColumn(columns);

    // The category is chosen in the tree, never typed.
    auto* cataRow = new QHBoxLayout;
    cataRow->setSpacing(2);
    CataEdit = new TqdEdit(this);
    CataEdit->setObjectName(QStringLiteral("CataEdit"));
    CataEdit->setReadOnly(true);
    CataEdit->setMinimumWidth(170);
    CataButton = new QPushButton(QStringLiteral("..."), this);
    CataButton->setObjectName(QStringLiteral("CataButton"));
    CataButton->setFixedWidth(28);
    CataButton->setAutoDefault(false);
    cataRow->addWidget(CataEdit, 1);
    cataRow->addWidget(CataButton);
    left->addRow(QStringLiteral("类别"), cataRow);
    connect(CataButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { PickCategory(); }); });

    CodeEdit = AddEditRow(left, QStringLiteral("货号"), QStringLiteral("CodeEdit"), 30);
    CodeEdit->setMinimumWidth(200);
    // The red star marks the one text field that Validate requires.
    NameBox = AddPickRow(left, QStringLiteral("<font color=red>*</font>") + labels.Name, QStringLiteral("NameBox"), 30,
                         options.Lines(kNameList));
    LookIdEdit = AddEditRow(left, QStringLiteral("助查码"), QStringLiteral("LookIdEdit"), 20);
    LookIdEdit->setMinimumWidth(200);
    PartNoBox = AddPickRow(left, labels.PartNo, QStringLiteral("PartNoBox"), 200, options.Lines(kPartNoList));
    BrandBox = AddPickRow(left, labels.Brand, QStringLiteral("BrandBox"), 30, options.Lines(kBrandList));
    PackageBox = AddPickRow(left, labels.Package, QStringLiteral("PackageBox"), 20, options.Lines(kPackageList));
    BarcodeEdit = AddEditRow(left, QStringLiteral("条码"), QStringLiteral("BarcodeEdit"), 20);
    BarcodeEdit->setMinimumWidth(200);

    UnitBox = AddPickRow(right, QStringLiteral("单位"), QStringLiteral("UnitBox"), 10, options.Lines(kUnitList));
    UnitBox->setMinimumWidth(160);
    InPriceEdit = AddNumberRow(right, QStringLiteral("入库参考价"), QStringLiteral("InPriceEdit"));
    OutPriceEdit = AddNumberRow(right, QStringLiteral("出库参考价"), QStringLiteral("OutPriceEdit"));
    MinQtyEdit = AddNumberRow(right, QStringLiteral("库存下限"), QStringLiteral("MinQtyEdit"));
    MaxQtyEdit = AddNumberRow(right, QStringLiteral("库存上限"), QStringLiteral("MaxQtyEdit"));
    CostBox = new TqdComboBox(this);
    CostBox->setObjectName(QStringLiteral("CostBox"));
    // The item's position in the box is the costing Id: ShowRecord selects index CostId and Build
    // stores currentIndex as CostId.
    for (int i = 0; i < CostingCount; ++i)
        CostBox->addItem(CostingName(i));
    right->addRow(QStringLiteral("成本核算法"), CostBox);
    NoteEdit = AddEditRow(right, QStringLiteral("备注"), QStringLiteral("NoteEdit"), 50);
    NoteEdit->setMinimumWidth(160);

    // Leaving for the neighbours: only an item that exists has any.
    auto* moveRow = new QHBoxLayout;
    PriorButton = new QPushButton(QStringLiteral("上一个"), this);
    PriorButton->setObjectName(QStringLiteral("PriorButton"));
    NextButton = new QPushButton(QStringLiteral("下一个"), this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    for (QPushButton* b : {PriorButton, NextButton}) {
        b->setAutoDefault(false);
        // Only a stored item (Id above 0) has neighbours; a new item's buttons are disabled, and
        // MoveTo also refuses when Id is 0 or below.
        b->setEnabled(record.Id > 0);
        moveRow->addWidget(b);
    }
    moveRow->addStretch(1);
    Body()->addLayout(moveRow);
    connect(PriorButton, &QPushButton::clicked, this, [this] { MovePrior(); });
    connect(NextButton, &QPushButton::clicked, this, [this] { MoveNext(); });

    ShowRecord(record);
}

void TWareEditorFrm::ShowRecord(const RWare& record)
{
    m_record = record;
    // A new item (Id 0 or below) is titled "新建" instead of by its name.
    setWindowTitle(record.Id > 0 ? record.Name : QStringLiteral("新建"));
    RWareCata cata;
    cata.Id = record.ClassId;
    cata.Code = record.CataCode;
    cata.Name = record.CataName;
    // The category goes through SetCategory, so an Id of 0 or below or a pseudo code shows a blank
    // box and stores class 0.
    SetCategory(cata);
    CodeEdit->setText(record.Code);
    NameBox->setEditText(record.Name);
    LookIdEdit->setText(record.LookId);
    PartNoBox->setEditText(record.PartNo);
    BrandBox->setEditText(record.Brand);
    PackageBox->setEditText(record.Package);
    BarcodeEdit->setText(record.Barcode);
    UnitBox->setEditText(record.Unit);
    InPriceEdit->SetAsDouble(record.InPrice);
    OutPriceEdit->SetAsDouble(record.OutPrice);
    MinQtyEdit->SetAsDouble(record.MinQty);
    MaxQtyEdit->SetAsDouble(record.MaxQty);
    // An out-of-range CostId, for instance one equal to CostingCount, leaves the box blank, and
    // Validate then asks for a method.
    CostBox->setCurrentIndex(record.CostId >= 0 && record.CostId < CostingCount ? record.CostId : -1);
    NoteEdit->setText(record.Note);
}

bool TWareEditorFrm::Modified() const
{
    RWare now;
    try {
        // When reading the input fails, the editor counts as modified, so a move offers to save
        // and the save reports the problem.
        now = Build();
    } catch (const EqdError&) {
        return true;
    }
    const RWare& was = m_record;
    // The baseline is normalized the way ShowRecord shows it: a ClassId of -1 becomes 0 and an
    // out-of-range CostId becomes -1, so an untouched item compares equal.
    const int wasClass = was.ClassId > 0 ? was.ClassId : 0;
    const int wasCost = was.CostId >= 0 && was.CostId < CostingCount ? was.CostId : -1;
    // Build trims its text fields, so the baseline's text is trimmed too: a stored " Bolt" that is
    // left untouched reads back as "Bolt" and does not count as a change.
    return now.ClassId != wasClass || now.Code != was.Code.trimmed() || now.Name != was.Name.trimmed() ||
           now.LookId != was.LookId.trimmed() || now.PartNo != was.PartNo.trimmed() || now.Brand != was.Brand.trimmed() ||
           now.Package != was.Package.trimmed() || now.Barcode != was.Barcode.trimmed() || now.Unit != was.Unit.trimmed() ||
           now.InPrice != was.InPrice || now.OutPrice != was.OutPrice || now.MinQty != was.MinQty || now.MaxQty != was.MaxQty ||
           now.CostId != wasCost || now.Note != was.Note.trimmed();
}

bool TWareEditorFrm::MovePrior() { return MoveTo(TWareSet::PriorWareId(m_record.Id), QStringLiteral("\r\n已经是第一个货品了.\t")); }

bool TWareEditorFrm::MoveNext() { return MoveTo(TWareSet::NextWareId(m_record.Id), QStringLiteral("\r\n已经是最后一个货品了.\t")); }

bool TWareEditorFrm::MoveTo(int id, const QString& noneText)
{
    // A new item has no neighbours, so nothing is asked or shown.
    if (m_record.Id <= 0)
        return false;
    bool moved = false;
    RunGuarded([&] {
        // An Id of 0 or below means no neighbour on that side; the message is shown and the
        // current item stays.
        if (id <= 0) {
            Prompter().Info(noneText);
            return;
        }
        // Answering no moves on and drops the edits. Answering yes runs the base editor's own
        // save, and a failed save keeps the current item on screen.
        if (Modified() && Prompter().YesNo(QStringLiteral("\r\n%1 的资料已经修改,是否先保存?\t").arg(m_record.Name))) {
            // The editor's own 确定 without closing: validates, saves, keeps the input on failure.
            if (!TDictEditorFrm<RWare>::OnOk())
                return;
        }
        RWare next;
        // The neighbour's Id can come back while its row is gone, so it is read again before being
        // shown.
        if (!TWareSet::FindWare(id, next)) {
            Prompter().Info(QStringLiteral("\r\n没有找到该货品,它可能已被别人删除.\t"));
            return;
        }
        // ShowRecord also replaces the baseline, so the newly shown item starts unmodified.
        ShowRecord(next);
        NameBox->setFocus();
        moved = true;
    });
    return moved;
}

void TWareEditorFrm::SetCategory(const RWareCata& cata)
{
    // Both an Id of 0 or below and a pseudo code clear the category, so nothing but a real
    // category is stored.
    const bool none = cata.Id <= 0 || TreeCode::IsPseudo(cata.Code);
    m_classId = none ? 0 : cata.Id;
    m_cataCode = none ? QString() : cata.Code;
    m_cataName = none ? QString() : cata.Name;
    CataEdit->setText(m_cataName);
}

void TWareEditorFrm::PickCategory()
{
    // A class of 0 opens the picker with no category selected.
    TWarecataPickFrm pick(m_classId, this);
    if (pick.Execute())
        SetCategory(pick.Selected());
}

bool TWareEditorFrm::Validate()
{
    if (NameBox->currentText().trimmed().isEmpty()) {
        Prompter().Info(QStringLiteral("品名必须填写\t"));
        NameBox->setFocus();
        return false;
    }
    // Index -1 is the blank state set by ShowRecord for an unknown costing Id.
    if (CostBox->currentIndex() < 0) {
        Prompter().Info(QStringLiteral("必须选择一种成本核算法.\t"));
        CostBox->setFocus();
        return false;
    }
    return true;
}

RWare TWareEditorFrm::Build() const
{
    RWare w;
    // The Id comes from the baseline, so saving updates that item, and a new item keeps its Id of
    // 0 or below.
    w.Id = m_record.Id; // the Id the editor was opened with
    w.ClassId = m_classId;
    w.CataCode = m_cataCode;
    w.CataName = m_cataName;
    w.Code = CodeEdit->text().trimmed();
    w.Name = NameBox->currentText().trimmed();
    w.LookId = LookIdEdit->text().trimmed();
    w.PartNo = PartNoBox->currentText().trimmed();
    w.Brand = BrandBox->currentText().trimmed();
    w.Package = PackageBox->currentText().trimmed();
    w.Barcode = BarcodeEdit->text().trimmed();
    w.Unit = UnitBox->currentText().trimmed();
    w.InPrice = InPriceEdit->AsDouble();
    w.OutPrice = OutPriceEdit->AsDouble();
    w.MinQty = MinQtyEdit->AsDouble();
    w.MaxQty = MaxQtyEdit->AsDouble();
    // Index -1 is possible here; Validate rejects it before a save.
    w.CostId = CostBox->currentIndex();
    w.CostName = CostingName(w.CostId);
    w.Note = NoteEdit->text().trimmed();
    return w;
}

// ---------------------------------------------------------------- category picker

TWarecataPickFrm::TWarecataPickFrm(int selectedId, QWidget* parent, bool withUnclassified)
    : TADlgFrm(QStringLiteral("WarecataPickFrm"), parent)
{
    setWindowTitle(QStringLiteral("选择..."));
    m_tree = new TWarecataTree(this);
    // With withUnclassified, the tree loads in Browse mode, and when no Id is given, the Nulled
    // node is preselected; otherwise the tree loads in Edit mode. An Id above 0 always takes
    // precedence.
    m_tree->LoadFromDatabase(withUnclassified ? TCodeTree::TLoad::Browse : TCodeTree::TLoad::Edit);
    if (selectedId > 0)
        m_tree->SelectById(selectedId);
    else if (withUnclassified)
        m_tree->SelectByCode(TreeCode::Nulled);
    m_model = new TCodeTreeModel(m_tree, this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("CataTree"));
    m_view->setModel(m_model);
    m_view->header()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setMinimumSize(240, 300);
    m_view->expandAll();
    if (m_tree->Selected())
        m_view->setCurrentIndex(m_model->IndexOf(m_tree->Selected()));
    Body()->addWidget(m_view);
    // Each move of the view's current item is copied into the tree, where OnOk reads the
    // selection.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { m_tree->Select(m_model->NodeOf(current)); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        TCodeTree::Node* node = m_model->NodeOf(index);
        // Only a leaf is accepted by double-click; on a parent, the double-click is left to the
        // view.
        if (node && !node->HasChildren())
            OkButton()->click();
    });
}

bool TWarecataPickFrm::OnOk()
{
    const TCodeTree::Node* node = m_tree->Selected();
    // With no node, or a pseudo node other than Nulled, false is returned and the dialog does not
    // accept.
    return node && (!node->Pseudo || node->Row.Code == TreeCode::Nulled);
}
