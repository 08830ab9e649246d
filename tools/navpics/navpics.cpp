// Draws the navigation pictures of the main window (Z001A/B, Z003A/B, Z004A/B: JPEG files
// without extension). Run once when the pictures change:
//   g++ -std=c++20 -fPIC navpics.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/navpics
//   QT_QPA_PLATFORM=offscreen /tmp/navpics ../../app/files
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <functional>

namespace {
// The band behind the pictures in the main window has this colour; the corners match it.
const QColor Band(0xdf, 0xe8, 0xf3);
// Pixel size of every picture; Draw sizes the image, the body inset and the text area from these
// two values.
constexpr int W = 136;
constexpr int H = 56;

// Colours of one button state: the vertical gradient of the body from top to bottom, its outline,
// and the caption.
struct Look {
    QColor top, bottom, border, text;
};

// Each carton is a square of side s = width / 2.2; for the 30-pixel emblem square s is about 13.6,
// so the two bottom cartons end near x = 29.3 and the top one sits s + 1 higher, leaving a 1-pixel
// gap.
void DrawBoxes(QPainter& p, const QRectF& r, bool hot)
{
    // Three stacked cartons.
    const QColor face = hot ? QColor(0xc9, 0x7a, 0x1e) : QColor(0x3a, 0x6e, 0xa8);
    const QColor light = face.lighter(140);
    auto carton = [&](QRectF b) {
        p.setPen(QPen(face.darker(150), 1.2));
        p.setBrush(light);
        p.drawRect(b);
        p.setPen(QPen(face.darker(130), 1.2));
        // A tape line down the middle of the lid, 45% of the carton height long.
        p.drawLine(QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.top() + b.height() * 0.45));
    };
    const double s = r.width() / 2.2;
    carton(QRectF(r.left(), r.bottom() - s, s, s));
    carton(QRectF(r.left() + s * 1.15, r.bottom() - s, s, s));
    carton(QRectF(r.left() + s * 0.57, r.bottom() - 2 * s - 1, s, s));
}

void DrawCoin(QPainter& p, const QRectF& r, bool hot)
{
    const QColor gold = hot ? QColor(0xe0, 0x9a, 0x10) : QColor(0xc8, 0x9b, 0x2c);
    // The highlight centre is shifted up-left by 20% of the size, so the coin looks lit from the
    // top left.
    QRadialGradient g(r.center() - QPointF(r.width() * 0.2, r.height() * 0.2), r.width() * 0.7);
    g.setColorAt(0, gold.lighter(160));
    g.setColorAt(1, gold);
    p.setPen(QPen(gold.darker(150), 1.5));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(gold.darker(190));
    QFont f(QStringLiteral("DejaVu Sans"));
    // The glyph is 62% of the coin height, which is 18 pixels for the 30-pixel emblem.
    f.setPixelSize(int(r.height() * 0.62));
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("¥"));
}

void DrawPower(QPainter& p, const QRectF& r, bool hot)
{
    const QColor c = hot ? QColor(0xc0, 0x28, 0x20) : QColor(0x8a, 0x4a, 0x46);
    p.setPen(QPen(c, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = r.adjusted(2, 3, -2, -1);
    // Qt arc angles are in sixteenths of a degree, counted anticlockwise from three o'clock;
    // starting at 120° and sweeping 300° ends at 60°, which leaves a 60° gap centred at the top.
    p.drawArc(ring, 120 * 16, 300 * 16);
    // The stroke starts 2 pixels above the ring and passes through that gap down to the centre.
    p.drawLine(QPointF(ring.center().x(), ring.top() - 2), QPointF(ring.center().x(), ring.center().y()));
}

QImage Draw(const QString& caption, const Look& look, bool hot, const std::function<void(QPainter&, const QRectF&, bool)>& emblem)
{
    // The format has no alpha, so filling with Band makes the area outside the rounded corners
    // match the band colour.
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Band);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF body(2.5, 3.5, W - 5, H - 7);
    QPainterPath path;
    path.addRoundedRect(body, 9, 9);
    QLinearGradient g(body.topLeft(), body.bottomLeft());
    g.setColorAt(0, look.top);
    g.setColorAt(1, look.bottom);
    p.setPen(QPen(look.border, 1.4));
    p.setBrush(g);
    p.drawPath(path);
    // A soft gloss over the upper half.
    QPainterPath gloss;
    // Cutting half the body height off the bottom, 24.5 pixels here, keeps the gloss on the upper
    // half only.
    gloss.addRoundedRect(body.adjusted(2, 2, -2, -body.height() / 2), 7, 7);
    p.setPen(Qt::NoPen);
    // Hot pictures get a fainter gloss (alpha 70 instead of 110), so their stronger colours show
    // through.
    p.setBrush(QColor(255, 255, 255, hot ? 70 : 110));
    p.drawPath(gloss);

    // The emblem gets a 30×30 square at the left, clear of the caption area that starts at x = 48.
    emblem(p, QRectF(12, 13, 30, 30), hot);

    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // Captions longer than two characters drop from 21 to 19 pixels, so the three-character
    // caption still fits in the 80-pixel text area.
    f.setPixelSize(caption.size() > 2 ? 19 : 21);
    f.setBold(true);
    p.setFont(f);
    const QRectF textRect(48, 0, W - 56, H);
    p.setPen(QColor(255, 255, 255, hot ? 90 : 160));
    // A pale copy offset by one pixel is drawn first, so it sits under the main text as an
    // embossed edge.
    p.drawText(textRect.translated(1, 1), Qt::AlignCenter, caption);
    p.setPen(look.text);
    p.drawText(textRect, Qt::AlignCenter, caption);
    p.end();
    return img;
}

bool Save(const QImage& img, const QString& path)
{
    // Quality 95; returns false if the file cannot be written.
    return img.save(path, "JPEG", 95);
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The first argument is the output directory; without one, the pictures go to the current
    // directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const Look cool{QColor(0xfb, 0xfd, 0xff), QColor(0xc6, 0xd8, 0xee), QColor(0x7d, 0x9c, 0xc4), QColor(0x1f, 0x3f, 0x6e)};
    const Look warm{QColor(0xff, 0xf1, 0xc8), QColor(0xf7, 0xb2, 0x45), QColor(0xc7, 0x7c, 0x12), QColor(0x5a, 0x2e, 0x00)};
    const Look exitCool{QColor(0xfb, 0xfb, 0xfb), QColor(0xdd, 0xd3, 0xd2), QColor(0xa4, 0x8e, 0x8c), QColor(0x5a, 0x2a, 0x26)};
    const Look exitHot{QColor(0xff, 0xd9, 0xd4), QColor(0xe8, 0x6a, 0x5c), QColor(0xb0, 0x32, 0x28), QColor(0x4a, 0x08, 0x04)};

    // Because of &=, one failed save makes the exit code 1, but all six pictures are still
    // attempted.
    bool ok = true;
    // Each A file is the normal state drawn with a cool look; each B file is the hot state with a
    // warm look.
    ok &= Save(Draw(QStringLiteral("进销存"), cool, false, DrawBoxes), out.filePath(QStringLiteral("Z003A")));
    ok &= Save(Draw(QStringLiteral("进销存"), warm, true, DrawBoxes), out.filePath(QStringLiteral("Z003B")));
    ok &= Save(Draw(QStringLiteral("财务"), cool, false, DrawCoin), out.filePath(QStringLiteral("Z004A")));
    ok &= Save(Draw(QStringLiteral("财务"), warm, true, DrawCoin), out.filePath(QStringLiteral("Z004B")));
    ok &= Save(Draw(QStringLiteral("退出"), exitCool, false, DrawPower), out.filePath(QStringLiteral("Z001A")));
    ok &= Save(Draw(QStringLiteral("退出"), exitHot, true, DrawPower), out.filePath(QStringLiteral("Z001B")));
    return ok ? 0 : 1;
}
