/*
 * Shows a rendered report one page at a time in a scroll area, with a toolbar to move between
 * pages, pick a zoom, print and export. TReportPageView paints the current page on a grey
 * background at the chosen zoom and sizes itself to that page, so the scroll area can scroll it.
 * The dialog keeps the page spin box, the navigation buttons and the status line in step with the
 * view through GoToPage, ApplyZoom and UpdateStatus. The fit modes 页宽 and 整页 are worked out again
 * whenever the viewport or the window changes size. Each toolbar action runs its work through
 * RunGuarded, and the methods ending in To do the same work without any dialog.
 */
#include "RepPreviewFrm.h"

#include "core/ErrorDisplay.h"
#include "core/Forms.h"
#include "data/DataSet.h"
#include "data/Helpers.h"
#include "data/Prompter.h"
#include "reports/GridExport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kPaperMargin = 16; // grey around the page, pixels

// Builds a printer page layout with zero margins from a page size in mm. A page wider than it is
// tall is passed as its portrait size plus landscape orientation, so 297×210 becomes a 210×297
// page in landscape. FuzzyMatch lets a size close to a standard one map to that standard size.
QPageLayout PageLayoutOf(const QSizeF& mm)
{
    const bool landscape = mm.width() > mm.height();
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Runs a function whenever the watched widget changes size.
class TResizeWatcher : public QObject {
public:
    // The watcher is a child of the watched widget, so it is deleted along with it and needs no
    // owner elsewhere.
    TResizeWatcher(QWidget* watched, std::function<void()> run) : QObject(watched), m_run(std::move(run)) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only the parent is watched here, hence the check on the object. The event is passed on
        // unchanged, so the widget still gets its own resize handling.
        if (e->type() == QEvent::Resize && o == parent())
            m_run();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_run;
};

// Proposes a file in the user's documents folder, or the home folder when the platform reports
// none. The name is the report title (报表 when the title is empty) with the characters Windows
// forbids in file names removed, plus the suffix; the title "a/b" with "pdf" gives "ab.pdf".
QString DefaultPath(const QString& title, const QString& suffix)
{
    QString name = title.isEmpty() ? QStringLiteral("报表") : title;
    name.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(dir.isEmpty() ? QDir::homePath() : dir).filePath(name + u'.' + suffix);
}

} // namespace

// ---------------------------------------------------------------- page view

TReportPageView::TReportPageView(const TRenderedReport& report, QWidget* parent) : QWidget(parent), m_report(report)
{
    // The paint is opaque because paintEvent fills the whole rect itself before drawing anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// logicalDpiX is pixels per inch, and dividing by 25.4 mm per inch gives pixels per mm; 96 dpi
// gives about 3.78.
double TReportPageView::PxPerMm() const { return logicalDpiX() / 25.4; }

void TReportPageView::SetPage(int index)
{
    // Clamped to the last page. With no pages the upper bound stays 0, so the index never goes
    // negative.
    m_page = std::clamp(index, 0, std::max(0, m_report.PageCount() - 1));
    // The scroll area does not resize the view, so the view must resize itself to its hint
    // whenever the page or the zoom changes its size.
    resize(sizeHint());
    updateGeometry();
    update();
}

void TReportPageView::SetZoom(double zoom)
{
    // Zoom is kept between 10 % and 800 %, because the fit modes can compute tiny values before
    // the window is laid out.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

QSize TReportPageView::sizeHint() const
{
    if (m_report.PageCount() == 0)
        return QSize(400, 300);
    const QSizeF mm = m_report.Pages[m_page].Size;
    const double s = PxPerMm() * m_zoom;
    // The page size in pixels is rounded up, and the grey margin is added on both sides. A4 at 210
    // mm × 3.78 px/mm and zoom 1 gives ceil(793.8) = 794, plus 32 = 826 pixels wide.
    return QSize(int(std::ceil(mm.width() * s)) + 2 * kPaperMargin, int(std::ceil(mm.height() * s)) + 2 * kPaperMargin);
}

void TReportPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (m_report.PageCount() == 0) {
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("报表没有任何内容"));
        return;
    }
    const QSizeF mm = m_report.Pages[m_page].Size;
    const double s = PxPerMm() * m_zoom;
    // The paper is centred horizontally when the view is wider than the page, but never sits
    // nearer than kPaperMargin to the left edge. Vertically it always starts at the margin.
    const QRectF paper(std::max<double>(kPaperMargin, (width() - mm.width() * s) / 2), kPaperMargin, mm.width() * s, mm.height() * s);
    // A darker rect offset 4 px right and down, drawn under the page, gives it a shadow.
    p.fillRect(paper.translated(4, 4), QColor(0x50, 0x50, 0x50));
    p.fillRect(paper, Qt::white);
    TPaintOptions o;
    // Uses the same scale as sizeHint, so the page fills exactly the area the view reserved.
    o.PxPerMm = s;
    o.Offset = paper.topLeft();
    PaintPage(m_report, m_page, p, o);
}

// ---------------------------------------------------------------- preview window

TRepPreviewFrm::TRepPreviewFrm(TRenderedReport report, const QString& title, TDataSet* rows, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_title(title), m_rows(rows)
{
    setObjectName(QStringLiteral("RepPreviewFrm"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* print = tools->addAction(QStringLiteral("打印(&P)"));
    print->setShortcut(QKeySequence::Print);
    QAction* pdf = tools->addAction(QStringLiteral("导出PDF"));
    QAction* png = tools->addAction(QStringLiteral("导出图片"));
    QAction* xlsx = tools->addAction(QStringLiteral("导出Excel"));
    // The Excel export is offered only when a data set of rows was passed.
    xlsx->setEnabled(m_rows != nullptr);
    xlsx->setToolTip(m_rows ? QStringLiteral("把报表的数据行导出为 Excel 工作簿") : QStringLiteral("该报表没有可导出的数据行"));
    tools->addSeparator();

    // Captures tools and this by reference. It is called only inside the constructor, while tools
    // is still alive.
    auto nav = [&](const QString& text) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setAutoRaise(true);
        tools->addWidget(b);
        return b;
    };
    m_first = nav(QStringLiteral("首页"));
    m_prior = nav(QStringLiteral("上一页"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setRange(1, std::max(1, m_report.PageCount()));
    // With keyboard tracking off, the page changes only when typing is finished (Enter or loss of
    // focus), not on each digit.
    m_pageBox->setKeyboardTracking(false);
    tools->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral(" / %1 ").arg(m_report.PageCount()), this);
    tools->addWidget(m_pageCount);
    m_next = nav(QStringLiteral("下一页"));
    m_last = nav(QStringLiteral("末页"));
    tools->addSeparator();
    tools->addWidget(new QLabel(QStringLiteral("缩放 "), this));
    m_zoomBox = new QComboBox(this);
    m_zoomBox->addItems({QStringLiteral("整页"), QStringLiteral("页宽"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                         QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%")});
    m_zoomBox->setCurrentText(QStringLiteral("页宽"));
    tools->addWidget(m_zoomBox);
    tools->addSeparator();
    QAction* close = tools->addAction(QStringLiteral("关闭"));
    outer->addWidget(tools);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new TReportPageView(m_report, m_scroll);
    m_scroll->setWidget(m_view);
    // The view is not resized by the scroll area and keeps the size it takes from sizeHint. This
    // is what lets the scroll area show scroll bars for a zoomed page.
    m_scroll->setWidgetResizable(false);
    outer->addWidget(m_scroll, 1);

    m_status = new QLabel(this);
    m_status->setContentsMargins(8, 3, 8, 3);
    outer->addWidget(m_status);

    connect(print, &QAction::triggered, this, [this] { RunGuarded([this] { Print(); }); });
    connect(pdf, &QAction::triggered, this, [this] { RunGuarded([this] { ExportPdf(); }); });
    connect(png, &QAction::triggered, this, [this] { RunGuarded([this] { ExportImages(); }); });
    connect(xlsx, &QAction::triggered, this, [this] { RunGuarded([this] { ExportXlsx(); }); });
    connect(close, &QAction::triggered, this, &QDialog::accept);
    connect(m_first, &QToolButton::clicked, this, [this] { GoToPage(0); });
    connect(m_prior, &QToolButton::clicked, this, [this] { GoToPage(PageIndex() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { GoToPage(PageIndex() + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { GoToPage(m_report.PageCount() - 1); });
    // The spin box shows page numbers starting at 1, while GoToPage takes indexes starting at 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { GoToPage(v - 1); });
    connect(m_zoomBox, &QComboBox::currentTextChanged, this, [this] { ApplyZoom(); });

    setMinimumSize(820, 560);
    resize(1000, 720);
    // GoToPage runs first so that ApplyZoom measures the page that is actually shown.
    GoToPage(0);
    ApplyZoom();
    // 页宽 and 整页 depend on the room the page gets, which is known only once the window is
    // laid out; before that the viewport is a few pixels wide and the page came out at 10 %.
    new TResizeWatcher(m_scroll->viewport(), [this] {
        // Fixed percentages do not depend on the viewport, so only the two fit modes are worked
        // out again.
        const QString mode = m_zoomBox->currentText();
        if (mode == u"页宽" || mode == u"整页")
            ApplyZoom();
    });
}

int TRepPreviewFrm::PageIndex() const { return m_view->Page(); }

double TRepPreviewFrm::Zoom() const { return m_view->Zoom(); }

void TRepPreviewFrm::GoToPage(int index)
{
    // Clamped like SetPage, so the buttons and keys can ask for one page past either end. PageDown
    // on the last page stays on the last page.
    index = std::clamp(index, 0, std::max(0, m_report.PageCount() - 1));
    m_view->SetPage(index);
    if (m_pageBox->value() != index + 1) {
        // Blocking signals keeps the spin box's valueChanged from calling GoToPage a second time.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(index + 1);
    }
    // Each page change starts at the top of the new page.
    m_scroll->verticalScrollBar()->setValue(0);
    UpdateStatus();
}

void TRepPreviewFrm::SetZoomMode(const QString& mode) { m_zoomBox->setCurrentText(mode); ApplyZoom(); }

void TRepPreviewFrm::ApplyZoom()
{
    // With no pages there is no size to fit, so the view keeps its zoom.
    if (m_report.PageCount() == 0)
        return;
    const QString mode = m_zoomBox->currentText();
    const QSizeF mm = m_report.Pages[PageIndex()].Size;
    // The room left for the page is the viewport less the grey margins on both sides and 2 more
    // pixels.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * kPaperMargin + 2, 2 * kPaperMargin + 2);
    const double s = m_view->PxPerMm();
    double zoom = 1;
    // 页宽 divides the room by the page width in pixels; 794 px of room for A4 at 3.78 px/mm gives
    // about 1.0. 整页 takes the smaller of the width and height ratios so the whole page fits. Text
    // such as "125%" is parsed to 1.25, and text that does not parse leaves the zoom at 1.
    if (mode == u"页宽")
        zoom = room.width() / (mm.width() * s);
    else if (mode == u"整页")
        zoom = std::min(room.width() / (mm.width() * s), room.height() / (mm.height() * s));
    else {
        bool ok = false;
        const double percent = QString(mode).remove(u'%').toDouble(&ok);
        if (ok)
            zoom = percent / 100;
    }
    m_view->SetZoom(zoom);
    UpdateStatus();
}

void TRepPreviewFrm::UpdateStatus()
{
    const int count = m_report.PageCount();
    // The buttons are disabled at the ends. With no pages, count - 1 is -1, so next and last are
    // disabled as well.
    m_first->setEnabled(PageIndex() > 0);
    m_prior->setEnabled(PageIndex() > 0);
    m_next->setEnabled(PageIndex() < count - 1);
    m_last->setEnabled(PageIndex() < count - 1);
    // The status reads page 0 of 0 for an empty report, and shows the zoom as a rounded
    // percentage.
    QString text = QStringLiteral("第 %1 页, 共 %2 页    缩放 %3%").arg(count ? PageIndex() + 1 : 0).arg(count).arg(qRound(Zoom() * 100));
    // The label takes the span as rich text for the red note, and the tooltip lists each error on
    // its own line.
    if (!m_report.Errors.isEmpty()) {
        text += QStringLiteral("    <span style='color:#c00000'>模板中有 %1 处内容无法计算, 已按原样打印</span>").arg(m_report.Errors.size());
        m_status->setToolTip(m_report.Errors.join(u'\n'));
    }
    m_status->setText(text);
}

void TRepPreviewFrm::PrintTo(QPrinter& printer)
{
    // Prints every page by default. A page range from the dialog counts from 1 and is cut off at
    // the last page; CurrentPage prints only the page being viewed.
    int from = 0, to = m_report.PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = PageIndex();
    }
    // Nothing is printed for an empty report (to is -1) or for a range that starts past the end.
    if (from > to)
        return;
    printer.setFullPage(true);
    // The first page's layout is set before painter.begin, and each later page sets its own before
    // newPage. This way pages of mixed sizes and orientations each print at their own size.
    printer.setPageLayout(PageLayoutOf(m_report.Pages[from].Size));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EqdError(QStringLiteral("无法开始打印, 请检查打印机."));
    TPaintOptions o;
    // Scales from the printer's resolution, so mm map to device pixels the same way PxPerMm maps
    // them on screen.
    o.PxPerMm = printer.resolution() / 25.4;
    o.Printing = true;
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            printer.setPageLayout(PageLayoutOf(m_report.Pages[i].Size));
            printer.newPage();
        }
        PaintPage(m_report, i, painter, o);
    }
    painter.end();
}

bool TRepPreviewFrm::ExportPdfTo(const QString& path)
{
    QString error;
    // This calls the global ::ExportPdf, not the member of the same name. It fills in error on
    // failure, and that text is shown as a warning.
    if (::ExportPdf(m_report, path, m_title, &error))
        return true;
    Prompter().Warning(error);
    return false;
}

QStringList TRepPreviewFrm::ExportImagesTo(const QString& path)
{
    const QStringList files = ExportPageImages(m_report, path, 200);
    // An empty list of written files is taken as failure to write.
    if (files.isEmpty())
        Prompter().Warning(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    return files;
}

bool TRepPreviewFrm::ExportXlsxTo(const QString& path)
{
    if (!m_rows)
        return false;
    QVector<TExportColumn> columns;
    // The columns are the visible fields that are not blobs, in field order, each headed by its
    // display label.
    for (TField* f : m_rows->Fields())
        if (f->Visible && f->Kind() != TFieldKind::Blob)
            columns.append({f, f->DisplayLabel});
    WriteXlsxFile(m_rows, columns, path);
    return true;
}

void TRepPreviewFrm::Print()
{
    // The print dialog is not opened for an empty report.
    if (m_report.PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    printer.setFullPage(true);
    // The first page's layout is set beforehand so the dialog starts on the report's paper and
    // orientation.
    printer.setPageLayout(PageLayoutOf(m_report.Pages[0].Size));
    QPrintDialog dialog(&printer, this);
    // Limits the range to the report's pages and enables the page-range and current-page choices
    // that PrintTo handles.
    dialog.setMinMax(1, m_report.PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

void TRepPreviewFrm::ExportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), DefaultPath(m_title, QStringLiteral("pdf")),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty() && ExportPdfTo(path))
        ShowInfo(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

QString ImageExportPath(const QString& path, const QString& chosenFilter)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg")
        return path;
    // "a.PNG" is kept as it is, while "a.bmp" with the JPEG filter chosen becomes "a.bmp.jpg".
    return path + (chosenFilter.contains(QStringLiteral("JPEG")) ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

void TRepPreviewFrm::ExportImages()
{
    const QString png = QStringLiteral("PNG 图片 (*.png)");
    const QString jpeg = QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
    QString chosen = png;
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出图片"), DefaultPath(m_title, QStringLiteral("png")),
                                                png + QStringLiteral(";;") + jpeg, &chosen);
    if (path.isEmpty())
        return;
    // chosen starts as PNG, and the dialog overwrites it with the filter the user picked.
    path = ImageExportPath(path, chosen);
    const QStringList files = ExportImagesTo(path);
    if (!files.isEmpty())
        ShowInfo(QStringLiteral("已导出 %1 页到 %2").arg(files.size()).arg(QDir::toNativeSeparators(QFileInfo(files[0]).absolutePath())));
}

void TRepPreviewFrm::ExportXlsx()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), DefaultPath(m_title, QStringLiteral("xlsx")),
                                                      QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (!path.isEmpty() && ExportXlsxTo(path))
        ShowInfo(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

void TRepPreviewFrm::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // PageUp and PageDown step one page, and GoToPage clamps at the ends. Home and End jump to the
    // first or last page only with Ctrl; otherwise the keys go on to the dialog.
    case Qt::Key_PageDown:
        GoToPage(PageIndex() + 1);
        return;
    case Qt::Key_PageUp:
        GoToPage(PageIndex() - 1);
        return;
    case Qt::Key_Home:
        if (e->modifiers() & Qt::ControlModifier) {
            GoToPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) {
            GoToPage(m_report.PageCount() - 1);
            return;
        }
        break;
    // F1 opens the help topic of this window.
    case Qt::Key_F1:
        ShowHelpTopic(HelpTopicOf(this));
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void TRepPreviewFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The same rule as the viewport watcher, applied when the dialog itself is resized: only the
    // fit modes are worked out again.
    const QString mode = m_zoomBox->currentText();
    if (mode == u"页宽" || mode == u"整页")
        ApplyZoom();
}
