// The print requests with their rights, the template chooser and the preview window.
#include "../../reports/BillFixture.h"
#include "DbTest.h"
#include "Shots.h"
#include "core/Operator.h"
#include "data/Errors.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "reports/RepPreviewFrm.h"
#include "reports/RepSelectFrm.h"
#include "reports/ReportPrint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// The info text that every refused print request must show. Tests compare it verbatim, so the
// punctuation and the code in brackets have to match exactly.
const QString kRefusal = QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(10002).");
// The text shown when a chooser action runs with no item selected. The leading CR LF and the
// trailing tab are part of the exact comparison.
const QString kPickFirst = QStringLiteral("\r\n请先从左框列表中选中您要操作的项目.\t");

// Records the caption and the value offered with each input prompt.
class TInputPrompter : public TScriptedPrompter {
public:
    // Logs the caption and the value passed in, then delegates, so the scripted answer still comes
    // from the base queue. Offered keeps a copy taken before the base call can change value.
    bool InputText(const QString& caption, const QString& prompt, QString& value) override
    {
        Captions << caption;
        Offered << value;
        return TScriptedPrompter::InputText(caption, prompt, value);
    }
    QStringList Captions;
    QStringList Offered;
};

// Each test starts with an empty report table and a clerk who has no rights. TearDown puts the
// operator and the preview hook back so that state does not leak into later tests of the
// parameterised suite.
class ReportWindows : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // With the table empty, a chooser lists only the templates a test creates itself, so exact
        // counts such as 2 or 3 hold.
        Db().ExecSql(QStringLiteral("delete from report"));
        m_saved = CurrentOperator();
        CurrentOperator().LoginId = QStringLiteral("clerk");
        // With no rights, every right check refuses until a test assigns Rights.
        CurrentOperator().Rights.clear();
    }
    void TearDown() override
    {
        SetReportPreviewHook({});
        CurrentOperator() = m_saved;
        // Resets the preview hook before the operator is restored, because a hook set by a test
        // captures that test's locals and would otherwise outlive them.
        DbTest::TearDown();
    }

    // Runs f, which is expected to open the chooser modally; inspect sees the chooser, which is
    // then closed. Returns whether a chooser opened.
    bool WithChooser(const std::function<void()>& f, const std::function<void(TRepSelectFrm&)>& inspect)
    {
        bool opened = false;
        // The timer polls every 20 ms while f blocks inside the chooser's modal loop. It must be
        // started before f is called, because f does not return until the chooser closes.
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* chooser = qobject_cast<TRepSelectFrm*>(QApplication::activeModalWidget())) {
                opened = true;
                inspect(*chooser);
                // Rejecting ends the modal loop so that f returns; without it the test would hang.
                chooser->reject();
            }
        });
        timer.start();
        f();
        // Stays false when f returned without ever showing a chooser, for example after a refusal.
        return opened;
    }

    // Item texts are collected in list order, so comparisons also check the sort order.
    QStringList ListTitles(const TRepSelectFrm& chooser)
    {
        QStringList out;
        for (int i = 0; i < chooser.List()->count(); ++i)
            out << chooser.List()->item(i)->text();
        return out;
    }

private:
    // A copy of the operator as it was before SetUp changed the login and rights.
    TOperator m_saved;
};

} // namespace

TEST_P(ReportWindows, PrintRequestsWithoutThePrintRight)
{
    TPurchaseBillFixture bill(2);
    // lists, reports and bills: the refusal ends the action
    EXPECT_THROW(PrintDataSets(bill.Sets(), 1), EAbort);
    // The job is refused separately from the data sets, so two refusals are expected, both of kind
    // info.
    TProjRep job;
    EXPECT_THROW(PrintJob(job, 1), EAbort);
    ASSERT_EQ(prompter.All.size(), 2);
    for (const auto& shown : prompter.All) {
        EXPECT_EQ(shown.Kind, QStringLiteral("info"));
        EXPECT_EQ(shown.Text, kRefusal);
    }
    // books: the refusal is shown and the caller goes on
    prompter.ClearShown();
    // Books behave differently: there is no throw and no chooser, and exactly one refusal is
    // shown.
    bool opened = false;
    EXPECT_NO_THROW(opened = WithChooser([&] { PrintBook(job, 12); }, [](TRepSelectFrm&) {}));
    EXPECT_FALSE(opened);
    ASSERT_EQ(prompter.All.size(), 1);
    EXPECT_EQ(prompter.All[0].Text, kRefusal);
}

TEST_P(ReportWindows, DesignButtonsFollowRight10003ExceptForBooks)
{
    // The default templates give each group a template titled after the group, which is what the
    // expected list relies on.
    CreateDefaultTemplates(Db());
    TPurchaseBillFixture bill(2);
    struct Case {
        const char* Name;
        QString Rights;
        std::function<void()> Print;
        bool DesignEnabled;
    };
    TProjRep job;
    // Rights strings are comma-separated with a leading and a trailing comma. The book case has
    // only ",10002," but still expects the editing actions to be enabled.
    const Case cases[] = {
        {"data sets, print only", QStringLiteral(",10002,"), [&] { PrintDataSets(bill.Sets(), 1); }, false},
        {"data sets, print and design", QStringLiteral(",10002,10003,"), [&] { PrintDataSets(bill.Sets(), 1); }, true},
        {"job, print only", QStringLiteral(",10002,"), [&] { PrintJob(job, 2); }, false},
        {"job, print and design", QStringLiteral(",10002,10003,"), [&] { PrintJob(job, 2); }, true},
        {"book, print only", QStringLiteral(",10002,"), [&] { PrintBook(job, 12); }, true},
    };
    for (const Case& c : cases) {
        CurrentOperator().Rights = c.Rights;
        int group = 0;
        QStringList titles;
        // Holds the states of New, Delete, Rename and Design. All four must equal DesignEnabled,
        // so the editing actions follow the same right as design.
        bool enabled[4] = {};
        // The inspector copies values out because the chooser is rejected straight after it runs.
        const bool opened = WithChooser(c.Print, [&](TRepSelectFrm& chooser) {
            group = chooser.Group();
            titles = ListTitles(chooser);
            enabled[0] = chooser.NewAction()->isEnabled();
            enabled[1] = chooser.DeleteAction()->isEnabled();
            enabled[2] = chooser.RenameAction()->isEnabled();
            enabled[3] = chooser.DesignAction()->isEnabled();
            EXPECT_TRUE(chooser.PreviewButton()->isEnabled());
            EXPECT_EQ(chooser.windowTitle(), QStringLiteral("打印"));
        });
        ASSERT_TRUE(opened) << c.Name;
        // With only default templates present, the list must hold exactly one entry, titled after
        // the chooser's group.
        EXPECT_EQ(titles, QStringList{FindReportGroup(group)->Title}) << c.Name;
        for (bool e : enabled)
            EXPECT_EQ(e, c.DesignEnabled) << c.Name;
    }
    // With the print right present in every case, no message of any kind may appear.
    EXPECT_TRUE(prompter.All.isEmpty());
}

TEST_P(ReportWindows, ChooserWithoutSelectionAsksForOne)
{
    TProjRep job;
    // Group 7 has no templates after SetUp, so the list is empty and nothing can be selected.
    TRepSelectFrm chooser(job, 7, true);
    EXPECT_EQ(chooser.List()->count(), 0);
    // Each action runs against the empty list. Every one must show the pick-first info once and
    // leave the dialog not accepted.
    const std::function<void()> actions[] = {[&] { chooser.DoPreview(); }, [&] { chooser.DoDelete(); }, [&] { chooser.DoRename(); },
                                             [&] { chooser.DoDesign(); }};
    for (const auto& action : actions) {
        prompter.ClearShown();
        action();
        ASSERT_EQ(prompter.All.size(), 1);
        EXPECT_EQ(prompter.All[0].Kind, QStringLiteral("info"));
        EXPECT_EQ(prompter.All[0].Text, kPickFirst);
    }
    EXPECT_EQ(chooser.result(), QDialog::Rejected);

    // a cleared selection counts as none
    TRep::NewTemplate(QStringLiteral("样式"), 7);
    // After Reload the new template is listed. clearSelection removes the selection while the item
    // stays, and DoPreview must still ask for one.
    chooser.Reload();
    chooser.List()->clearSelection();
    prompter.ClearShown();
    chooser.DoPreview();
    EXPECT_EQ(prompter.Last(), kPickFirst);
}

TEST_P(ReportWindows, ChooserNewRenameDelete)
{
    TInputPrompter input;
    // Scripted inputs and answers come from input's queues for the rest of this test.
    TPrompterScope scope(&input);
    TProjRep job;
    TRep::NewTemplate(QStringLiteral("B 样式"), 3);
    TRepSelectFrm chooser(job, 3, true);
    EXPECT_EQ(chooser.SelectedTitle(), QStringLiteral("B 样式")); // the first is selected

    // The new title sorts before "B 样式", becomes the selection, and is stored under the chooser's
    // group 3.
    input.Inputs.enqueue(QStringLiteral("A 样式"));
    chooser.DoNew();
    EXPECT_EQ(input.Captions.value(0), QStringLiteral("添加报表"));
    EXPECT_EQ(input.All.value(0).Text, QStringLiteral("请输入报表名称:\t\t"));
    EXPECT_EQ(ListTitles(chooser), (QStringList{QStringLiteral("A 样式"), QStringLiteral("B 样式")}));
    EXPECT_EQ(chooser.SelectedTitle(), QStringLiteral("A 样式"));
    // Kept so the test can check that rename keeps the same row and that delete removes it.
    const int id = chooser.SelectedId();
    EXPECT_EQ(Db().Scalar(QStringLiteral("select GrpId from report where Id=:Id"), {{QStringLiteral("Id"), id}}).toInt(), 3);

    // a cancelled prompt changes nothing
    chooser.DoNew();
    EXPECT_EQ(chooser.List()->count(), 2);

    input.Inputs.enqueue(QStringLiteral("C 样式"));
    // The rename re-sorts the list, putting C after B, while the selected id stays the same.
    chooser.DoRename();
    EXPECT_EQ(input.Captions.last(), QStringLiteral("修改报表标题"));
    EXPECT_EQ(input.All.last().Text, QStringLiteral("请输入新的报表名称:\t\t"));
    EXPECT_EQ(input.Offered.last(), QStringLiteral("A 样式")); // pre-filled with the current title
    EXPECT_EQ(ListTitles(chooser), (QStringList{QStringLiteral("B 样式"), QStringLiteral("C 样式")}));
    EXPECT_EQ(chooser.SelectedId(), id);

    // Answers scripts the okcancel confirmation; false keeps the template in the list.
    input.Answers.enqueue(false);
    chooser.DoDelete();
    EXPECT_EQ(input.All.last().Kind, QStringLiteral("okcancel"));
    // The title is joined to the question text with no space between them.
    EXPECT_EQ(input.All.last().Text, QStringLiteral("确定要删除C 样式吗?"));
    EXPECT_EQ(chooser.List()->count(), 2);
    input.Answers.enqueue(true);
    chooser.DoDelete();
    EXPECT_EQ(ListTitles(chooser), QStringList{QStringLiteral("B 样式")});
    // Delete removes the database row, not only the list item.
    EXPECT_EQ(Db().Scalar(QStringLiteral("select count(*) from report where Id=:Id"), {{QStringLiteral("Id"), id}}).toInt(), 0);
}

TEST_P(ReportWindows, ChooserPreviewsOnDoubleClickAndCloses)
{
    CreateDefaultTemplates(Db());
    // Group 1 holds one default template, so the list has two entries and the new template is
    // second.
    const int second = TRep::NewTemplate(QStringLiteral("进货单(套打)"), 1);
    TProjRep job;
    int previewed = 0;
    // Replaces the real preview window and records the template id of the job it is given.
    SetReportPreviewHook([&](TRep& j) { previewed = j.TemplateId(); });
    TRepSelectFrm chooser(job, 1, false);
    ASSERT_EQ(chooser.List()->count(), 2);
    QListWidgetItem* item = chooser.List()->item(1);
    ASSERT_EQ(item->text(), QStringLiteral("进货单(套打)"));
    chooser.List()->setCurrentItem(item);
    // Emitting the signal directly stands in for a mouse double click. It must preview the current
    // item and accept the dialog.
    Q_EMIT chooser.List()->itemDoubleClicked(item);
    EXPECT_EQ(previewed, second);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

TEST_P(ReportWindows, ChooserDesignWithoutDesignerStaysOpen)
{
    SetReportDesignHook({}); // an earlier test may have installed the designer
    TRep::NewTemplate(QStringLiteral("样式"), 4);
    TProjRep job;
    TRepSelectFrm chooser(job, 4, true);
    chooser.DoDesign();
    ASSERT_EQ(prompter.All.size(), 1);
    // Without a designer, DoDesign shows one message, and the chooser stays open with its
    // selection unchanged.
    EXPECT_TRUE(prompter.All[0].Text.contains(QStringLiteral("报表设计器尚未完成")));
    EXPECT_EQ(chooser.result(), QDialog::Rejected);
    EXPECT_EQ(chooser.SelectedTitle(), QStringLiteral("样式"));
}

TEST_P(ReportWindows, ChooserShot)
{
    CreateDefaultTemplates(Db());
    TRep::NewTemplate(QStringLiteral("进货单(241×140 套打)"), 1);
    TRep::NewTemplate(QStringLiteral("进货单(不含价格)"), 1);
    TProjRep job;
    TRepSelectFrm chooser(job, 1, true);
    // SaveShot returns the path of the written image. The list holds one default template plus the
    // two added here.
    const QString path = SaveShot(&chooser, QStringLiteral("report-chooser"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(chooser.List()->count(), 3);
}

INSTANTIATE_DB_TEST(ReportWindows);

TEST(ReportChooserPlacement, NearThePointerOrCentred)
{
    // Worked numbers for a 400×300 window: at mouse (600,300), x = 600 − 200 = 400 and y = 300 −
    // 75 = 225. Centring gives ((1280 − 400)/2, (800 − 300)/2) = (440, 250).
    const QRect screen(0, 0, 1280, 800);
    const QSize size(400, 300);
    struct Case {
        QPoint Mouse;
        QPoint Expected;
    };
    const Case cases[] = {
        {{600, 300}, {400, 225}},  // y - h/4, x - w/2
        {{100, 40}, {10, 10}},     // negative top and left become 10
        {{600, 600}, {440, 250}},  // would not fit below: centred
        {{1000, 300}, {440, 250}}, // would not fit to the right: centred
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepSelectPosition(c.Mouse, size, screen), c.Expected) << c.Mouse.x() << "," << c.Mouse.y();
    // a window larger than the screen ends at the bottom and right edges
    EXPECT_EQ(RepSelectPosition({10, 10}, QSize(1300, 900), screen), QPoint(1280 - 1300, 800 - 900));
    // a second screen to the right
    EXPECT_EQ(RepSelectPosition({1880, 300}, size, QRect(1280, 0, 1280, 800)), QPoint(1280 + 400, 225));
}

// The zoom box says 页宽 when the preview opens; the page must then fill the width, not sit
// at the 10 % computed before the window had its size.
TEST(ReportPreview, OpensAtTheZoomItsBoxShows)
{
    TPurchaseBillFixture bill(3);
    TRep job;
    job.AddDataSets(bill.Sets());
    job.Report() = DefaultTemplate(1);
    TRepPreviewFrm preview(job.Render(), QStringLiteral("进货单"), bill.Head.DataSet());
    preview.show();
    // Processing events lets show and layout finish, which is when the fit-width zoom has to be
    // recomputed.
    QApplication::processEvents();
    EXPECT_GT(preview.Zoom(), 0.5);
    EXPECT_NEAR(preview.PageView()->width(), preview.width() - 20, 40) << "zoom " << preview.Zoom();
    // The status text shows the zoom as a rounded percentage, so it must agree with Zoom().
    EXPECT_TRUE(preview.StatusLabel()->text().contains(QStringLiteral("缩放 %1%").arg(qRound(preview.Zoom() * 100))));
    // Growing the window keeps the page at the width.
    preview.resize(1200, 760);
    QApplication::processEvents();
    EXPECT_NEAR(preview.PageView()->width(), preview.width() - 20, 40);
}

TEST(ReportPreview, PagesZoomPrintAndExports)
{
    // One hundred lines force the bill onto at least three pages.
    TPurchaseBillFixture bill(100);
    TRep job;
    job.AddVariable(QStringLiteral("u_Company"), QStringLiteral("岚舟商贸有限公司"));
    job.AddDataSets(bill.Sets());
    job.Report() = DefaultTemplate(1);
    TRepPreviewFrm preview(job.Render(), QStringLiteral("进货单"), bill.Head.DataSet());
    const int pages = preview.Report().PageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(preview.PageIndex(), 0);
    preview.GoToPage(2);
    EXPECT_EQ(preview.PageIndex(), 2);
    // GoToPage clamps to [0, pages − 1]: pages + 5 goes to the last page and −1 goes to the first.
    preview.GoToPage(pages + 5);
    EXPECT_EQ(preview.PageIndex(), pages - 1);
    preview.GoToPage(-1);
    EXPECT_EQ(preview.PageIndex(), 0);
    EXPECT_TRUE(preview.StatusLabel()->text().contains(QStringLiteral("共 %1 页").arg(pages)));

    // A percentage string sets the factor directly: "200%" gives 2.
    preview.SetZoomMode(QStringLiteral("200%"));
    EXPECT_DOUBLE_EQ(preview.Zoom(), 2);
    const QSize big = preview.PageView()->sizeHint();
    preview.SetZoomMode(QStringLiteral("50%"));
    // 200% against 50% is a factor of 4. Allowing only a factor of 3 leaves slack for parts of the
    // size hint that do not scale.
    EXPECT_LT(preview.PageView()->sizeHint().width() * 3, big.width());
    preview.show();
    preview.resize(1000, 700);
    // Fit-to-width needs a shown window with a real size, which is why show and resize come first.
    preview.SetZoomMode(QStringLiteral("页宽"));
    preview.grab().save(QDir(ShotsDirectory()).filePath(QStringLiteral("report-preview.png")));
    EXPECT_NEAR(preview.PageView()->width(), preview.width() - 20, 40); // the page fills the width

    QTemporaryDir dir;
    // printing goes through the same painting as the PDF export; a PDF printer shows it
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    // The page range is 1-based; the pdftotext check expects the footers of pages 2 and 3 and no
    // others.
    printer.setFromTo(2, 3);
    preview.PrintTo(printer);
    // The text is checked only when pdftotext is on the PATH; otherwise the test checks only that
    // PrintTo ran.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("printed.pdf")), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QStringLiteral("第2页 共%1页").arg(pages))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("第3页 共%1页").arg(pages)));
        EXPECT_FALSE(text.contains(QStringLiteral("第1页 共")));
        EXPECT_FALSE(text.contains(QStringLiteral("第4页 共")));
    }

    EXPECT_TRUE(preview.ExportPdfTo(dir.filePath(QStringLiteral("bill.pdf"))));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("bill.pdf"))).size(), 1000);
    // One file is written per page, with "-N" counted from 1 inserted before the suffix.
    const QStringList images = preview.ExportImagesTo(dir.filePath(QStringLiteral("bill.png")));
    EXPECT_EQ(images.size(), pages);
    EXPECT_TRUE(images.value(0).endsWith(QStringLiteral("bill-1.png")));
    // JPEG beside PNG: real JPEG files, white paper (not the black of a lost alpha channel)
    const QStringList jpegs = preview.ExportImagesTo(dir.filePath(QStringLiteral("bill.jpg")));
    ASSERT_EQ(jpegs.size(), pages);
    EXPECT_TRUE(jpegs.value(0).endsWith(QStringLiteral("bill-1.jpg")));
    QImageReader reader(jpegs.value(0));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage first = reader.read();
    ASSERT_FALSE(first.isNull());
    // A pixel near the corner must be almost white (grey above 240), and the JPEG must have the
    // same size as the PNG of the same page.
    EXPECT_GT(qGray(first.pixel(2, 2)), 240);
    EXPECT_EQ(first.size(), QImage(images.value(0)).size());
    EXPECT_TRUE(preview.ExportXlsxTo(dir.filePath(QStringLiteral("bill.xlsx"))));
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("bill.xlsx"))).size(), 1000);
}

TEST(ReportPreview, PictureExportKeepsAChosenEndingOrTakesTheChosenType)
{
    // A path that already has an image ending keeps it, in any letter case. Any other path,
    // including a dotted name such as "进货单.2024", gets the filter's first suffix appended.
    const QString png = QStringLiteral("PNG 图片 (*.png)");
    const QString jpeg = QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
    const struct {
        QString Path, Filter, Expected;
    } cases[] = {
        {QStringLiteral("/t/a.png"), jpeg, QStringLiteral("/t/a.png")},
        {QStringLiteral("/t/a.JPG"), png, QStringLiteral("/t/a.JPG")},
        {QStringLiteral("/t/a.jpeg"), png, QStringLiteral("/t/a.jpeg")},
        {QStringLiteral("/t/a"), jpeg, QStringLiteral("/t/a.jpg")},
        {QStringLiteral("/t/a"), png, QStringLiteral("/t/a.png")},
        {QStringLiteral("/t/进货单.2024"), jpeg, QStringLiteral("/t/进货单.2024.jpg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageExportPath(c.Path, c.Filter), c.Expected) << c.Path.toStdString();
}
