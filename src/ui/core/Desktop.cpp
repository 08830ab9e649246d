/*
 * Paints icon pictures and hosts them on a desktop widget that keeps a selection, a rubber band,
 * group dragging and a context menu, plus navigation pictures that swap between two JPEGs.
 * DrawIconPicture renders a shaded tile with a glyph and an optional badge drawn by DrawBadge.
 * TDeskIcon only paints itself and forwards mouse and key input to its TDesktop, which owns the
 * shared state: each icon's m_selected flag, the focus icon m_focus, and m_dragStart, the
 * positions recorded at a press. A drag goes from IconPressed through IconDragged to IconReleased,
 * which emits IconsMoved once the group has moved.
 */
#include "Desktop.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>

// ---------------------------------------------------------------- icon pictures

namespace {
// Draws the mark of kind inside the disc r, using darker shades of the tile colour for rim and
// ink; a Plain icon gets no disc at all.
void DrawBadge(QPainter& p, const QRectF& r, TIconKind kind, const QColor& tile)
{
    if (kind == TIconKind::Plain)
        return;
    // A white disc in the lower-right corner carries the mark of the kind.
    p.setPen(QPen(tile.darker(130), r.width() * 0.06));
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    // The marks use only the middle 52% of the disc, since 24% is cut from each side; a disc 20 px
    // wide leaves an inner square about 10.4 px wide.
    const QRectF in = r.adjusted(r.width() * 0.24, r.height() * 0.24, -r.width() * 0.24, -r.height() * 0.24);
    const QColor ink = tile.darker(120);
    // The stroke never gets thinner than one pixel, so a disc 10 px wide draws 1 px lines rather
    // than 0.8 px.
    const qreal w = std::max<qreal>(1.0, r.width() * 0.08);
    p.setPen(QPen(ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case TIconKind::Bill: {
        // A sheet with a folded corner and two lines of writing.
        const qreal f = in.width() * 0.32;
        QPainterPath sheet;
        sheet.moveTo(in.left() + in.width() * 0.1, in.top());
        sheet.lineTo(in.right() - f, in.top());
        sheet.lineTo(in.right(), in.top() + f);
        sheet.lineTo(in.right(), in.bottom());
        sheet.lineTo(in.left() + in.width() * 0.1, in.bottom());
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawLine(QPointF(in.left() + in.width() * 0.3, in.center().y()), QPointF(in.right() - in.width() * 0.2, in.center().y()));
        p.drawLine(QPointF(in.left() + in.width() * 0.3, in.bottom() - in.height() * 0.22),
                   QPointF(in.right() - in.width() * 0.2, in.bottom() - in.height() * 0.22));
        break;
    }
    case TIconKind::Report: {
        // Three bars.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        // Bars are in.width/4.2 wide and start 1.6 bar widths apart, so the third bar ends at 3.2
        // + 1 = 4.2 bar widths, exactly at the right edge.
        const qreal bw = in.width() / 4.2;
        const qreal heights[3] = {0.45, 0.8, 0.62};
        for (int i = 0; i < 3; ++i) {
            const qreal h = in.height() * heights[i];
            p.drawRect(QRectF(in.left() + i * bw * 1.6, in.bottom() - h, bw, h));
        }
        break;
    }
    case TIconKind::Sum: {
        // A sigma.
        QPainterPath sigma;
        sigma.moveTo(in.right(), in.top());
        sigma.lineTo(in.left() + in.width() * 0.1, in.top());
        // The middle point of the sigma lies just right of the centre, which gives its two strokes
        // their angle.
        sigma.lineTo(in.center().x() + in.width() * 0.05, in.center().y());
        sigma.lineTo(in.left() + in.width() * 0.1, in.bottom());
        sigma.lineTo(in.right(), in.bottom());
        p.drawPath(sigma);
        break;
    }
    case TIconKind::Book: {
        // An open book.
        const QPointF spineTop(in.center().x(), in.top() + in.height() * 0.12);
        const QPointF spineBottom(in.center().x(), in.bottom());
        QPainterPath book;
        book.moveTo(spineBottom);
        book.lineTo(in.left(), in.bottom() - in.height() * 0.12);
        book.lineTo(in.left(), in.top());
        book.lineTo(spineTop);
        book.lineTo(in.right(), in.top());
        book.lineTo(in.right(), in.bottom() - in.height() * 0.12);
        book.closeSubpath();
        p.drawPath(book);
        p.drawLine(spineTop, spineBottom);
        break;
    }
    // Plain has already returned above; this case only makes the switch cover every kind.
    case TIconKind::Plain:
        break;
    }
}
} // namespace

// size is in logical pixels: the backing pixmap is size × dpr and tagged with dpr, so size 48 at
// dpr 2 allocates 96×96 and still draws as 48. Without an application object dpr falls back to 1.
QPixmap DrawIconPicture(QChar glyph, const QColor& colour, TIconKind kind, int size)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = size;
    // The tile starts at 4% and covers 84% of the side, which leaves room for the shadow drawn 3%
    // right and 4% down, ending at 91% and 92%.
    const QRectF tile(s * 0.04, s * 0.04, s * 0.84, s * 0.84);
    // Shadow, tile with a vertical gradient, and a light rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(tile.translated(s * 0.03, s * 0.04), s * 0.18, s * 0.18);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(110));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(140), s * 0.02));
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);
    p.setPen(QPen(QColor(255, 255, 255, 90), s * 0.02));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04), s * 0.14, s * 0.14);

    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // The glyph's pixel height is 46% of the picture side, for example 22 px at size 48.
    f.setPixelSize(int(s * 0.46));
    f.setBold(true);
    p.setFont(f);
    // With a badge, the glyph area loses 12% on the right and bottom and moves up 4%, so the glyph
    // is centred clear of the badge in the lower-right corner.
    const QRectF glyphRect = kind == TIconKind::Plain ? tile : tile.adjusted(0, -s * 0.04, -s * 0.12, -s * 0.12);
    // A translucent dark copy, shifted slightly right and down, is drawn first so that it shows as
    // a shadow under the white glyph.
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(glyphRect.translated(s * 0.015, s * 0.02), Qt::AlignCenter, QString(glyph));
    p.setPen(Qt::white);
    p.drawText(glyphRect, Qt::AlignCenter, QString(glyph));

    // The badge disc covers 56% to 98% of the side and overlaps the tile's lower-right corner on
    // purpose.
    DrawBadge(p, QRectF(s * 0.56, s * 0.56, s * 0.42, s * 0.42), kind, colour);
    p.end();
    return pm;
}

// ---------------------------------------------------------------- TDeskIcon

namespace {
// Every icon is 100 px wide; TopPad and TextGap are used both by IconHeight and by paintEvent, so
// the two layouts agree only while they share these values.
constexpr int IconWidth = 100;
constexpr int TopPad = 4;
constexpr int TextGap = 4;

// The height is top pad + picture + gap + one line spacing per caption line + 6 px at the bottom;
// with a 17 px line spacing and two lines that is PictureSize + 48.
int IconHeight(const QFontMetrics& fm, int lines) { return TopPad + TDeskIcon::PictureSize + TextGap + lines * fm.lineSpacing() + 6; }
} // namespace

// The object name is taken from the action, so IconOf and Positions identify icons by the action's
// objectName; the height is fixed for captionLines caption lines.
TDeskIcon::TDeskIcon(QAction* action, TDesktop* desk, int captionLines) : QWidget(desk), m_action(action), m_desk(desk)
{
    setObjectName(ActionName());
    setFocusPolicy(Qt::ClickFocus);
    setFixedSize(IconWidth, IconHeight(fontMetrics(), captionLines));
    setToolTip(action->statusTip());
    setCursor(Qt::PointingHandCursor);
}

QString TDeskIcon::ActionName() const { return m_action->objectName(); }

QString TDeskIcon::Caption() const { return m_action->text(); }

void TDeskIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    // The frame is inset by 1.5 px so that the 1 px pen falls on pixel centres and stays inside
    // the widget.
    const QRectF all = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (m_selected) {
        QColor fill = pal.color(QPalette::Highlight);
        fill.setAlpha(45);
        QColor rim = pal.color(QPalette::Highlight);
        rim.setAlpha(150);
        p.setPen(QPen(rim, 1));
        p.setBrush(fill);
        p.drawRoundedRect(all, 6, 6);
    } else if (m_hover) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawRoundedRect(all, 6, 6);
    }

    const QPixmap pic = m_action->icon().pixmap(QSize(PictureSize, PictureSize));
    // The picture is centred horizontally and sits TopPad below the top, matching the height
    // reserved by IconHeight.
    const QRect picRect((width() - PictureSize) / 2, TopPad, PictureSize, PictureSize);
    p.drawPixmap(picRect, pic);
    if (m_selected) {
        // Tint the picture a little, the way a desktop shows a selected icon.
        QColor tint = pal.color(QPalette::Highlight);
        tint.setAlpha(60);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(picRect).adjusted(2, 2, -5, -5), 8, 8);
    }

    // The caption area starts TextGap below the picture, keeps 4 px side margins and ends 2 px
    // above the bottom.
    const QRect textArea(4, picRect.bottom() + TextGap, width() - 8, height() - picRect.bottom() - TextGap - 2);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere;
    // boundingRect gives the extent of the wrapped caption, so the selection highlight hugs the
    // text instead of filling the whole area.
    const QRect textRect = p.fontMetrics().boundingRect(textArea, flags, Caption());
    if (m_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.color(QPalette::Highlight));
        p.drawRoundedRect(QRectF(textRect).adjusted(-3, -1, 3, 1), 3, 3);
        p.setPen(pal.color(QPalette::HighlightedText));
    } else {
        p.setPen(QColor(0x1a, 0x26, 0x36));
    }
    p.drawText(textArea, flags, Caption());
    // The dotted frame only marks the icon that holds keyboard focus and is selected at the same
    // time.
    if (hasFocus() && m_selected) {
        QPen dots(pal.color(QPalette::HighlightedText), 1, Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(textRect).adjusted(-2.5, -0.5, 2.5, 0.5));
    }
}

// Mouse input goes to the desktop, which keeps the selection and drag state; moves and releases do
// not pass the icon because the drag works from m_dragStart and m_pressIcon.
void TDeskIcon::mousePressEvent(QMouseEvent* e) { m_desk->IconPressed(this, e); }
void TDeskIcon::mouseMoveEvent(QMouseEvent* e) { m_desk->IconDragged(e); }
void TDeskIcon::mouseReleaseEvent(QMouseEvent* e) { m_desk->IconReleased(e); }

void TDeskIcon::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_desk->RunIcon(this);
}

// Return and Enter run this icon, Escape clears the whole selection, and any other key goes to
// QWidget.
void TDeskIcon::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_desk->RunIcon(this);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        m_desk->ClearSelection();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TDeskIcon::contextMenuEvent(QContextMenuEvent* e) { m_desk->ShowContextMenu(e->globalPos()); }

void TDeskIcon::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void TDeskIcon::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void TDeskIcon::focusInEvent(QFocusEvent*) { update(); }
void TDeskIcon::focusOutEvent(QFocusEvent*) { update(); }

// ---------------------------------------------------------------- TDesktop

TDesktop::TDesktop(bool movable, QWidget* parent) : QWidget(parent), m_movable(movable)
{
    // The object name tells the free desktop from the fixed column; the column is the icon width
    // plus 16 px wide.
    setObjectName(movable ? QStringLiteral("desktop") : QStringLiteral("masterColumn"));
    setFocusPolicy(Qt::ClickFocus);
    if (!movable)
        setFixedWidth(IconWidth + 16);
}

// Every field that points at icons is reset before the icons are deleted. The selection is checked
// beforehand, so SelectionChanged fires only when something was selected, and m_icons is emptied
// before any delete runs.
void TDesktop::Clear()
{
    m_focus = nullptr;
    m_dragStart.clear();
    m_pressed = m_dragging = false;
    const bool hadSelection = !SelectedIcons().isEmpty();
    const QList<TDeskIcon*> old = m_icons;
    m_icons.clear();
    for (TDeskIcon* icon : old)
        delete icon;
    if (hadSelection)
        Q_EMIT SelectionChanged();
}

// Rebuilds the icons for actions. On the movable desktop each one starts at 10,10 until it is
// moved; the column places them itself.
void TDesktop::SetIcons(const QList<QAction*>& actions)
{
    Clear();
    for (QAction* a : actions) {
        // The column's captions are short; one line keeps all seven icons in view.
        auto* icon = new TDeskIcon(a, this, m_movable ? 2 : 1);
        icon->move(10, 10);
        icon->show();
        m_icons << icon;
    }
    if (!m_movable)
        ArrangeColumn();
    UpdateExtent();
}

// Stacks the icons from y = 8 with 2 px between them, centred horizontally, or at x = 8 when the
// width leaves no room; a 116 px column with 100 px icons gives x = 8 either way.
void TDesktop::ArrangeColumn()
{
    int y = 8;
    for (TDeskIcon* icon : std::as_const(m_icons)) {
        icon->move((width() - icon->width()) / 2 > 0 ? (width() - icon->width()) / 2 : 8, y);
        y += icon->height() + 2;
    }
}

// A linear search that returns the first icon whose action name matches, or nullptr.
TDeskIcon* TDesktop::IconOf(const QString& actionName) const
{
    for (TDeskIcon* icon : m_icons)
        if (icon->ActionName() == actionName)
            return icon;
    return nullptr;
}

// Keyed by action name; when two icons share a name, the later one in m_icons replaces the
// earlier.
QHash<QString, QPoint> TDesktop::Positions() const
{
    QHash<QString, QPoint> out;
    for (TDeskIcon* icon : m_icons)
        out.insert(icon->ActionName(), icon->pos());
    return out;
}

// A null icon is ignored; the extent grows to fit, but no IconsMoved is emitted here.
void TDesktop::MoveIcon(TDeskIcon* icon, const QPoint& pos)
{
    if (!icon)
        return;
    icon->move(pos);
    UpdateExtent();
}

// The result follows m_icons order, which decides which icon the "last selected" fallbacks pick.
QList<TDeskIcon*> TDesktop::SelectedIcons() const
{
    QList<TDeskIcon*> out;
    for (TDeskIcon* icon : m_icons)
        if (icon->m_selected)
            out << icon;
    return out;
}

// Without add, every other icon is unselected first. The icon then becomes both selected and the
// focus, and SelectionChanged fires once, only if any of these actually changed.
void TDesktop::Select(TDeskIcon* icon, bool add)
{
    if (!icon)
        return;
    bool changed = false;
    if (!add) {
        for (TDeskIcon* other : std::as_const(m_icons)) {
            if (other != icon && other->m_selected) {
                other->m_selected = false;
                other->update();
                changed = true;
            }
        }
    }
    if (!icon->m_selected) {
        icon->m_selected = true;
        icon->update();
        changed = true;
    }
    if (m_focus != icon) {
        m_focus = icon;
        changed = true;
    }
    if (changed)
        Q_EMIT SelectionChanged();
}

// When the focus icon leaves the selection, the focus passes to the last remaining selected icon
// in m_icons order, or to none.
void TDesktop::Deselect(TDeskIcon* icon)
{
    if (!icon || !icon->m_selected)
        return;
    icon->m_selected = false;
    icon->update();
    if (m_focus == icon) {
        const QList<TDeskIcon*> rest = SelectedIcons();
        m_focus = rest.isEmpty() ? nullptr : rest.last();
    }
    Q_EMIT SelectionChanged();
}

void TDesktop::ClearSelection()
{
    bool changed = false;
    for (TDeskIcon* icon : std::as_const(m_icons)) {
        if (icon->m_selected) {
            icon->m_selected = false;
            icon->update();
            changed = true;
        }
    }
    m_focus = nullptr;
    if (changed)
        Q_EMIT SelectionChanged();
}

// m_focus counts only while it is still selected; otherwise the last selected icon serves, or
// nullptr when nothing is selected.
TDeskIcon* TDesktop::FocusIcon() const
{
    if (m_focus && m_focus->m_selected)
        return m_focus;
    const QList<TDeskIcon*> sel = SelectedIcons();
    return sel.isEmpty() ? nullptr : sel.last();
}

// The delta is limited so that no icon goes left of or above 0: with icons at x 5 and 40 and a
// delta of −20, d.x becomes −5 and the first icon stops at 0.
void TDesktop::MoveSelected(const QPoint& delta)
{
    if (!m_movable)
        return;
    const QList<TDeskIcon*> sel = SelectedIcons();
    if (sel.isEmpty())
        return;
    // Keep the whole group inside the desktop: shorten the move rather than bend the group.
    QPoint d = delta;
    for (TDeskIcon* icon : sel) {
        d.setX(std::max(d.x(), -icon->x()));
        d.setY(std::max(d.y(), -icon->y()));
    }
    for (TDeskIcon* icon : sel)
        icon->move(icon->pos() + d);
    UpdateExtent();
    Q_EMIT IconsMoved();
}

// The focus icon is the anchor that the other selected icons line up with; the fixed column never
// aligns.
void TDesktop::AlignSelectedTop()
{
    TDeskIcon* anchor = FocusIcon();
    if (!m_movable || !anchor)
        return;
    for (TDeskIcon* icon : SelectedIcons())
        icon->move(icon->x(), anchor->y());
    UpdateExtent();
    Q_EMIT IconsMoved();
}

void TDesktop::AlignSelectedLeft()
{
    TDeskIcon* anchor = FocusIcon();
    if (!m_movable || !anchor)
        return;
    for (TDeskIcon* icon : SelectedIcons())
        icon->move(anchor->x(), icon->y());
    UpdateExtent();
    Q_EMIT IconsMoved();
}

// Opens only when exactly one icon is selected; with none or several it does nothing.
void TDesktop::OpenSelected()
{
    const QList<TDeskIcon*> sel = SelectedIcons();
    if (sel.size() == 1)
        RunIcon(sel.first());
}

void TDesktop::RunIcon(TDeskIcon* icon)
{
    if (icon)
        icon->Action()->trigger();
}

// The caller owns the returned menu through parent. The enabled states reflect the selection count
// at creation: opening needs exactly one icon, aligning needs two or more on the movable desktop.
QMenu* TDesktop::CreateContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const int count = int(SelectedIcons().size());
    QAction* open = menu->addAction(QStringLiteral("打开"), this, &TDesktop::OpenSelected);
    open->setObjectName(QStringLiteral("deskOpen"));
    open->setEnabled(count == 1);
    menu->addSeparator();
    QAction* top = menu->addAction(QStringLiteral("顶对齐"), this, &TDesktop::AlignSelectedTop);
    top->setObjectName(QStringLiteral("deskAlignTop"));
    top->setEnabled(m_movable && count >= 2);
    QAction* left = menu->addAction(QStringLiteral("左对齐"), this, &TDesktop::AlignSelectedLeft);
    left->setObjectName(QStringLiteral("deskAlignLeft"));
    left->setEnabled(m_movable && count >= 2);
    menu->addSeparator();
    // Personal desktops (choosing, removing and re-arranging icons) are not offered.
    for (const QString& caption : {QStringLiteral("设置我的桌面"), QStringLiteral("从我的桌面中删除"), QStringLiteral("重新排列我的桌面")})
        menu->addAction(caption)->setEnabled(false);
    return menu;
}

// exec blocks until the menu closes, after which the menu is deleted at once.
void TDesktop::ShowContextMenu(const QPoint& globalPos)
{
    QMenu* menu = CreateContextMenu(this);
    menu->exec(globalPos);
    delete menu;
}

// A right press on an unselected icon selects it (Ctrl adds it to the others); on an already
// selected icon it only moves the focus, so the group stays together for the alignments.
void TDesktop::IconPressed(TDeskIcon* icon, QMouseEvent* e)
{
    icon->setFocus(Qt::MouseFocusReason);
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (e->button() == Qt::RightButton) {
        // The icon under the pop-up menu is the one the alignments refer to.
        if (!icon->m_selected) {
            Select(icon, ctrl);
        } else if (m_focus != icon) {
            m_focus = icon;
            Q_EMIT SelectionChanged();
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // With Ctrl a left press toggles the icon. A plain press on a selected icon keeps the group so
    // that it can be dragged, and IconReleased later narrows it if no drag happened.
    if (ctrl) {
        if (icon->m_selected) {
            Deselect(icon);
            return; // nothing to drag: the icon just left the selection
        }
        Select(icon, true);
    } else if (!icon->m_selected) {
        Select(icon, false);
    } else if (m_focus != icon) {
        m_focus = icon;
        Q_EMIT SelectionChanged();
    }
    // Records the press and the start position of every selected icon; IconDragged moves the icons
    // relative to these.
    m_pressed = true;
    m_dragging = false;
    m_pressIcon = icon;
    m_pressGlobal = e->globalPosition().toPoint();
    m_dragStart.clear();
    for (TDeskIcon* sel : SelectedIcons())
        m_dragStart.insert(sel, sel->pos());
}

// Nothing moves until the pointer has travelled startDragDistance from the press; after that the
// drag stays active even if the pointer comes back.
void TDesktop::IconDragged(QMouseEvent* e)
{
    if (!m_pressed || !m_movable || !(e->buttons() & Qt::LeftButton))
        return;
    const QPoint delta = e->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragging && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // Move from where the icons stood when the mouse went down, so the group keeps its shape.
    QPoint d = delta;
    for (auto it = m_dragStart.cbegin(); it != m_dragStart.cend(); ++it) {
        d.setX(std::max(d.x(), -it.value().x()));
        d.setY(std::max(d.y(), -it.value().y()));
    }
    for (auto it = m_dragStart.cbegin(); it != m_dragStart.cend(); ++it)
        if (m_icons.contains(it.key()))
            it.key()->move(it.value() + d);
}

// Ending a drag clears the start positions, refits the extent and emits IconsMoved once.
void TDesktop::IconReleased(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        m_dragStart.clear();
        UpdateExtent();
        Q_EMIT IconsMoved();
        return;
    }
    m_dragStart.clear();
    // A plain click on one icon of a group leaves that icon alone selected.
    if (!(e->modifiers() & Qt::ControlModifier) && m_pressIcon && SelectedIcons().size() > 1)
        Select(m_pressIcon, false);
}

// A press on the empty desktop clears the selection for any button unless Ctrl is held; only the
// left button opens the rubber band, which is created the first time and reused afterwards.
void TDesktop::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    m_bandAdd = e->modifiers() & Qt::ControlModifier;
    if (!m_bandAdd)
        ClearSelection();
    if (e->button() != Qt::LeftButton)
        return;
    m_bandOrigin = e->position().toPoint();
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, this);
    m_band->setGeometry(QRect(m_bandOrigin, QSize()));
    m_band->show();
    m_dragStart.clear();
    // Here m_dragStart only records which icons were selected before the band, so Ctrl-banding
    // adds to them instead of replacing them.
    for (TDeskIcon* sel : SelectedIcons())
        m_dragStart.insert(sel, sel->pos()); // the selection the band adds to
}

void TDesktop::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_band || !m_band->isVisible())
        return;
    // normalized keeps the band valid when the pointer moves up or to the left of the origin.
    const QRect r = QRect(m_bandOrigin, e->position().toPoint()).normalized();
    m_band->setGeometry(r);
    bool changed = false;
    for (TDeskIcon* icon : std::as_const(m_icons)) {
        // An icon is selected when the band touches it or, with Ctrl, when it was selected before
        // the press; a newly added icon becomes the focus.
        const bool want = icon->geometry().intersects(r) || (m_bandAdd && m_dragStart.contains(icon));
        if (want != icon->m_selected) {
            icon->m_selected = want;
            icon->update();
            if (want)
                m_focus = icon;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT SelectionChanged();
}

void TDesktop::mouseReleaseEvent(QMouseEvent*)
{
    if (m_band)
        m_band->hide();
    m_dragStart.clear();
}

void TDesktop::contextMenuEvent(QContextMenuEvent* e) { ShowContextMenu(e->globalPos()); }

// The column only sets its minimum height, 10 px below the lowest icon. The desktop's minimum size
// reaches 20 px past the right and bottom of all icons; with no icons the empty union gives 19 ×
// 19.
void TDesktop::UpdateExtent()
{
    if (!m_movable) {
        int bottom = 0;
        for (TDeskIcon* icon : std::as_const(m_icons))
            bottom = std::max(bottom, icon->geometry().bottom());
        setMinimumHeight(bottom + 10);
        return;
    }
    // Inside a scroll area the desktop grows so that every icon can be reached.
    QRect all;
    for (TDeskIcon* icon : std::as_const(m_icons))
        all |= icon->geometry();
    setMinimumSize(all.right() + 20, all.bottom() + 20);
}

void TDesktop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The desktop gets a vertical gradient; the column gets a horizontal one and a border line
    // along its right edge.
    if (m_movable) {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xfa, 0xfc, 0xff));
        g.setColorAt(1, QColor(0xe3, 0xec, 0xf6));
        p.fillRect(rect(), g);
    } else {
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor(0xe6, 0xed, 0xf5));
        g.setColorAt(1, QColor(0xd6, 0xe1, 0xee));
        p.fillRect(rect(), g);
        p.setPen(QColor(0xb4, 0xc4, 0xd8));
        p.drawLine(width() - 1, 0, width() - 1, height());
    }
}

// ---------------------------------------------------------------- TNavPicture

namespace {
// Reads a JPEG without extension; on failure reason says why.
QPixmap LoadJpeg(const QString& path, QString& reason)
{
    // The format is named explicitly, so files without an extension still load. On failure an
    // empty pixmap comes back and reason names the file; reason is left untouched on success, so
    // callers start with an empty one.
    if (!QFileInfo::exists(path)) {
        reason = QStringLiteral("找不到文件 %1").arg(QFileInfo(path).fileName());
        return {};
    }
    QImageReader reader(path, "jpeg");
    const QImage img = reader.read();
    if (img.isNull()) {
        reason = QStringLiteral("%1 %2").arg(QFileInfo(path).fileName(), reader.errorString());
        return {};
    }
    return QPixmap::fromImage(img);
}
} // namespace

// Loads the pictures name+"A" and name+"B" from directory; B is only tried when A loaded. Any
// failure is stored with the name as prefix and shown in place of the picture.
TNavPicture::TNavPicture(const QString& directory, const QString& name, const QString& toolTip, QWidget* parent)
    : QWidget(parent), m_name(name)
{
    setObjectName(QStringLiteral("nav") + name);
    setToolTip(toolTip);
    setCursor(Qt::PointingHandCursor);
    const QString base = directory + u'/' + name;
    QString reason;
    m_a = LoadJpeg(base + u'A', reason);
    if (reason.isEmpty())
        m_b = LoadJpeg(base + u'B', reason);
    if (!reason.isEmpty())
        m_error = name + QStringLiteral(": ") + reason;
    setFixedSize(sizeHint());
}

// When loaded, the size is that of picture A; otherwise it is a 136 × 56 placeholder that has room
// for the error text.
QSize TNavPicture::sizeHint() const { return Loaded() ? m_a.size() : QSize(136, 56); }

// Repaints only when the state actually changes.
void TNavPicture::SetDown(bool down)
{
    if (m_down == down)
        return;
    m_down = down;
    update();
}

// A loaded picture is stretched over the widget, showing B when ShowsHot reports true and A
// otherwise; without pictures a framed placeholder shows the error in a font at 80% of the normal
// size.
void TNavPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (Loaded()) {
        p.drawPixmap(rect(), ShowsHot() ? m_b : m_a);
        return;
    }
    p.fillRect(rect(), ShowsHot() ? QColor(0xff, 0xf1, 0xc8) : QColor(0xf5, 0xf5, 0xf5));
    p.setPen(QColor(0x99, 0x99, 0x99));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.8);
    p.setFont(f);
    p.setPen(QColor(0xa0, 0x20, 0x20));
    p.drawText(rect().adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, m_error);
}

// Clicked is only emitted when the left button is released inside the picture, so moving off the
// picture before releasing cancels the click.
void TNavPicture::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        Q_EMIT Clicked();
}

void TNavPicture::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void TNavPicture::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}
