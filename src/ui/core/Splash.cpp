/*
 * Provides the start-up window: a fixed-size frameless picture, either loaded from splash.png or
 * painted in code, with an optional status line drawn over its bottom strip. Picture chooses the
 * source, and the constructor sizes the window to it. ShowCentred and SetHint each pump the event
 * loop, so the window and each new text appear even while start-up work holds the main thread.
 * paintEvent draws the stored pixmap first and the hint band on top, so a new hint never requires
 * the picture to be rebuilt.
 */
#include "Splash.h"
#include "data/DataDir.h"

#include "core/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <cmath>

namespace {
// Width of the drawn picture; Ridge and Wave also take kWidth as their right edge.
constexpr int kWidth = 480;
constexpr int kHeight = 300;
// Height of the strip that paintEvent darkens for the hint, measured from the window's bottom
// edge, not the picture's.
constexpr int kHintBand = 28; // the bottom strip that carries the hint line

// Names the font family only; if that family is not installed, Qt falls back to another. Pixel
// sizes keep the text the same size on any screen DPI.
QFont CjkFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A ridge line of mountains between x 0 and width, peaks given as (x, y) pairs.
QPainterPath Ridge(std::initializer_list<QPointF> peaks, qreal baseY)
{
    // Each peak is reached by a quadratic curve whose control point lies midway in x and 35% of
    // the height difference below the higher of the two points; from (0, 192) to (70, 150) the
    // control point is (35, 164.7). The last curve ends at (kWidth, baseY - 8), then the path
    // drops to 40 px below baseY and closes, so filling it paints solid ground under the ridge.
    QPainterPath p;
    p.moveTo(0, baseY);
    QPointF last(0, baseY);
    for (const QPointF& pt : peaks) {
        const QPointF mid((last.x() + pt.x()) / 2, std::min(last.y(), pt.y()) + std::abs(last.y() - pt.y()) * 0.35);
        p.quadTo(mid, pt);
        last = pt;
    }
    p.quadTo(QPointF((last.x() + kWidth) / 2, last.y() + 10), QPointF(kWidth, baseY - 8));
    p.lineTo(kWidth, baseY + 40);
    p.lineTo(0, baseY + 40);
    p.closeSubpath();
    return p;
}

QPainterPath Wave(qreal y, qreal amplitude, qreal length, qreal phase)
{
    // Samples a sine every 4 px from x = -10 to kWidth + 10, so the stroked line runs past both
    // edges. length is the period and phase the sideways shift, both in pixels.
    QPainterPath p;
    p.moveTo(-10, y);
    for (int x = -10; x <= kWidth + 10; x += 4)
        p.lineTo(x, y + amplitude * std::sin((x + phase) * 2 * M_PI / length));
    return p;
}
} // namespace

QPixmap TSplashFrm::DrawPicture()
{
    // The pixmap starts uninitialised; the sky fill (rows 0 to 196) and the water fill (rows 196
    // to 299) together cover every pixel before anything else is drawn.
    QPixmap pm(kWidth, kHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The sky-water edge; the mountains, mist, reflections, boat and waves are all placed relative
    // to it.
    const int horizon = 196;
    // Dawn sky.
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(0x1b, 0x2f, 0x52));
    sky.setColorAt(0.55, QColor(0x3f, 0x6e, 0x9e));
    sky.setColorAt(1, QColor(0xe9, 0xd7, 0xb8));
    p.fillRect(0, 0, kWidth, horizon + 1, sky);

    // Rising sun with a soft glow.
    const QPointF sun(372, 150);
    QRadialGradient glow(sun, 90);
    glow.setColorAt(0, QColor(255, 236, 190, 170));
    glow.setColorAt(1, QColor(255, 236, 190, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The glow is drawn first as a 90 px disc that fades to full transparency at its rim, then the
    // solid 24 px sun goes on top.
    p.drawEllipse(sun, 90, 90);
    p.setBrush(QColor(0xff, 0xe3, 0xa3));
    p.drawEllipse(sun, 24, 24);

    // Misty mountains, the far range paler.
    p.setBrush(QColor(0x7d, 0x98, 0xb3, 200));
    // The far range is drawn first, 4 px higher and with a paler, more transparent brush; the near
    // range painted after it covers its lower part.
    p.drawPath(Ridge({{70, 150}, {150, 168}, {240, 132}, {330, 170}, {420, 146}}, horizon - 4));
    p.setBrush(QColor(0x4a, 0x67, 0x85, 230));
    p.drawPath(Ridge({{40, 178}, {120, 160}, {210, 182}, {300, 166}, {400, 184}}, horizon));
    QLinearGradient mist(0, horizon - 30, 0, horizon + 4);
    mist.setColorAt(0, QColor(255, 255, 255, 0));
    mist.setColorAt(1, QColor(255, 255, 255, 120));
    // The mist spans from 30 px above the horizon to 4 px below it, fading from clear to white at
    // alpha 120 over the mountain bases.
    p.fillRect(0, horizon - 30, kWidth, 34, mist);

    // Water.
    QLinearGradient water(0, horizon, 0, kHeight);
    water.setColorAt(0, QColor(0x3b, 0x7c, 0xa3));
    water.setColorAt(1, QColor(0x0f, 0x33, 0x52));
    p.fillRect(0, horizon, kWidth, kHeight - horizon, water);
    // The sun's reflection.
    for (int i = 0; i < 6; ++i) {
        const qreal w = 40 - i * 5;
        p.setBrush(QColor(255, 228, 170, 110 - i * 15));
        p.drawRoundedRect(QRectF(sun.x() - w / 2, horizon + 6 + i * 9, w, 3), 1.5, 1.5);
    }

    // The boat: hull, mast and sail.
    const QPointF boat(132, horizon + 22);
    // The hull, mast, sail, jib and reflection are all placed by offsets from boat, so moving that
    // point moves the whole boat.
    QPainterPath hull;
    hull.moveTo(boat.x() - 46, boat.y() - 8);
    hull.lineTo(boat.x() + 50, boat.y() - 8);
    hull.quadTo(boat.x() + 40, boat.y() + 8, boat.x() + 26, boat.y() + 9);
    hull.lineTo(boat.x() - 30, boat.y() + 9);
    hull.quadTo(boat.x() - 40, boat.y() + 6, boat.x() - 46, boat.y() - 8);
    p.setBrush(QColor(0x5a, 0x3a, 0x22));
    p.drawPath(hull);
    p.setPen(QPen(QColor(0x3a, 0x26, 0x16), 2));
    // The mast is the only part drawn with a pen; the pen is cleared again so the sail fills have
    // no outline.
    p.drawLine(QPointF(boat.x() - 4, boat.y() - 8), QPointF(boat.x() - 4, boat.y() - 74));
    p.setPen(Qt::NoPen);
    QPainterPath sail;
    sail.moveTo(boat.x() - 1, boat.y() - 72);
    sail.quadTo(boat.x() + 30, boat.y() - 44, boat.x() + 38, boat.y() - 14);
    sail.lineTo(boat.x() - 1, boat.y() - 14);
    sail.closeSubpath();
    p.setBrush(QColor(0xf4, 0xea, 0xd5));
    p.drawPath(sail);
    QPainterPath jib;
    jib.moveTo(boat.x() - 7, boat.y() - 62);
    jib.lineTo(boat.x() - 7, boat.y() - 14);
    jib.lineTo(boat.x() - 36, boat.y() - 14);
    jib.closeSubpath();
    p.setBrush(QColor(0xe0, 0xcf, 0xae));
    p.drawPath(jib);
    // Reflection of the boat.
    p.setBrush(QColor(0x10, 0x2a, 0x40, 90));
    p.drawEllipse(QPointF(boat.x() + 2, boat.y() + 14), 44, 4);

    // Waves in front of the boat.
    p.setBrush(Qt::NoBrush);
    // Each row gives y, amplitude, period and phase in pixels plus the stroke alpha; lower rows
    // are larger and fainter.
    const struct {
        qreal y, amp, len, phase;
        int alpha;
    } waves[] = {{horizon + 30, 2.5, 46, 0, 110}, {horizon + 44, 3, 60, 17, 90}, {horizon + 60, 3.5, 74, 5, 70}};
    for (const auto& w : waves) {
        p.setPen(QPen(QColor(220, 238, 248, w.alpha), 1.6));
        p.drawPath(Wave(w.y, w.amp, w.len, w.phase));
    }

    // Title and edition.
    const QString title = AppInfo::Title;
    QFont tf = CjkFont(30, true);
    p.setFont(tf);
    // The title is drawn twice: first in translucent black, 2 px right and down, as a shadow, then
    // in white.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(QPointF(33, 66), title);
    p.setPen(Qt::white);
    p.drawText(QPointF(31, 64), title);
    p.setPen(QPen(QColor(0xff, 0xe3, 0xa3), 2));
    // The underline length is the title's advance width in the same font, so the line matches
    // whatever AppInfo::Title holds.
    const int titleWidth = QFontMetrics(tf).horizontalAdvance(title);
    p.drawLine(32, 78, 32 + titleWidth, 78);
    p.setFont(CjkFont(15, false));
    p.setPen(QColor(0xe6, 0xee, 0xf6));
    p.drawText(QPointF(32, 102), AppInfo::Version);

    // A thin frame, the window has none.
    p.setPen(QPen(QColor(0x0d, 0x22, 0x3a), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    // end() releases the pixmap from the painter before it is returned.
    p.end();
    return pm;
}

QPixmap TSplashFrm::Picture()
{
    const QString file = QDir(ProgramFilesDirectory()).filePath(QStringLiteral("splash.png"));
    if (QFileInfo::exists(file)) {
        QPixmap pm(file);
        // A splash.png that exists but fails to load gives a null pixmap, and that case also falls
        // back to the drawn picture.
        if (!pm.isNull())
            return pm;
    }
    return DrawPicture();
}

TSplashFrm::TSplashFrm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(Picture())
{
    setObjectName(QStringLiteral("SplashFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window takes the picture's size, so a splash.png of another size resizes the window, and
    // the hint band follows it.
    setFixedSize(m_picture.size());
}

void TSplashFrm::ShowCentred()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centres the window on the primary screen's available area, which excludes areas such as
        // taskbars; with no screen it keeps its default position.
        move(area.center() - rect().center());
    }
    show();
    raise();
    // Lets the window paint before the caller goes on with blocking start-up work.
    QCoreApplication::processEvents();
}

void TSplashFrm::SetHint(const QString& text)
{
    m_hint = text;
    // repaint paints at once, where update would only queue a paint, and processEvents then
    // handles whatever else is pending.
    repaint();
    QCoreApplication::processEvents();
}

void TSplashFrm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
    if (m_hint.isEmpty())
        return;
    // The band is inset 1 px on the left, right and bottom, so the drawn frame stays visible
    // around it.
    const QRect band(1, height() - kHintBand - 1, width() - 2, kHintBand);
    p.fillRect(band, QColor(0, 0, 0, 70));
    p.setFont(CjkFont(13, false));
    p.setPen(QColor(0xf0, 0xf4, 0xf8));
    // The 24 px subtracted matches the 12 px inset on each side, so an elided hint ends with the
    // ellipsis inside the band.
    p.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(m_hint, Qt::ElideRight, band.width() - 24));
}
