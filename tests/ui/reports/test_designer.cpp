// The report designer: items placed and moved with the keyboard and the mouse, undo and redo,
// the property panel, fields dropped from the data tree, saving to table report and to files.
#include "../../reports/BillFixture.h"
#include "DbTest.h"
#include "ScriptedPrompter.h"
#include "Shots.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "reports/RepDesignCanvas.h"
#include "reports/RepDesignFrm.h"
#include "reports/RepDesignProps.h"
#include "reports/RepPreviewFrm.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <functional>

namespace {

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

void Mouse(QWidget* w, QEvent::Type type, const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, p, w->mapToGlobal(p), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Press at from, move in two steps to to, release there.
void Drag(QWidget* w, const QPointF& from, const QPointF& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, from, mods);
    Mouse(w, QEvent::MouseMove, (from + to) / 2, mods);
    Mouse(w, QEvent::MouseMove, to, mods);
    Mouse(w, QEvent::MouseButtonRelease, to, mods);
}

TTextItem* AddText(TReport& r, TReportBand* band, double left, double top, double width, double height, const QString& text)
{
    auto t = std::make_unique<TTextItem>();
    t->Left = left;
    t->Top = top;
    t->Width = width;
    t->Height = height;
    t->Text = text;
    return static_cast<TTextItem*>(r.AddItem(band, std::move(t)));
}

// Title (20 mm: two texts), master data of d1 (6 mm: one text), summary (15 mm: a line) on
// A4 with 10 mm margins: on the designed page the bands start at 10, 30 and 36 mm.
TReport SmallTemplate()
{
    TReport r;
    TReportBand* title = r.AddBand(TBandKind::ReportTitle);
    title->Height = 20;
    AddText(r, title, 0, 0, 50, 8, QStringLiteral("进货单"));
    AddText(r, title, 60, 0, 50, 8, QStringLiteral("[u_Company]"));
    TReportBand* data = r.AddBand(TBandKind::MasterData);
    data->DataSet = QStringLiteral("d1");
    data->Height = 6;
    AddText(r, data, 0, 0, 40, 6, QStringLiteral("[d1.WareName]"));
    TReportBand* sum = r.AddBand(TBandKind::Summary);
    sum->Height = 15;
    auto line = std::make_unique<TLineItem>();
    line->Top = 1;
    line->Width = 100;
    r.AddItem(sum, std::move(line));
    return r;
}

// A designer on a job with the purchase bill's data sets (d0 header, d1 lines, d2 conditions).
class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        job.AddVariable(QStringLiteral("u_Company"), QStringLiteral("岚舟商贸有限公司"));
        job.AddDataSets(bill.Sets());
    }
    // Opens the designer on report at 100%.
    TRepDesignFrm& Open(const TReport& report)
    {
        job.Report() = report;
        frm = std::make_unique<TRepDesignFrm>(job);
        frm->show();
        frm->SetZoomText(QStringLiteral("100%"));
        QApplication::processEvents();
        return *frm;
    }
    TRepDesignCanvas* Canvas() { return frm->Canvas(); }
    TRepDesignDoc& Doc() { return frm->Doc(); }
    TReportItem* ItemAt(int band, int item) { return Doc().Item({band, item}); }
    // Screen point of a page position given in mm from a band's top-left corner.
    QPointF InBand(int band, double x, double y) { return Canvas()->MmToPx(Canvas()->BandRect(band).topLeft() + QPointF(x, y)); }
    QLineEdit* Edit(const QString& prop) { return qobject_cast<QLineEdit*>(frm->Properties()->Editor(prop)); }
    // Types text into a property's line edit and leaves it.
    void Type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
    }

    TPurchaseBillFixture bill{3};
    TRep job;
    TScriptedPrompter prompter;
    TPrompterScope scope{&prompter};
    std::unique_ptr<TRepDesignFrm> frm;
};

} // namespace

TEST_F(DesignerTest, KeyboardMovesResizesAndDeletes)
{
    Open(SmallTemplate());
    Doc().SelectBand(0);
    frm->Action(QStringLiteral("actText"))->trigger();
    ASSERT_EQ(Doc().Report().Bands[0]->Items.size(), 3u);
    TReportItem* added = ItemAt(0, 2);
    EXPECT_EQ(added->Kind(), TItemKind::Text);
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 2}}));
    // placed where it hides neither title text (they take 0-50 and 60-110 mm of the top 8 mm)
    EXPECT_EQ(QPointF(added->Left, added->Top), QPointF(115, 0));

    for (int k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left})
        Key(Canvas(), k);
    EXPECT_DOUBLE_EQ(added->Left, 117);
    EXPECT_DOUBLE_EQ(added->Top, 1);
    Key(Canvas(), Qt::Key_Right, Qt::ControlModifier); // fine steps for pre-printed forms
    Key(Canvas(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(added->Left, 117.1);
    EXPECT_DOUBLE_EQ(added->Top, 0.9);
    const double width = added->Width, height = added->Height;
    Key(Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    Key(Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    Key(Canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(added->Width, width + 2);
    EXPECT_DOUBLE_EQ(added->Height, height + 1);
    EXPECT_DOUBLE_EQ(added->Left, 117.1); // resizing keeps the corner
    // never smaller than 1 mm
    for (int i = 0; i < 20; ++i)
        Key(Canvas(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(added->Height, 1);

    // a flat line stays flat when made longer
    Doc().SelectItems({{2, 0}});
    Key(Canvas(), Qt::Key_Right, Qt::ShiftModifier);
    Key(Canvas(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(ItemAt(2, 0)->Width, 101);
    EXPECT_DOUBLE_EQ(ItemAt(2, 0)->Height, 0);

    // several items move together
    Doc().SelectItems({{0, 0}, {0, 1}});
    Key(Canvas(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(ItemAt(0, 0)->Top, 1);
    EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Top, 1);

    Doc().SelectItems({{0, 2}});
    Key(Canvas(), Qt::Key_Delete);
    EXPECT_EQ(Doc().Report().Bands[0]->Items.size(), 2u);
    EXPECT_TRUE(Doc().Selection().IsPage());
    // a selected band goes with its items
    Doc().SelectBand(1);
    Key(Canvas(), Qt::Key_Delete);
    ASSERT_EQ(Doc().Report().Bands.size(), 2u);
    EXPECT_EQ(Doc().Report().Bands[1]->Kind, TBandKind::Summary);
    EXPECT_TRUE(frm->isWindowModified());
}

TEST_F(DesignerTest, UndoAndRedoRestoreEachStep)
{
    Open(SmallTemplate());
    QUndoStack* undo = Doc().UndoStack();
    const QByteArray start = Doc().Report().ToBytes();
    EXPECT_FALSE(Doc().IsModified());

    Doc().SelectBand(1);
    const TItemRef ref = frm->AddItem(TItemKind::Rect);
    const QByteArray added = Doc().Report().ToBytes();
    for (int i = 0; i < 5; ++i) // a run of arrow keys is one step
        Key(Canvas(), Qt::Key_Right);
    Key(Canvas(), Qt::Key_Down);
    const QByteArray moved = Doc().Report().ToBytes();
    Type(Edit(QStringLiteral("Width")), QStringLiteral("55"));
    const QByteArray edited = Doc().Report().ToBytes();
    EXPECT_DOUBLE_EQ(Doc().Item(ref)->Width, 55);
    EXPECT_EQ(undo->count(), 3);

    undo->undo();
    EXPECT_EQ(Doc().Report().ToBytes(), moved);
    EXPECT_EQ(Doc().Selection().Items, QList<TItemRef>{ref}); // the item stays selected
    undo->undo();
    EXPECT_EQ(Doc().Report().ToBytes(), added);
    undo->undo();
    EXPECT_EQ(Doc().Report().ToBytes(), start);
    EXPECT_EQ(Doc().Report().Bands[1]->Items.size(), 1u);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_FALSE(frm->isWindowModified());

    frm->Action(QStringLiteral("actRedo"))->trigger();
    frm->Action(QStringLiteral("actRedo"))->trigger();
    EXPECT_EQ(Doc().Report().ToBytes(), moved);
    undo->redo();
    EXPECT_EQ(Doc().Report().ToBytes(), edited);
    // the canvas and the panel follow the restored model
    EXPECT_EQ(Edit(QStringLiteral("Width"))->text(), QStringLiteral("55"));

    // a deleted band comes back with its items and names
    Doc().SelectBand(0);
    Doc().DeleteSelection();
    ASSERT_EQ(Doc().Report().Bands.size(), 2u);
    frm->Action(QStringLiteral("actUndo"))->trigger();
    EXPECT_EQ(Doc().Report().ToBytes(), edited);
    EXPECT_EQ(Doc().Selection().Band, 0);
    EXPECT_NE(Doc().Report().FindItem(QStringLiteral("Text1")), nullptr);
    EXPECT_EQ(Canvas()->BandCount(), 3);
}

TEST_F(DesignerTest, PropertyPanelEditsTheModel)
{
    Open(SmallTemplate());
    Doc().SelectItems({{0, 0}});
    auto* title = static_cast<TTextItem*>(ItemAt(0, 0));
    EXPECT_TRUE(frm->Properties()->Caption()->text().contains(QStringLiteral("Text1")));

    Type(Edit(QStringLiteral("Left")), QStringLiteral("12.5"));
    Type(Edit(QStringLiteral("Top")), QStringLiteral("3"));
    EXPECT_EQ(title->Rect(), QRectF(12.5, 3, 50, 8));

    // a wrong number is told and changes nothing
    Type(Edit(QStringLiteral("Height")), QStringLiteral("8mm"));
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
    EXPECT_DOUBLE_EQ(title->Height, 8);
    EXPECT_EQ(Edit(QStringLiteral("Height"))->text(), QStringLiteral("8"));

    auto* memo = qobject_cast<QPlainTextEdit*>(frm->Properties()->Editor(QStringLiteral("Text")));
    ASSERT_NE(memo, nullptr);
    memo->setPlainText(QStringLiteral("进货单 [d0.Code]"));
    memo->document()->setModified(true);
    frm->Properties()->CommitPending(); // what saving and closing do
    EXPECT_EQ(title->Text, QStringLiteral("进货单 [d0.Code]"));

    auto* align = qobject_cast<QComboBox*>(frm->Properties()->Editor(QStringLiteral("HAlign")));
    ASSERT_NE(align, nullptr);
    Q_EMIT align->activated(align->findData(QStringLiteral("Right")));
    EXPECT_EQ(title->HAlign, THAlign::Right);
    qobject_cast<QCheckBox*>(frm->Properties()->Editor(QStringLiteral("WordWrap")))->click();
    EXPECT_TRUE(title->WordWrap);
    QWidget* frame = frm->Properties()->Editor(QStringLiteral("Frame"));
    frame->findChild<QToolButton*>(QStringLiteral("frameAll"))->click();
    frame->findChild<QToolButton*>(QStringLiteral("frameTop"))->click();
    Type(frame->findChild<QLineEdit*>(QStringLiteral("frameWidth")), QStringLiteral("0.5"));
    EXPECT_TRUE(title->Frame.Left && title->Frame.Right && title->Frame.Bottom);
    EXPECT_FALSE(title->Frame.Top);
    EXPECT_DOUBLE_EQ(title->Frame.Width, 0.5);

    // with two items selected, one part of the font changes on both and the rest stays
    static_cast<TTextItem*>(ItemAt(0, 1))->Font.Size = 14;
    Doc().SelectItems({{0, 0}, {0, 1}});
    QWidget* font = frm->Properties()->Editor(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    font->findChild<QToolButton*>(QStringLiteral("fontBold"))->click();
    EXPECT_TRUE(title->Font.Bold);
    EXPECT_TRUE(static_cast<TTextItem*>(ItemAt(0, 1))->Font.Bold);
    EXPECT_DOUBLE_EQ(title->Font.Size, 10);
    EXPECT_DOUBLE_EQ(static_cast<TTextItem*>(ItemAt(0, 1))->Font.Size, 14);
    EXPECT_EQ(frm->Properties()->Editor(QStringLiteral("Name")), nullptr); // names are one by one

    // a band: its data set from the job's sets, its height
    Doc().SelectBand(1);
    auto* set = qobject_cast<QComboBox*>(frm->Properties()->Editor(QStringLiteral("DataSet")));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count(), 4); // none, d0, d1, d2
    Q_EMIT set->activated(set->findText(QStringLiteral("d2")));
    EXPECT_EQ(Doc().Band(1)->DataSet, QStringLiteral("d2"));
    Type(Edit(QStringLiteral("Height")), QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(Doc().Band(1)->Height, 9);
    EXPECT_DOUBLE_EQ(Canvas()->BandRect(2).top(), 10 + 20 + 9); // the bands below move down

    // another kind of band offers other properties; the panel follows
    auto* kind = qobject_cast<QComboBox*>(frm->Properties()->Editor(QStringLiteral("Kind")));
    ASSERT_NE(kind, nullptr);
    Q_EMIT kind->activated(kind->findData(QStringLiteral("DataFooter")));
    EXPECT_EQ(Doc().Band(1)->Kind, TBandKind::DataFooter);
    EXPECT_EQ(frm->Properties()->Editor(QStringLiteral("DataSet")), nullptr);
    QApplication::processEvents(); // the old editors go

    // typed and not yet taken over, a text counts before the next command
    Doc().SelectItems({{0, 1}});
    auto* text = qobject_cast<QPlainTextEdit*>(frm->Properties()->Editor(QStringLiteral("Text")));
    text->setPlainText(QStringLiteral("[u_Company] 采购部"));
    text->document()->setModified(true);
    frm->Action(QStringLiteral("actPage"))->trigger();
    EXPECT_EQ(static_cast<TTextItem*>(ItemAt(0, 1))->Text, QStringLiteral("[u_Company] 采购部"));
    frm->Action(QStringLiteral("actUndo"))->trigger();
    EXPECT_EQ(static_cast<TTextItem*>(ItemAt(0, 1))->Text, QStringLiteral("[u_Company]"));

    // the page: named and continuous paper, a size of its own, orientation and margins
    frm->Action(QStringLiteral("actPage"))->trigger();
    EXPECT_EQ(frm->Properties()->Caption()->text(), QStringLiteral("页面设置"));
    const TReportPage& page = Doc().Report().Page;
    auto* paper = qobject_cast<QComboBox*>(frm->Properties()->Editor(QStringLiteral("PaperName")));
    ASSERT_NE(paper, nullptr);
    Q_EMIT paper->activated(paper->findData(QStringLiteral("241x140")));
    EXPECT_EQ(page.PaperName, QStringLiteral("241x140"));
    EXPECT_EQ(QSizeF(page.PaperWidth, page.PaperHeight), QSizeF(241, 140));
    EXPECT_EQ(Edit(QStringLiteral("PaperWidth"))->text(), QStringLiteral("241"));
    qobject_cast<QCheckBox*>(frm->Properties()->Editor(QStringLiteral("Continuous")))->click();
    EXPECT_TRUE(page.Continuous);
    Type(Edit(QStringLiteral("PaperHeight")), QStringLiteral("101.6"));
    EXPECT_EQ(page.PaperName, QStringLiteral("Custom"));
    EXPECT_EQ(paper->currentData().toString(), QStringLiteral("Custom"));
    auto* orientation = qobject_cast<QComboBox*>(frm->Properties()->Editor(QStringLiteral("Orientation")));
    Q_EMIT orientation->activated(orientation->findData(QStringLiteral("Landscape")));
    EXPECT_EQ(page.Orientation, TOrientation::Landscape);
    Type(Edit(QStringLiteral("MarginLeft")), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(page.MarginLeft, 5);
    EXPECT_DOUBLE_EQ(Canvas()->SheetSize().width(), 101.6);
}

TEST_F(DesignerTest, DroppedFieldsAndVariablesBecomeTextItems)
{
    TReport r = SmallTemplate();
    TReportBand* table = r.AddBand(TBandKind::Table);
    table->DataSet = QStringLiteral("d1");
    Open(r);
    // the table goes before the summary: title 0, master data 1, table 2, summary 3
    ASSERT_EQ(Doc().Band(2)->Kind, TBandKind::Table);
    struct Case {
        QString Expression;
        int Band;
        QPointF At;     // mm in the band
        bool Snap;
        QPointF Placed; // where the item lands; band -1: refused
    };
    const Case cases[] = {
        {QStringLiteral("[d1.WareName]"), 3, {10.4, 3.6}, true, {10, 4}},
        {QStringLiteral("[d0.SupplierName]"), 0, {80.2, 12.3}, false, {80.2, 12.3}},
        {QStringLiteral("[u_Company]"), 1, {0.3, 0.2}, true, {0, 0}},
        {QStringLiteral("第[Page]页 共[TotalPages]页"), 3, {150, 8}, true, {150, 8}},
        {QStringLiteral("[d1.Qty]"), 2, {20, 5}, true, {-1, -1}}, // a table builds its own columns
    };
    for (const Case& c : cases) {
        Canvas()->SetSnapToGrid(c.Snap);
        QTreeWidgetItem* leaf = frm->DataTree()->FindExpression(c.Expression);
        ASSERT_NE(leaf, nullptr) << c.Expression.toStdString();
        std::unique_ptr<QMimeData> mime(frm->DataTree()->DragData({leaf}));
        ASSERT_NE(mime, nullptr);
        EXPECT_EQ(mime->text(), c.Expression); // dropped into a text box it inserts the expression
        const size_t before = Doc().Band(c.Band)->Items.size();
        // as a drag from the tree arrives: enter, move, drop
        const QPointF at = InBand(c.Band, c.At.x(), c.At.y());
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &move);
        EXPECT_EQ(move.isAccepted(), c.Placed.x() >= 0) << c.Expression.toStdString();
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &drop);
        if (c.Placed.x() < 0) {
            EXPECT_FALSE(drop.isAccepted());
            EXPECT_EQ(Doc().Band(c.Band)->Items.size(), before);
            continue;
        }
        EXPECT_TRUE(drop.isAccepted()) << c.Expression.toStdString();
        ASSERT_EQ(Doc().Band(c.Band)->Items.size(), before + 1) << c.Expression.toStdString();
        auto* t = dynamic_cast<TTextItem*>(Doc().Band(c.Band)->Items.back().get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Text, c.Expression);
        EXPECT_NEAR(t->Left, c.Placed.x(), 1e-9) << c.Expression.toStdString();
        EXPECT_NEAR(t->Top, c.Placed.y(), 1e-9) << c.Expression.toStdString();
        EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{c.Band, int(before)}}));
    }
    // fields of every set, the variables and the page values are offered
    for (const QString& e : {QStringLiteral("[d0.Code]"), QStringLiteral("[d2.BillId]"), QStringLiteral("[TotalPages]")})
        EXPECT_NE(frm->DataTree()->FindExpression(e), nullptr) << e.toStdString();

    // a double click puts the field into the band being worked on
    Doc().SelectBand(1);
    Q_EMIT frm->DataTree()->itemDoubleClicked(frm->DataTree()->FindExpression(QStringLiteral("[d1.Fund1]")), 0);
    EXPECT_EQ(static_cast<TTextItem*>(Doc().Band(1)->Items.back().get())->Text, QStringLiteral("[d1.Fund1]"));
}

TEST_F(DesignerTest, MouseSelectsMovesAndResizes)
{
    Open(SmallTemplate());
    TRepDesignCanvas* c = Canvas();
    const double s = c->PxPerMm();

    // click, Ctrl-click, click on a band, click beside the bands
    Drag(c, c->ItemCentre({0, 0}), c->ItemCentre({0, 0}));
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 0}}));
    Drag(c, c->ItemCentre({1, 0}), c->ItemCentre({1, 0}), Qt::ControlModifier);
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 0}, {1, 0}}));
    Drag(c, c->ItemCentre({0, 0}), c->ItemCentre({0, 0}), Qt::ControlModifier);
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{1, 0}}));
    Drag(c, InBand(1, 150, 3), InBand(1, 150, 3));
    EXPECT_EQ(Doc().Selection().Band, 1);
    Drag(c, c->MmToPx({100, 150}), c->MmToPx({100, 150}));
    EXPECT_TRUE(Doc().Selection().IsPage());
    EXPECT_EQ(Doc().UndoStack()->count(), 0); // selecting is no change

    // a rubber band touching both title texts
    Drag(c, InBand(0, -2, 11), InBand(0, 65, 2));
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 0}, {0, 1}}));

    // dragging moves the selection together, the grabbed item onto the grid
    Drag(c, c->ItemCentre({0, 0}), c->ItemCentre({0, 0}) + QPointF(5.3 * s, 0.4 * s));
    EXPECT_DOUBLE_EQ(ItemAt(0, 0)->Left, 5);
    EXPECT_DOUBLE_EQ(ItemAt(0, 0)->Top, 0);
    EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Left, 65);
    EXPECT_EQ(Doc().UndoStack()->count(), 1);

    // dragged into the band above, an item moves into it
    Doc().SelectPage();
    Drag(c, c->ItemCentre({1, 0}), c->ItemCentre({1, 0}) - QPointF(0, 10 * s));
    ASSERT_EQ(Doc().Band(0)->Items.size(), 3u);
    EXPECT_TRUE(Doc().Band(1)->Items.empty());
    EXPECT_EQ(Doc().Band(0)->Items[2]->Name, QStringLiteral("Text3"));
    EXPECT_DOUBLE_EQ(Doc().Band(0)->Items[2]->Top, 10);
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 2}}));
    Doc().UndoStack()->undo();
    EXPECT_EQ(Doc().Band(1)->Items.size(), 1u);

    // the lower right handle: both edges snap
    Drag(c, c->ItemCentre({0, 1}), c->ItemCentre({0, 1}));
    const QRectF r = c->ItemRect({0, 1});
    Drag(c, c->MmToPx(r.bottomRight()), c->MmToPx(r.bottomRight()) + QPointF(3.2 * s, 1.7 * s));
    EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Width, 53);
    EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Height, 10);
    EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Left, 65);

    // the line's end point, kept level with Shift
    Drag(c, c->MmToPx(c->ItemRect({2, 0}).center()), c->MmToPx(c->ItemRect({2, 0}).center()));
    const QPointF end = c->MmToPx(c->ItemRect({2, 0}).topRight());
    Drag(c, end, end + QPointF(-20.2 * s, 3 * s), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(ItemAt(2, 0)->Width, 80);
    EXPECT_DOUBLE_EQ(ItemAt(2, 0)->Height, 0);

    // a band's lower edge sets its height
    Drag(c, InBand(1, -12, 6), InBand(1, -12, 10.2));
    EXPECT_DOUBLE_EQ(Doc().Band(1)->Height, 10);
    EXPECT_DOUBLE_EQ(c->BandRect(2).top(), 40);
}

TEST_F(DesignerTest, FileRoundTripAndForeignFiles)
{
    QTemporaryDir dir;
    Open(DefaultTemplate(1));
    const QString path = dir.filePath(QStringLiteral("进货单.fr3"));
    ASSERT_TRUE(frm->SaveToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), DefaultTemplate(1).ToBytes());
    f.close();
    EXPECT_FALSE(Doc().IsModified()); // the database still holds the old template

    Open(TReport());
    ASSERT_TRUE(frm->LoadFromFile(path));
    EXPECT_EQ(Doc().Report().ToBytes(), DefaultTemplate(1).ToBytes());
    EXPECT_TRUE(Doc().IsModified());
    Doc().UndoStack()->undo();
    EXPECT_TRUE(Doc().Report().IsEmpty());

    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    const Case foreign[] = {
        {"not a template", "<?xml version=\"1.0\"?><TfrxReport/>"},
        {"empty", ""},
        {"from a newer program", R"({"format":"lzjxc-report","version":99,"bands":[]})"},
    };
    for (const Case& c : foreign) {
        const QString other = dir.filePath(QString::fromLatin1(c.Name) + QStringLiteral(".fr3"));
        QFile o(other);
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(c.Bytes);
        o.close();
        prompter.ClearShown();
        EXPECT_FALSE(frm->LoadFromFile(other)) << c.Name;
        ASSERT_EQ(prompter.All.size(), 1) << c.Name;
        EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("warning"));
        EXPECT_TRUE(Doc().Report().IsEmpty()) << c.Name;
    }
    EXPECT_FALSE(frm->LoadFromFile(dir.filePath(QStringLiteral("missing.fr3"))));
    EXPECT_FALSE(frm->SaveToFile(dir.filePath(QStringLiteral("no/such/dir/x.fr3"))));
}

TEST_F(DesignerTest, EmptyTemplateShowsAnEmptyPage)
{
    Open(TReport());
    EXPECT_EQ(Canvas()->BandCount(), 0);
    EXPECT_EQ(Canvas()->SheetSize(), QSizeF(210, 297));
    const QRectF paper = Canvas()->PaperRect();
    EXPECT_NEAR(paper.width(), 210 * Canvas()->PxPerMm(), 0.01);
    const QImage shot = Canvas()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(paper.center().toPoint() + QPoint(0, 200)), QColor(Qt::white));
    EXPECT_EQ(frm->Properties()->Caption()->text(), QStringLiteral("页面设置"));
    frm->resize(1100, 760);
    QApplication::processEvents();
    frm->grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("report-designer-empty.png")));
    // nothing can be placed before there is a band to hold it
    for (const char* a : {"actText", "actLine", "actRect", "actPicture", "actBarcode", "actCut", "actDelete"})
        EXPECT_FALSE(frm->Action(QString::fromLatin1(a))->isEnabled()) << a;
    EXPECT_FALSE(frm->AddExpression(QStringLiteral("[d0.Code]")).Band >= 0);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));

    // a master data band binds to the first data set not yet printed
    frm->Action(QStringLiteral("actBand_MasterData"))->trigger();
    ASSERT_EQ(Doc().Report().Bands.size(), 1u);
    EXPECT_EQ(Doc().Band(0)->DataSet, QStringLiteral("d0"));
    frm->Action(QStringLiteral("actBand_MasterData"))->trigger();
    EXPECT_EQ(Doc().Band(1)->DataSet, QStringLiteral("d1"));
    EXPECT_TRUE(frm->Action(QStringLiteral("actText"))->isEnabled());
    frm->Action(QStringLiteral("actBand_PageFooter"))->trigger();
    EXPECT_FALSE(frm->Action(QStringLiteral("actBand_PageFooter"))->isEnabled()); // one page footer
    const TItemRef code = frm->AddItem(TItemKind::Barcode);
    EXPECT_EQ(static_cast<TBarcodeItem*>(Doc().Item(code))->Data, QStringLiteral("[d0.Code]"));
}

TEST_F(DesignerTest, PicturesAreKeptInTheTemplate)
{
    Open(SmallTemplate());
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    Doc().SelectBand(2);
    const TItemRef ref = frm->AddPicture(png);
    auto* pic = dynamic_cast<TPictureItem*>(Doc().Item(ref));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(ref.Band, 2);
    EXPECT_EQ(pic->Image, png);
    EXPECT_DOUBLE_EQ(pic->Width, 30);
    EXPECT_DOUBLE_EQ(pic->Height, 15); // in the picture's proportions
    // drawn as printed: the middle of the picture is red on the page
    const QImage shot = Canvas()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(Canvas()->ItemCentre(ref)), QColor(Qt::red));
    // bytes that are no picture are refused
    EXPECT_LT(frm->AddPicture("not a picture").Band, 0);
    EXPECT_EQ(prompter.All.size(), 1);
    // the picture survives saving and loading
    EXPECT_EQ(TReport::Parse(Doc().Report().ToBytes()).FindItem(pic->Name)->Property(QStringLiteral("Image")).toByteArray(), png);
}

TEST_F(DesignerTest, CopyAndPasteIntoAnotherBand)
{
    Open(SmallTemplate());
    Doc().SelectItems({{0, 0}, {0, 1}});
    frm->Action(QStringLiteral("actCopy"))->trigger();
    Doc().SelectBand(2);
    frm->Action(QStringLiteral("actPaste"))->trigger();
    ASSERT_EQ(Doc().Band(2)->Items.size(), 3u);
    EXPECT_EQ(static_cast<TTextItem*>(Doc().Band(2)->Items[1].get())->Text, QStringLiteral("进货单"));
    EXPECT_EQ(Doc().Band(2)->Items[1]->Rect(), QRectF(0, 0, 50, 8)); // nothing there to hide
    EXPECT_NE(Doc().Band(2)->Items[1]->Name, QStringLiteral("Text1")); // names stay unique
    EXPECT_EQ(Doc().Selection().Items.size(), 2);
    // pasted over the originals they move aside
    Doc().SelectBand(0);
    frm->Action(QStringLiteral("actPaste"))->trigger();
    EXPECT_EQ(Doc().Band(0)->Items[2]->Rect(), QRectF(2, 2, 50, 8));
    Doc().SelectItems({{0, 2}});
    frm->Action(QStringLiteral("actCut"))->trigger();
    EXPECT_EQ(Doc().Band(0)->Items.size(), 3u);
}

TEST_F(DesignerTest, PreviewUsesTheJobsData)
{
    Open(DefaultTemplate(1));
    // the unsaved change shows in the preview
    Doc().SelectBand(0);
    frm->AddExpression(QStringLiteral("供货商电话: [d0.Note]"));
    const TRenderedReport rendered = frm->Render();
    ASSERT_GE(rendered.PageCount(), 1);
    const QString text = rendered.Pages[0].Texts().join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("华东钢材贸易有限公司")));
    EXPECT_TRUE(text.contains(QStringLiteral("供货商电话: 月初备货")));
    EXPECT_TRUE(text.contains(TPurchaseBillFixture::WareName(3)));

    int pages = 0;
    QTimer::singleShot(0, [&] {
        if (auto* p = qobject_cast<TRepPreviewFrm*>(QApplication::activeModalWidget())) {
            pages = p->Report().PageCount();
            p->reject();
        }
    });
    frm->Action(QStringLiteral("actPreview"))->trigger();
    EXPECT_EQ(pages, rendered.PageCount());
}

namespace {
// Title band of 30 mm holding A (text 10,2 40x8), B (text 60,5 20x4), C (a level line drawn
// from 120 back to 90 at 12 mm) and D (text 15,4 10x3, overlapping A).
TReport ArrangeTemplate()
{
    TReport r;
    TReportBand* title = r.AddBand(TBandKind::ReportTitle);
    title->Height = 30;
    AddText(r, title, 10, 2, 40, 8, QStringLiteral("A"));
    AddText(r, title, 60, 5, 20, 4, QStringLiteral("B"));
    auto line = std::make_unique<TLineItem>();
    line->Left = 120;
    line->Top = 12;
    line->Width = -30;
    r.AddItem(title, std::move(line));
    AddText(r, title, 15, 4, 10, 3, QStringLiteral("D"));
    return r;
}

QString TextOf(const TReportItem* i)
{
    const auto* t = dynamic_cast<const TTextItem*>(i);
    return t ? t->Text : QStringLiteral("line");
}
} // namespace

TEST_F(DesignerTest, AlignToolsLineUpWithTheFirstSelected)
{
    Open(ArrangeTemplate());
    const QByteArray start = Doc().Report().ToBytes();
    struct Case {
        const char* Action;
        double BLeft, BTop, CLeft, CTop; // C's Left is the start of a line drawn leftwards
    };
    const Case cases[] = {
        {"actAlignLeft", 10, 5, 40, 12},    {"actAlignRight", 30, 5, 50, 12}, {"actAlignHCenter", 20, 5, 45, 12},
        {"actAlignTop", 60, 2, 120, 2},     {"actAlignBottom", 60, 6, 120, 10}, {"actAlignVCenter", 60, 4, 120, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        QAction* a = frm->Action(QString::fromLatin1(c.Action));
        ASSERT_NE(a, nullptr);
        Doc().SelectItems({{0, 1}});
        EXPECT_FALSE(a->isEnabled()); // one item has nothing to line up with
        Doc().SelectItems({{0, 0}, {0, 1}, {0, 2}});
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Left, c.BLeft);
        EXPECT_DOUBLE_EQ(ItemAt(0, 1)->Top, c.BTop);
        EXPECT_DOUBLE_EQ(ItemAt(0, 2)->Left, c.CLeft);
        EXPECT_DOUBLE_EQ(ItemAt(0, 2)->Top, c.CTop);
        EXPECT_DOUBLE_EQ(ItemAt(0, 2)->Width, -30); // moved, not turned round
        // the first selected one stays; one step undoes it all
        EXPECT_EQ(ItemAt(0, 0)->Rect(), QRectF(10, 2, 40, 8));
        Doc().UndoStack()->undo();
        EXPECT_EQ(Doc().Report().ToBytes(), start);
    }
    // the same tools on the page's context menu
    QAction* arrange = frm->Action(QStringLiteral("actArrange"));
    ASSERT_TRUE(arrange && arrange->menu());
    EXPECT_TRUE(Canvas()->actions().contains(arrange));
    EXPECT_TRUE(arrange->menu()->actions().contains(frm->Action(QStringLiteral("actAlignLeft"))));
    EXPECT_TRUE(arrange->menu()->actions().contains(frm->Action(QStringLiteral("actToBack"))));
}

TEST_F(DesignerTest, SameSizeToolsTakeTheFirstSelectedSize)
{
    Open(ArrangeTemplate());
    struct Case {
        const char* Action;
        QSizeF B, C;
    };
    const Case cases[] = {
        {"actSameWidth", {40, 4}, {-40, 0}},  // the line keeps its direction
        {"actSameHeight", {20, 8}, {-30, 0}}, // and stays level
        {"actSameSize", {40, 8}, {-40, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        Doc().SelectItems({{0, 0}, {0, 1}, {0, 2}});
        frm->Action(QString::fromLatin1(c.Action))->trigger();
        EXPECT_EQ(QSizeF(ItemAt(0, 1)->Width, ItemAt(0, 1)->Height), c.B);
        EXPECT_EQ(QSizeF(ItemAt(0, 2)->Width, ItemAt(0, 2)->Height), c.C);
        EXPECT_EQ(ItemAt(0, 1)->Left, 60); // sizes change from the top-left corner
        Doc().UndoStack()->undo();
    }
    // a level line as the pattern gives no text a height of nothing
    Doc().SelectItems({{0, 2}, {0, 1}});
    frm->Action(QStringLiteral("actSameSize"))->trigger();
    EXPECT_EQ(QSizeF(ItemAt(0, 1)->Width, ItemAt(0, 1)->Height), QSizeF(30, 1));
}

TEST_F(DesignerTest, ZOrderDecidesWhatPrintsOnTopAndWhatAClickHits)
{
    Open(ArrangeTemplate());
    auto order = [&] {
        QStringList out;
        for (const auto& i : Doc().Band(0)->Items)
            out << TextOf(i.get());
        return out.join(u',');
    };
    auto printed = [&] {
        QStringList out;
        const TRenderedReport r = RenderReport(Doc().Report(), job.Data());
        for (const TPrimitive& p : r.Pages[0].Items)
            if (p.Type == TPrimitiveKind::Text)
                out << p.String;
        return out.join(u',');
    };
    const QPointF overlap = Canvas()->MmToPx(Canvas()->BandRect(0).topLeft() + QPointF(20, 5.5)); // inside A and D
    EXPECT_EQ(Canvas()->ItemAt(overlap), (TItemRef{0, 3}));

    Doc().SelectItems({{0, 2}, {0, 0}}); // the line, then A
    frm->Action(QStringLiteral("actToFront"))->trigger();
    EXPECT_EQ(order(), QStringLiteral("B,D,A,line"));
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 3}, {0, 2}})); // the selection follows its items
    EXPECT_EQ(printed(), QStringLiteral("B,D,A"));
    EXPECT_EQ(Canvas()->ItemAt(overlap), (TItemRef{0, 2})); // A now covers D

    frm->Action(QStringLiteral("actToBack"))->trigger();
    EXPECT_EQ(order(), QStringLiteral("A,line,B,D"));
    EXPECT_EQ(Doc().Selection().Items, (QList<TItemRef>{{0, 1}, {0, 0}}));
    EXPECT_EQ(printed(), QStringLiteral("A,B,D"));
    EXPECT_EQ(Canvas()->ItemAt(overlap), (TItemRef{0, 3}));

    Doc().UndoStack()->undo();
    Doc().UndoStack()->undo();
    EXPECT_EQ(order(), QStringLiteral("A,B,line,D"));
    Doc().SelectPage();
    EXPECT_FALSE(frm->Action(QStringLiteral("actToFront"))->isEnabled());
}

TEST_F(DesignerTest, RulersMeasureMillimetresFromThePaperAndFollowZoomAndScrolling)
{
    Open(SmallTemplate());
    TRepRuler* top = frm->Ruler(Qt::Horizontal);
    TRepRuler* left = frm->Ruler(Qt::Vertical);
    ASSERT_TRUE(top && left);
    EXPECT_TRUE(top->isVisible() && left->isVisible());
    for (const QString& zoom : {QStringLiteral("100%"), QStringLiteral("200%")}) {
        SCOPED_TRACE(zoom.toStdString());
        frm->SetZoomText(zoom);
        QApplication::processEvents();
        const double s = Canvas()->PxPerMm();
        // 0 is the paper's edge: it lines up with the paper on the screen
        const QPointF paper = Canvas()->mapToGlobal(Canvas()->PaperRect().topLeft());
        EXPECT_NEAR(top->PosOf(0), top->mapFromGlobal(paper).x(), 0.5);
        EXPECT_NEAR(left->PosOf(0), left->mapFromGlobal(paper).y(), 0.5);
        EXPECT_NEAR(top->PosOf(100) - top->PosOf(0), 100 * s, 0.5);
        EXPECT_NEAR(left->PosOf(36) - left->PosOf(0), 36 * s, 0.5);
        // labels at round millimetres, far enough apart to read, up to the paper's width
        const QList<QPair<int, QString>> labels = top->Labels();
        ASSERT_GE(labels.size(), 3);
        EXPECT_EQ(labels.first().first, 0);
        EXPECT_LE(labels.last().first, 210);
        EXPECT_GT(labels.last().first + (labels[1].first - labels[0].first), 210);
        EXPECT_GE((labels[1].first - labels[0].first) * s, 40);
    }
    // the page scrolls under the ruler
    frm->resize(900, 600);
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(Canvas()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    const double before = top->PosOf(50);
    scroll->horizontalScrollBar()->setValue(120);
    QApplication::processEvents();
    EXPECT_NEAR(top->PosOf(50), before - scroll->horizontalScrollBar()->value(), 0.5);
}

TEST_F(DesignerTest, DragsSnapToTheChosenGridWhileSnappingIsOn)
{
    Open(SmallTemplate());
    TRepDesignCanvas* c = Canvas();
    const double s = c->PxPerMm();
    ASSERT_TRUE(frm->Action(QStringLiteral("actSnap"))->isChecked());
    frm->GridBox()->setCurrentIndex(frm->GridBox()->findData(5.0));
    EXPECT_DOUBLE_EQ(c->GridStep(), 5);
    Drag(c, c->ItemCentre({0, 0}), c->ItemCentre({0, 0}));
    Drag(c, c->ItemCentre({0, 0}), c->ItemCentre({0, 0}) + QPointF(7.3 * s, 3.1 * s));
    EXPECT_DOUBLE_EQ(ItemAt(0, 0)->Left, 5);
    EXPECT_DOUBLE_EQ(ItemAt(0, 0)->Top, 5);
    // a band's edge too
    Drag(c, InBand(1, -12, 6), InBand(1, -12, 8.9));
    EXPECT_DOUBLE_EQ(Doc().Band(1)->Height, 10);

    frm->Action(QStringLiteral("actSnap"))->trigger();
    EXPECT_FALSE(c->SnapToGrid());
    EXPECT_FALSE(frm->GridBox()->isEnabled());
    Drag(c, c->ItemCentre({0, 0}), c->ItemCentre({0, 0}) + QPointF(2.37 * s, 0));
    EXPECT_NEAR(ItemAt(0, 0)->Left, 7.37, 0.02); // to the pixel, kept to 1/100 mm
}

TEST_F(DesignerTest, PageFooterIsDesignedAtTheBottomOfThePaper)
{
    TReport r = SmallTemplate();
    TReportBand* footer = r.AddBand(TBandKind::PageFooter);
    footer->Height = 10;
    AddText(r, footer, 0, 0, 60, 6, QStringLiteral("第[Page]页"));
    Open(r);
    const int f = 3;
    ASSERT_EQ(Doc().Band(f)->Kind, TBandKind::PageFooter);
    EXPECT_DOUBLE_EQ(Canvas()->BandRect(f).top(), 297 - 10 - 10);
    EXPECT_DOUBLE_EQ(Canvas()->BandRect(2).top(), 36); // the others stay stacked from the top
    EXPECT_EQ(Canvas()->BandAt(QPointF(100, 200)), -1); // nothing between them
    EXPECT_EQ(Canvas()->BandAt(QPointF(100, 280)), f);
    EXPECT_DOUBLE_EQ(Canvas()->SheetSize().height(), 297);
    // where it is designed is where it prints
    const TRenderedReport printed = RenderReport(Doc().Report(), job.Data());
    ASSERT_EQ(printed.PageCount(), 1);
    double y = -1;
    for (const TPrimitive& p : printed.Pages[0].Items)
        if (p.String == QStringLiteral("第1页"))
            y = p.Rect.top();
    EXPECT_DOUBLE_EQ(y, Canvas()->ItemRect({f, 0}).top());

    // bands longer than the paper push it below them
    Doc().SelectBand(1);
    Doc().SetProperty(QStringLiteral("Height"), 280.0);
    EXPECT_DOUBLE_EQ(Canvas()->BandRect(f).top(), 10 + 20 + 280 + 15);
    EXPECT_DOUBLE_EQ(Canvas()->SheetSize().height(), 10 + 20 + 280 + 15 + 10 + 10);
}

TEST_F(DesignerTest, Shot)
{
    TRepDesignFrm& w = Open(DefaultTemplate(1));
    w.resize(1280, 820);
    w.SetZoomText(QStringLiteral("页宽"));
    Doc().SelectItems({{0, 2}, {0, 3}});
    QApplication::processEvents();
    // grabbed at its own size (a shot sized to fit the test screen would squeeze it)
    const QString path = QDir(ShotsDirectory()).filePath(QStringLiteral("report-designer.png"));
    ASSERT_TRUE(w.grab().save(path));

    // closer, with a barcode and a band selected
    Doc().SelectBand(3);
    frm->AddItem(TItemKind::Barcode);
    Doc().SelectBand(1);
    w.SetZoomText(QStringLiteral("150%"));
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("report-designer-150.png"))));
}

// ---------------------------------------------------------------- with the database

namespace {

class DesignerDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Db().ExecSql(QStringLiteral("delete from report"));
        Db().Execute(QStringLiteral("insert into report(Id,GrpId,Title,Fr3File)values(5,1,:Title,:Fr3File)"), {{QStringLiteral("Title"), QStringLiteral("进货单")}},
                     {{QStringLiteral("Fr3File"), DefaultTemplate(1).ToBytes()}});
    }
    void TearDown() override
    {
        SetReportDesignHook({});
        DbTest::TearDown();
    }
    QByteArray Stored(int id)
    {
        TRep job;
        job.LoadTemplate(id);
        return job.Report().ToBytes();
    }
    int Rows(int id) { return Db().Scalar(QStringLiteral("select count(*) from report where Id=:Id"), {{QStringLiteral("Id"), id}}).toInt(); }

    // Runs f, which opens a modal box; answer clicks one of its buttons.
    void Answering(QMessageBox::StandardButton answer, QString* text, const std::function<void()>& f)
    {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (text)
                    *text = box->text();
                box->button(answer)->click();
            }
        });
        timer.start();
        f();
    }
};

} // namespace

TEST_P(DesignerDb, SavingUpdatesTheRowOrInsertsIt)
{
    TPurchaseBillFixture bill(2);
    struct Case {
        const char* Name;
        int Id;
        bool Exists;
    };
    const Case cases[] = {{"row exists", 5, true}, {"row gone", 77, false}};
    for (const Case& c : cases) {
        TRep job;
        job.AddDataSets(bill.Sets());
        job.LoadTemplate(c.Id);
        EXPECT_EQ(job.Report().IsEmpty(), !c.Exists) << c.Name;
        TRepDesignFrm frm(job);
        if (!c.Exists)
            frm.AddBand(TBandKind::ReportTitle);
        else
            frm.Doc().SelectBand(0);
        frm.AddExpression(QStringLiteral("[d0.Code]"));
        EXPECT_TRUE(frm.isWindowModified());
        EXPECT_TRUE(frm.Save()) << c.Name;
        EXPECT_FALSE(frm.Doc().IsModified());
        EXPECT_FALSE(frm.isWindowModified());
        EXPECT_EQ(Rows(c.Id), 1) << c.Name;
        EXPECT_EQ(Stored(c.Id), frm.Doc().Report().ToBytes()) << c.Name;
    }
    // the existing row kept its group and title
    EXPECT_EQ(Db().Scalar(QStringLiteral("select Title from report where Id=5")).toString(), QStringLiteral("进货单"));
    EXPECT_EQ(Db().Scalar(QStringLiteral("select GrpId from report where Id=5")).toInt(), 1);
}

TEST_P(DesignerDb, ClosingAsksAboutUnsavedChanges)
{
    const QByteArray original = Stored(5);
    TRep job;
    job.LoadTemplate(5);
    // unchanged: closes without asking
    {
        TRepDesignFrm frm(job);
        frm.show();
        EXPECT_TRUE(frm.ConfirmClose());
    }
    TRepDesignFrm frm(job);
    frm.show();
    frm.Doc().SelectItems({{0, 0}});
    Key(frm.Canvas(), Qt::Key_Down);
    QString asked;
    bool closes = true;
    Answering(QMessageBox::Cancel, &asked, [&] { closes = frm.ConfirmClose(); });
    EXPECT_EQ(asked, QStringLiteral("报表已修改,是否保存?"));
    EXPECT_FALSE(closes);
    EXPECT_TRUE(frm.isVisible());
    Answering(QMessageBox::No, nullptr, [&] { closes = frm.ConfirmClose(); });
    EXPECT_TRUE(closes);
    EXPECT_EQ(Stored(5), original);
    // Esc closes through the same question
    Answering(QMessageBox::Yes, nullptr, [&] { frm.reject(); });
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(Stored(5), frm.Doc().Report().ToBytes());
    EXPECT_NE(Stored(5), original);
}

TEST_P(DesignerDb, DesignOpensTheDesignerOnTheTemplate)
{
    InstallReportDesigner();
    ASSERT_TRUE(HasReportDesigner());
    TProjRep job;
    QString title;
    QByteArray shown;
    bool opened = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<TRepDesignFrm*>(QApplication::activeModalWidget())) {
            opened = true;
            title = d->windowTitle();
            shown = d->Doc().Report().ToBytes();
            d->reject();
        }
    });
    timer.start();
    job.Design(5);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(title.startsWith(QStringLiteral("报表设计 - 进货单"))) << title.toStdString();
    EXPECT_EQ(shown, DefaultTemplate(1).ToBytes());
    EXPECT_TRUE(prompter.All.isEmpty());
}

INSTANTIATE_DB_TEST(DesignerDb);
