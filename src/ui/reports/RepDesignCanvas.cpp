/*
 * Draws and edits a report layout on a widget: the document's bands are stacked top to bottom in
 * millimetres, their items are turned into primitives and painted as they would print, and band
 * captions sit in a gutter left of the paper. Relayout recomputes band tops, heights and the sheet
 * size, then BuildPrimitives refills the cached page; both run again on the document's Changed
 * signal. Mouse handlers choose a drag mode at press, change items live while the pointer moves,
 * and commit one undo step from the snapshot taken at press. Two rulers follow the canvas through
 * its LayoutChanged and MouseAt signals and map millimetres to their own pixels through screen
 * coordinates.
 */
#include "RepDesignCanvas.h"

#include "data/DataSet.h"
#include "reports/ReportExpr.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr int kPad = 16;      // grey around the paper, pixels
constexpr int kGutter = 124;  // band captions left of the paper, pixels
constexpr double kHandle = 7; // selection handles, pixels
// Tolerance in millimetres for band boundary tests and for loops that step up to a length.
constexpr double kEps = 1e-6;

// Fill for a band's caption tab in the gutter; kinds that share a colour are grouped, and any kind
// not listed gets the default.
QColor BandColor(TBandKind kind)
{
    switch (kind) {
    case TBandKind::ReportTitle:
    case TBandKind::Summary:
        return QColor(0xD6, 0xE6, 0xF8);
    case TBandKind::PageHeader:
    case TBandKind::PageFooter:
        return QColor(0xDD, 0xEE, 0xD5);
    case TBandKind::MasterData:
    case TBandKind::Table:
        return QColor(0xFB, 0xF0, 0xBE);
    default:
        return QColor(0xF6, 0xE2, 0xCC);
    }
}

// Gutter caption: the kind's caption, then the data set name for data bands or the condition for
// group headers, each only when it is non-blank after trimming.
QString BandLabel(const TReportBand& b)
{
    QString s = BandKindCaption(b.Kind);
    if (b.IsDataBand() && !b.DataSet.trimmed().isEmpty())
        s += QStringLiteral(": ") + b.DataSet.trimmed();
    else if (b.Kind == TBandKind::GroupHeader && !b.Condition.trimmed().isEmpty())
        s += QStringLiteral(": ") + b.Condition.trimmed();
    return s;
}

// Pixel distance from p to the segment a–b: p is projected onto the line, t is clamped to the
// segment, and the gap to that nearest point is measured. A zero-length segment gives the distance
// to a. Example: a (0,0), b (10,0), p (15,3) gives t 1.5, clamped to 1, so the nearest point is
// (10,0) and the distance is about 5.83.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::sqrt(QPointF::dotProduct(d, d));
}

// Millimetres as status text: rounded by the document's rule, then shown with one decimal.
QString Mm(double v) { return QString::number(TRepDesignDoc::RoundMm(v), 'f', 1); }

// A symbol for the designer when the data is only known when printing.
QString SampleData(TBarcodeType type)
{
    // The types not listed share one short numeric sample.
    switch (type) {
    case TBarcodeType::Ean13:
        return QStringLiteral("690123456789");
    case TBarcodeType::QrCode:
        return QStringLiteral("https://example.com/0123456789");
    default:
        return QStringLiteral("12345678");
    }
}

// Builds one table cell as a text primitive, vertically centred with a gap of 1; a frame on all
// sides is set only when the grid width is positive, so a zero grid leaves cells unframed.
TPrimitive Cell(const QRectF& r, const QString& text, const TFontSpec& font, THAlign align, const QColor& fill, double grid, const QColor& color = Qt::black)
{
    TPrimitive p;
    p.Type = TPrimitiveKind::Text;
    p.Rect = r;
    p.String = text;
    p.Font = font;
    p.HAlign = align;
    p.VAlign = TVAlign::Center;
    p.Fill = fill;
    p.Color = color;
    p.Gap = 1;
    if (grid > 0)
        p.Frame = TFrame::All(grid);
    return p;
}

} // namespace

TRepDesignCanvas::TRepDesignCanvas(TRepDesignDoc& doc, const TReportData* data, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_data(data)
{
    setObjectName(QStringLiteral("RepDesignCanvas"));
    // Strong focus lets the canvas receive the arrow, Delete, Escape and Ctrl+A keys handled in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // Mouse tracking delivers moves without a button held, so the cursor shape, the rulers' mouse
    // marker and the status text follow the pointer.
    setMouseTracking(true);
    // The paint event fills the whole widget first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_doc, &TRepDesignDoc::Changed, this, [this] {
        // the model was replaced under a drag (undo by key): the dragged items are gone
        m_drag = TDrag::None;
        // m_orig and m_grab hold raw item pointers; keeping them would let a later mouse move
        // write through pointers to items the report no longer owns.
        m_orig.clear();
        m_grab = nullptr;
        Relayout();
    });
    // Status text follows the selection: one item shows its geometry, several show a count, a
    // selected band shows its kind, name and height, and otherwise the page size is shown, with a
    // mark for continuous paper.
    connect(&m_doc, &TRepDesignDoc::SelectionChanged, this, [this] {
        const QList<TReportItem*> items = m_doc.SelectedItems();
        if (items.size() == 1)
            Q_EMIT StatusText(Describe(*items.first()));
        else if (items.size() > 1)
            Q_EMIT StatusText(QStringLiteral("选中 %1 个对象").arg(items.size()));
        else if (const TReportBand* b = m_doc.Band(m_doc.Selection().Band))
            Q_EMIT StatusText(QStringLiteral("栏: %1 %2   高 %3 毫米").arg(BandKindCaption(b->Kind), b->Name, Mm(b->Height)));
        else {
            const TReportPage& page = m_doc.Report().Page;
            Q_EMIT StatusText(QStringLiteral("页面: %1 × %2 毫米%3").arg(Mm(page.Width()), Mm(page.Height()), page.Continuous ? QStringLiteral(", 连续纸") : QString()));
        }
        // Only the selection outline and handles change here, so a repaint is enough and the
        // layout stays.
        update();
    });
    Relayout();
}

// ---------------------------------------------------------------- geometry

double TRepDesignCanvas::PxPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

// Zoom is held between 0.25 and 6; every change lays the canvas out again because its size follows
// the paper's pixel size.
void TRepDesignCanvas::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 6.0);
    Relayout();
}

// Sheet millimetres to widget pixels: x starts after the padding and the caption gutter, y after
// the padding only. Example: at 96 logical dpi and zoom 1 the scale is about 3.78 px/mm, so (10,
// 20) mm maps to about (177.8, 91.6).
QPointF TRepDesignCanvas::MmToPx(const QPointF& mm) const
{
    const double s = PxPerMm();
    return QPointF(kPad + kGutter + mm.x() * s, kPad + mm.y() * s);
}

// Exact inverse of MmToPx; points in the gutter or padding give negative millimetres.
QPointF TRepDesignCanvas::PxToMm(const QPointF& px) const
{
    const double s = PxPerMm();
    return QPointF((px.x() - kPad - kGutter) / s, (px.y() - kPad) / s);
}

// The sheet in pixels, sized from m_sheet, which Relayout may make taller than the page when the
// bands reach further.
QRectF TRepDesignCanvas::PaperRect() const
{
    const double s = PxPerMm();
    return QRectF(kPad + kGutter, kPad, m_sheet.width() * s, m_sheet.height() * s);
}

// Paper extent plus padding on the right and bottom, rounded up so the last pixel row lies inside
// the widget.
QSize TRepDesignCanvas::sizeHint() const
{
    const QRectF paper = PaperRect();
    return QSize(int(std::ceil(paper.right())) + kPad, int(std::ceil(paper.bottom())) + kPad);
}

// A band's rectangle in millimetres across the content width between the margins; an index outside
// the laid-out bands gives an empty rectangle.
QRectF TRepDesignCanvas::BandRect(int band) const
{
    if (band < 0 || band >= BandCount())
        return {};
    const TReportPage& page = m_doc.Report().Page;
    return QRectF(page.MarginLeft, m_bandTop[size_t(band)], page.ContentWidth(), m_bandHeight[size_t(band)]);
}

// Linear search over the laid-out bands; each covers [top, top + height) with a small tolerance
// above its top, so a point on a shared edge belongs to the lower band. Returns -1 above the first
// band, below the last or in a gap.
int TRepDesignCanvas::BandAt(const QPointF& mm) const
{
    for (int i = 0; i < BandCount(); ++i)
        if (mm.y() >= m_bandTop[size_t(i)] - kEps && mm.y() < m_bandTop[size_t(i)] + m_bandHeight[size_t(i)])
            return i;
    return -1;
}

// Item rectangle in sheet millimetres, normalised so lines with negative width or height still
// give a positive box. Unknown references and bands not yet laid out give an empty rectangle,
// which the rulers skip.
QRectF TRepDesignCanvas::ItemRect(const TItemRef& ref) const
{
    const TReportItem* item = m_doc.Item(ref);
    if (!item || ref.Band >= BandCount())
        return {};
    return QRectF(m_doc.Report().Page.MarginLeft + item->Left, m_bandTop[size_t(ref.Band)] + item->Top, item->Width, item->Height).normalized();
}

// Pixel centre of an item, rounded to whole pixels.
QPoint TRepDesignCanvas::ItemCentre(const TItemRef& ref) const { return MmToPx(ItemRect(ref).center()).toPoint(); }

// Hit test that walks bands and items from last to first, so the item painted on top is found
// first. Lines count within 4 px of their segment; other items within a box grown by 2 px on each
// side, which keeps thin or zero-size boxes clickable. Returns an empty reference when nothing is
// hit.
TItemRef TRepDesignCanvas::ItemAt(const QPointF& px) const
{
    const double s = PxPerMm();
    const TReport& r = m_doc.Report();
    for (int b = int(r.Bands.size()) - 1; b >= 0; --b) {
        // Bands beyond the laid-out count have no top yet and are skipped.
        if (b >= BandCount())
            continue;
        const auto& items = r.Bands[size_t(b)]->Items;
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            const TReportItem& item = *items[size_t(i)];
            const QPointF a = MmToPx(QPointF(r.Page.MarginLeft + item.Left, m_bandTop[size_t(b)] + item.Top));
            if (item.Kind() == TItemKind::Line) {
                // A line's Width and Height are its end point's offset from the start and can be
                // negative.
                if (SegmentDistance(px, a, a + QPointF(item.Width * s, item.Height * s)) <= 4)
                    return {b, i};
            } else if (QRectF(a, QSizeF(item.Width * s, item.Height * s)).normalized().adjusted(-2, -2, 2, 2).contains(px)) {
                return {b, i};
            }
        }
    }
    return {};
}

// Selection handles as 7 px squares centred on the points. A line has two, 0 at its start and 1 at
// its end; other items have eight, clockwise from the top-left: 0 top-left, 1 top, 2 top-right, 3
// right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left. UpdateCursor and DragResize depend on
// this order.
QList<QRectF> TRepDesignCanvas::HandleRects(const TItemRef& ref) const
{
    const TReportItem* item = m_doc.Item(ref);
    if (!item)
        return {};
    auto box = [](const QPointF& c) { return QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle); };
    const double s = PxPerMm();
    const QPointF a = MmToPx(QPointF(m_doc.Report().Page.MarginLeft + item->Left, m_bandTop[size_t(ref.Band)] + item->Top));
    if (item->Kind() == TItemKind::Line)
        return {box(a), box(a + QPointF(item->Width * s, item->Height * s))};
    const QRectF r(a, QSizeF(item->Width * s, item->Height * s));
    const double cx = r.center().x(), cy = r.center().y();
    return {box(r.topLeft()),     box({cx, r.top()}),   box(r.topRight()), box({r.right(), cy}),
            box(r.bottomRight()), box({cx, r.bottom()}), box(r.bottomLeft()), box({r.left(), cy})};
}

// Handles exist only while exactly one item is selected; each square is grown by 1 px for the test
// and the first hit index wins.
int TRepDesignCanvas::HandleAt(const QPointF& px) const
{
    if (m_doc.Selection().Items.size() != 1)
        return -1;
    const QList<QRectF> handles = HandleRects(m_doc.Selection().Items.first());
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(px))
            return i;
    return -1;
}

// Finds the band whose bottom edge lies within 3 px of the pointer, horizontally anywhere from the
// gutter's left to the paper's right. Table bands are skipped because their shown height is
// derived from the header, row and sums heights rather than set by dragging.
int TRepDesignCanvas::BandEdgeAt(const QPointF& px) const
{
    if (px.x() < kPad || px.x() > PaperRect().right())
        return -1;
    for (int i = 0; i < BandCount(); ++i) {
        if (m_doc.Report().Bands[size_t(i)]->Kind == TBandKind::Table)
            continue;
        const double y = MmToPx(QPointF(0, m_bandTop[size_t(i)] + m_bandHeight[size_t(i)])).y();
        if (std::abs(px.y() - y) <= 3)
            return i;
    }
    return -1;
}

// Rounds to the nearest grid step when snapping is on, then applies the document's millimetre
// rounding. Example: step 2.5 and 7.3 mm gives round(2.92) = 3 steps, that is 7.5 mm.
double TRepDesignCanvas::Snap(double mm) const
{
    return m_snap ? TRepDesignDoc::RoundMm(std::round(mm / m_gridStep) * m_gridStep) : TRepDesignDoc::RoundMm(mm);
}

// The step is held between 0.5 and 20 mm; only the dots depend on it, so a repaint suffices.
void TRepDesignCanvas::SetGridStep(double mm)
{
    m_gridStep = std::clamp(mm, 0.5, 20.0);
    update();
}

// ---------------------------------------------------------------- layout

double TRepDesignCanvas::DesignHeight(const TReportBand& band) const
{
    // a table shows its header, one row and the sums row
    if (band.Kind == TBandKind::Table)
        return band.HeaderHeight + band.Height + (band.ShowSums ? band.Height : 0);
    return band.Height;
}

// Recomputes band tops and heights, the sheet size and the background image, then rebuilds
// primitives and resizes the widget. Bands stack from the top margin in model order, except the
// first page footer, which is held back and placed afterwards; negative design heights count as
// zero.
void TRepDesignCanvas::Relayout()
{
    const TReport& r = m_doc.Report();
    m_bandTop.clear();
    m_bandHeight.clear();
    double y = r.Page.MarginTop;
    int footer = -1;
    for (const auto& b : r.Bands) {
        const double h = std::max(0.0, DesignHeight(*b));
        // Only the first page footer is placed this way; any later one stacks like the other
        // bands.
        if (b->Kind == TBandKind::PageFooter && footer < 0) {
            // placed below, where it prints
            footer = int(m_bandTop.size());
            // A placeholder top keeps the arrays aligned with the band indices until the footer's
            // real top is known.
            m_bandTop.push_back(0);
            m_bandHeight.push_back(h);
            continue;
        }
        m_bandTop.push_back(y);
        m_bandHeight.push_back(h);
        y += h;
    }
    if (footer >= 0) {
        // the page footer prints at the bottom of the paper, or after the bands when they reach further
        const double h = m_bandHeight[size_t(footer)];
        // Example: page height 297, bottom margin 10, a 15 mm footer and bands ending at 100 give
        // max(100, 272) = 272, so the footer ends at 287 and the sheet stays 297 tall.
        m_bandTop[size_t(footer)] = std::max(y, r.Page.Height() - r.Page.MarginBottom - h);
        y = m_bandTop[size_t(footer)] + h;
    }
    // The sheet is never shorter than the page and grows to fit the bands plus the bottom margin.
    m_sheet = QSizeF(r.Page.Width(), std::max(r.Page.Height(), y + r.Page.MarginBottom));
    // The background is decoded only when its bytes change; undecodable bytes leave a null image,
    // which paintEvent skips.
    if (r.Page.Background != m_backgroundBytes) {
        m_backgroundBytes = r.Page.Background;
        m_background = QImage();
        m_background.loadFromData(m_backgroundBytes);
    }
    BuildPrimitives();
    // Resizing to the size hint keeps the widget exactly as large as the padded paper at the
    // current zoom.
    resize(sizeHint());
    updateGeometry();
    update();
    // The rulers repaint on this signal.
    Q_EMIT LayoutChanged();
}

// Turns the whole report into one design page of primitives held in m_view, which paintEvent hands
// to PaintPage. Table bands get their own layout; every other item is placed relative to the left
// margin and its band's top.
void TRepDesignCanvas::BuildPrimitives()
{
    const TReport& r = m_doc.Report();
    TRenderedPage page;
    page.Size = m_sheet;
    for (int b = 0; b < BandCount(); ++b) {
        const TReportBand& band = *r.Bands[size_t(b)];
        if (band.Kind == TBandKind::Table) {
            AddTablePrimitives(band, BandRect(b), page);
            continue;
        }
        for (const auto& item : band.Items)
            AddItemPrimitives(*item, QPointF(r.Page.MarginLeft, m_bandTop[size_t(b)]), page);
    }
    m_view.Pages = {page};
}

// Converts one item to a primitive in sheet millimetres, copying its visual properties by kind.
// Pictures that do not decode and barcodes that cannot be encoded become a grey-filled, framed,
// word-wrapped caption in small type, so the item stays visible and selectable.
void TRepDesignCanvas::AddItemPrimitives(const TReportItem& item, const QPointF& origin, TRenderedPage& page)
{
    const QRectF r(origin.x() + item.Left, origin.y() + item.Top, item.Width, item.Height);
    TPrimitive prim;
    prim.Printable = item.Printable;
    prim.Rect = r;
    // Overwrites the primitive as a centred text caption; only the picture and barcode cases call
    // it.
    auto placeholder = [&](const QString& text, const QColor& color) {
        prim.Type = TPrimitiveKind::Text;
        prim.String = text;
        prim.HAlign = THAlign::Center;
        prim.Color = color;
        prim.Fill = QColor(0xF2, 0xF2, 0xF2);
        prim.Frame = TFrame::All(0.1);
        prim.Frame.Color = color;
        prim.Font.Size = 7;
        prim.WordWrap = true;
    };
    switch (item.Kind()) {
    case TItemKind::Text: {
        auto& t = static_cast<const TTextItem&>(item);
        prim.Type = TPrimitiveKind::Text;
        prim.String = t.Text;
        prim.Font = t.Font;
        prim.HAlign = t.HAlign;
        prim.VAlign = t.VAlign;
        prim.WordWrap = t.WordWrap;
        prim.Color = t.TextColor;
        prim.Fill = t.Fill;
        prim.Frame = t.Frame;
        break;
    }
    case TItemKind::Line: {
        auto& l = static_cast<const TLineItem&>(item);
        prim.Type = TPrimitiveKind::Line;
        // The line runs from the rectangle's top-left to its bottom-right; the rectangle is not
        // normalised, so with negative width or height these corners are still the line's true end
        // points.
        prim.Line = QLineF(r.topLeft(), r.bottomRight());
        prim.LineWidth = l.LineWidth;
        prim.Color = l.Color;
        prim.Style = l.Style;
        break;
    }
    case TItemKind::Rect: {
        auto& rc = static_cast<const TRectItem&>(item);
        prim.Type = TPrimitiveKind::Rect;
        prim.LineWidth = rc.LineWidth;
        prim.Color = rc.Color;
        prim.Fill = rc.Fill;
        prim.Radius = rc.Radius;
        break;
    }
    case TItemKind::Picture: {
        auto& pic = static_cast<const TPictureItem&>(item);
        // Decoded images are cached by their bytes, failures included as null images, so each
        // picture is decoded once and a broken one is not retried on every rebuild.
        auto it = m_pictures.find(pic.Image);
        if (it == m_pictures.end()) {
            QImage img;
            img.loadFromData(pic.Image);
            it = m_pictures.insert(pic.Image, img);
        }
        if (it->isNull()) {
            placeholder(QStringLiteral("图片"), QColor(0x80, 0x80, 0x80));
        } else {
            prim.Type = TPrimitiveKind::Image;
            prim.Picture = *it;
            prim.KeepAspect = pic.KeepAspect;
        }
        break;
    }
    case TItemKind::Barcode: {
        QString error;
        // A red caption with the message appears only when an error text came back; otherwise the
        // placeholder is grey.
        std::shared_ptr<const TBarcodeShape> shape = DesignBarcode(static_cast<const TBarcodeItem&>(item), &error);
        if (shape) {
            prim.Type = TPrimitiveKind::Barcode;
            prim.Symbol = shape;
        } else {
            placeholder(error.isEmpty() ? QStringLiteral("条码") : QStringLiteral("条码错误: ") + error, error.isEmpty() ? QColor(0x80, 0x80, 0x80) : QColor(Qt::red));
        }
        break;
    }
    }
    // Each item yields one primitive, appended in band and item order, which is the paint order.
    page.Items.append(std::move(prim));
}

// Gives the symbol to show for a barcode item. When its data holds expressions, a sample value for
// the type is encoded, because the real value exists only at print time; otherwise the text is
// expanded with empty data and state. Shapes are cached by type, ShowText flag, the expression
// source when sampled, and the encoded data; failed encodings are not cached.
std::shared_ptr<const TBarcodeShape> TRepDesignCanvas::DesignBarcode(const TBarcodeItem& item, QString* error)
{
    const TTemplateText text(item.Data);
    const bool sample = text.HasExpressions();
    const QString data = sample ? SampleData(item.Type) : ExpandText(text, TReportData{}, TEvalState{});
    // No data means nothing to draw; the caller shows a grey placeholder.
    if (data.isEmpty())
        return nullptr;
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(int(item.Type)).arg(item.ShowText).arg(sample ? item.Data : QString(), data);
    auto it = m_barcodes.find(key);
    if (it != m_barcodes.end())
        return it->second;
    std::shared_ptr<const TBarcodeShape> shape = EncodeBarcode(item.Type, data, item.ShowText, error);
    // A copy is changed, so the shape returned by EncodeBarcode stays as it was.
    if (shape && sample && !shape->Labels.isEmpty()) {
        // the sample's digits would read as the real data: show the expression instead
        auto copy = std::make_shared<TBarcodeShape>(*shape);
        // Keeps the first label's other settings, centres it on the symbol's width and makes the
        // expression source the only label.
        TBarcodeShape::Label label = copy->Labels.first();
        label.Pos.setX(copy->Size.width() / 2);
        label.HAlign = 0;
        label.Text = item.Data;
        copy->Labels = {label};
        shape = copy;
    }
    if (shape)
        m_barcodes[key] = shape;
    return shape;
}

// Builds a table band's design view. If the job has the named data set, the band alone is rendered
// through RenderReport on a continuous page with no top or bottom margin and no items, and only
// the header, the first data row and the sums row are kept, stacked at their design offsets.
// Otherwise a grid describing the columns is built from the Columns property.
void TRepDesignCanvas::AddTablePrimitives(const TReportBand& band, const QRectF& rect, TRenderedPage& page)
{
    const TReportPage& pg = m_doc.Report().Page;
    TDataSet* ds = m_data ? m_data->FindDataSet(band.DataSet.trimmed()) : nullptr;
    const double headerH = band.HeaderHeight;
    if (ds) {
        // lay the table out with the job's rows and keep its header, first row and sums row
        TReport one;
        one.Page = pg;
        one.Page.Background.clear();
        one.Page.Continuous = true;
        one.Page.MarginTop = one.Page.MarginBottom = 0;
        auto copy = std::make_unique<TReportBand>(band);
        // These settings change only in the copy; the model's band is untouched.
        copy->CanGrow = false;
        copy->StartNewPage = false;
        copy->Items.clear();
        one.Bands.push_back(std::move(copy));
        // The serialised one-band report is the cache key, so any change to the band or page
        // settings yields a new layout.
        const QByteArray key = one.ToBytes();
        auto it = m_tables.find(key);
        if (it == m_tables.end()) {
            const TRenderedReport rendered = RenderReport(one, *m_data);
            QList<TPrimitive> rows;
            if (rendered.PageCount() > 0) {
                std::set<double> tops;
                for (const TPrimitive& p : rendered.Pages[0].Items)
                    tops.insert(std::round(p.Rect.top() * 1000) / 1000);
                const std::vector<double> ys(tops.begin(), tops.end());
                // With a header the first distinct top is the header and the next the first
                // record; the last top is the sums row only if there are more tops than the header
                // plus one per record. Example: a header, 3 records and sums give 5 tops, so
                // header ys[0], first row ys[1], sums ys[4], and ys[2] and ys[3] are dropped.
                const int headers = headerH > 0 ? 1 : 0;
                const int count = ds->RecordCount();
                const double headerY = headers && !ys.empty() ? ys[0] : -1;
                // -1 marks a row that is absent.
                const double rowY = count > 0 && int(ys.size()) > headers ? ys[size_t(headers)] : -1;
                const double sumY = int(ys.size()) > headers + count ? ys.back() : -1;
                for (const TPrimitive& p : rendered.Pages[0].Items) {
                    const double top = std::round(p.Rect.top() * 1000) / 1000;
                    TPrimitive q = p;
                    // Header cells keep their rendered top; data cells move to just under the
                    // header and sums cells under that one row, so the kept rows fit the band's
                    // design height.
                    if (top == headerY) {
                        rows << q;
                        if (count == 0) { // an empty row under each header cell
                            q.Rect.moveTop(headerH);
                            q.Rect.setHeight(band.Height);
                            q.String.clear();
                            q.Fill = Qt::transparent;
                            rows << q;
                        }
                    } else if (top == rowY) {
                        q.Rect.moveTop(headerH);
                        rows << q;
                    } else if (top == sumY) {
                        q.Rect.moveTop(headerH + band.Height);
                        rows << q;
                    }
                }
            }
            // Past 32 cached layouts the whole cache is emptied before the new one is stored.
            if (m_tables.size() > 32) // layouts of a table edited many times over
                m_tables.clear();
            it = m_tables.emplace(key, rows).first;
        }
        // Cached rows sit at band-relative tops; each copy is shifted down to the band's top on
        // the sheet.
        for (TPrimitive p : it->second) {
            p.Rect.translate(0, rect.top());
            page.Items.append(p);
        }
        return;
    }

    // the job has no such data set: show what the columns will be
    QStringList columns;
    // Column names are split on commas, semicolons in plain or full width, and whitespace, with
    // empty pieces dropped.
    for (const QString& c : band.Columns.split(QRegularExpression(QStringLiteral("[;,，；\\s]+")), Qt::SkipEmptyParts))
        columns << c.trimmed();
    const QString set = band.DataSet.trimmed().isEmpty() ? QStringLiteral("?") : band.DataSet.trimmed();
    QStringList cells;
    // With no columns listed there is one header cell naming the data set and no row cells;
    // cells.value returns an empty string for the missing entries.
    if (columns.isEmpty())
        columns << QStringLiteral("数据集 %1 的全部可见字段").arg(set);
    else
        for (const QString& c : columns)
            cells << QStringLiteral("[%1.%2]").arg(set, c);
    // The row number column leads; its row cell is the [Line] expression, added only when there
    // are field cells.
    if (band.ShowRowNumbers) {
        columns.prepend(QStringLiteral("序号"));
        if (!cells.isEmpty())
            cells.prepend(QStringLiteral("[Line]"));
    }
    // Columns share the band width equally; columns always has at least one entry here, so the
    // division is by a positive count.
    const double w = rect.width() / columns.size();
    TFontSpec rowFont = band.Font;
    for (int i = 0; i < columns.size(); ++i) {
        const double x = rect.left() + i * w;
        if (headerH > 0)
            page.Items << Cell(QRectF(x, rect.top(), w, headerH), columns[i], band.HeaderFont, THAlign::Center, band.HeaderFill, band.GridWidth);
        page.Items << Cell(QRectF(x, rect.top() + headerH, w, band.Height), cells.value(i), rowFont, THAlign::Left, Qt::transparent,
                           band.GridWidth, QColor(0x60, 0x60, 0x60));
        // The sums row shows the caption in its first cell only, bold and centred.
        if (band.ShowSums) {
            TFontSpec bold = rowFont;
            bold.Bold = true;
            page.Items << Cell(QRectF(x, rect.top() + headerH + band.Height, w, band.Height), i == 0 ? band.SumsCaption : QString(), bold,
                               THAlign::Center, Qt::transparent, band.GridWidth);
        }
    }
}

// ---------------------------------------------------------------- painting

void TRepDesignCanvas::paintEvent(QPaintEvent*)
{
    // Paints in layers, each over the previous: grey backdrop, band captions in the gutter, the
    // paper with its shadow and background image, the selected band's tint, grid dots, margin and
    // band-edge guides, the items through PaintPage, outlines and hatching, then the selection and
    // rubber band.
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const TReport& r = m_doc.Report();
    const double s = PxPerMm();
    const QRectF paper = PaperRect();
    const TDesignSelection& sel = m_doc.Selection();

    // band captions
    QFont captionFont = font();
    captionFont.setPixelSize(12);
    p.setFont(captionFont);
    for (int b = 0; b < BandCount(); ++b) {
        const TReportBand& band = *r.Bands[size_t(b)];
        const QRectF br(MmToPx(BandRect(b).topLeft()), MmToPx(BandRect(b).bottomRight()));
        const QRectF tab(kPad, br.top(), kGutter - 6, std::max(1.0, br.height() - 1));
        // A caption is outlined in blue when the band itself or any of its items is selected, but
        // its text turns bold only when the band itself is.
        const bool selected = sel.Band == b || std::any_of(sel.Items.begin(), sel.Items.end(), [b](const TItemRef& i) { return i.Band == b; });
        p.fillRect(tab, BandColor(band.Kind));
        p.setPen(selected ? QPen(QColor(0x1F, 0x5F, 0xBF), 2) : QPen(QColor(0xA0, 0xA0, 0xA0)));
        p.drawRect(tab.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QColor(0x20, 0x20, 0x20));
        QFont f = captionFont;
        f.setBold(sel.Band == b);
        p.setFont(f);
        const QRectF textRect = tab.adjusted(5, 0, -3, 0);
        p.save();
        p.setClipRect(tab);
        // Tabs taller than 34 px put the wrapped caption at the top with a small inset; shorter
        // ones centre it vertically. The clip keeps long captions inside the tab.
        p.drawText(textRect.adjusted(0, tab.height() > 34 ? 4 : 0, 0, 0), Qt::AlignLeft | (tab.height() > 34 ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextWordWrap,
                   BandLabel(band));
        p.restore();
    }

    // the paper
    p.fillRect(paper.translated(4, 4), QColor(0x55, 0x55, 0x55));
    p.fillRect(paper, Qt::white);
    // The background image spans the page size, not the sheet, so when the bands make the sheet
    // taller the extra part stays white.
    if (!m_background.isNull())
        p.drawImage(QRectF(paper.topLeft(), QSizeF(r.Page.Width() * s, r.Page.Height() * s)), m_background);

    // the selected band, lightly tinted
    if (sel.Band >= 0 && sel.Band < BandCount()) {
        // The tint spans the full sheet width, margins included, unlike BandRect.
        const QRectF br(MmToPx(QPointF(0, m_bandTop[size_t(sel.Band)])), MmToPx(QPointF(m_sheet.width(), m_bandTop[size_t(sel.Band)] + m_bandHeight[size_t(sel.Band)])));
        p.fillRect(br, QColor(0x3A, 0x7B, 0xD5, 28));
    }

    // grid dots inside the bands while snapping is on: every grid step, or every fifth when
    // the steps would crowd into a grey wash
    double dots = m_gridStep;
    // The spacing grows by fives until dots are at least 8 px apart. Example: a 1 mm step at 3.78
    // px/mm is under 8 px, so dots go every 5 mm, about 18.9 px apart.
    while (dots * s < 8)
        dots *= 5;
    if (m_snap && dots * s >= 8) {
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
        for (int b = 0; b < BandCount(); ++b) {
            // Table bands, whose content is generated, get no dots.
            if (r.Bands[size_t(b)]->Kind == TBandKind::Table)
                continue;
            const QRectF br = BandRect(b);
            for (double y = 0; y <= br.height() + kEps; y += dots)
                for (double x = 0; x <= br.width() + kEps; x += dots)
                    p.drawPoint(MmToPx(br.topLeft() + QPointF(x, y)));
        }
    }

    // margins and band edges
    p.setPen(QPen(QColor(0x9C, 0xC0, 0xE8), 1, Qt::DashLine));
    const QPointF m0 = MmToPx(QPointF(r.Page.MarginLeft, r.Page.MarginTop));
    // The margin box uses the sheet size, so on a sheet grown past the page its bottom follows the
    // bands.
    const QPointF m1 = MmToPx(QPointF(m_sheet.width() - r.Page.MarginRight, m_sheet.height() - r.Page.MarginBottom));
    p.drawRect(QRectF(m0, m1));
    p.setPen(QPen(QColor(0xB8, 0xB8, 0xB8), 1, Qt::DotLine));
    // A dotted line across the paper at each band's bottom, the edges that BandEdgeAt finds for
    // non-table bands.
    for (int b = 0; b < BandCount(); ++b) {
        const double y = MmToPx(QPointF(0, m_bandTop[size_t(b)] + m_bandHeight[size_t(b)])).y();
        p.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
    }
    // Continuous paper has no sheet end, so the marker is drawn only for cut sheets.
    if (m_sheet.height() > r.Page.Height() + kEps && !r.Page.Continuous) {
        // the bands are longer than the paper: show where the sheet ends
        const double y = MmToPx(QPointF(0, r.Page.Height())).y();
        p.setPen(QPen(QColor(0xD0, 0x40, 0x40), 1, Qt::DashLine));
        p.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
        p.setFont(captionFont);
        p.drawText(QRectF(paper.left(), y + 1, paper.width() - 4, 16), Qt::AlignRight | Qt::AlignTop, QStringLiteral("纸张底边"));
    }

    // the items, as printed
    TPaintOptions o;
    // PaintPage draws the primitives built by BuildPrimitives, scaled by the current pixels per
    // millimetre and offset to the paper's top-left corner.
    o.PxPerMm = s;
    o.Offset = paper.topLeft();
    PaintPage(m_view, 0, p, o);

    // outlines of what would otherwise be invisible, and marks on items left out when printing
    p.setRenderHint(QPainter::Antialiasing, false);
    // Lines are left out of this pass; only box-shaped items get the dotted outline or hatching.
    for (int b = 0; b < BandCount(); ++b)
        for (size_t i = 0; i < r.Bands[size_t(b)]->Items.size(); ++i) {
            const TReportItem& item = *r.Bands[size_t(b)]->Items[i];
            if (item.Kind() == TItemKind::Line)
                continue;
            const QRectF ir(MmToPx(ItemRect({b, int(i)}).topLeft()), MmToPx(ItemRect({b, int(i)}).bottomRight()));
            const auto* text = dynamic_cast<const TTextItem*>(&item);
            // Only text items with no frame side get the dotted outline, since otherwise their
            // edges would not show on the design.
            if (text && !text->Frame.Any()) {
                p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(ir.adjusted(0, 0, -1, -1));
            }
            // Non-printable items are hatched over their painted content.
            if (!item.Printable)
                p.fillRect(ir, QBrush(QColor(0x3A, 0x7B, 0xD5, 60), Qt::BDiagPattern));
        }

    // An empty report shows guidance inside the margin box.
    if (r.Bands.empty()) {
        p.setPen(QColor(0x70, 0x70, 0x70));
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.drawText(QRectF(m0, m1).adjusted(12, 16, -12, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("这是一个空白报表.\n\n请先在工具栏上用“添加栏”加入报表标题、主数据或数据表格等栏, "
                                  "再放置文本、直线、图片等对象, 或从左边把字段拖到栏上."));
    }

    // selection
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor blue(0x1F, 0x5F, 0xBF);
    // Selected lines are outlined along their segment, other items by their rectangle; handles are
    // added only for a single selection, matching HandleAt.
    for (const TItemRef& ref : sel.Items) {
        const TReportItem* item = m_doc.Item(ref);
        if (!item)
            continue;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(blue, 1, Qt::DashLine));
        if (item->Kind() == TItemKind::Line) {
            const QPointF a = MmToPx(QPointF(r.Page.MarginLeft + item->Left, m_bandTop[size_t(ref.Band)] + item->Top));
            p.drawLine(a, a + QPointF(item->Width * s, item->Height * s));
        } else {
            const QRectF ir(MmToPx(ItemRect(ref).topLeft()), MmToPx(ItemRect(ref).bottomRight()));
            p.drawRect(ir);
        }
        if (sel.Items.size() == 1) {
            p.setPen(blue);
            p.setBrush(Qt::white);
            for (const QRectF& h : HandleRects(ref))
                p.drawRect(h);
        }
    }
    // The rubber band appears only once the pointer has moved past the drag threshold.
    if (m_drag == TDrag::Rubber && m_dragged) {
        p.setPen(QPen(blue, 1, Qt::DashLine));
        p.setBrush(QColor(0x3A, 0x7B, 0xD5, 30));
        p.drawRect(m_rubber);
    }
}

// ---------------------------------------------------------------- mouse

QString TRepDesignCanvas::Describe(const TReportItem& item) const
{
    // Status line with the item's name and its left, top, width and height in millimetres,
    // relative to its band.
    return QStringLiteral("%1   左 %2   上 %3   宽 %4   高 %5 (毫米)").arg(item.Name, Mm(item.Left), Mm(item.Top), Mm(item.Width), Mm(item.Height));
}

// Cursor choice matches what a press would start: a handle, then an item on the paper, then a band
// edge, else the arrow. Handle cursors follow the handle index, diagonal at corners, vertical at
// top and bottom, horizontal at the sides; both line handles show a cross.
void TRepDesignCanvas::UpdateCursor(const QPointF& px)
{
    const int h = HandleAt(px);
    if (h >= 0) {
        const TReportItem* item = m_doc.Item(m_doc.Selection().Items.first());
        if (item && item->Kind() == TItemKind::Line)
            setCursor(Qt::CrossCursor);
        else {
            static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                     Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
            setCursor(shapes[h]);
        }
        return;
    }
    const bool inGutter = px.x() < PaperRect().left();
    if (!inGutter && ItemAt(px).Band >= 0) {
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (BandEdgeAt(px) >= 0) {
        setCursor(Qt::SplitVCursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
}

// Chooses the drag mode from what lies under the pointer, in order: a handle of the single
// selected item starts a resize, a band edge with no item over it (or in the gutter) starts a
// height drag, an item starts a move, a gutter click selects that band, and anything else starts a
// rubber band. Ctrl on an item toggles it without dragging.
void TRepDesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF px = e->position();
    m_pressPx = px;
    // Drag state is reset at every press, so a gesture cut short earlier leaves nothing behind.
    m_dragged = false;
    m_drag = TDrag::None;
    m_orig.clear();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool inGutter = px.x() < PaperRect().left();

    if (e->button() == Qt::RightButton) {
        // the context menu works on what is under the mouse
        const TItemRef hit = inGutter ? TItemRef{} : ItemAt(px);
        // A right click on an unselected item selects just it; on a selected one the selection
        // stays, so the menu acts on all of it.
        if (hit.Band >= 0 && !m_doc.IsSelected(hit))
            m_doc.SelectItems({hit});
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;

    // Takes the undo snapshot and each selected item's original geometry; the drag handlers
    // compute every position from these, never step by step.
    auto remember = [this] {
        m_before = m_doc.Snapshot();
        for (TReportItem* i : m_doc.SelectedItems())
            m_orig << qMakePair(i, QRectF(i->Left, i->Top, i->Width, i->Height));
    };

    m_handle = HandleAt(px);
    if (m_handle >= 0) {
        // HandleAt finds a handle only with exactly one item selected, so first() is that item.
        m_grab = m_doc.Item(m_doc.Selection().Items.first());
        remember();
        m_drag = TDrag::Resize;
        return;
    }
    const TItemRef hit = inGutter ? TItemRef{} : ItemAt(px);
    const int edge = BandEdgeAt(px);
    if (edge >= 0 && (inGutter || hit.Band < 0)) {
        m_band = edge;
        m_before = m_doc.Snapshot();
        // The starting height is kept so each move sets the height from the total offset since the
        // press.
        m_origHeight = m_doc.Band(edge)->Height;
        m_doc.SelectBand(edge);
        m_drag = TDrag::BandHeight;
        return;
    }
    if (hit.Band >= 0) {
        if (ctrl) {
            m_doc.ToggleItem(hit);
            return;
        }
        // Pressing an already selected item keeps the whole selection, so all of it moves
        // together.
        if (!m_doc.IsSelected(hit))
            m_doc.SelectItems({hit});
        m_grab = m_doc.Item(hit);
        remember();
        m_drag = TDrag::Move;
        return;
    }
    // BandAt looks only at y, so the gutter beside a band selects it.
    const int band = BandAt(PxToMm(px));
    if (inGutter) {
        if (band >= 0)
            m_doc.SelectBand(band);
        return;
    }
    m_drag = TDrag::Rubber;
    // Ctrl at press makes the rubber band add to the current selection instead of replacing it.
    m_rubberAdds = ctrl;
    m_rubber = QRectF(px, px);
}

void TRepDesignCanvas::leaveEvent(QEvent* e)
{
    // -1 on both axes tells the rulers to hide their mouse marker.
    Q_EMIT MouseAt(QPointF(-1, -1));
    QWidget::leaveEvent(e);
}

void TRepDesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF px = e->position();
    // Coordinates go out only while the pointer is over the paper.
    Q_EMIT MouseAt(PaperRect().contains(px) ? PxToMm(px) : QPointF(-1, -1));
    // With no drag, or once the left button is no longer held, a move only updates the cursor and
    // reports the position relative to the band under the pointer.
    if (m_drag == TDrag::None || !(e->buttons() & Qt::LeftButton)) {
        UpdateCursor(px);
        const QPointF mm = PxToMm(px);
        const int band = BandAt(mm);
        if (band >= 0 && px.x() >= PaperRect().left())
            Q_EMIT StatusText(QStringLiteral("%1   横 %2   纵 %3 (毫米, 从栏的左上角算起)")
                                  .arg(BandKindCaption(m_doc.Band(band)->Kind), Mm(mm.x() - m_doc.Report().Page.MarginLeft), Mm(mm.y() - m_bandTop[size_t(band)])));
        return;
    }
    // Under 3 px of Manhattan travel since the press nothing moves, so a plain click never changes
    // geometry or creates an undo step.
    if (!m_dragged && (px - m_pressPx).manhattanLength() < 3)
        return;
    m_dragged = true;
    switch (m_drag) {
    case TDrag::Move:
        DragMove(px, e->modifiers());
        break;
    case TDrag::Resize:
        DragResize(px, e->modifiers());
        break;
    case TDrag::BandHeight: {
        TReportBand* b = m_doc.Band(m_band);
        const double dy = (px.y() - m_pressPx.y()) / PxPerMm();
        // The height follows the total pointer offset from the press, snapped and never below 1
        // mm; a full relayout follows because every band below shifts.
        b->Height = std::max(1.0, Snap(m_origHeight + dy));
        Relayout();
        Q_EMIT StatusText(QStringLiteral("%1   高 %2 毫米").arg(BandKindCaption(b->Kind), Mm(b->Height)));
        break;
    }
    case TDrag::Rubber:
        // The rubber band is kept in widget pixels.
        m_rubber = QRectF(m_pressPx, px).normalized();
        update();
        break;
    case TDrag::None:
        break;
    }
}

// Moves every originally selected item by one offset from its press-time position. With snapping
// the offset is corrected so the grabbed item's corner lands on the grid. Example: grid 5 mm,
// grabbed item at x 12 and a raw offset of 4.2 give Snap(16.2) = 15, so every item moves by 3 mm.
// Only primitives are rebuilt; the band layout stays until release.
void TRepDesignCanvas::DragMove(const QPointF& px, Qt::KeyboardModifiers)
{
    const double s = PxPerMm();
    QPointF d = (px - m_pressPx) / s;
    // the grabbed item lands on the grid; the others keep their distance to it
    for (const auto& o : m_orig)
        if (o.first == m_grab) {
            d = QPointF(Snap(o.second.x() + d.x()) - o.second.x(), Snap(o.second.y() + d.y()) - o.second.y());
            break;
        }
    for (const auto& o : m_orig) {
        o.first->Left = TRepDesignDoc::RoundMm(o.second.x() + d.x());
        o.first->Top = TRepDesignDoc::RoundMm(o.second.y() + d.y());
    }
    BuildPrimitives();
    update();
    if (m_grab)
        Q_EMIT StatusText(Describe(*m_grab));
}

// Resizes the grabbed item from its press-time geometry. For a line the dragged end point is
// snapped and the other stays; Shift drops the smaller component so the line becomes level or
// plumb while the fixed end holds. For boxes the handle index picks which edges move, each snapped
// and kept at least 1 mm past the opposite edge.
void TRepDesignCanvas::DragResize(const QPointF& px, Qt::KeyboardModifiers mods)
{
    if (m_orig.isEmpty() || !m_grab)
        return;
    const QRectF o = m_orig.first().second; // Left, Top, Width, Height as they were
    const QPointF d = (px - m_pressPx) / PxPerMm();
    TReportItem* item = m_grab;
    if (item->Kind() == TItemKind::Line) {
        QPointF a(o.x(), o.y()), b(o.x() + o.width(), o.y() + o.height());
        // Handle 0 moves the start point; handle 1 moves the end.
        QPointF& moving = m_handle == 0 ? a : b;
        moving = QPointF(Snap(moving.x() + d.x()), Snap(moving.y() + d.y()));
        QPointF v = b - a;
        if (mods & Qt::ShiftModifier) { // level or plumb
            if (std::abs(v.x()) >= std::abs(v.y()))
                v.setY(0);
            else
                v.setX(0);
            // When the start is dragged the end stays fixed, so the start is rebuilt from it; when
            // the end is dragged the start is already fixed and v alone gives the new end.
            if (m_handle == 0)
                a = b - v;
        }
        item->Left = TRepDesignDoc::RoundMm(a.x());
        item->Top = TRepDesignDoc::RoundMm(a.y());
        item->Width = TRepDesignDoc::RoundMm(v.x());
        item->Height = TRepDesignDoc::RoundMm(v.y());
    } else {
        double left = o.left(), top = o.top(), right = o.right(), bottom = o.bottom();
        const int h = m_handle;
        // Edge flags follow the handle order from HandleRects: corners move two edges, side
        // handles one.
        const bool moveLeft = h == 0 || h == 6 || h == 7;
        const bool moveRight = h == 2 || h == 3 || h == 4;
        const bool moveTop = h == 0 || h == 1 || h == 2;
        const bool moveBottom = h == 4 || h == 5 || h == 6;
        // Example: handle 4 on a box from left 10 to right 30, dragged so the right would be 5,
        // gives max(5, 11) = 11, so the box never flips.
        if (moveLeft)
            left = std::min(Snap(left + d.x()), right - 1);
        if (moveRight)
            right = std::max(Snap(right + d.x()), left + 1);
        if (moveTop)
            top = std::min(Snap(top + d.y()), bottom - 1);
        if (moveBottom)
            bottom = std::max(Snap(bottom + d.y()), top + 1);
        item->Left = TRepDesignDoc::RoundMm(left);
        item->Top = TRepDesignDoc::RoundMm(top);
        item->Width = TRepDesignDoc::RoundMm(right - left);
        item->Height = TRepDesignDoc::RoundMm(bottom - top);
    }
    BuildPrimitives();
    update();
    Q_EMIT StatusText(Describe(*item));
}

// After a move drag, re-homes each moved item whose top now falls in another band that can hold
// items, converting its top to that band's coordinates. References are looked up again through
// RefOf because taking an item out of a band shifts the indices after it; the selection is then
// rebuilt from the item pointers.
void TRepDesignCanvas::FinishMove()
{
    // an item whose top now lies in another band moves into that band
    TReport& r = m_doc.Report();
    QList<TReportItem*> moved;
    for (const auto& o : m_orig)
        moved << o.first;
    bool rehomed = false;
    for (TReportItem* item : moved) {
        const TItemRef ref = m_doc.RefOf(item);
        if (ref.Band < 0)
            continue;
        // Top in sheet millimetres, using the layout from before the move, which is still current
        // because DragMove does not relayout.
        const double pageY = m_bandTop[size_t(ref.Band)] + item->Top;
        const int target = BandAt(QPointF(0, pageY));
        if (target < 0 || target == ref.Band || !TRepDesignDoc::CanHoldItems(*r.Bands[size_t(target)]))
            continue;
        std::unique_ptr<TReportItem> taken = r.Bands[size_t(ref.Band)]->TakeItem(item);
        // Example: old band top 40 and item top 35 give page y 75; in a target band starting at 60
        // the new top is 15.
        taken->Top = TRepDesignDoc::RoundMm(pageY - m_bandTop[size_t(target)]);
        r.Bands[size_t(target)]->AddItem(std::move(taken));
        rehomed = true;
    }
    if (rehomed) {
        TDesignSelection sel;
        for (TReportItem* item : moved)
            sel.Items << m_doc.RefOf(item);
        m_doc.Select(sel);
    }
}

// Ends the gesture: a move, resize or height drag that passed the threshold commits one undo step
// from the press-time snapshot, and a rubber band selects every item whose pixel box it touches.
// Drag state is cleared afterwards in every case.
void TRepDesignCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const TDrag drag = m_drag;
    m_drag = TDrag::None;
    switch (drag) {
    case TDrag::Move:
        if (m_dragged) {
            FinishMove();
            // FinishMove runs before the commit, so re-homing is part of the same undo step.
            m_doc.Commit(QStringLiteral("移动"), m_before);
        } else if (!(e->modifiers() & Qt::ControlModifier)) {
            // a click on one of several selected items selects it alone
            const TItemRef hit = ItemAt(e->position());
            // A press on a selected item kept the whole selection for a possible drag; with no
            // drag, the click narrows it to that item.
            if (hit.Band >= 0 && m_doc.Selection().Items.size() > 1)
                m_doc.SelectItems({hit});
        }
        break;
    case TDrag::Resize:
        if (m_dragged)
            m_doc.Commit(QStringLiteral("改变大小"), m_before);
        break;
    case TDrag::BandHeight:
        if (m_dragged)
            m_doc.Commit(QStringLiteral("改变栏高"), m_before);
        break;
    case TDrag::Rubber:
        if (m_dragged) {
            TDesignSelection sel;
            if (m_rubberAdds)
                sel.Items = m_doc.Selection().Items;
            const TReport& r = m_doc.Report();
            for (int b = 0; b < BandCount(); ++b)
                for (int i = 0; i < int(r.Bands[size_t(b)]->Items.size()); ++i) {
                    const QRectF mm = ItemRect({b, i});
                    // The box is grown half a pixel so zero-width or zero-height items, such as
                    // level lines, are still caught.
                    const QRectF ir = QRectF(MmToPx(mm.topLeft()), MmToPx(mm.bottomRight())).adjusted(-0.5, -0.5, 0.5, 0.5);
                    // Items already kept in the selection by Ctrl are not added twice.
                    if (ir.intersects(m_rubber) && !sel.Items.contains(TItemRef{b, i}))
                        sel.Items << TItemRef{b, i};
                }
            m_doc.Select(sel);
            update();
        } else if (!m_rubberAdds) {
            const int band = BandAt(PxToMm(e->position()));
            if (band >= 0)
                m_doc.SelectBand(band);
            else
                m_doc.SelectPage();
        }
        break;
    case TDrag::None:
        break;
    }
    m_orig.clear();
    m_grab = nullptr;
    m_dragged = false;
}

// Double-clicking a text or barcode item selects it alone and asks for its text editor; other
// kinds are ignored.
void TRepDesignCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    const TItemRef hit = ItemAt(e->position());
    const TReportItem* item = m_doc.Item(hit);
    if (item && (item->Kind() == TItemKind::Text || item->Kind() == TItemKind::Barcode)) {
        m_doc.SelectItems({hit});
        Q_EMIT EditTextRequested();
    }
}

// ---------------------------------------------------------------- keyboard, wheel

void TRepDesignCanvas::keyPressEvent(QKeyEvent* e)
{
    // Arrows nudge the selection by 1 mm, or 0.1 mm with Ctrl, and with Shift they resize instead
    // of moving. Delete removes the selection, Escape returns to the page selection, and Ctrl+A
    // selects all items; other keys go on to QWidget.
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const double step = ctrl ? 0.1 : 1.0;
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        m_doc.DeleteSelection();
        e->accept();
        return;
    case Qt::Key_Escape:
        // Escape is consumed only when it changes the selection; at page level it propagates.
        if (!m_doc.Selection().IsPage()) {
            m_doc.SelectPage();
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    case Qt::Key_A:
        if (ctrl) {
            // everything in the band being worked on, or on the whole page
            TDesignSelection sel;
            // With the page selected every band counts; otherwise the document's target band
            // limits the selection.
            const int target = m_doc.Selection().IsPage() ? -1 : m_doc.TargetBand();
            const TReport& r = m_doc.Report();
            for (int b = 0; b < int(r.Bands.size()); ++b)
                if (target < 0 || b == target)
                    for (int i = 0; i < int(r.Bands[size_t(b)]->Items.size()); ++i)
                        sel.Items << TItemRef{b, i};
            m_doc.Select(sel);
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Arrow keys with nothing selected are accepted and do nothing.
    if (m_doc.Selection().Items.isEmpty()) {
        e->accept();
        return;
    }
    if (shift)
        m_doc.ResizeSelection(dx, dy);
    else
        m_doc.MoveSelection(dx, dy);
    const QList<TReportItem*> items = m_doc.SelectedItems();
    if (items.size() == 1)
        Q_EMIT StatusText(Describe(*items.first()));
    e->accept();
}

// Ctrl plus the wheel asks for a zoom; without Ctrl the event is ignored so it propagates to the
// parent. Each 120 units is one notch and each notch scales the zoom by 1.25, so two notches up
// from 1 request 1.5625. Deltas under one notch give no step, and the canvas only emits the
// request.
void TRepDesignCanvas::wheelEvent(QWheelEvent* e)
{
    if (!(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        Q_EMIT ZoomRequested(m_zoom * std::pow(1.25, steps));
    e->accept();
}

// ---------------------------------------------------------------- drop

bool TRepDesignCanvas::DropExpression(const QString& text, const QPointF& px)
{
    // Places a new text item holding the dropped expression at the drop point, snapped, in band
    // coordinates. Returns false outside the paper, off every band, or on a band that cannot hold
    // items.
    const QPointF mm = PxToMm(px);
    const int band = BandAt(mm);
    if (band < 0 || !TRepDesignDoc::CanHoldItems(*m_doc.Band(band)) || px.x() < PaperRect().left())
        return false;
    const QPointF pos(Snap(mm.x() - m_doc.Report().Page.MarginLeft), Snap(mm.y() - m_bandTop[size_t(band)]));
    m_doc.AddText(band, pos, text);
    return true;
}

// Only drags carrying the designer's expression format are entered.
void TRepDesignCanvas::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(QLatin1String(kDesignExpressionMime)))
        e->acceptProposedAction();
    else
        e->ignore();
}

// Accepts only over the paper on a band that can hold items; over a table band the status explains
// why the drop is refused.
void TRepDesignCanvas::dragMoveEvent(QDragMoveEvent* e)
{
    const QPointF px = e->position();
    const int band = BandAt(PxToMm(px));
    if (e->mimeData()->hasFormat(QLatin1String(kDesignExpressionMime)) && band >= 0 && px.x() >= PaperRect().left() &&
        TRepDesignDoc::CanHoldItems(*m_doc.Band(band))) {
        e->acceptProposedAction();
        Q_EMIT StatusText(QStringLiteral("放到%1上").arg(BandKindCaption(m_doc.Band(band)->Kind)));
    } else {
        e->ignore();
        if (band >= 0 && m_doc.Band(band)->Kind == TBandKind::Table)
            Q_EMIT StatusText(QStringLiteral("数据表格按数据集自动生成各列, 不能放置对象; 请改用“显示字段”属性."));
    }
}

void TRepDesignCanvas::dropEvent(QDropEvent* e)
{
    // The payload is read as UTF-8; an empty one is refused.
    const QString text = QString::fromUtf8(e->mimeData()->data(QLatin1String(kDesignExpressionMime)));
    if (!text.isEmpty() && DropExpression(text, e->position())) {
        e->acceptProposedAction();
        // Focus moves to the canvas so keyboard input goes to it after the drop.
        setFocus(Qt::OtherFocusReason);
    } else {
        e->ignore();
    }
}

// ---------------------------------------------------------------- rulers

namespace {
// Thickness in pixels of both rulers across their axis.
constexpr int kRulerThickness = 22;
}

// A ruler repaints when the canvas lays out again, when the selection changes, and when the mouse
// position along its own axis changes.
TRepRuler::TRepRuler(TRepDesignCanvas* canvas, TRepDesignDoc& doc, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_doc(doc), m_orientation(orientation)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("designRulerTop") : QStringLiteral("designRulerLeft"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(kRulerThickness);
    else
        setFixedWidth(kRulerThickness);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(canvas, &TRepDesignCanvas::LayoutChanged, this, qOverload<>(&QWidget::update));
    connect(&doc, &TRepDesignDoc::SelectionChanged, this, qOverload<>(&QWidget::update));
    connect(canvas, &TRepDesignCanvas::MouseAt, this, [this](const QPointF& mm) {
        const double v = m_orientation == Qt::Horizontal ? mm.x() : mm.y();
        // Repaints only on a real change along this ruler's axis.
        if (v != m_mouse) {
            m_mouse = v;
            update();
        }
    });
}

QSize TRepRuler::sizeHint() const { return m_orientation == Qt::Horizontal ? QSize(200, kRulerThickness) : QSize(kRulerThickness, 200); }

double TRepRuler::PosOf(double mm) const
{
    // through the screen: the canvas scrolls under the ruler, which stays put
    const QPointF onCanvas = m_canvas->MmToPx(QPointF(mm, mm));
    const QPointF here = mapFromGlobal(m_canvas->mapToGlobal(onCanvas));
    return m_orientation == Qt::Horizontal ? here.x() : here.y();
}

// Picks the label spacing in millimetres, growing it until labels are at least 40 px apart, and
// the tick spacing from the scale: every 1 mm from 4 px/mm, every 5 mm from 1.2, otherwise every
// 10. Example: at 1 px/mm labels go from 10 to 50, since 50 px clears 40; at 0.5 px/mm they reach
// 100.
void TRepRuler::Steps(int& label, int& tick) const
{
    const double s = m_canvas->PxPerMm();
    label = 10;
    while (label * s < 40)
        label *= label == 10 || label == 100 ? 5 : 2; // 10, 50, 100, 500
    tick = s >= 4 ? 1 : s >= 1.2 ? 5 : 10;
}

// Label positions and texts along the sheet length, from 0 to its end in label steps.
QList<QPair<int, QString>> TRepRuler::Labels() const
{
    int label = 10, tick = 1;
    Steps(label, tick);
    const double length = m_orientation == Qt::Horizontal ? m_canvas->SheetSize().width() : m_canvas->SheetSize().height();
    QList<QPair<int, QString>> out;
    for (int mm = 0; mm <= length + 1e-6; mm += label)
        out.append({mm, QString::number(mm)});
    return out;
}

// Paints the off-sheet area grey, the sheet white, the margins light grey and each selected item's
// extent in translucent blue, then ticks, labels, a border line on the canvas side and the mouse
// marker.
void TRepRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool across = m_orientation == Qt::Horizontal;
    p.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
    const double length = across ? m_canvas->SheetSize().width() : m_canvas->SheetSize().height();
    const double from = PosOf(0), to = PosOf(length);
    const int thick = across ? height() : width();
    auto span = [&](double a, double b, const QColor& c) {
        p.fillRect(across ? QRectF(a, 0, b - a, thick) : QRectF(0, a, thick, b - a), c);
    };
    span(from, to, Qt::white);

    // the margins in grey, the selected items' extent in blue
    const TReportPage& page = m_doc.Report().Page;
    span(from, PosOf(across ? page.MarginLeft : page.MarginTop), QColor(0xDD, 0xDD, 0xDD));
    span(PosOf(length - (across ? page.MarginRight : page.MarginBottom)), to, QColor(0xDD, 0xDD, 0xDD));
    for (const TItemRef& ref : m_doc.Selection().Items) {
        const QRectF r = m_canvas->ItemRect(ref);
        // Empty rectangles from unknown references are skipped; every other extent is drawn at
        // least 1 px wide.
        if (r.width() == 0 && r.height() == 0)
            continue;
        const double a = PosOf(across ? r.left() : r.top()), b = PosOf(across ? r.right() : r.bottom());
        span(a, std::max(b, a + 1), QColor(0x3A, 0x7B, 0xD5, 70));
    }

    int label = 10, tick = 1;
    Steps(label, tick);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QColor(0x50, 0x50, 0x50));
    for (int mm = 0; mm <= length + 1e-6; mm += tick) {
        // Positions are rounded to whole pixels plus a half so 1 px lines stay crisp.
        const double at = std::round(PosOf(mm)) + 0.5;
        // Tick length by rank: label positions nearly the full thickness, multiples of 5 mm half,
        // the rest a quarter.
        const int size = mm % label == 0 ? thick - 4 : mm % 5 == 0 ? thick / 2 : thick / 4;
        if (across)
            p.drawLine(QPointF(at, thick - size), QPointF(at, thick));
        else
            p.drawLine(QPointF(thick - size, at), QPointF(thick, at));
        // The 0 label is left out.
        if (mm % label == 0 && mm > 0) {
            const QString text = QString::number(mm);
            if (across) {
                p.drawText(QPointF(at + 2, 10), text);
            } else {
                p.save();
                // Vertical labels are rotated to read from bottom to top, starting 2 px above
                // their tick.
                p.translate(10, at - 2);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), text);
                p.restore();
            }
        }
    }
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    if (across)
        p.drawLine(0, thick - 1, width(), thick - 1);
    else
        p.drawLine(thick - 1, 0, thick - 1, height());

    // A negative position means the mouse is off the paper, so no marker is drawn.
    if (m_mouse >= 0) {
        p.setPen(QPen(QColor(0xD0, 0x30, 0x30), 1));
        const double at = std::round(PosOf(m_mouse)) + 0.5;
        if (across)
            p.drawLine(QPointF(at, 0), QPointF(at, thick));
        else
            p.drawLine(QPointF(0, at), QPointF(thick, at));
    }
}
