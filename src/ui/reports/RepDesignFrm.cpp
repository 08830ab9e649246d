/*
 * Builds the report designer window around one TRepDesignDoc: a data tree on the left whose leaves
 * become expressions by drag or double-click, the page canvas with millimetre rulers in the
 * middle, and the property panel on the right. Most tool bar actions first commit text still
 * pending in the property panel, inside RunGuarded, and then call the document or one of this
 * window's add, save, load or preview helpers. The document starts as a copy of the job's
 * template, and only Save copies it back into the job and stores it. The undo stack's clean state
 * drives the title's modified mark and the prompt on closing. InstallReportDesigner registers a
 * hook that opens this window modally for a job.
 */
#include "RepDesignFrm.h"

#include "RepDesignCanvas.h"
#include "RepDesignProps.h"
#include "RepPreviewFrm.h"
#include "core/ErrorDisplay.h"
#include "core/Forms.h"
#include "core/QtPrompter.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "reports/Rep.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

// Role under which a tree leaf keeps its expression text; headings never set it, so an empty value
// marks an item that cannot be dragged or added.
constexpr int kExpressionRole = Qt::UserRole + 1;
const QString kFileFilter = QStringLiteral("报表模板 (*.fr3);;所有文件 (*)");

// A draggable leaf carrying expression. Its tooltip is tip, or the expression itself when tip is
// empty, followed by a line on how to place it.
QTreeWidgetItem* Leaf(QTreeWidgetItem* parent, const QString& text, const QString& expression, const QString& tip = {})
{
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kExpressionRole, expression);
    item->setToolTip(0, (tip.isEmpty() ? expression : tip) + QStringLiteral("\n拖到栏上放置, 或双击放到当前栏"));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

// A bold heading row; it is enabled but neither selectable nor draggable, so drags and
// double-clicks only act on leaves.
QTreeWidgetItem* Node(QTreeWidget* tree, const QString& text)
{
    auto* item = new QTreeWidgetItem(tree, {text});
    item->setFlags(Qt::ItemIsEnabled);
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
    return item;
}

} // namespace

// ---------------------------------------------------------------- data tree

TRepDataTree::TRepDataTree(const TReportData& data, QWidget* parent) : QTreeWidget(parent)
{
    // Drag-only, single selection: the tree is a source of expressions and never accepts drops
    // itself.
    setObjectName(QStringLiteral("RepDesignData"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(14);

    // One heading per data set, named by its key in the data map. The heading is created before
    // the null check, so a data set entry with no object still shows as an empty heading.
    for (const auto& set : data.DataSets) {
        TDataSet* ds = set.second;
        QTreeWidgetItem* node = Node(this, QStringLiteral("数据集 ") + set.first);
        if (!ds)
            continue;
        for (TField* f : ds->Fields()) {
            // Blob fields get no leaf, since they cannot be printed as text.
            if (f->Kind() == TFieldKind::Blob)
                continue;
            // The display label is shown before the field name only when it adds something. A
            // field labelled "code" with name "CODE" shows just "CODE", while a label that differs
            // shows as "label  NAME".
            const QString label = f->DisplayLabel.isEmpty() || f->DisplayLabel.compare(f->FieldName(), Qt::CaseInsensitive) == 0
                                      ? f->FieldName()
                                      : f->DisplayLabel + QStringLiteral("  ") + f->FieldName();
            // The expression is [set.field], for example [d0.Code], which is the same form
            // DefaultBarcodeData builds.
            QTreeWidgetItem* leaf = Leaf(node, label, QStringLiteral("[%1.%2]").arg(set.first, f->FieldName()));
            // Hidden fields are still offered but greyed, so they stay usable in a template.
            if (!f->Visible)
                leaf->setForeground(0, QColor(0x80, 0x80, 0x80));
        }
        node->setExpanded(true);
    }
    if (!data.VariableNames.isEmpty()) {
        QTreeWidgetItem* node = Node(this, QStringLiteral("变量"));
        // Names and values are paired by index. value() returns an empty string when there are
        // fewer values than names, and that variable is then shown by name alone.
        for (int i = 0; i < data.VariableNames.size(); ++i) {
            const QString name = data.VariableNames[i];
            const QString value = data.VariableValues.value(i).trimmed();
            Leaf(node, value.isEmpty() ? name : name + QStringLiteral("  (") + value + u')', QStringLiteral("[%1]").arg(name),
                 QStringLiteral("[%1] = %2").arg(name, value));
        }
        node->setExpanded(true);
    }
    // The built-in values the renderer fills in per page or line. They are always listed, even
    // when the job has no data sets or variables.
    QTreeWidgetItem* node = Node(this, QStringLiteral("系统变量"));
    Leaf(node, QStringLiteral("页码"), QStringLiteral("[Page]"));
    Leaf(node, QStringLiteral("总页数"), QStringLiteral("[TotalPages]"));
    Leaf(node, QStringLiteral("第几页共几页"), QStringLiteral("第[Page]页 共[TotalPages]页"));
    Leaf(node, QStringLiteral("行号"), QStringLiteral("[Line]"));
    Leaf(node, QStringLiteral("打印日期"), QStringLiteral("[Date]"));
    Leaf(node, QStringLiteral("打印时间"), QStringLiteral("[Time]"));
    node->setExpanded(true);
}

// Walks every item of the tree depth first and returns the first one whose stored expression
// equals text exactly, or null when none does. The const_cast is needed only because the iterator
// takes a non-const tree.
QTreeWidgetItem* TRepDataTree::FindExpression(const QString& text) const
{
    for (QTreeWidgetItemIterator it(const_cast<TRepDataTree*>(this)); *it; ++it)
        if ((*it)->data(0, kExpressionRole).toString() == text)
            return *it;
    return nullptr;
}

// The designer's own format for drops on the page, plus plain text for drops into text editors.
QStringList TRepDataTree::mimeTypes() const { return {QLatin1String(kDesignExpressionMime), QStringLiteral("text/plain")}; }

QMimeData* TRepDataTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first item is used; with single selection a drag carries at most one.
    if (items.isEmpty())
        return nullptr;
    const QString text = items.first()->data(0, kExpressionRole).toString();
    // A heading has no expression, so returning null here cancels the drag instead of carrying
    // empty data.
    if (text.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kDesignExpressionMime), text.toUtf8());
    mime->setText(text); // dropped into the text of an item, it inserts the expression there
    return mime;
}

// ---------------------------------------------------------------- window

TRepDesignFrm::TRepDesignFrm(TRep& job, QWidget* parent)
    : QDialog(parent), m_job(job), m_doc(std::make_unique<TRepDesignDoc>(job.Report()))
{
    // The object name gives the window a stable identity that can be looked up by name.
    setObjectName(QStringLiteral("RepDesignFrm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // body first: the tool bars need the canvas
    auto* split = new QSplitter(Qt::Horizontal, this);
    // Left column: a caption above the data tree, which takes all the spare height.
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 0, 4);
    leftLayout->setSpacing(3);
    auto* treeLabel = new QLabel(QStringLiteral("数据 (拖到栏上放置)"), left);
    treeLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    leftLayout->addWidget(treeLabel);
    m_tree = new TRepDataTree(job.Data(), left);
    leftLayout->addWidget(m_tree, 1);

    // the page with its rulers in millimetres above and to the left
    auto* pageArea = new QWidget(split);
    auto* pageGrid = new QGridLayout(pageArea);
    pageGrid->setContentsMargins(0, 0, 0, 0);
    pageGrid->setSpacing(0);
    // The canvas scrolls inside m_scroll over a darker grey background, so the white paper stands
    // out.
    m_scroll = new QScrollArea(pageArea);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = m_scroll->palette();
    pal.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    m_scroll->setPalette(pal);
    // Created without a parent: setWidget below makes the scroll area its owner. The canvas gets
    // the job's data for resolving expressions.
    m_canvas = new TRepDesignCanvas(*m_doc, &job.Data());
    m_scroll->setWidget(m_canvas);
    m_rulerTop = new TRepRuler(m_canvas, *m_doc, Qt::Horizontal, pageArea);
    m_rulerLeft = new TRepRuler(m_canvas, *m_doc, Qt::Vertical, pageArea);
    auto* corner = new QLabel(QStringLiteral("mm"), pageArea);
    corner->setAlignment(Qt::AlignCenter);
    // The corner cell takes exactly the rulers' thickness, so both rulers line up with the
    // scrolled canvas.
    corner->setFixedSize(m_rulerLeft->sizeHint().width(), m_rulerTop->sizeHint().height());
    corner->setStyleSheet(QStringLiteral("QLabel { background: #EEEEEE; color: #808080; font-size: 9px; }"));
    pageGrid->addWidget(corner, 0, 0);
    pageGrid->addWidget(m_rulerTop, 0, 1);
    pageGrid->addWidget(m_rulerLeft, 1, 0);
    pageGrid->addWidget(m_scroll, 1, 1);
    // Every scroll movement repaints both rulers, so their marks follow the visible part of the
    // page in either direction.
    for (QScrollBar* bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        for (TRepRuler* ruler : {m_rulerTop, m_rulerLeft})
            connect(bar, &QScrollBar::valueChanged, ruler, qOverload<>(&QWidget::update));

    // The splitter lays out its three panes in the order they are added below, not the order they
    // were created.
    m_props = new TRepPropertyPanel(*m_doc, &job.Data(), split);
    split->addWidget(left);
    split->addWidget(pageArea);
    split->addWidget(m_props);
    // Only the page pane grows when the window is resized; the tree and the property panel keep
    // their widths.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({220, 720, 320});
    split->setChildrenCollapsible(false);
    left->setMinimumWidth(160);
    m_props->setMinimumWidth(260);

    // The tool bars are added to outer before the splitter, so they sit above the body. BuildTools
    // needs m_canvas, which is why the body is built first.
    BuildTools(this, outer);
    outer->addWidget(split, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("designStatus"));
    m_status->setContentsMargins(8, 3, 8, 3);
    m_status->setStyleSheet(QStringLiteral("QLabel { border-top: 1px solid #C0C0C0; }"));
    outer->addWidget(m_status);

    // Canvas requests are routed here: status text, a double-click that edits an item's text in
    // the panel, and a wheel zoom that is written into the zoom box.
    connect(m_canvas, &TRepDesignCanvas::StatusText, this, &TRepDesignFrm::Status);
    connect(m_canvas, &TRepDesignCanvas::EditTextRequested, m_props, &TRepPropertyPanel::FocusText);
    connect(m_canvas, &TRepDesignCanvas::ZoomRequested, this, [this](double z) { SetZoomText(QStringLiteral("%1%").arg(std::lround(z * 100))); });
    // A double-click on a leaf places its expression in the target band; headings carry no
    // expression and are ignored.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString text = item->data(0, kExpressionRole).toString();
        if (!text.isEmpty())
            AddExpression(text);
    });
    // Any change to the template or the selection re-evaluates which actions are enabled.
    connect(m_doc.get(), &TRepDesignDoc::Changed, this, &TRepDesignFrm::UpdateActions);
    connect(m_doc.get(), &TRepDesignDoc::SelectionChanged, this, &TRepDesignFrm::UpdateActions);
    // The title's modified mark only changes when the stack crosses its clean state.
    connect(m_doc->UndoStack(), &QUndoStack::cleanChanged, this, &TRepDesignFrm::UpdateTitle);

    // Called once by hand, because the signals above only fire on later changes.
    UpdateTitle();
    UpdateActions();
    Status(QStringLiteral("单击选择对象, 按住 Ctrl 单击可多选, 在空白处拖动可框选; 拖动对象移动, 拖动小方块改变大小."));
    // The preferred size is kept a little inside the screen's available area, so the frame fits on
    // small screens.
    QSize size = sizeHint();
    if (const QScreen* sc = screen())
        size = size.boundedTo(sc->availableGeometry().size() - QSize(40, 60));
    resize(size);
}

// Members are destroyed after this body and child widgets even later, in the QDialog destructor.
// Without these deletes the canvas and panel would outlive m_doc and still be connected to it.
TRepDesignFrm::~TRepDesignFrm()
{
    // the canvas and the panel listen to the document: let them go first
    delete m_canvas;
    m_canvas = nullptr;
    delete m_props;
    m_props = nullptr;
}

// Every action is named so that Action() and UpdateActions can find it later with findChild.
QAction* TRepDesignFrm::NewAction(const QString& name, const QString& text, const QString& tip)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!tip.isEmpty())
        a->setToolTip(tip);
    return a;
}

// Looks the action up among this window's children by object name, returning null when no such
// action was created.
QAction* TRepDesignFrm::Action(const QString& name) const { return findChild<QAction*>(name); }

void TRepDesignFrm::BuildTools(QWidget* host, QVBoxLayout* layout)
{
    // what is typed into the property panel counts before any command
    auto guarded = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [this, f = std::move(f)] {
            // The pending panel edit is committed first, so a command such as undo, save or
            // preview sees what was typed. Any error from either step is handled by RunGuarded.
            RunGuarded([&] {
                m_props->CommitPending();
                f();
            });
        });
    };

    // ---- file and edit
    auto* main = new QToolBar(host);
    main->setObjectName(QStringLiteral("designFileTools"));
    main->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* save = NewAction(QStringLiteral("actSave"), QStringLiteral("保存(&S)"), QStringLiteral("把报表保存到数据库 (Ctrl+S)"));
    // Ctrl+S uses the platform's standard Save key.
    save->setShortcut(QKeySequence::Save);
    guarded(save, [this] { Save(); });
    QAction* saveAs = NewAction(QStringLiteral("actSaveAs"), QStringLiteral("另存为文件..."), QStringLiteral("把报表保存为一个文件, 可以复制到别的账套再载入"));
    guarded(saveAs, [this] { SaveAs(); });
    QAction* open = NewAction(QStringLiteral("actOpen"), QStringLiteral("从文件载入..."), QStringLiteral("用文件中的报表替换当前报表 (可以撤销)"));
    guarded(open, [this] { OpenFile(); });
    main->addAction(save);
    main->addAction(saveAs);
    main->addAction(open);
    main->addSeparator();

    // Undo and redo start disabled and then follow the stack's canUndo and canRedo signals. Their
    // tooltips name the step they would undo or redo.
    QUndoStack* stack = m_doc->UndoStack();
    QAction* undo = NewAction(QStringLiteral("actUndo"), QStringLiteral("撤销"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setEnabled(false);
    guarded(undo, [stack] { stack->undo(); });
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::undoTextChanged, undo, [undo](const QString& text) {
        undo->setToolTip(text.isEmpty() ? QStringLiteral("撤销 (Ctrl+Z)") : QStringLiteral("撤销: %1 (Ctrl+Z)").arg(text));
    });
    QAction* redo = NewAction(QStringLiteral("actRedo"), QStringLiteral("重做"));
    // Ctrl+Y is added alongside the platform's standard redo key, so both work.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    redo->setEnabled(false);
    guarded(redo, [stack] { stack->redo(); });
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(stack, &QUndoStack::redoTextChanged, redo, [redo](const QString& text) {
        redo->setToolTip(text.isEmpty() ? QStringLiteral("重做 (Ctrl+Y)") : QStringLiteral("重做: %1 (Ctrl+Y)").arg(text));
    });
    main->addAction(undo);
    main->addAction(redo);
    main->addSeparator();

    // the clipboard keys belong to the page; in a text box they edit the text
    auto pageAction = [this](QAction* a, const QKeySequence& key) {
        a->setShortcut(key);
        // A widget shortcut fires only while the canvas has focus. In the property panel's text
        // boxes the same keys keep their usual text meaning.
        a->setShortcutContext(Qt::WidgetShortcut);
        m_canvas->addAction(a);
    };
    QAction* cut = NewAction(QStringLiteral("actCut"), QStringLiteral("剪切"), QStringLiteral("剪切选中的对象 (Ctrl+X)"));
    pageAction(cut, QKeySequence::Cut);
    guarded(cut, [this] { m_doc->Cut(); });
    QAction* copy = NewAction(QStringLiteral("actCopy"), QStringLiteral("复制"), QStringLiteral("复制选中的对象 (Ctrl+C)"));
    pageAction(copy, QKeySequence::Copy);
    // Copy changes only the clipboard and not the template, so no Changed signal comes;
    // UpdateActions is called here to enable Paste.
    guarded(copy, [this] {
        m_doc->Copy();
        UpdateActions();
    });
    QAction* paste = NewAction(QStringLiteral("actPaste"), QStringLiteral("粘贴"), QStringLiteral("把复制的对象粘贴到当前栏 (Ctrl+V)"));
    pageAction(paste, QKeySequence::Paste);
    guarded(paste, [this] { m_doc->Paste(); });
    QAction* del = NewAction(QStringLiteral("actDelete"), QStringLiteral("删除"), QStringLiteral("删除选中的对象或栏 (Delete)"));
    m_canvas->addAction(del);
    guarded(del, [this] { m_doc->DeleteSelection(); });
    // The canvas's context menu lists the actions added to it: cut, copy, paste, delete and,
    // further down, the arrange submenu.
    m_canvas->setContextMenuPolicy(Qt::ActionsContextMenu);
    main->addAction(cut);
    main->addAction(copy);
    main->addAction(paste);
    main->addAction(del);
    main->addSeparator();

    QAction* preview = NewAction(QStringLiteral("actPreview"), QStringLiteral("预览(&V)"), QStringLiteral("用当前单据或报表的数据预览 (F5)"));
    preview->setShortcut(QKeySequence(Qt::Key_F5));
    guarded(preview, [this] { Preview(); });
    QAction* help = NewAction(QStringLiteral("actHelp"), QStringLiteral("帮助"), QStringLiteral("报表设计的说明 (F1)"));
    help->setShortcut(QKeySequence::HelpContents);
    // Help and Close are connected directly, without committing panel text. Close goes through
    // reject, which asks about unsaved changes.
    connect(help, &QAction::triggered, this, [this] { ShowHelpTopic(HelpTopicOf(this)); });
    QAction* close = NewAction(QStringLiteral("actClose"), QStringLiteral("关闭"));
    connect(close, &QAction::triggered, this, &TRepDesignFrm::reject);
    main->addAction(preview);
    main->addSeparator();
    main->addAction(help);
    main->addAction(close);
    layout->addWidget(main);

    // ---- insert and arrange
    auto* insert = new QToolBar(host);
    insert->setObjectName(QStringLiteral("designInsertTools"));
    insert->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* insertLabel = new QLabel(QStringLiteral("  插入: "), insert);
    insert->addWidget(insertLabel);
    const struct {
        const char* Name;
        TItemKind Kind;
        const char16_t* Tip;
    } kinds[] = {
        {"actText", TItemKind::Text, u"文本: 固定文字和 [表达式]"},
        {"actLine", TItemKind::Line, u"直线"},
        {"actRect", TItemKind::Rect, u"矩形框"},
        {"actPicture", TItemKind::Picture, u"图片 (例如公司标志), 保存在报表中"},
        {"actBarcode", TItemKind::Barcode, u"条码或二维码"},
    };
    // One insert action per item kind. Picture gets "..." because it opens a file dialog; the
    // other kinds are placed at once.
    for (const auto& k : kinds) {
        QAction* a = NewAction(QString::fromLatin1(k.Name), ItemKindCaption(k.Kind) + (k.Kind == TItemKind::Picture ? QStringLiteral("...") : QString()),
                               QString::fromUtf16(k.Tip));
        const TItemKind kind = k.Kind;
        guarded(a, [this, kind] {
            if (kind == TItemKind::Picture)
                AddPictureFromFile();
            else
                AddItem(kind);
        });
        insert->addAction(a);
    }
    insert->addSeparator();

    QAction* addBand = NewAction(QStringLiteral("actAddBand"), QStringLiteral("添加栏"), QStringLiteral("报表由上到下的各个栏"));
    auto* bandMenu = new QMenu(this);
    // One menu entry per band kind, from the first kind up to PageFooter in enum order. Each is
    // named actBand_ plus the kind's name, so UpdateActions can enable it only when CanAddBand
    // allows it.
    for (int k = 0; k <= int(TBandKind::PageFooter); ++k) {
        const TBandKind kind = TBandKind(k);
        QAction* a = bandMenu->addAction(BandKindCaption(kind));
        a->setObjectName(QStringLiteral("actBand_") + BandKindName(kind));
        guarded(a, [this, kind] { AddBand(kind); });
    }
    addBand->setMenu(bandMenu);
    insert->addAction(addBand);
    // InstantPopup opens the band menu on a plain click, since the button has no action of its
    // own.
    if (auto* b = qobject_cast<QToolButton*>(insert->widgetForAction(addBand)))
        b->setPopupMode(QToolButton::InstantPopup);
    QAction* up = NewAction(QStringLiteral("actBandUp"), QStringLiteral("上移栏"));
    guarded(up, [this] { m_doc->MoveBand(-1); });
    QAction* down = NewAction(QStringLiteral("actBandDown"), QStringLiteral("下移栏"));
    guarded(down, [this] { m_doc->MoveBand(1); });
    insert->addAction(up);
    insert->addAction(down);
    insert->addSeparator();
    QAction* page = NewAction(QStringLiteral("actPage"), QStringLiteral("页面设置"), QStringLiteral("纸张大小、方向、边距和连续纸"));
    // Selecting the page makes the property panel show the page's settings; this is a selection,
    // not an undo step.
    guarded(page, [this] { m_doc->SelectPage(); });
    insert->addAction(page);
    insert->addWidget(new QLabel(QStringLiteral(" 缩放 "), insert));
    m_zoom = new QComboBox(insert);
    m_zoom->setObjectName(QStringLiteral("designZoom"));
    // The box is editable, so a typed value such as "90" or "90 %" is accepted and parsed by
    // ApplyZoom.
    m_zoom->setEditable(true);
    m_zoom->addItems({QStringLiteral("页宽"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                      QStringLiteral("150%"), QStringLiteral("200%")});
    m_zoom->setCurrentText(QStringLiteral("页宽"));
    m_zoom->setMinimumContentsLength(5);
    connect(m_zoom, &QComboBox::textActivated, this, [this] { ApplyZoom(); });
    insert->addWidget(m_zoom);
    layout->addWidget(insert);

    // ---- arrange: alignment, same size, order, grid
    auto* arrange = new QToolBar(host);
    arrange->setObjectName(QStringLiteral("designArrangeTools"));
    arrange->setToolButtonStyle(Qt::ToolButtonTextOnly);
    arrange->addWidget(new QLabel(QStringLiteral("  排列: "), arrange));
    using TAlign = TRepDesignDoc::TAlign;
    using TSameSize = TRepDesignDoc::TSameSize;
    // The arrangement tools as a table; entries with a null name become separators in both the
    // tool bar and the menu.
    const struct {
        const char* Name;
        const char16_t* Text;
        const char16_t* Tip;
        std::function<void(TRepDesignDoc&)> Run;
    } tools[] = {
        {"actAlignLeft", u"左对齐", u"选中对象的左边与第一个选中的对象对齐", [](TRepDesignDoc& d) { d.AlignSelection(TAlign::Left); }},
        {"actAlignHCenter", u"水平居中", u"选中对象的水平中线与第一个选中的对象对齐", [](TRepDesignDoc& d) { d.AlignSelection(TAlign::HCenter); }},
        {"actAlignRight", u"右对齐", u"选中对象的右边与第一个选中的对象对齐", [](TRepDesignDoc& d) { d.AlignSelection(TAlign::Right); }},
        {"actAlignTop", u"顶对齐", u"选中对象的上边与第一个选中的对象对齐", [](TRepDesignDoc& d) { d.AlignSelection(TAlign::Top); }},
        {"actAlignVCenter", u"垂直居中", u"选中对象的垂直中线与第一个选中的对象对齐", [](TRepDesignDoc& d) { d.AlignSelection(TAlign::VCenter); }},
        {"actAlignBottom", u"底对齐", u"选中对象的下边与第一个选中的对象对齐", [](TRepDesignDoc& d) { d.AlignSelection(TAlign::Bottom); }},
        {nullptr, nullptr, nullptr, {}},
        {"actSameWidth", u"同宽", u"选中对象的宽度都改为第一个选中的对象的宽度", [](TRepDesignDoc& d) { d.SameSizeSelection(TSameSize::Width); }},
        {"actSameHeight", u"同高", u"选中对象的高度都改为第一个选中的对象的高度", [](TRepDesignDoc& d) { d.SameSizeSelection(TSameSize::Height); }},
        {"actSameSize", u"同大小", u"选中对象的宽度和高度都改为第一个选中的对象的", [](TRepDesignDoc& d) { d.SameSizeSelection(TSameSize::Both); }},
        {nullptr, nullptr, nullptr, {}},
        {"actToFront", u"置于顶层", u"选中对象放在同一栏其他对象的上面 (后打印, 不被遮住)", [](TRepDesignDoc& d) { d.BringToFront(); }},
        {"actToBack", u"置于底层", u"选中对象放在同一栏其他对象的下面 (先打印, 例如底色)", [](TRepDesignDoc& d) { d.SendToBack(); }},
    };
    auto* arrangeMenu = new QMenu(this);
    for (const auto& t : tools) {
        if (!t.Name) {
            arrange->addSeparator();
            arrangeMenu->addSeparator();
            continue;
        }
        QAction* a = NewAction(QString::fromLatin1(t.Name), QString::fromUtf16(t.Text), QString::fromUtf16(t.Tip));
        auto run = t.Run;
        // The same QAction object goes into the tool bar and the context submenu, so enabling it
        // in UpdateActions covers both.
        guarded(a, [this, run] { run(*m_doc); });
        arrange->addAction(a);
        arrangeMenu->addAction(a);
    }
    // the same tools on the page's context menu
    QAction* arrangeItem = NewAction(QStringLiteral("actArrange"), QStringLiteral("排列"));
    arrangeItem->setMenu(arrangeMenu);
    m_canvas->addAction(arrangeItem);
    arrange->addSeparator();

    QAction* snap = NewAction(QStringLiteral("actSnap"), QStringLiteral("对齐网格"), QStringLiteral("拖动对象、改变大小和栏高时对齐到网格"));
    snap->setCheckable(true);
    snap->setChecked(true);
    // Turning snapping off also disables the grid step box and repaints the canvas.
    connect(snap, &QAction::toggled, this, [this](bool on) {
        m_canvas->SetSnapToGrid(on);
        m_grid->setEnabled(on);
        m_canvas->update();
    });
    arrange->addAction(snap);
    m_grid = new QComboBox(arrange);
    m_grid->setObjectName(QStringLiteral("designGrid"));
    m_grid->setToolTip(QStringLiteral("网格间距"));
    // Each entry keeps its step in millimetres as item data, and the index-changed handler passes
    // that value to the canvas.
    for (const double mm : {0.5, 1.0, 2.0, 2.5, 5.0, 10.0})
        m_grid->addItem(QStringLiteral("%1 毫米").arg(mm), mm);
    // Index 1 selects the 1.0 mm step.
    m_grid->setCurrentIndex(1);
    connect(m_grid, &QComboBox::currentIndexChanged, this, [this] { m_canvas->SetGridStep(m_grid->currentData().toDouble()); });
    arrange->addWidget(m_grid);
    layout->addWidget(arrange);
}

// Enables each action from the current selection and document. Every name here must have been
// created in BuildTools, since Action returns null for a missing one.
void TRepDesignFrm::UpdateActions()
{
    const TDesignSelection& sel = m_doc->Selection();
    const bool items = !sel.Items.isEmpty();
    // Insert actions need a band that can hold items, the same band TargetBand gives the add
    // helpers.
    const bool canPlace = m_doc->TargetBand() >= 0;
    Action(QStringLiteral("actCut"))->setEnabled(items);
    Action(QStringLiteral("actCopy"))->setEnabled(items);
    Action(QStringLiteral("actPaste"))->setEnabled(m_doc->CanPaste());
    // Delete works on items or on a selected band; only a page selection has nothing to delete.
    Action(QStringLiteral("actDelete"))->setEnabled(!sel.IsPage());
    for (const char* name : {"actText", "actLine", "actRect", "actPicture", "actBarcode"})
        Action(QString::fromLatin1(name))->setEnabled(canPlace);
    for (const char* name : {"actAlignLeft", "actAlignHCenter", "actAlignRight", "actAlignTop", "actAlignVCenter", "actAlignBottom",
                             "actSameWidth", "actSameHeight", "actSameSize"})
        Action(QString::fromLatin1(name))->setEnabled(m_doc->CanArrange());
    Action(QStringLiteral("actToFront"))->setEnabled(items);
    Action(QStringLiteral("actToBack"))->setEnabled(items);
    // Up needs a band above the selected one and down needs one below. With bands 0..3 and band 3
    // selected, only up is enabled.
    Action(QStringLiteral("actBandUp"))->setEnabled(sel.Band > 0);
    Action(QStringLiteral("actBandDown"))->setEnabled(sel.Band >= 0 && sel.Band + 1 < int(m_doc->Report().Bands.size()));
    for (int k = 0; k <= int(TBandKind::PageFooter); ++k)
        Action(QStringLiteral("actBand_") + BandKindName(TBandKind(k)))->setEnabled(m_doc->CanAddBand(TBandKind(k)));
    // A change may alter the page size, so the page-width zoom is worked out again.
    if (m_zoom && m_zoom->currentText() == u"页宽")
        ApplyZoom();
}

void TRepDesignFrm::UpdateTitle()
{
    const QString title = m_job.TemplateTitle().isEmpty() ? QStringLiteral("报表") : m_job.TemplateTitle();
    // [*] is Qt's placeholder for the modified mark, which appears only while setWindowModified is
    // true.
    setWindowTitle(QStringLiteral("报表设计 - %1[*]").arg(title));
    setWindowModified(m_doc->IsModified());
}

void TRepDesignFrm::Status(const QString& text) { m_status->setText(text); }

// The viewport only has its real width once the dialog is shown, so the page-width zoom is applied
// here. Focus then goes to the canvas so its shortcuts work at once.
void TRepDesignFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ApplyZoom();
    m_canvas->setFocus(Qt::OtherFocusReason);
}

void TRepDesignFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (m_zoom && m_zoom->currentText() == u"页宽")
        ApplyZoom();
}

// For a wheel zoom of 1.25 the box shows "125%". ApplyZoom then parses that back into 1.25, so the
// box and the canvas agree.
void TRepDesignFrm::SetZoomText(const QString& text)
{
    m_zoom->setCurrentText(text);
    ApplyZoom();
}

// Works out the zoom from the box's text, keeping the current zoom when the text gives nothing
// usable. The result is clamped and set on the canvas only if it changed.
void TRepDesignFrm::ApplyZoom()
{
    const QString text = m_zoom->currentText().trimmed();
    double zoom = m_canvas->Zoom();
    if (text == u"页宽") {
        // the paper and its band captions fill the width of the view
        const double mm = m_doc->Report().Page.Width();
        // With a 900 px viewport, avail is 740 px. An A4 page 210 mm wide at 96 dpi is 210 × 96 /
        // 25.4 ≈ 793.7 px, so the zoom becomes 740 / 793.7 ≈ 0.93.
        const double avail = m_scroll->viewport()->width() - 124 - 2 * 16 - 4;
        // Zero-width pages and very narrow views leave the zoom as it was instead of dividing by
        // zero or shrinking to nothing.
        if (mm > 0 && avail > 50)
            zoom = avail / (mm * m_canvas->logicalDpiX() / 25.4);
    } else {
        QString digits = text;
        // "125 %" becomes "125" and so 1.25. Text that still is not a positive number, such as
        // "abc" or "0", keeps the current zoom.
        digits.remove(QRegularExpression(QStringLiteral("[%\\s]")));
        bool ok = false;
        const double percent = digits.toDouble(&ok);
        if (ok && percent > 0)
            zoom = percent / 100;
    }
    // A typed 1000% is clamped to 6.0 and 10% to 0.25.
    zoom = std::clamp(zoom, 0.25, 6.0);
    // An unchanged zoom is not set again, which matters because resizes and document changes
    // reapply the page-width zoom repeatedly.
    if (std::abs(zoom - m_canvas->Zoom()) > 1e-4)
        m_canvas->SetZoom(zoom);
}

QString TRepDesignFrm::DefaultBarcodeData() const
{
    // A new barcode is bound to [d0.Code] when data set d0 has a Code field; otherwise it gets
    // fixed sample digits.
    if (TDataSet* d0 = m_job.Data().FindDataSet(QStringLiteral("d0")))
        if (d0->FindField(QStringLiteral("Code")))
            return QStringLiteral("[d0.Code]");
    return QStringLiteral("1234567890");
}

// ---------------------------------------------------------------- adding

namespace {

// The first place, row by row from the band's top-left corner, where an item of size covers
// nothing; when the band is full, a little aside of the corner so it does not hide another.
QPointF FreePlace(const TReportBand& band, const QSizeF& size, double width)
{
    // An existing item blocks a spot if its rectangle, grown by 0.5 mm on every side, meets the
    // candidate. Normalizing handles items with negative width or height.
    auto covers = [&](const QRectF& r) {
        for (const auto& i : band.Items)
            if (i->Rect().normalized().adjusted(-0.5, -0.5, 0.5, 0.5).intersects(r))
                return true;
        return false;
    };
    // Rows 1 mm apart, columns 5 mm apart, keeping the item wholly inside the band. For a 40 × 10
    // item in a 20 mm band, y runs 0..10 and x runs 0..140 in a 180 mm width.
    for (double y = 0; y + size.height() <= band.Height + 1e-6; y += 1)
        for (double x = 0; x + size.width() <= width + 1e-6; x += 5)
            if (!covers(QRectF(x, y, size.width(), size.height())))
                return QPointF(x, y);
    // Fallback diagonal: (0,0), (2,2), (4,4)… until no item has its corner there. Past 40 it gives
    // up, so the result is never beyond (42,42).
    for (double d = 0;; d += 2) {
        bool taken = false;
        for (const auto& i : band.Items)
            if (std::abs(i->Left - d) < 0.5 && std::abs(i->Top - d) < 0.5)
                taken = true;
        if (!taken || d > 40)
            return QPointF(d, d);
    }
}

} // namespace

// Places a new item of kind in the target band at a free spot and selects it. It returns an empty
// ref, after telling the operator, when no band can hold items.
TItemRef TRepDesignFrm::AddItem(TItemKind kind)
{
    const int band = m_doc->TargetBand();
    TReportBand* b = m_doc->Band(band);
    if (!b) {
        Prompter().Info(QStringLiteral("请先用“添加栏”加入一个可以放置对象的栏, 例如报表标题或主数据."));
        return {};
    }
    // Sizes set here override CreateItem's defaults only for lines and rectangles; other kinds
    // keep theirs.
    std::unique_ptr<TReportItem> item = CreateItem(kind);
    switch (kind) {
    case TItemKind::Line:
        // A new line is level (height 0) and 50 mm long, or shorter when the printable width is
        // less.
        item->Width = std::min(50.0, m_doc->Report().Page.ContentWidth());
        item->Height = 0;
        break;
    case TItemKind::Rect:
        item->Width = 40;
        item->Height = 10;
        break;
    case TItemKind::Barcode:
        static_cast<TBarcodeItem*>(item.get())->Data = DefaultBarcodeData();
        break;
    default:
        break;
    }
    // The free-place search uses at least 0.5 mm of height, so a level line still occupies a row
    // and two new lines are not stacked on one another.
    const QPointF at = FreePlace(*b, QSizeF(std::abs(item->Width), std::max(0.5, std::abs(item->Height))), m_doc->Report().Page.ContentWidth());
    item->Left = at.x();
    item->Top = at.y();
    const TItemRef ref = m_doc->AddItem(band, std::move(item));
    // Text and barcode items move focus to the panel's text box, so their content can be typed
    // straight away.
    if (kind == TItemKind::Text || kind == TItemKind::Barcode)
        m_props->FocusText();
    else
        m_canvas->setFocus(Qt::OtherFocusReason);
    return ref;
}

// Adds bytes as a picture item in the target band. Bytes that are empty or not a readable image
// give a warning and an empty ref; the band check comes after the image check.
TItemRef TRepDesignFrm::AddPicture(const QByteArray& bytes)
{
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        Prompter().Warning(QStringLiteral("无法识别该图片文件, 请选择 PNG、JPEG、BMP 或 GIF 图片."));
        return {};
    }
    const int band = m_doc->TargetBand();
    TReportBand* b = m_doc->Band(band);
    if (!b) {
        Prompter().Info(QStringLiteral("请先用“添加栏”加入一个可以放置对象的栏, 例如报表标题或主数据."));
        return {};
    }
    auto item = std::make_unique<TPictureItem>();
    item->Image = bytes;
    // 30 mm on its longer side, in its own proportions
    const double ratio = double(img.height()) / std::max(1, img.width());
    item->Width = ratio <= 1 ? 30 : TRepDesignDoc::RoundMm(30 / ratio);
    item->Height = ratio <= 1 ? TRepDesignDoc::RoundMm(30 * ratio) : 30;
    const QPointF at = FreePlace(*b, item->Rect().size(), m_doc->Report().Page.ContentWidth());
    item->Left = at.x();
    item->Top = at.y();
    const TItemRef ref = m_doc->AddItem(band, std::move(item));
    m_canvas->setFocus(Qt::OtherFocusReason);
    return ref;
}

void TRepDesignFrm::AddPictureFromFile()
{
    // With no target band the dialog is skipped. Passing empty bytes hits AddPicture's image check
    // first, so the operator sees the unreadable-image warning rather than the band message.
    if (m_doc->TargetBand() < 0) {
        AddPicture({}); // tells the operator to add a band first
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), m_lastDir,
                                                      QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // The folder is remembered for this window's later picture and template dialogs.
    m_lastDir = QFileInfo(path).absolutePath();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Prompter().Warning(QStringLiteral("无法打开文件 %1.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    AddPicture(f.readAll());
}

// Adds a text item holding text, sized like a default text item, at a free spot in the target
// band.
TItemRef TRepDesignFrm::AddExpression(const QString& text)
{
    const int band = m_doc->TargetBand();
    TReportBand* b = m_doc->Band(band);
    if (!b) {
        Prompter().Info(QStringLiteral("请先用“添加栏”加入一个可以放置对象的栏, 例如报表标题或主数据."));
        return {};
    }
    const TTextItem sample;
    // sample is used only for the default size of a text item when searching for a free spot.
    const TItemRef ref = m_doc->AddText(band, FreePlace(*b, sample.Rect().size(), m_doc->Report().Page.ContentWidth()), text);
    m_canvas->setFocus(Qt::OtherFocusReason);
    return ref;
}

// Adds a band of kind, refusing kinds the template may hold only once. A new data band is then
// bound to a data set.
void TRepDesignFrm::AddBand(TBandKind kind)
{
    if (!m_doc->CanAddBand(kind)) {
        Prompter().Info(QStringLiteral("报表中已经有%1了.").arg(BandKindCaption(kind)));
        return;
    }
    const int index = m_doc->AddBand(kind);
    TReportBand* b = m_doc->Band(index);
    if (b && b->IsDataBand() && b->DataSet.isEmpty()) {
        // bind it to the first data set no other data band uses
        QStringList used;
        // Names of data sets already taken by data bands, trimmed and lower-cased. The new band's
        // empty name is in the list too, but no data set key is empty, so it never matches.
        for (const auto& other : m_doc->Report().Bands)
            if (other->IsDataBand())
                used << other->DataSet.trimmed().toLower();
        for (const auto& ds : m_job.Data().DataSets)
            if (!used.contains(ds.first.toLower())) {
                // SetProperty acts on the selection, and AddBand has just selected the new band,
                // so only that band gets the data set. This is recorded as a second undo step
                // after the add.
                m_doc->SetProperty(QStringLiteral("DataSet"), ds.first);
                break;
            }
    }
    m_canvas->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- saving, files, preview

bool TRepDesignFrm::Save()
{
    // The job's template is replaced only here. If SaveTemplate fails with an exception, SetSaved
    // is never reached and the document stays marked modified; ConfirmClose's RunGuarded then
    // leaves saved false.
    m_props->CommitPending();
    m_job.Report() = m_doc->Report();
    m_job.SaveTemplate();
    m_doc->SetSaved();
    Status(QStringLiteral("报表已保存."));
    return true;
}

bool TRepDesignFrm::SaveToFile(const QString& path)
{
    m_props->CommitPending();
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old file untouched. Saving to a file does not mark the document saved,
    // since the database still holds the old template.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_doc->Report().ToBytes()) < 0 || !f.commit()) {
        Prompter().Warning(QStringLiteral("无法写入文件 %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    Status(QStringLiteral("报表已另存为 %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool TRepDesignFrm::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Prompter().Warning(QStringLiteral("无法打开文件 %1.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // An empty or whitespace-only file is reported through the same path as a parse error, and the
    // document is left unchanged.
    const QByteArray bytes = f.readAll();
    TReport report;
    try {
        if (bytes.trimmed().isEmpty())
            throw EqdError(QStringLiteral("文件 %1 是空的.").arg(QFileInfo(path).fileName()));
        report = TReport::Parse(bytes);
    } catch (const EqdError& e) {
        Prompter().Warning(e.Message());
        return false;
    }
    // Loading is one undo step, so the previous template can be restored with undo; the document
    // becomes modified until Save.
    m_doc->ReplaceReport(report, QStringLiteral("从文件载入"));
    Status(QStringLiteral("已从 %1 载入报表; 保存后才写入数据库.").arg(QDir::toNativeSeparators(path)));
    return true;
}

void TRepDesignFrm::SaveAs()
{
    QString name = m_job.TemplateTitle().isEmpty() ? QStringLiteral("报表") : m_job.TemplateTitle();
    // Characters that Windows forbids in file names are removed from the suggested name.
    name.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    QString dir = m_lastDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested path is the remembered folder, or Documents the first time, plus the template
    // title and .fr3.
    QFileDialog dialog(this, QStringLiteral("另存为"), QDir(dir).filePath(name + QStringLiteral(".fr3")), kFileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("fr3"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    m_lastDir = QFileInfo(path).absolutePath();
    SaveToFile(path);
}

void TRepDesignFrm::OpenFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("从文件载入报表"), m_lastDir, kFileFilter);
    if (path.isEmpty())
        return;
    m_lastDir = QFileInfo(path).absolutePath();
    LoadFromFile(path);
}

// Renders the template being edited, not the saved one, against the job's data.
TRenderedReport TRepDesignFrm::Render() const { return RenderReport(m_doc->Report(), m_job.Data()); }

void TRepDesignFrm::Preview()
{
    m_props->CommitPending();
    // The preview is modal; d0 is passed as the data set the preview may use.
    TRepPreviewFrm preview(Render(), m_job.TemplateTitle(), m_job.Data().FindDataSet(QStringLiteral("d0")), this);
    preview.exec();
}

// ---------------------------------------------------------------- closing

bool TRepDesignFrm::ConfirmClose()
{
    m_props->CommitPending();
    if (!m_doc->IsModified())
        return true;
    QMessageBox box(QMessageBox::Question, AppTitle(), QStringLiteral("报表已修改,是否保存?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes: {
        bool saved = false;
        // RunGuarded handles a failing Save, leaving saved false so the designer stays open with
        // the edits intact.
        RunGuarded([&] { saved = Save(); });
        return saved;
    }
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

// Escape, the Close action and the window's close button all reach reject, so each passes through
// the unsaved-changes prompt.
void TRepDesignFrm::reject()
{
    if (ConfirmClose())
        QDialog::reject();
}

// ---------------------------------------------------------------- hook

void InstallReportDesigner()
{
    // The hook runs once per design request and blocks until the designer closes.
    SetReportDesignHook([](TRep& job) {
        // windows kept on top would hide the modal designer
        QList<QWidget*> onTop;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
                onTop << w;
                // Changing window flags hides a widget, so each window is shown again straight
                // after the flag is cleared.
                w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
                w->show();
            }
        {
            // The inner scope destroys the designer, and with it its document and widgets, before
            // the flags are restored.
            TRepDesignFrm designer(job, QApplication::activeWindow());
            designer.exec();
        }
        // Only windows that had the flag and were visible at the start get it back.
        for (QWidget* w : onTop) {
            w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            w->show();
        }
    });
}
