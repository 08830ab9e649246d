/*
 * Builds the three-page options dialog, fills it from stored key values and writes them back when
 * confirmed. The constructor builds the pages and then calls LoadValues, so every widget exists
 * before it is filled. The pick-list page shows one of six lists at a time in the memo, and
 * m_shownList records which one. KeepShownList copies the memo text back into PickLists when
 * another list is chosen, when the memo loses focus, and before storing. StoreValues parses both
 * tax rates before any write, then writes everything inside a TTransaction that it commits at the
 * end.
 */
#include "OptionsFrm.h"

#include "QdControls.h"
#include "core/AppInfo.h"
#include "core/KeyValue.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

namespace {
// Captions and fallback texts of the four goods labels; index i belongs to kLabelKeys[i] and to
// pick-list row i + 2.
const QString kDefaultLabels[4] = {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("品牌"), QStringLiteral("封装")};
constexpr int kLabelKeys[4] = {Keys::WareNameLabel, Keys::WarePartNoLabel, Keys::WareBrandLabel, Keys::WarePackageLabel};
// Two fixed lists (units, special characters) plus one list per goods label, matching the six rows
// built in BuildListPage.
constexpr int kPickListCount = 6;

// Each button's id is its index in texts, so the checked id is the number that is stored for the
// choice. group is an out parameter that receives the new group, which is parented to the box.
QGroupBox* RadioGroup(const QString& title, const QStringList& texts, QButtonGroup*& group, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QRadioButton(texts[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}

// An id with no button falls back to button 0. For example, stored mode 5 in a three-button group
// checks the first choice.
void CheckRadio(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
    else if (QAbstractButton* first = group->button(0))
        first->setChecked(true); // a value this window never wrote
}

// Returns the edit's integer. On an EqdError it warns with the field name and the message, focuses
// the edit and throws EAbort, so that StoreValues stops before its first write.
int ParseRate(TqdEdit* edit, const QString& what)
{
    try {
        return edit->AsInteger();
    } catch (const EqdError& e) {
        Prompter().Warning(QStringLiteral("%1的默认税率不正确：%2").arg(what, e.Message()));
        edit->setFocus();
        throw EAbort();
    }
}
} // namespace

TOptionsFrm::TOptionsFrm(QWidget* parent) : TADlgFrm(QStringLiteral("OptionsFrm"), parent)
{
    setWindowTitle(QStringLiteral("选项"));
    PickLists = new TPickListSet(this);
    Tabs = new QTabWidget(this);
    Tabs->addTab(BuildCommonPage(), QStringLiteral("常见选项"));
    Tabs->addTab(BuildPricePage(), QStringLiteral("价格选项"));
    Tabs->addTab(BuildListPage(), QStringLiteral("下拉选项"));
    Body()->addWidget(Tabs);
    LoadValues();
}

QWidget* TOptionsFrm::BuildCommonPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);

    // Left column.
    auto* left = new QVBoxLayout;
    auto* decimals = new QGroupBox(QStringLiteral("小数位数"), page);
    auto* df = new QFormLayout(decimals);
    QtyDecimalsSpin = new QSpinBox(decimals);
    PriceDecimalsSpin = new QSpinBox(decimals);
    // Both decimal counts are limited to 0..6.
    for (QSpinBox* s : {QtyDecimalsSpin, PriceDecimalsSpin}) {
        s->setRange(0, 6);
        s->setMinimumWidth(70);
        s->setMaximumWidth(90);
    }
    df->addRow(QStringLiteral("数量小数位数"), QtyDecimalsSpin);
    df->addRow(QStringLiteral("单价小数位数"), PriceDecimalsSpin);
    left->addWidget(decimals);

    auto* labels = new QGroupBox(QStringLiteral("您可以重新指定以下标签的名称"), page);
    auto* lg = new QGridLayout(labels);
    for (int i = 0; i < 4; ++i) {
        LabelEdits[i] = new TqdEdit(labels);
        LabelEdits[i]->setMaxLength(20);
        LabelEdits[i]->setMinimumWidth(90);
        auto* caption = new QLabel(kDefaultLabels[i], labels);
        caption->setBuddy(LabelEdits[i]);
        // Places two caption/edit pairs per row: i / 2 gives the row and (i % 2) * 2 the caption
        // column. For example, i = 3 goes to row 1, with its caption in column 2 and its edit in
        // column 3.
        lg->addWidget(caption, i / 2, (i % 2) * 2, Qt::AlignRight);
        lg->addWidget(LabelEdits[i], i / 2, (i % 2) * 2 + 1);
        // The pick lists of the goods columns carry these names.
        connect(LabelEdits[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // Rows 0 and 1 are units and special characters, so label i is row i + 2, and a blank
            // label shows its default name. PickListList is still null while this page is being
            // built, and texts set later by LoadValues reach the list.
            if (QListWidgetItem* item = PickListList ? PickListList->item(i + 2) : nullptr)
                item->setText(text.trimmed().isEmpty() ? kDefaultLabels[i] : text.trimmed());
        });
    }
    lg->setColumnMinimumWidth(2, 30);
    left->addWidget(labels);

    // Button ids 0..2 are the values stored under MinusStockMode.
    left->addWidget(RadioGroup(QStringLiteral("负库存控制"),
                               {QStringLiteral("不关心"), QStringLiteral("当出现负库存后提醒"), QStringLiteral("不允许负库存")},
                               MinusStockGroup, page));
    left->addStretch();

    // Right column.
    auto* right = new QVBoxLayout;
    auto* tax = new QGroupBox(QStringLiteral("默认税率"), page);
    auto* tf = new QFormLayout(tax);
    BuyTaxEdit = new TqdEdit(tax);
    SaleTaxEdit = new TqdEdit(tax);
    for (TqdEdit* e : {BuyTaxEdit, SaleTaxEdit}) {
        e->EditType = TEditType::etInteger;
        e->setMaximumWidth(80);
        e->setAlignment(Qt::AlignRight);
    }
    tf->addRow(QStringLiteral("采购单(%)"), BuyTaxEdit);
    tf->addRow(QStringLiteral("销货单(%)"), SaleTaxEdit);
    right->addWidget(tax);

    auto* houses = new QGroupBox(QStringLiteral("默认仓库"), page);
    auto* hf = new QFormLayout(houses);
    BuyHouseCombo = new TqdComboBox(houses);
    SaleHouseCombo = new TqdComboBox(houses);
    for (TqdComboBox* c : {BuyHouseCombo, SaleHouseCombo}) {
        c->setMinimumWidth(140);
        // The placeholder is shown while no warehouse is selected (index -1), for example when
        // FillHouses finds no match.
        c->setPlaceholderText(QStringLiteral("(未指定)"));
    }
    hf->addRow(QStringLiteral("采购默认仓库"), BuyHouseCombo);
    hf->addRow(QStringLiteral("销售默认仓库"), SaleHouseCombo);
    right->addWidget(houses);

    AllowRepeatCheck = new QCheckBox(QStringLiteral("允许同一张单据有重复的货物记录"), page);
    right->addSpacing(4);
    right->addWidget(AllowRepeatCheck);
    right->addStretch();

    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    auto* note = new QLabel(QStringLiteral("注意：需要重新启动后才能生效。"), page);
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
    note->setPalette(pal);
    grid->addWidget(note, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* TOptionsFrm::BuildPricePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* hint = new QLabel(QStringLiteral("录入单据时选定货品后，单价按以下方式自动填写："), page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* row = new QHBoxLayout;
    // In both groups, button ids 0..2 are the values stored as the price mode.
    row->addWidget(RadioGroup(QStringLiteral("进货"),
                              {QStringLiteral("不自动填写"), QStringLiteral("货品的参考进价"), QStringLiteral("供应商的最近进价")},
                              BuyPriceGroup, page));
    row->addWidget(RadioGroup(QStringLiteral("销售"),
                              {QStringLiteral("不自动填写"), QStringLiteral("货品的参考售价"), QStringLiteral("客户的最近售价")},
                              SalePriceGroup, page));
    layout->addLayout(row);
    layout->addStretch();
    return page;
}

QWidget* TOptionsFrm::BuildListPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    PickListList = new QListWidget(page);
    // Row order is 0 units, 1 special characters, then 2..5 in kDefaultLabels order; this row is
    // the index passed to PickLists.
    PickListList->addItems({QStringLiteral("常用计量单位"), QStringLiteral("特殊字符")});
    for (const QString& l : kDefaultLabels)
        PickListList->addItem(l);
    PickListList->setFixedWidth(150);
    PickListList->setSpacing(2);
    layout->addWidget(PickListList);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("一行一个，请勿空行。"), page));
    PickListMemo = new TqdMemo(page);
    PickListMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter keeps the memo text when the memo loses focus (see eventFilter).
    PickListMemo->installEventFilter(this);
    right->addWidget(PickListMemo, 1);
    layout->addLayout(right, 1);
    // SelectPickList saves the text of the old list before it shows the new one.
    connect(PickListList, &QListWidget::currentRowChanged, this, [this](int row) { SelectPickList(row); });
    return page;
}

bool TOptionsFrm::eventFilter(QObject* o, QEvent* e)
{
    // The event is handled and then always passed on to the base filter.
    if (o == PickListMemo && e->type() == QEvent::FocusOut)
        KeepShownList();
    return TADlgFrm::eventFilter(o, e);
}

// Item data is the warehouse Id. An unset key reads back as INT_MIN and normally matches no item,
// so findData returns -1 and the combo shows its placeholder.
void TOptionsFrm::FillHouses(TqdComboBox* combo, int key)
{
    combo->clear();
    TQueryRows q = Database().Select(QStringLiteral("select Id, Name from warehouse order by Id"));
    while (q.next())
        combo->addItem(q.value(1).toString(), q.value(0).toInt());
    q.finish();
    combo->setCurrentIndex(combo->findData(GetVint(key, INT_MIN)));
}

void TOptionsFrm::LoadValues()
{
    // Defaults when a key is unset: 0 quantity decimals, 2 price decimals, empty labels replaced
    // by the defaults, and repeated goods allowed.
    QtyDecimalsSpin->setValue(GetInt(Keys::QtyDecimals, 0));
    PriceDecimalsSpin->setValue(GetInt(Keys::PriceDecimals, 2));
    for (int i = 0; i < 4; ++i) {
        const QString stored = GetText(kLabelKeys[i]).trimmed();
        LabelEdits[i]->setText(stored.isEmpty() ? kDefaultLabels[i] : stored);
    }
    CheckRadio(MinusStockGroup, GetInt(Keys::MinusStockMode, 0));
    BuyTaxEdit->setText(QString::number(GetInt(Keys::BuyTaxRate, 0)));
    SaleTaxEdit->setText(QString::number(GetInt(Keys::SaleTaxRate, 0)));
    AllowRepeatCheck->setChecked(GetBool(Keys::AllowRepeatWare, true));
    FillHouses(BuyHouseCombo, Keys::BuyHouse);
    FillHouses(SaleHouseCombo, Keys::SaleHouse);
    CheckRadio(BuyPriceGroup, GetInt(Keys::BuyPriceMode, 0));
    CheckRadio(SalePriceGroup, GetInt(Keys::SalePriceMode, 0));

    PickLists->SetCount(kPickListCount);
    // The reset is needed for two reasons. It stops the early return in SelectPickList when row 0
    // was already shown, and it stops KeepShownList from writing the old memo text into the
    // freshly sized set. setCurrentRow(0) emits nothing when the row is already 0, so
    // SelectPickList(0) is called explicitly.
    m_shownList = -1;
    PickListList->setCurrentRow(0);
    SelectPickList(0);
}

void TOptionsFrm::KeepShownList()
{
    // With no list shown (-1) there is nothing to keep.
    if (m_shownList < 0)
        return;
    const QString text = PickListMemo->toPlainText();
    // The list is written only when its text differs.
    if (text != PickLists->GetList(m_shownList))
        PickLists->SetList(m_shownList, text, false);
}

void TOptionsFrm::SelectPickList(int index)
{
    // This early return also ends the re-entry caused below: setCurrentRow emits
    // currentRowChanged, which calls back here with the index that is already shown.
    if (index == m_shownList)
        return;
    KeepShownList();
    m_shownList = index;
    // Index -1 (no current row) empties the memo.
    PickListMemo->setPlainText(index >= 0 ? PickLists->GetList(index) : QString());
    if (PickListList->currentRow() != index)
        PickListList->setCurrentRow(index);
}

bool TOptionsFrm::StoreValues()
{
    // Everything is checked before the first write, so a refused entry stores nothing.
    int buyTax = 0;
    int saleTax = 0;
    try {
        buyTax = ParseRate(BuyTaxEdit, QStringLiteral("采购单"));
        saleTax = ParseRate(SaleTaxEdit, QStringLiteral("销货单"));
    } catch (const EAbort&) {
        Tabs->setCurrentIndex(0);
        return false;
    }
    // Copies the memo into PickLists so that SaveAll below includes unsaved edits.
    KeepShownList();

    TTransaction tr;
    SetValue(Keys::QtyDecimals, QtyDecimalsSpin->value());
    SetValue(Keys::PriceDecimals, PriceDecimalsSpin->value());
    LoadGlobalOptions();
    for (int i = 0; i < 4; ++i)
        SetValue(kLabelKeys[i], LabelEdits[i]->text().trimmed());
    // checkedId() is -1 when no button is checked, and std::max stores that as 0.
    SetValue(Keys::MinusStockMode, std::max(0, MinusStockGroup->checkedId()));
    SetValue(Keys::BuyTaxRate, buyTax);
    SetValue(Keys::SaleTaxRate, saleTax);
    SetValue(Keys::BuyPriceMode, std::max(0, BuyPriceGroup->checkedId()));
    SetValue(Keys::SalePriceMode, std::max(0, SalePriceGroup->checkedId()));
    const bool allowRepeat = AllowRepeatCheck->isChecked();
    SetValue(Keys::AllowRepeatWare, allowRepeat);
    GlobalOptions().AllowRepeatWare = allowRepeat; // bills opened from now on follow it
    PickLists->SaveAll();
    // With no warehouse chosen (-1), the stored default is left as it was.
    if (BuyHouseCombo->currentIndex() >= 0)
        SetVint(Keys::BuyHouse, BuyHouseCombo->currentData().toInt());
    if (SaleHouseCombo->currentIndex() >= 0)
        SetVint(Keys::SaleHouse, SaleHouseCombo->currentData().toInt());
    // The writes since tr was created are committed here.
    tr.Commit();
    return true;
}
