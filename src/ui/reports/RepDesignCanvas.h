#pragma once
// The designer's page: the paper with its margins, the bands stacked from the top margin with
// their captions in a strip to the left of the paper, and the items drawn as the renderer
// draws them (texts show their expressions, barcodes a sample symbol).
//
// Mouse: click, Ctrl-click and rubber band select; drag moves, the handles resize, a band's
// lower edge sets its height; moves snap to a 1 mm grid while snapping is on. Keyboard:
// arrows move 1 mm (with Ctrl 0.1 mm), Shift+arrows resize, Delete removes. Fields dragged
// from the data tree drop as text items.
#include "RepDesignDoc.h"
#include "reports/ReportRender.h"

#include <QHash>
#include <QWidget>

#include <map>
#include <vector>

struct TReportData;

// What the data tree puts on a drag: the text of the item to create ("[d1.WareName]").
inline const char* const kDesignExpressionMime = "application/x-lzjxc-report-expression";

class TRepDesignCanvas : public QWidget {
    Q_OBJECT
public:
    // data: the job's data sets and variables (table bands show their real columns); may be null.
    TRepDesignCanvas(TRepDesignDoc& doc, const TReportData* data, QWidget* parent = nullptr);

    void SetZoom(double zoom);
    double Zoom() const { return m_zoom; }
    // Screen pixels per mm at the present zoom.
    double PxPerMm() const;
    void SetSnapToGrid(bool on) { m_snap = on; }
    bool SnapToGrid() const { return m_snap; }
    // Spacing of the grid that drags snap to and that the page shows as dots, mm.
    void SetGridStep(double mm);
    double GridStep() const { return m_gridStep; }
    // Where a drag in page mm lands: on the grid while snapping is on, else to 1/100 mm.
    double Snap(double mm) const;

    // ---- geometry (page mm, origin at the paper's top-left corner)
    QPointF MmToPx(const QPointF& mm) const;
    QPointF PxToMm(const QPointF& px) const;
    // The paper, in pixels.
    QRectF PaperRect() const;
    // Size of the paper as designed (longer than the page when the bands need it), mm.
    QSizeF SheetSize() const { return m_sheet; }
    int BandCount() const { return int(m_bandTop.size()); }
    // A band's rectangle on the designed page (across the margins), mm.
    QRectF BandRect(int band) const;
    int BandAt(const QPointF& mm) const;
    // An item's rectangle on the designed page, mm.
    QRectF ItemRect(const TItemRef& ref) const;
    TItemRef ItemAt(const QPointF& px) const;
    // Where an item's point lands on the screen, pixels (the centre of the item by default).
    QPoint ItemCentre(const TItemRef& ref) const;

    // Creates a text item from a dropped expression at px; false when nothing can go there.
    bool DropExpression(const QString& text, const QPointF& px);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A line for the status bar (where the mouse is, what was dragged where).
    void StatusText(const QString& text);
    // Double click on a text item: the window puts the cursor into its text.
    void EditTextRequested();
    void ZoomRequested(double zoom);
    // The mouse moved over the page (page mm); the rulers mark it.
    void MouseAt(const QPointF& mm);
    // The page was laid out again (zoom, bands, paper): the rulers redraw.
    void LayoutChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    enum class TDrag { None, Move, Resize, BandHeight, Rubber };

    void Relayout();
    double DesignHeight(const TReportBand& band) const;
    void BuildPrimitives();
    void AddItemPrimitives(const TReportItem& item, const QPointF& origin, TRenderedPage& page);
    void AddTablePrimitives(const TReportBand& band, const QRectF& rect, TRenderedPage& page);
    std::shared_ptr<const TBarcodeShape> DesignBarcode(const TBarcodeItem& item, QString* error);

    int HandleAt(const QPointF& px) const;
    QList<QRectF> HandleRects(const TItemRef& ref) const;
    int BandEdgeAt(const QPointF& px) const;
    void UpdateCursor(const QPointF& px);
    QString Describe(const TReportItem& item) const;

    void DragMove(const QPointF& px, Qt::KeyboardModifiers mods);
    void DragResize(const QPointF& px, Qt::KeyboardModifiers mods);
    void FinishMove();

    TRepDesignDoc& m_doc;
    const TReportData* m_data;
    double m_zoom = 1;
    bool m_snap = true;
    double m_gridStep = 1;

    // layout, mm
    std::vector<double> m_bandTop;
    std::vector<double> m_bandHeight;
    QSizeF m_sheet;
    TRenderedReport m_view; // one page: every item as it will print
    QImage m_background;
    QByteArray m_backgroundBytes;

    // caches (the job's data does not change while designing)
    std::map<QString, std::shared_ptr<const TBarcodeShape>> m_barcodes;
    std::map<QByteArray, QList<TPrimitive>> m_tables;
    QHash<QByteArray, QImage> m_pictures;

    // the drag in progress
    TDrag m_drag = TDrag::None;
    bool m_dragged = false;
    QPointF m_pressPx;
    TRepDesignDoc::TSnapshot m_before;
    QList<QPair<TReportItem*, QRectF>> m_orig; // the items dragged and where they were
    TReportItem* m_grab = nullptr;
    int m_handle = -1;
    int m_band = -1;
    double m_origHeight = 0;
    QRectF m_rubber; // pixels
    bool m_rubberAdds = false;
};

// A ruler in millimetres along the top or the left of the designer's page, measured from the
// paper's top-left corner; it follows the page's zoom and scrolling, marks the mouse and shades
// the extent of the selected items.
class TRepRuler : public QWidget {
    Q_OBJECT
public:
    TRepRuler(TRepDesignCanvas* canvas, TRepDesignDoc& doc, Qt::Orientation orientation, QWidget* parent = nullptr);
    Qt::Orientation Orientation() const { return m_orientation; }
    // Where page mm falls on the ruler, pixels along it.
    double PosOf(double mm) const;
    // The ticks as drawn: (mm, label) for every labelled tick.
    QList<QPair<int, QString>> Labels() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // mm between labels and between small ticks at the present zoom
    void Steps(int& label, int& tick) const;

    TRepDesignCanvas* m_canvas;
    TRepDesignDoc& m_doc;
    Qt::Orientation m_orientation;
    double m_mouse = -1; // mm, -1: not over the page
};
