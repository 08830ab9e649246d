// Rendering: pagination, groups, growing bands, PDF text, barcodes that scan, and every default
// template with data. Fonts need a GUI application, so these run with the window tests.
#include "../../reports/BillFixture.h"
#include "Shots.h"
#include "data/Helpers.h"
#include "reports/DefaultTemplates.h"
#include "reports/Rep.h"
#include "reports/ReportRender.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Company variable put into each job as u_Company and then looked for in the rendered texts and in
// the PDF.
const QString kCompany = QStringLiteral("岚舟商贸有限公司");

// The job a bill window prepares.
struct TBillJob {
    // Bill is declared before Job, so it is built before Job and destroyed after it; the job
    // refers to the bill's sets.
    explicit TBillJob(int lines) : Bill(lines)
    {
        Job.AddVariable(QStringLiteral("u_Company"), kCompany);
        Job.AddVariable(QStringLiteral("u_Operator"), QStringLiteral("zhang"));
        Job.AddDataSets(Bill.Sets());
    }
    TPurchaseBillFixture Bill;
    TRep Job;
};

// Counts the text primitives that contain fragment, not those equal to it, so a page number
// fragment also matches longer footer texts.
int CountTexts(const TRenderedPage& page, const QString& fragment)
{
    int n = 0;
    for (const QString& t : page.Texts())
        if (t.contains(fragment))
            ++n;
    return n;
}

// The y of the first text primitive holding fragment (-1 when none does).
double TextTop(const TRenderedPage& page, const QString& fragment)
{
    // Items are scanned in page order, so the first match wins.
    for (const TPrimitive& p : page.Items)
        if (p.Type == TPrimitiveKind::Text && p.String.contains(fragment))
            return p.Rect.top();
    return -1;
}

// Returns '<timeout>' whenever waitForFinished fails within 30 seconds, a process that never
// started included; otherwise returns standard output only.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Adds one band holding a 100 mm wide text item of the band's height; the paging tests count on
// the default 6 mm rows.
TReportBand* AddTextBand(TReport& r, TBandKind kind, const QString& text, double height = 6)
{
    TReportBand* b = r.AddBand(kind);
    b->Height = height;
    auto t = std::make_unique<TTextItem>();
    t->Text = text;
    t->Width = 100;
    t->Height = height;
    r.AddItem(b, std::move(t));
    return b;
}

} // namespace

TEST(ReportRender, HundredLineBillOnA5RepeatsHeaderAndEndsWithTotalsOnce)
{
    TBillJob bill(100);
    const TReport tpl = DefaultTemplate(1);
    ASSERT_EQ(tpl.Page.PaperName, QStringLiteral("A5"));
    const TRenderedReport r = RenderReport(tpl, bill.Job.Data());
    EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(u'\n').toStdString();
    // A hundred lines cannot fit on one A5 page, so at least three pages must come out.
    ASSERT_GE(r.PageCount(), 3);

    const int pages = r.PageCount();
    QStringList wares;
    for (int i = 0; i < pages; ++i) {
        const TRenderedPage& page = r.Pages[i];
        EXPECT_DOUBLE_EQ(page.Size.width(), 210);
        EXPECT_DOUBLE_EQ(page.Size.height(), 148);
        // The column header must repeat exactly once on each page.
        EXPECT_EQ(CountTexts(page, QStringLiteral("货号")), 1) << "column header on page " << i + 1;
        EXPECT_EQ(CountTexts(page, QStringLiteral("第%1页 共%2页").arg(i + 1).arg(pages)), 1) << "page footer on page " << i + 1;
        // Every text above the page footer must end at or before its top, with 1e-6 of slack for
        // rounding.
        const double footerTop = TextTop(page, QStringLiteral("第%1页").arg(i + 1));
        for (const TPrimitive& p : page.Items) {
            if (p.Type != TPrimitiveKind::Text)
                continue;
            // Ware names are gathered across pages in render order, to check below that none is
            // lost or repeated.
            if (p.String.startsWith(QStringLiteral("螺纹钢筋")))
                wares << p.String;
            if (p.Rect.top() < footerTop) {
                EXPECT_LE(p.Rect.bottom(), footerTop + 1e-6) << p.String.toStdString() << " runs into the page footer";
            }
        }
        // the bill's header prints on the first page; later pages carry the short page header
        EXPECT_EQ(CountTexts(page, QStringLiteral("供货商: 华东钢材贸易有限公司")), i == 0 ? 1 : 0);
        EXPECT_EQ(CountTexts(page, QStringLiteral("单号: CG24050001")), 1);
    }
    // the lines continue in order from page to page, none lost, none twice
    QStringList expected;
    for (int i = 1; i <= 100; ++i)
        expected << TPurchaseBillFixture::WareName(i);
    EXPECT_EQ(wares, expected);

    // totals: the sums row and the amount in capitals once, on the last page
    const QString sum = QString::number(bill.Bill.Total, 'f', 2);
    for (int i = 0; i < pages; ++i) {
        const bool last = i == pages - 1;
        EXPECT_EQ(r.Pages[i].Texts().count(QStringLiteral("合计")), last ? 1 : 0) << "page " << i + 1;
        EXPECT_EQ(r.Pages[i].Texts().count(sum), last ? 1 : 0);
        EXPECT_EQ(CountTexts(r.Pages[i], QStringLiteral("大写: ") + MoneyInWords(bill.Bill.Total)), last ? 1 : 0);
        EXPECT_EQ(CountTexts(r.Pages[i], QStringLiteral("制单人: 张制单")), last ? 1 : 0);
    }
    // TotalQty is formatted with up to 15 significant digits, which drops trailing zeros.
    EXPECT_EQ(r.Pages.last().Texts().count(QString::number(bill.Bill.TotalQty, 'g', 15)), 1);

    // Two page images are written for visual inspection; their save results are not asserted.
    const QString dir = ShotsDirectory();
    RenderPageImage(r, 0, 150).save(QDir(dir).filePath(QStringLiteral("report-purchase-bill-page1.png")));
    RenderPageImage(r, pages - 1, 150).save(QDir(dir).filePath(QStringLiteral("report-purchase-bill-last.png")));
}

TEST(ReportRender, RenderingLeavesTheCursorAlone)
{
    TBillJob bill(30);
    TDataSet* lines = bill.Bill.Lines.DataSet();
    // The cursor is put mid-set and each CurrentChanged is counted, so any move by the renderer
    // shows even if it moves back afterwards.
    lines->SetRecNo(17);
    int moved = 0;
    QObject::connect(lines, &TDataSet::CurrentChanged, [&] { ++moved; });
    const TRenderedReport r = RenderReport(DefaultTemplate(1), bill.Job.Data());
    EXPECT_GE(r.PageCount(), 1);
    EXPECT_EQ(lines->RecNo(), 17);
    EXPECT_EQ(moved, 0);
}

TEST(ReportRender, GroupsSumTheirOwnRowsAndFootersCloseInnerFirst)
{
    TQdClientDataSet set;
    set.AddField(TFieldKind::String, QStringLiteral("Class"), true, QStringLiteral("类别"));
    set.AddField(TFieldKind::Float, QStringLiteral("Amount"), true, QStringLiteral("金额"));
    set.CreateDataSet();
    // Rows are already ordered by Class, so the group condition meets A, B and C each as one run.
    const QList<QPair<QString, double>> rows{{"A", 1}, {"A", 2}, {"B", 3}, {"B", 4}, {"B", 5}, {"C", 6}};
    for (const auto& row : rows) {
        set.DataSet()->Append();
        set.DataSet()->FieldByName(QStringLiteral("Class"))->SetValue(row.first);
        set.DataSet()->FieldByName(QStringLiteral("Amount"))->SetValue(row.second);
        set.DataSet()->Post();
    }
    TReport tpl;
    // Count(d1) in a group header counts only its own group: 2, 3 and 1.
    TReportBand* group = AddTextBand(tpl, TBandKind::GroupHeader, QStringLiteral("组 [d1.Class] 共[Count(d1)]行"));
    group->Condition = QStringLiteral("d1.Class");
    // [Line] numbers the rows across groups, 1 to 6, rather than restarting in each group.
    AddTextBand(tpl, TBandKind::MasterData, QStringLiteral("[Line]: [d1.Amount]"))->DataSet = QStringLiteral("d1");
    // Group sums are A 1+2 = 3, B 3+4+5 = 12 and C 6, and the data footer's sum covers all six,
    // 21. Inner footers come before the data footer.
    AddTextBand(tpl, TBandKind::GroupFooter, QStringLiteral("小计 [Sum(d1.Amount)]"));
    AddTextBand(tpl, TBandKind::DataFooter, QStringLiteral("总计 [Sum(d1.Amount)]"));
    // The summary's count covers all six rows.
    AddTextBand(tpl, TBandKind::Summary, QStringLiteral("[Count(d1)] 行"));
    TRep job;
    job.AddDataSet(QStringLiteral("d1"), set.DataSet());
    const TRenderedReport r = RenderReport(tpl, job.Data());
    ASSERT_EQ(r.PageCount(), 1);
    EXPECT_EQ(r.Pages[0].Texts(), (QStringList{"组 A 共2行", "1: 1", "2: 2", "小计 3", "组 B 共3行", "3: 3", "4: 4", "5: 5", "小计 12",
                                               "组 C 共1行", "6: 6", "小计 6", "总计 21", "6 行"}));
}

TEST(ReportRender, ColumnHeaderBandRepeatsAndPageCountIsKnownOnEveryPage)
{
    TBillJob bill(40);
    TReport tpl;
    tpl.Page.SetPaper(QStringLiteral("241x93"));
    AddTextBand(tpl, TBandKind::PageHeader, QStringLiteral("[Page]/[TotalPages]"));
    AddTextBand(tpl, TBandKind::ColumnHeader, QStringLiteral("品名"));
    AddTextBand(tpl, TBandKind::MasterData, QStringLiteral("[d1.WareName]"))->DataSet = QStringLiteral("d1");
    const TRenderedReport r = RenderReport(tpl, bill.Job.Data());
    // 73 mm of room: the page header, the column header and 10 rows of 6 mm
    ASSERT_EQ(r.PageCount(), 4);
    for (int i = 0; i < r.PageCount(); ++i) {
        const QStringList texts = r.Pages[i].Texts();
        // Even the first page prints the total of 4, so the page count is known before any page
        // goes out; 40 lines at 10 per page give 4 pages.
        EXPECT_EQ(texts.value(0), QStringLiteral("%1/4").arg(i + 1));
        EXPECT_EQ(texts.value(1), QStringLiteral("品名"));
        // Rows on each page start at line i*10+1: 1, 11, 21, 31.
        EXPECT_EQ(texts.value(2), TPurchaseBillFixture::WareName(i * 10 + 1));
    }
}

TEST(ReportRender, MissingDataSetPrintsNothingOfItsSection)
{
    TReport tpl;
    AddTextBand(tpl, TBandKind::ColumnHeader, QStringLiteral("列头"));
    AddTextBand(tpl, TBandKind::MasterData, QStringLiteral("[d5.Code]"))->DataSet = QStringLiteral("d5");
    AddTextBand(tpl, TBandKind::DataFooter, QStringLiteral("合计"));
    // A table band naming the missing set also prints nothing.
    tpl.AddBand(TBandKind::Table)->DataSet = QStringLiteral("d5");
    // The summary still prints; its field reference to the missing set renders empty, leaving only
    // the plain text.
    AddTextBand(tpl, TBandKind::Summary, QStringLiteral("结束[d5.Code]"));
    // Empty report data: there is no d5, and no error is recorded for it.
    const TRenderedReport r = RenderReport(tpl, TReportData());
    ASSERT_EQ(r.PageCount(), 1);
    EXPECT_EQ(r.Pages[0].Texts(), QStringList{QStringLiteral("结束")});
    EXPECT_TRUE(r.Errors.isEmpty());
}

TEST(ReportRender, ContinuousPageGrowsInsteadOfBreaking)
{
    TBillJob bill(100);
    TReport tpl = DefaultTemplate(1);
    tpl.Page.Continuous = true;
    const TRenderedReport r = RenderReport(tpl, bill.Job.Data());
    ASSERT_EQ(r.PageCount(), 1);
    // Taller than 600 mm, far beyond A5's 148 mm.
    EXPECT_GT(r.Pages[0].Size.height(), 600);
    // One page, so the column header prints once.
    EXPECT_EQ(CountTexts(r.Pages[0], QStringLiteral("货号")), 1);
    // the page footer follows the content
    EXPECT_GT(TextTop(r.Pages[0], QStringLiteral("第1页 共1页")), TextTop(r.Pages[0], QStringLiteral("制单人")));
}

TEST(ReportRender, PageFooterSitsAtTheBottomOfThePaper)
{
    // three lines on A5: the footer stays at the bottom of the sheet, on cut and continuous paper
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "cut sheet");
        TReport tpl;
        tpl.Page.SetPaper(QStringLiteral("A5"));
        tpl.Page.Continuous = continuous;
        TReportBand* master = AddTextBand(tpl, TBandKind::MasterData, QStringLiteral("[d1.WareName]"));
        master->DataSet = QStringLiteral("d1");
        AddTextBand(tpl, TBandKind::PageFooter, QStringLiteral("页脚 [Page]"), 8);
        TPurchaseBillFixture bill(3);
        TRep job;
        job.AddDataSets(bill.Sets());
        const TRenderedReport r = RenderReport(tpl, job.Data());
        ASSERT_EQ(r.PageCount(), 1);
        // Three lines do not overflow, so the page keeps its paper height in both modes.
        EXPECT_DOUBLE_EQ(r.Pages[0].Size.height(), tpl.Page.Height());
        // Footer top = paper height minus bottom margin minus the footer band's 8 mm.
        EXPECT_NEAR(TextTop(r.Pages[0], QStringLiteral("页脚 1")), tpl.Page.Height() - tpl.Page.MarginBottom - 8, 1e-6);
        // Rows start just under the top margin: the third 6 mm row lies within 20 mm of it.
        EXPECT_LT(TextTop(r.Pages[0], TPurchaseBillFixture::WareName(3)), tpl.Page.MarginTop + 20);
    }
}

TEST(ReportRender, GrowingTextMakesTheBandTaller)
{
    TReport tpl;
    TReportBand* master = AddTextBand(tpl, TBandKind::MasterData, QStringLiteral("[d1.dlNote]"));
    master->DataSet = QStringLiteral("d1");
    master->CanGrow = true;
    // The band's only item is the text that AddTextBand created.
    auto* text = static_cast<TTextItem*>(master->Items[0].get());
    text->Width = 30;
    text->WordWrap = true;
    // The band and the text item are both set to grow, so the band takes the height of the wrapped
    // text.
    text->CanGrow = true;
    TPurchaseBillFixture bill(2);
    TDataSet* lines = bill.Lines.DataSet();
    lines->SetRecNo(0);
    lines->Edit();
    // Only record 0 gets the long note; the second record's note is left as the fixture made it.
    lines->FieldByName(QStringLiteral("dlNote"))->SetValue(QStringLiteral("这是一段很长的备注文字，需要在三十毫米宽的格子里自动换行成好几行才能放得下"));
    lines->Post();
    TRep job;
    job.AddDataSets(bill.Sets());
    const TRenderedReport r = RenderReport(tpl, job.Data());
    // Two records, one text each, and nothing else on the page.
    ASSERT_EQ(r.Pages[0].Items.size(), 2);
    const QRectF first = r.Pages[0].Items[0].Rect;
    const QRectF second = r.Pages[0].Items[1].Rect;
    EXPECT_GT(first.height(), 12);               // several lines
    // The second row starts exactly where the grown first row ends.
    EXPECT_NEAR(second.top(), first.bottom(), 1e-6); // the next row starts below it
    EXPECT_DOUBLE_EQ(second.height(), 6);         // an empty note keeps the band's height
}

TEST(ReportRender, PdfHoldsCompanyAndChineseLines)
{
    // pdfinfo is run further down with no check of its own.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TBillJob bill(12);
    const TRenderedReport r = RenderReport(DefaultTemplate(1), bill.Job.Data());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    QString error;
    ASSERT_TRUE(ExportPdf(r, pdf, QStringLiteral("进货单"), &error)) << error.toStdString();
    // The '-' argument makes pdftotext write to standard output, which RunTool returns.
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& expected : {kCompany, QStringLiteral("进货单"), QStringLiteral("华东钢材贸易有限公司"), TPurchaseBillFixture::WareName(1),
                                    TPurchaseBillFixture::WareName(12), MoneyInWords(bill.Bill.Total)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " not in:\n" << text.toStdString();
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    // A5 is 210 x 148 mm, which is 595 x 420 points at 72 points per inch with the long side
    // across.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 420"))) << info.toStdString(); // A5 landscape in points
}

TEST(ReportRender, BarcodesScanBackToTheirData)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    // Each case gives the template text, the text the scanner should read after field
    // substitution, and zbarimg's name for the symbology.
    struct Case {
        TBarcodeType Type;
        QString Data;    // template text
        QString Decoded; // what the scanner reads
        QString Symbology;
    };
    // The EAN-13 case gives 12 digits and expects 13 back: the check digit 2 is appended (odd
    // places 6+0+2+4+6+8 = 26, even places 3 x 34 = 102, total 128, and 10 - 8 = 2).
    const Case cases[] = {
        {TBarcodeType::Code128, QStringLiteral("[d0.Code]"), QStringLiteral("CG24050001"), QStringLiteral("CODE-128")},
        {TBarcodeType::Code128, QStringLiteral("No.[d0.Id]-a/b"), QStringLiteral("No.7-a/b"), QStringLiteral("CODE-128")},
        {TBarcodeType::Ean13, QStringLiteral("690123456789"), QStringLiteral("6901234567892"), QStringLiteral("EAN-13")},
        {TBarcodeType::Code39, QStringLiteral("CG-2405"), QStringLiteral("CG-2405"), QStringLiteral("CODE-39")},
        {TBarcodeType::QrCode, QStringLiteral("https://lz.example/bill/[d0.Code]"), QStringLiteral("https://lz.example/bill/CG24050001"),
         QStringLiteral("QR-Code")},
        {TBarcodeType::QrCode, QStringLiteral("[d0.SupplierName] [d0.Code]"), QStringLiteral("华东钢材贸易有限公司 CG24050001"), QStringLiteral("QR-Code")},
    };
    TBillJob bill(1);
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        TReport tpl;
        tpl.Page.SetPaper(QStringLiteral("A5"));
        TReportBand* band = tpl.AddBand(TBandKind::ReportTitle);
        band->Height = 40;
        auto code = std::make_unique<TBarcodeItem>();
        code->Type = c.Type;
        code->Data = c.Data;
        code->Left = 10;
        code->Top = 5;
        // QR codes get a 30 mm square; linear codes get 70 by 20 mm.
        code->Width = c.Type == TBarcodeType::QrCode ? 30 : 70;
        code->Height = c.Type == TBarcodeType::QrCode ? 30 : 20;
        tpl.AddItem(band, std::move(code));
        const TRenderedReport r = RenderReport(tpl, bill.Job.Data());
        ASSERT_TRUE(r.Errors.isEmpty()) << r.Errors.join(u'\n').toStdString();
        ASSERT_EQ(r.Pages[0].Items.size(), 1);
        ASSERT_EQ(r.Pages[0].Items[0].Type, TPrimitiveKind::Barcode);
        const QString png = dir.filePath(QStringLiteral("code%1.png").arg(++n));
        // Rendered at 300 dpi so that the scanner can resolve the bars.
        ASSERT_TRUE(RenderPageImage(r, 0, 300, true).save(png));
        // zbarimg -q prints 'SYMBOLOGY:data' for each code it finds, so the trimmed output is
        // compared whole.
        const QString out = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed();
        EXPECT_EQ(out, c.Symbology + u':' + c.Decoded) << c.Data.toStdString();
        // Only the first Code 128 image and the first QR image are copied to the shots directory.
        if (n == 1 || n == 5)
            QFile::copy(png, QDir(ShotsDirectory()).filePath(QStringLiteral("report-barcode-%1.png").arg(n)));
    }
}

TEST(ReportRender, DesignerSeesItemsAsDesigned)
{
    TTextItem text;
    text.Text = QStringLiteral("单号: [d0.Code]");
    text.SetRect(QRectF(5, 2, 40, 6));
    // Design primitives keep the template text unsubstituted and shift the item's rect by the band
    // origin: (5,2) + (10,20) = (15,22).
    const QList<TPrimitive> t = DesignPrimitives(text, QPointF(10, 20));
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].String, text.Text);
    EXPECT_EQ(t[0].Rect, QRectF(15, 22, 40, 6));

    TBarcodeItem code;
    code.Data = QStringLiteral("[d0.Code]");
    const QList<TPrimitive> b = DesignPrimitives(code, QPointF());
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0].Type, TPrimitiveKind::Barcode);

    TPictureItem empty;
    // An empty picture shows in the designer as a rectangle primitive.
    EXPECT_EQ(DesignPrimitives(empty, QPointF()).value(0).Type, TPrimitiveKind::Rect);
}

TEST(ReportRender, BadBarcodeDataIsReportedAndMarked)
{
    TReport tpl;
    TReportBand* band = tpl.AddBand(TBandKind::ReportTitle);
    auto code = std::make_unique<TBarcodeItem>();
    code->Type = TBarcodeType::Ean13;
    code->Data = QStringLiteral("ABC");
    tpl.AddItem(band, std::move(code));
    // EAN-13 cannot carry letters, so rendering records one error naming the data and prints a
    // marker text where the code would be.
    const TRenderedReport r = RenderReport(tpl, TReportData());
    ASSERT_EQ(r.Errors.size(), 1);
    EXPECT_TRUE(r.Errors[0].contains(QStringLiteral("ABC")));
    EXPECT_EQ(r.Pages[0].Texts(), QStringList{QStringLiteral("条码错误")});
}

TEST(ReportRender, EveryDefaultTemplateRendersWithASmallDataSet)
{
    TPurchaseBillFixture bill(3);
    // a list or report: a few visible columns of every kind, and a condition record
    TQdClientDataSet rows;
    rows.AddField(TFieldKind::Integer, QStringLiteral("Id"), false, QStringLiteral("ID"));
    rows.AddField(TFieldKind::String, QStringLiteral("Code"), true, QStringLiteral("编号"));
    rows.AddFieldDef(TFieldKind::String, QStringLiteral("Name"), 50, true, QStringLiteral("名称"));
    rows.AddField(TFieldKind::Date, QStringLiteral("BizDate"), true, QStringLiteral("日期"));
    rows.AddField(TFieldKind::Float, QStringLiteral("Qty"), true, QStringLiteral("数量"));
    rows.AddField(TFieldKind::Float, QStringLiteral("InPrice"), true, QStringLiteral("进价"));
    // Only Fund has a thousands format; amounts 1000 to 4000 sum to 10000, which prints as
    // '10,000.00'.
    rows.AddField(TFieldKind::Float, QStringLiteral("Fund"), true, QStringLiteral("金额"))->DisplayFormat = QStringLiteral(",0.00");
    rows.CreateDataSet();
    for (int i = 1; i <= 4; ++i) {
        TDataSet* d = rows.DataSet();
        d->Append();
        d->FieldByName(QStringLiteral("Id"))->SetValue(i);
        d->FieldByName(QStringLiteral("Code"))->SetValue(QStringLiteral("C%1").arg(i));
        d->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("客户%1").arg(i));
        d->FieldByName(QStringLiteral("BizDate"))->SetValue(QDate(2024, 5, i));
        d->FieldByName(QStringLiteral("Qty"))->SetValue(i * 2.0);
        d->FieldByName(QStringLiteral("InPrice"))->SetValue(3.5);
        d->FieldByName(QStringLiteral("Fund"))->SetValue(i * 1000.0);
        d->Post();
    }
    TQdClientDataSet where;
    where.AddField(TFieldKind::Date, QStringLiteral("BizDate1"), true, QStringLiteral("起始日期"));
    where.AddField(TFieldKind::String, QStringLiteral("HouseName"), true, QStringLiteral("仓库"));
    where.AddField(TFieldKind::Boolean, QStringLiteral("HideZero"), true, QStringLiteral("隐藏为零"));
    where.CreateDataSet();
    where.DataSet()->Append();
    where.DataSet()->FieldByName(QStringLiteral("BizDate1"))->SetValue(QDate(2024, 5, 1));
    where.DataSet()->FieldByName(QStringLiteral("HouseName"))->SetValue(QStringLiteral("一号仓库"));
    where.DataSet()->FieldByName(QStringLiteral("HideZero"))->SetValue(false);
    where.DataSet()->Post();

    // Each template group is rendered twice: with data chosen by its kind, then with no data at
    // all.
    for (const TReportGroupInfo& g : ReportGroups()) {
        TRep job;
        job.AddVariable(QStringLiteral("u_Company"), kCompany);
        job.AddVariable(QStringLiteral("BeginDate"), QStringLiteral("2024-05-01"));
        job.AddVariable(QStringLiteral("EndDate"), QStringLiteral("2024-05-31"));
        // Bill groups get the purchase bill's sets; the other groups get the rows and the
        // condition record.
        if (g.Kind == TGroupKind::Bill)
            job.AddDataSets(bill.Sets());
        else
            job.AddDataSets({rows.DataSet(), where.DataSet()});
        const TRenderedReport r = RenderReport(DefaultTemplate(g.Group), job.Data());
        EXPECT_TRUE(r.Errors.isEmpty()) << g.Group << ": " << r.Errors.join(u'\n').toStdString();
        ASSERT_EQ(r.PageCount(), 1) << g.Group;
        const QStringList texts = r.Pages[0].Texts();
        EXPECT_TRUE(texts.contains(kCompany)) << g.Group;
        EXPECT_TRUE(texts.contains(g.Title)) << g.Group;
        if (g.Kind == TGroupKind::Bill) {
            EXPECT_TRUE(texts.contains(QStringLiteral("单号: CG24050001"))) << g.Group;
        } else {
            EXPECT_TRUE(texts.contains(QStringLiteral("客户4"))) << g.Group;
            // the sums row; the stock ledger sums only its receipt and issue columns (its window test)
            EXPECT_EQ(texts.contains(QStringLiteral("10,000.00")), g.Group != 25) << g.Group;
            // 14 would be InPrice 3.5 summed over four rows, so its absence shows that prices are
            // not summed.
            EXPECT_FALSE(texts.contains(QStringLiteral("14"))) << g.Group;       // prices are not summed
        }
        if (g.Kind == TGroupKind::Report) {
            // Report templates print the condition record's fields as one line.
            EXPECT_TRUE(texts.contains(QStringLiteral("起始日期: 2024-05-01    仓库: 一号仓库"))) << g.Group;
        }
        // Page images are kept for three groups only.
        if (g.Group == 27 || g.Group == 7 || g.Group == 51) {
            const QString shot = QDir(ShotsDirectory()).filePath(QStringLiteral("report-default-%1.png").arg(g.Group));
            RenderPageImage(r, 0, 120).save(shot);
        }
        if (g.Group == 20) {
            // This template's customer slot prints empty, and the period comes from the two date
            // variables.
            EXPECT_TRUE(texts.contains(QStringLiteral("客户:     期间: 2024-05-01 至 2024-05-31"))) << texts.join(u'|').toStdString();
        }

        // without any data: nothing fails, the fields print empty
        const TRenderedReport empty = RenderReport(DefaultTemplate(g.Group), TReportData());
        EXPECT_TRUE(empty.Errors.isEmpty()) << g.Group << ": " << empty.Errors.join(u'\n').toStdString();
        // Even with no data, every template renders to one page without errors.
        EXPECT_EQ(empty.PageCount(), 1);
    }
}
