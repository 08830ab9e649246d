/*
 * The property panel on the designer's right: it shows one editor per property of what the doc has
 * selected (items, a band, or the page) and writes each edit back through the doc's SetProperty.
 * On every Changed or SelectionChanged of the doc, Update compares a signature of the selection
 * with the one the form was built for, and either rebuilds the whole form or only reloads the
 * values into the existing editors. Each editor is kept as a TEditor: Load puts a value into its
 * widgets, the optional CommitPending pushes typing not yet confirmed, and Widget is what Editor
 * and FocusText find by property name. Values shown are always those of the first selected object.
 */
#include "RepDesignProps.h"

#include "RepDesignDoc.h"
#include "core/QdControls.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "reports/ReportExpr.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rounds with TRepDesignDoc::RoundMm, then prints at most 12 significant digits in 'g' form, so no
// trailing zeros are shown: 12.50 shows as "12.5", 30.0 as "30".
QString NumberText(double v) { return QString::number(TRepDesignDoc::RoundMm(v), 'g', 12); }

// A 16×16 icon filled with c and given a grey border; a fully transparent colour is drawn as white
// crossed by a red diagonal, so "no colour" can be seen in menus and on the button.
QIcon Swatch(const QColor& c)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (c.alpha() == 0) {
        p.fillRect(QRect(0, 0, 16, 16), Qt::white);
        p.setPen(Qt::red);
        p.drawLine(1, 14, 14, 1);
    } else {
        p.fillRect(QRect(0, 0, 16, 16), c);
    }
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

// Transparent shows as "透明"; any other colour as its upper-case hex name, e.g. Qt::red gives
// "#FF0000".
QString ColorText(const QColor& c) { return c.alpha() == 0 ? QStringLiteral("透明") : c.name().toUpper(); }

// Reads a number typed into an edit; a wrong entry is told and undone.
bool ReadNumber(TqdEdit* edit, double& out)
{
    // AsDouble throws EqdError on an entry that is not a number; the message is shown and false
    // returned, and the callers then put the object's current value back into the edit.
    try {
        out = edit->AsDouble();
        return true;
    } catch (const EqdError& e) {
        Prompter().Warning(e.Message());
        return false;
    }
}

// Commits a line edit when the operator changed it (Enter, Tab or leaving it).
void OnEdited(QLineEdit* edit, const std::function<void()>& commit)
{
    // The edit is the connection's context, so the connection goes with the widget. isModified
    // skips editingFinished when nothing was typed, including the signal CommitPending emits by
    // hand. The flag is cleared before commit, so a reload or a second editingFinished caused by
    // the commit cannot write the same value twice.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, commit] {
        if (!edit->isModified())
            return;
        edit->setModified(false);
        commit();
    });
}

// Calls its function each time the watched object loses focus, and lets the event go on (returns
// false). Rebuild blocks the signals of every child of the old form, this filter included, so an
// old memo losing focus then writes nothing.
class TFocusOutFilter : public QObject {
public:
    TFocusOutFilter(QObject* parent, std::function<void()> f) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut && !signalsBlocked())
            m_f();
        return false;
    }

private:
    std::function<void()> m_f;
};

// A checkable tool button; the minimum width of 24 keeps one-character captions such as "粗"
// clickable.
QToolButton* Toggle(const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setAutoRaise(false);
    b->setMinimumWidth(24);
    return b;
}

} // namespace

// A bold caption above a scroll area; Rebuild replaces the scroll area's widget with a new form
// each time the selection changes kind. Both doc signals go to Update, and Rebuild at the end
// fills the panel for what is selected when it is made.
TRepPropertyPanel::TRepPropertyPanel(TRepDesignDoc& doc, const TReportData* data, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_data(data)
{
    setObjectName(QStringLiteral("RepDesignProps"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("propCaption"));
    m_caption->setMargin(6);
    m_caption->setWordWrap(true);
    m_caption->setStyleSheet(QStringLiteral("QLabel { background: #E8EEF7; font-weight: bold; border-bottom: 1px solid #B8C4D6; }"));
    layout->addWidget(m_caption);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll, 1);
    connect(&m_doc, &TRepDesignDoc::Changed, this, &TRepPropertyPanel::Update);
    connect(&m_doc, &TRepDesignDoc::SelectionChanged, this, &TRepPropertyPanel::Update);
    Rebuild();
}

// Linear search by property name. It returns the editor's Widget: for a millimetre number that is
// the edit inside its box; for font, frame and image editors it is the whole box. nullptr when the
// selection has no such property, or Name is left out because several objects are selected.
QWidget* TRepPropertyPanel::Editor(const QString& name) const
{
    for (const TEditor& e : m_editors)
        if (e.Name == name)
            return e.Widget;
    return nullptr;
}

// A commit calls Set, the doc then emits Changed and Update may Rebuild, which clears m_editors;
// iterating a copy keeps the loop valid. Editors with no pending text do nothing, because OnEdited
// and the memo's commit check the modified flag.
void TRepPropertyPanel::CommitPending()
{
    const QList<TEditor> editors = m_editors; // a commit may rebuild the list
    for (const TEditor& e : editors)
        if (e.CommitPending)
            e.CommitPending();
}

// Prefers the Text editor and falls back to Data; all of the text is selected so typing replaces
// it.
void TRepPropertyPanel::FocusText()
{
    QWidget* w = Editor(QStringLiteral("Text"));
    if (!w)
        w = Editor(QStringLiteral("Data"));
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
}

// Starts from the fixed hint for Columns or SumColumns. When the first selected object is a band
// whose trimmed DataSet names a data set of the job, it adds one line per field with its name and
// display label.
QString TRepPropertyPanel::ColumnsTip(bool columns) const
{
    QString tip = columns ? QStringLiteral("要显示的字段, 按顺序用分号隔开, 例如 WareCode;WareName;Qty. 不填则显示全部可见字段.")
                          : QStringLiteral("要合计的字段, 用分号隔开. 不填则合计数量和金额.");
    const QList<TReportObject*> objects = m_doc.SelectedObjects();
    const auto* band = dynamic_cast<const TReportBand*>(objects.value(0));
    if (!band || !m_data)
        return tip;
    if (TDataSet* ds = m_data->FindDataSet(band->DataSet.trimmed())) {
        tip += QStringLiteral("\n\n数据集 %1 的字段:").arg(band->DataSet.trimmed());
        for (const TField* f : ds->Fields())
            tip += QStringLiteral("\n%1  %2").arg(f->FieldName(), f->DisplayLabel);
    }
    return tip;
}

// Writes one value to the selection through the doc.
void TRepPropertyPanel::Set(const QString& name, const QVariant& value) { m_doc.SetProperty(name, value); }

// The function receives a current value and returns the new one, so the font and frame editors
// change a single part (e.g. Bold) and keep the rest.
void TRepPropertyPanel::Set(const QString& name, const std::function<QVariant(const QVariant&)>& change) { m_doc.SetProperty(name, change); }

// Selection count, then each object's type name after '|', then the property names of the first
// object after ';'. Two objects of one type give "2|T|T;Name;…"; an empty selection gives "0".
QString TRepPropertyPanel::Signature() const
{
    const QList<TReportObject*> objects = m_doc.SelectedObjects();
    QString s = QString::number(objects.size());
    for (TReportObject* o : objects)
        s += u'|' + o->TypeName();
    if (!objects.isEmpty())
        for (const TPropInfo& p : objects.first()->Properties())
            s += u';' + p.Name;
    return s;
}

// An equal signature means the existing editors still fit, so only the values reload and focus
// stays in the field being typed in; any other change builds new editors.
void TRepPropertyPanel::Update()
{
    if (Signature() != m_signature)
        Rebuild();
    else
        Refresh();
}

// With nothing selected there is nothing to load; otherwise each editor that has Load gets the
// first object's value of its property.
void TRepPropertyPanel::Refresh()
{
    const QList<TReportObject*> objects = m_doc.SelectedObjects();
    if (objects.isEmpty())
        return;
    for (const TEditor& e : m_editors)
        if (e.Load)
            e.Load(objects.first()->Property(e.Name));
}

void TRepPropertyPanel::Rebuild()
{
    // Stored first, so the Update that follows this build's own commits compares with what is now
    // shown.
    m_signature = Signature();
    // Cleared before the old widgets are deleted, so no Load or CommitPending of theirs can be
    // called again.
    m_editors.clear();
    // the old editors may be the ones whose signal got us here: they go once it has returned
    if (QWidget* old = m_scroll->takeWidget()) {
        // and say nothing more: leaving them must not write into what is selected now
        for (QObject* o : old->findChildren<QObject*>())
            o->blockSignals(true);
        old->hide();
        old->deleteLater();
    }
    m_form = new QWidget;
    auto* outer = new QVBoxLayout(m_form);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(5);
    outer->addLayout(form);
    outer->addStretch(1); // rows stay together at the top

    const QList<TReportObject*> objects = m_doc.SelectedObjects();
    const TReportObject* first = objects.value(0);
    const TDesignSelection& sel = m_doc.Selection();
    QString caption;
    // The caption follows the selection: items come before a band, and with neither the page is
    // shown. The static_casts count on the first selected object being an item when Selection has
    // items, and a band when it has a band.
    if (!sel.Items.isEmpty()) {
        auto* item = static_cast<const TReportItem*>(first);
        caption = ItemKindCaption(item->Kind()) + u' ' + item->Name;
        if (objects.size() > 1)
            caption = QStringLiteral("选中 %1 个对象 (显示 %2; 修改对全部有效)").arg(objects.size()).arg(caption);
    } else if (sel.Band >= 0) {
        auto* band = static_cast<const TReportBand*>(first);
        caption = QStringLiteral("栏: ") + BandKindCaption(band->Kind) + u' ' + band->Name;
    } else {
        caption = QStringLiteral("页面设置");
    }
    m_caption->setText(caption);

    // Name is skipped with several objects selected, since one name cannot be written to all of
    // them.
    if (first)
        for (const TPropInfo& info : first->Properties()) {
            if (info.Name == u"Name" && objects.size() > 1)
                continue;
            TEditor ed;
            ed.Name = info.Name;
            QWidget* w = MakeEditor(info, ed, m_form);
            // MakeEditor returns nullptr for a type it does not handle; that property then gets no
            // row.
            if (!w)
                continue;
            // Compound editors set Widget themselves; otherwise the returned widget is the one
            // found by name, e.g. "prop_Left".
            if (!ed.Widget)
                ed.Widget = w;
            ed.Widget->setObjectName(QStringLiteral("prop_") + info.Name);
            auto* label = new QLabel(info.Caption, m_form);
            // The buddy lets the label's mnemonic move focus into the editor.
            label->setBuddy(ed.Widget);
            form->addRow(label, w);
            m_editors << ed;
        }
    // The hint is shown for items and bands only; the page gets none.
    if (!sel.Items.isEmpty() || sel.Band >= 0) {
        auto* hint = new QLabel(m_form);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: #606060;"));
        hint->setText(sel.Items.isEmpty() ? QStringLiteral("单击页面空白处可设置纸张和边距.")
                                          : QStringLiteral("位置和大小以毫米计, 从所在栏的左上角算起. 方向键移动 1 毫米, Ctrl+方向键 0.1 毫米, Shift+方向键改变大小."));
        form->addRow(hint);
    }
    // The form is placed first and then Refresh fills in the values.
    m_scroll->setWidget(m_form);
    Refresh();
}

QWidget* TRepPropertyPanel::MakeEditor(const TPropInfo& info, TEditor& ed, QWidget* parent)
{
    const QString name = info.Name;
    switch (info.Type) {
    case TPropType::Bool: {
        // clicked is emitted only by the operator, not by setChecked in Load, so loading never
        // writes back.
        auto* box = new QCheckBox(parent);
        ed.Load = [box](const QVariant& v) { box->setChecked(v.toBool()); };
        connect(box, &QCheckBox::clicked, this, [this, name](bool on) { Set(name, on); });
        return box;
    }
    case TPropType::Int:
    case TPropType::Mm:
    case TPropType::Number:
        return NumberEditor(info, ed, parent);
    case TPropType::Text:
    case TPropType::Expression: {
        if (name == u"DataSet" && m_data) {
            // a data band is bound to one of the job's data sets
            auto* combo = new TqdComboBox(parent);
            combo->setEditable(true);
            combo->addItem(QString());
            for (const auto& ds : m_data->DataSets)
                combo->addItem(ds.first);
            // The blocker and setModified(false) keep a loaded value from counting as an edit.
            ed.Load = [combo](const QVariant& v) {
                const QSignalBlocker block(combo);
                combo->setEditText(v.toString());
                combo->lineEdit()->setModified(false);
            };
            // activated comes only from an operator's choice, never from setEditText in Load.
            connect(combo, &QComboBox::activated, this, [this, combo, name](int i) { Set(name, combo->itemText(i).trimmed()); });
            OnEdited(combo->lineEdit(), [this, combo, name] { Set(name, combo->currentText().trimmed()); });
            // OnEdited commits this only when the operator has typed in the combo.
            ed.CommitPending = [combo] { Q_EMIT combo->lineEdit()->editingFinished(); };
            return combo;
        }
        auto* edit = new TqdEdit(parent);
        if (info.Type == TPropType::Expression)
            edit->setToolTip(QStringLiteral("表达式, 例如 [d0.Code] 或 [Sum(d1.Fund1)]"));
        if (name == u"Columns" || name == u"SumColumns")
            edit->setToolTip(ColumnsTip(name == u"Columns"));
        // The text is replaced unless the edit has focus and holds typing not yet confirmed.
        ed.Load = [edit](const QVariant& v) {
            if (!edit->hasFocus() || !edit->isModified())
                edit->setText(v.toString());
            edit->setModified(false);
        };
        OnEdited(edit, [this, edit, name] { Set(name, edit->text()); });
        ed.CommitPending = [edit] { Q_EMIT edit->editingFinished(); };
        return edit;
    }
    case TPropType::Memo: {
        auto* memo = new TqdMemo(parent);
        // Tab moves to the next field instead of inserting a tab; the height fits four lines plus
        // 10 pixels.
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 10);
        memo->setToolTip(QStringLiteral("方括号中的是表达式: 字段 [d0.Code], 变量 [u_Company], 页码 [Page] 等; 可以把左边的字段直接拖进来."));
        ed.Load = [memo](const QVariant& v) {
            // Setting the same text would move the cursor, so it is set only when it differs.
            if (memo->toPlainText() != v.toString())
                memo->setPlainText(v.toString());
            memo->document()->setModified(false);
        };
        // Runs on focus out and from CommitPending; it writes only when the document was changed
        // since the last load or commit.
        auto commit = [this, memo, name] {
            if (!memo->document()->isModified())
                return;
            memo->document()->setModified(false);
            Set(name, memo->toPlainText());
        };
        memo->installEventFilter(new TFocusOutFilter(memo, commit));
        ed.CommitPending = commit;
        return memo;
    }
    case TPropType::Color:
        return ColorEditor(info, ed, parent);
    case TPropType::Font:
        return FontEditor(info, ed, parent);
    case TPropType::Frame:
        return FrameEditor(info, ed, parent);
    case TPropType::Choice: {
        auto* combo = new TqdComboBox(parent);
        // Each entry shows its caption, or the value itself when ChoiceCaptions is shorter, and
        // carries the value that is written.
        for (int i = 0; i < info.Choices.size(); ++i)
            combo->addItem(info.ChoiceCaptions.value(i, info.Choices[i]), info.Choices[i]);
        ed.Load = [combo](const QVariant& v) {
            const QSignalBlocker block(combo);
            // findData gives -1 for a value not in Choices, which leaves the combo blank.
            combo->setCurrentIndex(combo->findData(v.toString()));
        };
        connect(combo, &QComboBox::activated, this, [this, combo, name](int i) { Set(name, combo->itemData(i).toString()); });
        return combo;
    }
    case TPropType::Image:
        return ImageEditor(info, ed, parent);
    }
    return nullptr;
}

QWidget* TRepPropertyPanel::NumberEditor(const TPropInfo& info, TEditor& ed, QWidget* parent)
{
    const QString name = info.Name;
    auto* edit = new TqdEdit(parent);
    // Int takes whole numbers only; Mm and Number take decimals.
    edit->EditType = info.Type == TPropType::Int ? TEditType::etInteger : TEditType::etNumber;
    edit->setAlignment(Qt::AlignRight);
    if (info.Type == TPropType::Mm)
        edit->setToolTip(QStringLiteral("毫米"));
    ed.Load = [edit, info](const QVariant& v) {
        edit->setText(info.Type == TPropType::Int ? QString::number(v.toInt()) : NumberText(v.toDouble()));
        edit->setModified(false);
    };
    OnEdited(edit, [this, edit, info, name] {
        double v = 0;
        // After a wrong entry the first selected object's value is put back and nothing is
        // written.
        if (!ReadNumber(edit, v)) {
            if (const QList<TReportObject*> o = m_doc.SelectedObjects(); !o.isEmpty())
                edit->setText(NumberText(o.first()->Property(name).toDouble()));
            return;
        }
        // Int is written as int; other numbers are rounded with RoundMm, as they are shown.
        if (info.Type == TPropType::Int)
            Set(name, int(v));
        else
            Set(name, TRepDesignDoc::RoundMm(v));
    });
    ed.CommitPending = [edit] { Q_EMIT edit->editingFinished(); };
    // A millimetre edit is placed in a row with a "毫米" label; Widget is set to the edit so Editor
    // and the label's buddy reach the edit, not the row.
    if (info.Type != TPropType::Mm)
        return edit;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    row->addWidget(new QLabel(QStringLiteral("毫米"), box));
    ed.Widget = edit;
    return box;
}

QWidget* TRepPropertyPanel::FontEditor(const TPropInfo& info, TEditor& ed, QWidget* parent)
{
    const QString name = info.Name;
    auto* box = new QWidget(parent);
    auto* grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    auto* family = new TqdComboBox(box);
    family->setObjectName(QStringLiteral("fontFamily"));
    // Empty data stands for the default font; the list holds the families that support simplified
    // Chinese.
    family->addItem(QStringLiteral("(默认字体)"), QString());
    for (const QString& f : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        family->addItem(f, f);
    grid->addWidget(family);
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    auto* size = new TqdEdit(box);
    size->setObjectName(QStringLiteral("fontSize"));
    size->EditType = TEditType::etNumber;
    size->setAlignment(Qt::AlignRight);
    size->setMaximumWidth(56);
    size->setToolTip(QStringLiteral("字号 (磅)"));
    auto* bold = Toggle(QStringLiteral("粗"), QStringLiteral("粗体"), box);
    bold->setObjectName(QStringLiteral("fontBold"));
    auto* italic = Toggle(QStringLiteral("斜"), QStringLiteral("斜体"), box);
    italic->setObjectName(QStringLiteral("fontItalic"));
    auto* underline = Toggle(QStringLiteral("下划线"), QStringLiteral("下划线"), box);
    underline->setObjectName(QStringLiteral("fontUnderline"));
    row->addWidget(size);
    row->addWidget(new QLabel(QStringLiteral("磅"), box));
    row->addWidget(bold);
    row->addWidget(italic);
    row->addWidget(underline);
    row->addStretch(1);
    grid->addLayout(row);

    ed.Load = [family, size, bold, italic, underline](const QVariant& v) {
        const TFontSpec f = v.value<TFontSpec>();
        const QSignalBlocker block(family);
        int i = family->findData(f.Family);
        // A family not in the list is appended so it can still be shown; the next load finds it,
        // so it is added once.
        if (i < 0) {
            family->addItem(f.Family, f.Family);
            i = family->count() - 1;
        }
        family->setCurrentIndex(i);
        size->setText(NumberText(f.Size));
        size->setModified(false);
        bold->setChecked(f.Bold);
        italic->setChecked(f.Italic);
        underline->setChecked(f.Underline);
    };
    // Each font control rewrites one field of the current TFontSpec through the function form of
    // Set.
    auto change = [this, name](std::function<void(TFontSpec&)> edit) {
        Set(name, [edit](const QVariant& v) {
            TFontSpec f = v.value<TFontSpec>();
            edit(f);
            return QVariant::fromValue(f);
        });
    };
    connect(family, &QComboBox::activated, this, [family, change](int i) {
        const QString f = family->itemData(i).toString();
        change([f](TFontSpec& s) { s.Family = f; });
    });
    OnEdited(size, [this, size, change, name] {
        double v = 0;
        // A size must be above zero; anything else restores the first object's size.
        if (!ReadNumber(size, v) || v <= 0) {
            if (const QList<TReportObject*> o = m_doc.SelectedObjects(); !o.isEmpty())
                size->setText(NumberText(o.first()->Property(name).value<TFontSpec>().Size));
            return;
        }
        change([v](TFontSpec& s) { s.Size = v; });
    });
    // The toggles are read on clicked, so setChecked in Load does not write back.
    connect(bold, &QToolButton::clicked, this, [change](bool on) { change([on](TFontSpec& s) { s.Bold = on; }); });
    connect(italic, &QToolButton::clicked, this, [change](bool on) { change([on](TFontSpec& s) { s.Italic = on; }); });
    connect(underline, &QToolButton::clicked, this, [change](bool on) { change([on](TFontSpec& s) { s.Underline = on; }); });
    ed.CommitPending = [size] { Q_EMIT size->editingFinished(); };
    ed.Widget = box;
    return box;
}

QWidget* TRepPropertyPanel::FrameEditor(const TPropInfo& info, TEditor& ed, QWidget* parent)
{
    const QString name = info.Name;
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(3);
    auto* sides = new QHBoxLayout;
    sides->setSpacing(3);
    const QStringList captions{QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
    const QStringList names{QStringLiteral("frameLeft"), QStringLiteral("frameTop"), QStringLiteral("frameRight"), QStringLiteral("frameBottom")};
    QList<QToolButton*> toggles;
    // Toggles in the order left, top, right, bottom; Load and the index map below use that same
    // order.
    for (int i = 0; i < 4; ++i) {
        QToolButton* t = Toggle(captions[i], captions[i] + QStringLiteral("边框线"), box);
        t->setObjectName(names[i]);
        toggles << t;
        sides->addWidget(t);
    }
    auto* all = new QToolButton(box);
    all->setText(QStringLiteral("全部"));
    all->setObjectName(QStringLiteral("frameAll"));
    auto* none = new QToolButton(box);
    none->setText(QStringLiteral("无"));
    none->setObjectName(QStringLiteral("frameNone"));
    sides->addWidget(all);
    sides->addWidget(none);
    sides->addStretch(1);
    col->addLayout(sides);
    auto* widthRow = new QHBoxLayout;
    widthRow->setSpacing(3);
    widthRow->addWidget(new QLabel(QStringLiteral("线宽"), box));
    auto* width = new TqdEdit(box);
    width->setObjectName(QStringLiteral("frameWidth"));
    width->EditType = TEditType::etNumber;
    width->setAlignment(Qt::AlignRight);
    width->setMaximumWidth(56);
    widthRow->addWidget(width);
    widthRow->addWidget(new QLabel(QStringLiteral("毫米"), box));
    widthRow->addStretch(1);
    col->addLayout(widthRow);

    ed.Load = [toggles, width](const QVariant& v) {
        const TFrame f = v.value<TFrame>();
        toggles[0]->setChecked(f.Left);
        toggles[1]->setChecked(f.Top);
        toggles[2]->setChecked(f.Right);
        toggles[3]->setChecked(f.Bottom);
        width->setText(NumberText(f.Width));
        width->setModified(false);
    };
    auto change = [this, name](std::function<void(TFrame&)> edit) {
        Set(name, [edit](const QVariant& v) {
            TFrame f = v.value<TFrame>();
            edit(f);
            return QVariant::fromValue(f);
        });
    };
    for (int i = 0; i < 4; ++i)
        connect(toggles[i], &QToolButton::clicked, this, [change, i](bool on) {
            change([i, on](TFrame& f) {
                // Maps a toggle's index to its side: i = 2 sets f.Right.
                bool* sides[] = {&f.Left, &f.Top, &f.Right, &f.Bottom};
                *sides[i] = on;
            });
        });
    connect(all, &QToolButton::clicked, this, [change] { change([](TFrame& f) { f.Left = f.Top = f.Right = f.Bottom = true; }); });
    connect(none, &QToolButton::clicked, this, [change] { change([](TFrame& f) { f.Left = f.Top = f.Right = f.Bottom = false; }); });
    OnEdited(width, [this, width, change, name] {
        double v = 0;
        // A width of zero is allowed; a negative or wrong entry restores the first object's width.
        if (!ReadNumber(width, v) || v < 0) {
            if (const QList<TReportObject*> o = m_doc.SelectedObjects(); !o.isEmpty())
                width->setText(NumberText(o.first()->Property(name).value<TFrame>().Width));
            return;
        }
        change([v](TFrame& f) { f.Width = v; });
    });
    ed.CommitPending = [width] { Q_EMIT width->editingFinished(); };
    ed.Widget = box;
    return box;
}

QWidget* TRepPropertyPanel::ColorEditor(const TPropInfo& info, TEditor& ed, QWidget* parent)
{
    const QString name = info.Name;
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu opens on any click on the button; each entry writes at once, so there is no
    // CommitPending.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* menu = new QMenu(button);
    menu->addAction(QStringLiteral("选择颜色..."), this, [this, button, name] {
        const QList<TReportObject*> o = m_doc.SelectedObjects();
        // The dialog starts from the first object's colour, black when nothing is selected, and
        // white when it is transparent.
        QColor current = o.isEmpty() ? QColor(Qt::black) : o.first()->Property(name).value<QColor>();
        if (current.alpha() == 0)
            current = Qt::white;
        const QColor c = QColorDialog::getColor(current, button, QStringLiteral("选择颜色"));
        // A cancelled dialog returns an invalid colour, and nothing is written.
        if (c.isValid())
            Set(name, c);
    });
    menu->addSeparator();
    // fills and backgrounds may be left out
    if (name.contains(QStringLiteral("Fill")))
        menu->addAction(Swatch(Qt::transparent), QStringLiteral("透明"), this, [this, name] { Set(name, QColor(Qt::transparent)); });
    const QList<QPair<QString, QColor>> common{{QStringLiteral("黑色"), Qt::black},
                                               {QStringLiteral("白色"), Qt::white},
                                               {QStringLiteral("灰色"), QColor(0x80, 0x80, 0x80)},
                                               {QStringLiteral("浅灰"), QColor(0xEE, 0xEE, 0xEE)},
                                               {QStringLiteral("红色"), Qt::red},
                                               {QStringLiteral("蓝色"), Qt::blue}};
    for (const auto& c : common) {
        const QColor color = c.second;
        menu->addAction(Swatch(color), c.first, this, [this, name, color] { Set(name, color); });
    }
    button->setMenu(menu);
    // Shows the colour as both swatch and text, e.g. "#000000" or "透明".
    ed.Load = [button](const QVariant& v) {
        const QColor c = v.value<QColor>();
        button->setIcon(Swatch(c));
        button->setText(ColorText(c));
    };
    return button;
}

QWidget* TRepPropertyPanel::ImageEditor(const TPropInfo& info, TEditor& ed, QWidget* parent)
{
    const QString name = info.Name;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(box);
    auto* load = new QPushButton(QStringLiteral("载入..."), box);
    load->setObjectName(QStringLiteral("imageLoad"));
    auto* clear = new QPushButton(QStringLiteral("清除"), box);
    clear->setObjectName(QStringLiteral("imageClear"));
    row->addWidget(label, 1);
    row->addWidget(load);
    row->addWidget(clear);
    // The size is rounded up to whole KB: 1024 bytes show 1 KB, 1025 bytes show 2 KB. Bytes that
    // QImage cannot decode show "无法显示".
    ed.Load = [label, clear](const QVariant& v) {
        const QByteArray bytes = v.toByteArray();
        QImage img;
        if (bytes.isEmpty())
            label->setText(QStringLiteral("无"));
        else if (img.loadFromData(bytes))
            label->setText(QStringLiteral("%1×%2, %3 KB").arg(img.width()).arg(img.height()).arg((bytes.size() + 1023) / 1024));
        else
            label->setText(QStringLiteral("无法显示"));
        // Clearing is offered only when there is a picture.
        clear->setEnabled(!bytes.isEmpty());
    };
    connect(load, &QPushButton::clicked, this, [this, box, name] {
        const QString path = QFileDialog::getOpenFileName(box, QStringLiteral("选择图片"), QString(),
                                                          QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"));
        if (path.isEmpty())
            return;
        QFile f(path);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        QImage img;
        // An empty, unreadable or undecodable file is reported and nothing is written; otherwise
        // the file's bytes are stored as read, not re-encoded.
        if (bytes.isEmpty() || !img.loadFromData(bytes)) {
            Prompter().Warning(QStringLiteral("无法读取图片文件 %1.").arg(QFileInfo(path).fileName()));
            return;
        }
        Set(name, bytes);
    });
    // An empty byte array removes the picture; Load then shows "无".
    connect(clear, &QPushButton::clicked, this, [this, name] { Set(name, QByteArray()); });
    ed.Widget = box;
    return box;
}
