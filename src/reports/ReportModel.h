#pragma once
// The report template: what the designer edits, the renderer prints and report.Fr3File stores.
//
// A template is one page description (paper, margins) and a stack of bands. Bands are printed
// top to bottom in the order of the list; each band holds items placed inside it.
//
// Units: every position and size is in millimetres (item positions are relative to the top-left
// corner of their band; band positions are decided by the renderer). Font sizes are in points.
//
// Band kinds and how the renderer treats them:
//   ReportTitle   once, at the top of the first page (before the page header unless
//                 TitleBeforeHeader is off)
//   PageHeader    top of every page (PrintOnFirstPage off: not on page 1)
//   ColumnHeader  belongs to the next MasterData band in the list; printed before its first row
//                 and, with ReprintOnNewPage, again at the top of every page its rows continue on
//   GroupHeader   belongs to the next MasterData band; Condition is an expression ("d1.ClassName"):
//                 a new group starts whenever its value changes. Several group headers nest,
//                 the first one outermost.
//   MasterData    repeated for every row of DataSet ("d1"); without a DataSet it prints once.
//                 A DataSet that the job does not provide prints nothing (and neither do its
//                 column header, group and data footers).
//   GroupFooter   belongs to the previous MasterData; closes a group (inner groups first).
//   DataFooter    belongs to the previous MasterData; after its last row.
//   Table         a self-contained table of DataSet: header row with the fields' labels,
//                 one row per data row, a sums row. The header row repeats on every page.
//                 Columns lists the fields to show ("WareCode;WareName;Qty"); names the data
//                 set lacks are skipped, and when none is left (or Columns is empty) all
//                 visible fields are shown. Sums go under SumColumns, or, when that is empty,
//                 under every floating-point column whose name does not contain "Price" or
//                 "Rate" (quantities and amounts; prices and rates do not add up).
//                 Column widths follow the texts of the first rows and fill the page width;
//                 fonts shrink when many columns crowd it. Height is one row (CanGrow: rows
//                 grow to wrapped cells), HeaderHeight the header row (0: no header row).
//                 The items of a Table band are not printed.
//   Summary       once, after everything else
//   PageFooter    bottom of every page (a continuous page that grew longer than the paper:
//                 right after the content)
//
// Text items hold text mixed with expressions in square brackets, e.g. "单号: [d0.Code]".
// See ReportExpr.h for the expression language. "[[" prints a literal "[".
//
// Rows: inside a MasterData or Table band, expressions read the band's current row; in group and
// data footers the last row of the group; anywhere else the first row of each data set.
//
// Serialisation: ToBytes() writes a compact UTF-8 JSON document
//   {"format": "lzjxc-report", "version": 1, "page": {...}, "bands": [{..., "items": [...]}]}
// whose objects hold every property of the property tables below under its Name. Reading
// ignores unknown properties (a newer program may add some) and refuses a newer version.
// Writing is deterministic, so bytes -> model -> bytes gives the same bytes.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// Version written by ToBytes(). Raise it when the meaning of stored properties changes; new
// properties with defaults do not need a new version.
constexpr int kReportFormatVersion = 1;

// ---------------------------------------------------------------- value types

struct TFontSpec {
    QString Family;      // empty: the program's report font (a CJK sans-serif)
    double Size = 10;    // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TFontSpec&) const = default;
};

// Lines drawn on the sides of an item's rectangle.
struct TFrame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    double Width = 0.2; // mm
    QColor Color = Qt::black;
    bool Any() const { return Left || Top || Right || Bottom; }
    static TFrame All(double width = 0.2)
    {
        TFrame f;
        f.Left = f.Top = f.Right = f.Bottom = true;
        f.Width = width;
        return f;
    }
    bool operator==(const TFrame&) const = default;
};

Q_DECLARE_METATYPE(TFontSpec)
Q_DECLARE_METATYPE(TFrame)

enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };
enum class TLineStyle { Solid, Dash, Dot };
enum class TOrientation { Portrait, Landscape };
enum class TBarcodeType { Code128, Ean13, QrCode, Code39 };
enum class TItemKind { Text, Line, Rect, Picture, Barcode };
enum class TBandKind { ReportTitle, PageHeader, ColumnHeader, GroupHeader, MasterData, Table, GroupFooter, DataFooter, Summary, PageFooter };

// Stored names ("MasterData") and the captions the designer shows ("主数据").
QString BandKindName(TBandKind kind);
QString BandKindCaption(TBandKind kind);
bool BandKindFromName(const QString& name, TBandKind& kind);
QString ItemKindName(TItemKind kind);
QString ItemKindCaption(TItemKind kind);
bool ItemKindFromName(const QString& name, TItemKind& kind);

// Named paper sizes in portrait (mm): "A3", "A4", "A5", "B5", "Letter" and the continuous
// forms "241x280", "241x140" (half) and "241x93" (third). "Custom" keeps the page's own size.
struct TPaperSize {
    QString Name;
    QString Caption;
    QSizeF Size;
};
const QList<TPaperSize>& PaperSizes();

// ---------------------------------------------------------------- properties
// Every object exposes its properties as a table, so the designer's property panel, undo and
// serialisation need no knowledge of the classes. Values travel as QVariant:
//   Bool bool, Int int, Mm/Number double, Text/Expression/Memo QString, Color QColor,
//   Font TFontSpec, Frame TFrame, Choice QString (one of Choices), Image QByteArray.
enum class TPropType { Bool, Int, Mm, Number, Text, Expression, Memo, Color, Font, Frame, Choice, Image };

struct TPropInfo {
    QString Name;            // stored name, e.g. "Left"
    QString Caption;         // shown to the operator, e.g. "左边距"
    TPropType Type;
    QStringList Choices;     // Choice: the stored names
    QStringList ChoiceCaptions; // Choice: what the operator sees, parallel to Choices
};

class TReportObject {
public:
    virtual ~TReportObject() = default;
    // Stored type name: "Page", "Band", "Text", "Line", "Rect", "Picture", "Barcode".
    virtual QString TypeName() const = 0;
    // The properties this object offers (a band offers only those of its kind).
    virtual QList<TPropInfo> Properties() const = 0;
    // An invalid QVariant for an unknown name.
    virtual QVariant Property(const QString& name) const = 0;
    // False for an unknown name or a value of the wrong type (nothing changes then).
    virtual bool SetProperty(const QString& name, const QVariant& value) = 0;
    // True when the object offers the property; its description goes to info.
    bool HasProperty(const QString& name, TPropInfo* info = nullptr) const;
};

// ---------------------------------------------------------------- items

class TReportItem : public TReportObject {
public:
    virtual TItemKind Kind() const = 0;
    virtual std::unique_ptr<TReportItem> Clone() const = 0;
    QString TypeName() const override { return ItemKindName(Kind()); }

    QString Name;           // unique within the template ("Text3")
    double Left = 0;        // mm from the band's left edge (the page's left margin)
    double Top = 0;         // mm from the band's top
    double Width = 30;
    double Height = 5;
    bool Printable = true;  // false: shown in preview, left out when printing (labels of a 套打 form)
    bool StretchToBand = false; // grows with a band that grew, keeping its bottom at the band's bottom

    QRectF Rect() const { return QRectF(Left, Top, Width, Height); }
    void SetRect(const QRectF& r);

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

class TTextItem : public TReportItem {
public:
    TItemKind Kind() const override { return TItemKind::Text; }
    std::unique_ptr<TReportItem> Clone() const override { return std::make_unique<TTextItem>(*this); }

    QString Text;                 // text with [expressions]
    TFontSpec Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Center;
    bool WordWrap = false;
    bool CanGrow = false;         // taller when the wrapped text needs it (the band grows too)
    TFrame Frame;
    QColor TextColor = Qt::black;
    QColor Fill = Qt::transparent;
    // Applied to every expression whose value is a number (FormatFloat pattern, "#,0.00")
    // or a date ("yyyy-mm-dd"); empty: the field's own display format.
    QString DisplayFormat;
    bool HideZeros = false;       // an expression whose value is 0 prints nothing

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

// A straight line from (Left, Top) to (Left + Width, Top + Height): Height 0 is horizontal,
// Width 0 vertical.
class TLineItem : public TReportItem {
public:
    TLineItem() { Height = 0; }
    TItemKind Kind() const override { return TItemKind::Line; }
    std::unique_ptr<TReportItem> Clone() const override { return std::make_unique<TLineItem>(*this); }

    double LineWidth = 0.2;
    QColor Color = Qt::black;
    TLineStyle Style = TLineStyle::Solid;

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

class TRectItem : public TReportItem {
public:
    TItemKind Kind() const override { return TItemKind::Rect; }
    std::unique_ptr<TReportItem> Clone() const override { return std::make_unique<TRectItem>(*this); }

    double LineWidth = 0.2;   // 0: no outline
    QColor Color = Qt::black;
    QColor Fill = Qt::transparent;
    double Radius = 0;        // rounded corners, mm

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

// A picture kept inside the template (PNG or JPEG bytes as loaded).
class TPictureItem : public TReportItem {
public:
    TItemKind Kind() const override { return TItemKind::Picture; }
    std::unique_ptr<TReportItem> Clone() const override { return std::make_unique<TPictureItem>(*this); }

    QByteArray Image;
    bool KeepAspect = true;

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

class TBarcodeItem : public TReportItem {
public:
    TBarcodeItem() { Width = 40; Height = 15; }
    TItemKind Kind() const override { return TItemKind::Barcode; }
    std::unique_ptr<TReportItem> Clone() const override { return std::make_unique<TBarcodeItem>(*this); }

    TBarcodeType Type = TBarcodeType::Code128;
    QString Data;            // text with [expressions], e.g. "[d0.Code]"
    bool ShowText = true;    // human-readable digits under linear codes

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

// A new item of a kind with its defaults.
std::unique_ptr<TReportItem> CreateItem(TItemKind kind);

// ---------------------------------------------------------------- bands

class TReportBand : public TReportObject {
public:
    explicit TReportBand(TBandKind kind = TBandKind::MasterData);
    TReportBand(const TReportBand& other);
    TReportBand& operator=(const TReportBand& other);
    QString TypeName() const override { return QStringLiteral("Band"); }

    TBandKind Kind;
    QString Name;                 // unique within the template ("MasterData1")
    double Height = 10;           // mm (Table: one row)
    QString DataSet;              // MasterData, Table: "d0", "d1", ...
    QString Condition;            // GroupHeader: expression without brackets
    bool CanGrow = false;         // grows to fit items that grew (Table: rows grow to wrapped cells)
    bool StartNewPage = false;    // begins on a fresh page
    bool PrintOnFirstPage = true; // PageHeader, PageFooter
    bool ReprintOnNewPage = true; // ColumnHeader (on unless turned off), GroupHeader (off unless turned on)

    // Table bands only.
    QString Columns;              // "Field;Field;..." (empty: all visible fields)
    QString SumColumns;           // "Field;..." (empty: quantities and amounts, see above)
    TFontSpec Font;               // rows
    TFontSpec HeaderFont{QString(), 10, true};
    double HeaderHeight = 8;
    QColor HeaderFill = QColor(0xEE, 0xEE, 0xEE);
    bool ShowSums = true;
    QString SumsCaption = QStringLiteral("合计");
    bool ShowRowNumbers = false;  // a first column "序号"
    double GridWidth = 0.2;       // cell lines, mm (0: none)

    std::vector<std::unique_ptr<TReportItem>> Items;

    TReportItem* AddItem(std::unique_ptr<TReportItem> item);
    // Removes and returns the item (nullptr when it is not in this band).
    std::unique_ptr<TReportItem> TakeItem(const TReportItem* item);
    int IndexOf(const TReportItem* item) const;
    TReportItem* FindItem(const QString& name) const;

    // Kinds that repeat per row of a data set.
    bool IsDataBand() const { return Kind == TBandKind::MasterData || Kind == TBandKind::Table; }

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

// ---------------------------------------------------------------- page

class TReportPage : public TReportObject {
public:
    QString TypeName() const override { return QStringLiteral("Page"); }

    QString PaperName = QStringLiteral("A4"); // a name of PaperSizes(); "Custom" for PaperWidth x PaperHeight
    double PaperWidth = 210;                  // portrait size, mm
    double PaperHeight = 297;
    TOrientation Orientation = TOrientation::Portrait;
    double MarginLeft = 10;
    double MarginTop = 10;
    double MarginRight = 10;
    double MarginBottom = 10;
    // The page grows with its content and never breaks (roll paper, continuous forms fed as one
    // long sheet); PaperHeight is then the least height.
    bool Continuous = false;
    bool TitleBeforeHeader = true;
    // A picture of the pre-printed form, drawn under the bands in the designer and the preview;
    // printed and exported only with PrintBackground.
    QByteArray Background;
    bool PrintBackground = false;

    // Size as printed (orientation applied).
    double Width() const { return Orientation == TOrientation::Portrait ? PaperWidth : PaperHeight; }
    double Height() const { return Orientation == TOrientation::Portrait ? PaperHeight : PaperWidth; }
    double ContentWidth() const { return Width() - MarginLeft - MarginRight; }
    double ContentHeight() const { return Height() - MarginTop - MarginBottom; }
    // Sets PaperName and, for a known name, PaperWidth and PaperHeight.
    void SetPaper(const QString& name);

    QList<TPropInfo> Properties() const override;
    QVariant Property(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
};

// ---------------------------------------------------------------- report

class TReport {
public:
    TReport() = default;
    TReport(const TReport& other);
    TReport& operator=(const TReport& other);

    TReportPage Page;
    std::vector<std::unique_ptr<TReportBand>> Bands;

    bool IsEmpty() const { return Bands.empty(); }
    void Clear();

    // Adds a band of kind at its usual place (title and page header on top, summary and page
    // footer at the bottom, data bands before them) with a fresh name; returns it.
    TReportBand* AddBand(TBandKind kind);
    // Inserts a band at index (clamped) and gives it a fresh name when its own is taken or empty.
    TReportBand* InsertBand(int index, std::unique_ptr<TReportBand> band);
    std::unique_ptr<TReportBand> TakeBand(const TReportBand* band);
    int IndexOf(const TReportBand* band) const;
    TReportBand* FindBand(const QString& name) const;
    TReportBand* FirstBand(TBandKind kind) const;
    // Adds item to band with a fresh name when its own is taken or empty; returns it.
    TReportItem* AddItem(TReportBand* band, std::unique_ptr<TReportItem> item);
    // The band holding item (nullptr when none does).
    TReportBand* BandOf(const TReportItem* item) const;
    TReportItem* FindItem(const QString& name) const;
    // "Text1", "Text2", ... the first name of that stem no band or item uses.
    QString NewName(const QString& stem) const;

    // The stored form (see the top of this file).
    QByteArray ToBytes() const;
    // Replaces this report with the one stored in bytes; empty bytes give an empty report.
    // Throws EqdError with an operator's message when the bytes are not a template of this
    // program or come from a newer version.
    void FromBytes(const QByteArray& bytes);
    static TReport Parse(const QByteArray& bytes);
};
