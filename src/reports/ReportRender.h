#pragma once
// Turns a template and a job's data into pages of drawing primitives (the prepared report),
// and draws those pages on any QPainter: the preview, the printer, a PDF file, page images.
//
// Rendering reads rows with TDataSet::ValueAt only, so the cursor of a data set shown in a
// window never moves.
#include "ReportExpr.h"
#include "ReportModel.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <memory>

class QPainter;

// A barcode as zint lays it out, in its own units (scaled to the item when drawn).
struct TBarcodeShape {
    QSizeF Size;
    bool Square = false;  // keeps its aspect (2-D codes); linear codes stretch to the item
    QVector<QRectF> Bars;
    struct Label {
        QPointF Pos;      // baseline point; HAlign tells which end of the text it is
        double FontSize;  // in the same units
        int HAlign;       // 0 centre, 1 left, 2 right
        QString Text;
    };
    QVector<Label> Labels;
};

// Encodes data; an empty shape and the reason in error when zint refuses it.
std::shared_ptr<const TBarcodeShape> EncodeBarcode(TBarcodeType type, const QString& data, bool showText, QString* error);

enum class TPrimitiveKind { Text, Line, Rect, Image, Barcode };

struct TPrimitive {
    TPrimitiveKind Type = TPrimitiveKind::Text;
    QRectF Rect;            // mm on the page
    bool Printable = true;

    // Text
    QString String;
    TFontSpec Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Center;
    bool WordWrap = false;
    QColor Color = Qt::black;
    QColor Fill = Qt::transparent;
    TFrame Frame;
    double Gap = 0.5;       // mm between the text and the left and right edges

    // Line, Rect (Color, Fill shared with Text)
    QLineF Line;
    double LineWidth = 0.2;
    TLineStyle Style = TLineStyle::Solid;
    double Radius = 0;

    // Image (KeepAspect: fitted inside Rect)
    QImage Picture;
    bool KeepAspect = true;

    // Barcode
    std::shared_ptr<const TBarcodeShape> Symbol;
};

struct TRenderedPage {
    QSizeF Size; // mm
    QList<TPrimitive> Items;
    // Texts of the page in drawing order (for tests and search).
    QStringList Texts() const;
};

struct TRenderedReport {
    QList<TRenderedPage> Pages;
    QByteArray Background;       // the page's form picture
    bool PrintBackground = false;
    QStringList Errors;          // expressions and barcodes that could not be evaluated
    int PageCount() const { return int(Pages.size()); }
};

// Lays out and evaluates the whole report.
TRenderedReport RenderReport(const TReport& report, const TReportData& data);

// Gap between a text item's text and its left and right edges, mm.
constexpr double kTextGapMm = 0.5;
// The QFont of a TFontSpec for drawing at pxPerMm on a device of logicalDpi.
QFont MakeFont(const TFontSpec& font, double pxPerMm = 600 / 25.4, double logicalDpi = 600);
// Height in mm the text needs inside width mm (word-wrapped when wrap).
double MeasureTextHeight(const QString& text, const TFontSpec& font, double widthMm, bool wrap);

struct TPaintOptions {
    double PxPerMm = 96 / 25.4;  // device pixels per mm (zoom included)
    QPointF Offset;              // device pixels: where the page's top-left corner goes
    bool Printing = false;       // leave out non-printable items and, unless printed, the background
};

// Draws one page (white paper not included) on painter.
void PaintPage(const TRenderedReport& report, int pageIndex, QPainter& painter, const TPaintOptions& options);
// Draws primitives in mm coordinates (the page's, or the designer's own).
void PaintPrimitives(const QList<TPrimitive>& items, QPainter& painter, const TPaintOptions& options);
// An item as the designer shows it, its top-left corner at origin (mm): texts with their
// expressions unevaluated, barcodes with sample data when theirs is an expression. Drawn with
// PaintPrimitives it looks as it will print.
QList<TPrimitive> DesignPrimitives(const TReportItem& item, const QPointF& origin);
// One page as an image at dpi (white paper, as the preview shows it unless printing).
QImage RenderPageImage(const TRenderedReport& report, int pageIndex, double dpi = 150, bool printing = false);
// Writes all pages to a PDF file; false with a message in error when the file cannot be written.
bool ExportPdf(const TRenderedReport& report, const QString& path, const QString& title = QString(), QString* error = nullptr);
// Writes every page as an image: path "name.png" gives name.png for one page, name-1.png,
// name-2.png, ... for several; "name.jpg" (or .jpeg) writes JPEG pictures the same way.
// Returns the files written (empty on failure).
QStringList ExportPageImages(const TRenderedReport& report, const QString& path, double dpi = 150);
