// The template model: what the designer sets must come back unchanged from report.Fr3File.
#include "data/Errors.h"
#include "reports/DefaultTemplates.h"
#include "reports/ReportModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A template that sets a non-default value for every kind of property.
TReport RichReport()
{
    // Each property is set away from its default, so any property that ToBytes or Parse loses
    // changes the bytes or fails one of the value checks.
    TReport r;
    r.Page.SetPaper(QStringLiteral("241x140"));
    r.Page.Orientation = TOrientation::Landscape;
    r.Page.MarginLeft = 4.5;
    r.Page.Continuous = true;
    r.Page.TitleBeforeHeader = false;
    // The explicit length keeps all 22 bytes, including the non-text first byte, so binary
    // background data is covered.
    r.Page.Background = QByteArray("\x89PNG fake form picture", 22);
    r.Page.PrintBackground = true;

    TReportBand* title = r.AddBand(TBandKind::ReportTitle);
    auto text = std::make_unique<TTextItem>();
    // The text holds brackets and a doubled quote inside an expression, and must come back
    // verbatim.
    text->Text = QStringLiteral("单号: [d0.Code] ['a'']b']");
    text->Font = TFontSpec{QStringLiteral("SimSun"), 11.5, true, true, true};
    text->HAlign = THAlign::Right;
    text->VAlign = TVAlign::Bottom;
    text->WordWrap = true;
    text->CanGrow = true;
    // All sets every side at width 0.35. Then only Right is turned off, so the round trip must
    // keep each side separately; the test checks that Bottom is still on.
    text->Frame = TFrame::All(0.35);
    text->Frame.Right = false;
    text->Frame.Color = QColor(10, 20, 30);
    text->TextColor = QColor(200, 0, 0);
    // A colour with alpha 40 checks that transparency survives, not just RGB.
    text->Fill = QColor(1, 2, 3, 40);
    text->DisplayFormat = QStringLiteral("#,0.00");
    text->HideZeros = true;
    text->Printable = false;
    text->StretchToBand = true;
    // Fractional coordinates check that positions are not rounded on the way through.
    text->SetRect(QRectF(1.25, 2.5, 60, 7.75));
    r.AddItem(title, std::move(text));

    TReportBand* group = r.AddBand(TBandKind::GroupHeader);
    // A group header keeps an expression as its condition; it is read back through FirstBand
    // below.
    group->Condition = QStringLiteral("d1.ClassName");
    group->ReprintOnNewPage = true;
    TReportBand* master = r.AddBand(TBandKind::MasterData);
    master->DataSet = QStringLiteral("d1");
    master->CanGrow = true;
    master->StartNewPage = true;
    auto line = std::make_unique<TLineItem>();
    line->Style = TLineStyle::Dash;
    line->LineWidth = 0.5;
    line->Color = Qt::blue;
    r.AddItem(master, std::move(line));
    auto rect = std::make_unique<TRectItem>();
    rect->Radius = 2;
    rect->Fill = Qt::yellow;
    r.AddItem(master, std::move(rect));
    auto pic = std::make_unique<TPictureItem>();
    // The length is given because the data starts with a zero byte. Built from a plain char
    // pointer, the array would be empty.
    pic->Image = QByteArray("\x00\x01\x02\xff", 4);
    pic->KeepAspect = false;
    r.AddItem(master, std::move(pic));
    auto code = std::make_unique<TBarcodeItem>();
    code->Type = TBarcodeType::QrCode;
    code->Data = QStringLiteral("[d0.Code]");
    code->ShowText = false;
    r.AddItem(master, std::move(code));

    // Columns and SumColumns are semicolon-separated field lists of the d2 set.
    TReportBand* table = r.AddBand(TBandKind::Table);
    table->DataSet = QStringLiteral("d2");
    table->Columns = QStringLiteral("WareCode;Qty");
    table->SumColumns = QStringLiteral("Qty");
    table->HeaderFill = QColor(0x12, 0x34, 0x56);
    table->ShowRowNumbers = true;
    table->SumsCaption = QStringLiteral("小计");
    // A grid width of 0 checks that a zero value is still written and read back.
    table->GridWidth = 0;
    TReportBand* footer = r.AddBand(TBandKind::PageFooter);
    // PrintOnFirstPage is one of the page footer's kind-specific properties.
    footer->PrintOnFirstPage = false;
    return r;
}

} // namespace

// Writing, parsing and writing again must give identical bytes. Then individual values are
// compared, so a property dropped on both sides cannot pass unnoticed.
TEST(ReportModel, BytesModelBytesIsStable)
{
    const TReport original = RichReport();
    const QByteArray bytes = original.ToBytes();
    const TReport loaded = TReport::Parse(bytes);
    EXPECT_EQ(loaded.ToBytes(), bytes);

    // and the values themselves came back, not just the same text
    ASSERT_EQ(loaded.Bands.size(), original.Bands.size());
    EXPECT_EQ(loaded.Page.PaperName, QStringLiteral("241x140"));
    EXPECT_DOUBLE_EQ(loaded.Page.Width(), 140);
    EXPECT_TRUE(loaded.Page.Continuous);
    EXPECT_EQ(loaded.Page.Background, original.Page.Background);
    // The title band comes first because AddBand places a ReportTitle at the front, and its only
    // item is the text.
    const auto* text = dynamic_cast<const TTextItem*>(loaded.Bands[0]->Items[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, QStringLiteral("单号: [d0.Code] ['a'']b']"));
    EXPECT_EQ(text->Font, (TFontSpec{QStringLiteral("SimSun"), 11.5, true, true, true}));
    EXPECT_FALSE(text->Frame.Right);
    EXPECT_TRUE(text->Frame.Bottom);
    EXPECT_EQ(text->Frame.Color, QColor(10, 20, 30));
    EXPECT_EQ(text->Fill, QColor(1, 2, 3, 40));
    EXPECT_EQ(text->Rect(), QRectF(1.25, 2.5, 60, 7.75));
    EXPECT_FALSE(text->Printable);
    // Bands get names of kind plus a counter, so the first master data band is MasterData1.
    const TReportBand* master = loaded.FindBand(QStringLiteral("MasterData1"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->DataSet, QStringLiteral("d1"));
    // Items keep insertion order: line, rect, picture, barcode. That is why index 2 is cast to the
    // picture and index 3 to the barcode.
    ASSERT_EQ(master->Items.size(), 4u);
    EXPECT_EQ(static_cast<const TPictureItem*>(master->Items[2].get())->Image, QByteArray("\x00\x01\x02\xff", 4));
    EXPECT_EQ(static_cast<const TBarcodeItem*>(master->Items[3].get())->Type, TBarcodeType::QrCode);
    EXPECT_EQ(loaded.FirstBand(TBandKind::Table)->HeaderFill, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(loaded.FirstBand(TBandKind::GroupHeader)->Condition, QStringLiteral("d1.ClassName"));
}

TEST(ReportModel, EveryDefaultTemplateRoundTrips)
{
    // Every report group's default template must survive a bytes to model to bytes round trip
    // unchanged.
    for (const TReportGroupInfo& g : ReportGroups()) {
        const QByteArray bytes = DefaultTemplate(g.Group).ToBytes();
        EXPECT_EQ(TReport::Parse(bytes).ToBytes(), bytes) << g.Group;
    }
}

// Parse throws EqdError for XML, for JSON with another format tag, and for a version above
// kReportFormatVersion. Empty input gives an empty report instead.
TEST(ReportModel, ReadingRefusesForeignAndNewerDocuments)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Message; // a fragment
    };
    QJsonObject newer;
    newer[QStringLiteral("format")] = QStringLiteral("lzjxc-report");
    newer[QStringLiteral("version")] = kReportFormatVersion + 1;
    const Case cases[] = {
        {"old engine's XML", QByteArray("<?xml version=\"1.0\"?><Report Version=\"4.7\"></Report>"), QStringLiteral("无法识别")},
        {"other JSON", QByteArray("{\"format\":\"something\",\"version\":1}"), QStringLiteral("无法识别")},
        {"newer version", QJsonDocument(newer).toJson(), QStringLiteral("较新版本")},
    };
    for (const Case& c : cases) {
        try {
            TReport::Parse(c.Bytes);
            // Reached only when Parse returned instead of throwing.
            ADD_FAILURE() << c.Name << " was accepted";
        } catch (const EqdError& e) {
            EXPECT_TRUE(e.Message().contains(c.Message)) << c.Name << ": " << e.Message().toStdString();
        }
    }
    // An empty blob, such as a freshly created template row, reads as an empty report and not as
    // an error.
    EXPECT_TRUE(TReport::Parse(QByteArray()).IsEmpty());
}

TEST(ReportModel, UnknownPropertiesAndKindsOfANewerProgramAreSkipped)
{
    QByteArray bytes = RichReport().ToBytes();
    QJsonObject root = QJsonDocument::fromJson(bytes).object();
    QJsonArray bands = root[QStringLiteral("bands")].toArray();
    QJsonObject band = bands[0].toObject();
    // An extra property on a known band and a band of an unknown kind imitate a file from a newer
    // program.
    band[QStringLiteral("ShadowDepth")] = 3;
    bands[0] = band;
    QJsonObject future;
    future[QStringLiteral("Kind")] = QStringLiteral("Watermark");
    bands.append(future);
    root[QStringLiteral("bands")] = bands;
    const TReport r = TReport::Parse(QJsonDocument(root).toJson());
    // The unknown band is skipped, so the band count is unchanged.
    EXPECT_EQ(r.Bands.size(), RichReport().Bands.size());
    // Unknown data is dropped rather than kept: the output matches what was written before the
    // additions.
    EXPECT_EQ(r.ToBytes(), bytes);
}

TEST(ReportModel, PropertyTablesReadAndWriteEveryProperty)
{
    // What the property panel does: read each property and write it back; a changed value
    // must show through Property() and the typed member alike.
    TReport r = RichReport();
    // The page, every band and every item are gathered so the loop covers each property table.
    std::vector<TReportObject*> objects{&r.Page};
    for (auto& b : r.Bands) {
        objects.push_back(b.get());
        for (auto& i : b->Items)
            objects.push_back(i.get());
    }
    for (TReportObject* o : objects) {
        for (const TPropInfo& p : o->Properties()) {
            const QVariant v = o->Property(p.Name);
            // Every listed property must be readable and writable with its own value; the message
            // names the type and property that failed.
            ASSERT_TRUE(v.isValid()) << o->TypeName().toStdString() << "." << p.Name.toStdString();
            EXPECT_TRUE(o->SetProperty(p.Name, v)) << o->TypeName().toStdString() << "." << p.Name.toStdString();
            // A choice property's current value must be one of its listed choices.
            if (p.Type == TPropType::Choice) {
                EXPECT_TRUE(p.Choices.contains(v.toString()));
            }
        }
    }
    // Writing back each value read must change nothing.
    EXPECT_EQ(r.ToBytes(), RichReport().ToBytes());

    TTextItem text;
    EXPECT_TRUE(text.SetProperty(QStringLiteral("HAlign"), QStringLiteral("Center")));
    EXPECT_EQ(text.HAlign, THAlign::Center);
    // An unknown choice is rejected, a text for a numeric property is rejected, and an unknown
    // name is rejected. A double for Left is accepted and reaches the member.
    EXPECT_FALSE(text.SetProperty(QStringLiteral("HAlign"), QStringLiteral("Middle")));
    EXPECT_FALSE(text.SetProperty(QStringLiteral("Left"), QStringLiteral("abc")));
    EXPECT_FALSE(text.SetProperty(QStringLiteral("NoSuchThing"), 1));
    EXPECT_TRUE(text.SetProperty(QStringLiteral("Left"), 12.5));
    EXPECT_DOUBLE_EQ(text.Left, 12.5);

    // band properties follow the band's kind
    TReportBand header(TBandKind::PageHeader);
    // Which properties a band has depends on its kind: a page header has PrintOnFirstPage but no
    // DataSet, and only a Table has Columns.
    EXPECT_TRUE(header.HasProperty(QStringLiteral("PrintOnFirstPage")));
    EXPECT_FALSE(header.HasProperty(QStringLiteral("DataSet")));
    TReportBand table(TBandKind::Table);
    EXPECT_TRUE(table.HasProperty(QStringLiteral("Columns")));
    EXPECT_FALSE(TReportBand(TBandKind::MasterData).HasProperty(QStringLiteral("Columns")));

    // a hand-typed paper size is a custom paper
    TReportPage page;
    // A named paper fills in its size: A5 sets PaperHeight to 210.
    EXPECT_TRUE(page.SetProperty(QStringLiteral("PaperName"), QStringLiteral("A5")));
    EXPECT_DOUBLE_EQ(page.PaperHeight, 210);
    // Typing a size by hand switches the name to Custom, so the name never contradicts the
    // dimensions.
    EXPECT_TRUE(page.SetProperty(QStringLiteral("PaperHeight"), 93.0));
    EXPECT_EQ(page.PaperName, QStringLiteral("Custom"));
}

TEST(ReportModel, BandsGoToTheirUsualPlaceWithFreshNames)
{
    TReport r;
    // The bands are added in scrambled order; AddBand puts each in its usual place, as the joined
    // kind names below show.
    r.AddBand(TBandKind::PageFooter);
    r.AddBand(TBandKind::MasterData);
    r.AddBand(TBandKind::ReportTitle);
    r.AddBand(TBandKind::Summary);
    r.AddBand(TBandKind::ColumnHeader);
    r.AddBand(TBandKind::PageHeader);
    r.AddBand(TBandKind::DataFooter);
    QStringList kinds;
    for (const auto& b : r.Bands)
        kinds << BandKindName(b->Kind);
    EXPECT_EQ(kinds.join(u','), QStringLiteral("ReportTitle,PageHeader,ColumnHeader,MasterData,DataFooter,Summary,PageFooter"));

    TReportBand* master = r.FirstBand(TBandKind::MasterData);
    // Item names use the kind plus the next free number.
    TReportItem* a = r.AddItem(master, std::make_unique<TTextItem>());
    TReportItem* b = r.AddItem(master, std::make_unique<TTextItem>());
    EXPECT_EQ(a->Name, QStringLiteral("Text1"));
    EXPECT_EQ(b->Name, QStringLiteral("Text2"));
    EXPECT_EQ(r.BandOf(b), master);
    auto copy = std::make_unique<TTextItem>(*static_cast<TTextItem*>(a));
    // A copy of Text1 still gets a fresh name, Text3, so item names stay unique.
    EXPECT_EQ(r.AddItem(master, std::move(copy))->Name, QStringLiteral("Text3"));

    // a copy of the report is deep
    TReport other = r;
    // Changing the copy's item leaves the original's text empty, which shows that copying the
    // report copies the items too.
    static_cast<TTextItem*>(other.FindItem(QStringLiteral("Text1")))->Text = QStringLiteral("changed");
    EXPECT_TRUE(static_cast<TTextItem*>(r.FindItem(QStringLiteral("Text1")))->Text.isEmpty());
}
