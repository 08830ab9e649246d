#pragma once
// The icon desktop of the main window: large icons that run their action on a double click,
// can be selected (click, Ctrl-click, rubber band) and moved by dragging, and the pictures
// that switch between the desktop pages.
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QRubberBand;
class TDesktop;

// What the small badge in the corner of an icon picture shows.
enum class TIconKind { Plain, Bill, Report, Sum, Book };

// A square icon picture: a rounded tile of the given colour with the glyph in white and the
// badge of its kind.
QPixmap DrawIconPicture(QChar glyph, const QColor& colour, TIconKind kind, int size);

class TDeskIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr int PictureSize = 48;
    // captionLines: room for one or two lines of caption under the picture.
    TDeskIcon(QAction* action, TDesktop* desk, int captionLines = 2);

    QAction* Action() const { return m_action; }
    QString ActionName() const;
    QString Caption() const;
    bool IsSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    friend class TDesktop;
    QAction* m_action;
    TDesktop* m_desk;
    bool m_selected = false;
    bool m_hover = false;
};

class TDesktop : public QWidget {
    Q_OBJECT
public:
    // A movable desktop lets the operator drag and align its icons; a fixed one (the
    // master-data column) keeps them in a column.
    explicit TDesktop(bool movable, QWidget* parent = nullptr);

    bool Movable() const { return m_movable; }
    // Replaces the icons by one per action (a fixed desktop stacks them in a column).
    void SetIcons(const QList<QAction*>& actions);
    void Clear();
    const QList<TDeskIcon*>& Icons() const { return m_icons; }
    TDeskIcon* IconOf(const QString& actionName) const;

    // Positions (top-left corners) by action name.
    QHash<QString, QPoint> Positions() const;
    void MoveIcon(TDeskIcon* icon, const QPoint& pos);

    QList<TDeskIcon*> SelectedIcons() const;
    // add = false: the icon becomes the only selected one; true: it is added (Ctrl-click
    // toggles instead, see the mouse handling).
    void Select(TDeskIcon* icon, bool add = false);
    void Deselect(TDeskIcon* icon);
    void ClearSelection();
    // The icon alignments refer to: the one clicked last (or the last selected).
    TDeskIcon* FocusIcon() const;

    // Moves every selected icon by delta; no icon goes past the top or left edge.
    void MoveSelected(const QPoint& delta);
    // Every selected icon takes the top (left) of the focused icon.
    void AlignSelectedTop();
    void AlignSelectedLeft();
    // Runs the action of the single selected icon.
    void OpenSelected();

    // The pop-up menu of the current selection (the caller owns it).
    QMenu* CreateContextMenu(QWidget* parent);

Q_SIGNALS:
    void SelectionChanged();
    void IconsMoved();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class TDeskIcon;
    void IconPressed(TDeskIcon* icon, QMouseEvent* e);
    void IconDragged(QMouseEvent* e);
    void IconReleased(QMouseEvent* e);
    void RunIcon(TDeskIcon* icon);
    void ShowContextMenu(const QPoint& globalPos);
    void UpdateExtent();
    void ArrangeColumn();

    bool m_movable;
    QList<TDeskIcon*> m_icons;
    QPointer<TDeskIcon> m_focus;
    // Dragging icons: where the mouse went down and where the selected icons stood then.
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPointer<TDeskIcon> m_pressIcon;
    QHash<TDeskIcon*, QPoint> m_dragStart;
    // Rubber-band selection on the empty desktop.
    QRubberBand* m_band = nullptr;
    QPoint m_bandOrigin;
    bool m_bandAdd = false;
};

// A navigation picture: two images, "A" shown normally and "B" while the mouse is over it or
// while it is the picture of the page on show. A picture that cannot be loaded shows its
// name and the reason.
class TNavPicture : public QWidget {
    Q_OBJECT
public:
    // Loads <directory>/<name>A and <name>B (JPEG files without extension).
    TNavPicture(const QString& directory, const QString& name, const QString& toolTip, QWidget* parent = nullptr);

    QString Name() const { return m_name; }
    bool Loaded() const { return m_error.isEmpty(); }
    // "Z003A: 文件不存在" and the like when an image failed; empty otherwise.
    QString ErrorText() const { return m_error; }
    // The picture of the page on show keeps its B image.
    void SetDown(bool down);
    bool IsDown() const { return m_down; }
    // True while the B image is on show.
    bool ShowsHot() const { return m_down || m_hover; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QString m_name;
    QPixmap m_a;
    QPixmap m_b;
    QString m_error;
    bool m_down = false;
    bool m_hover = false;
};
