/*
 * A QTableView that shows a TDataSet through a TDataSetModel and adds a two-level title header
 * with sort triangles and ranks, a row marker column, a footer of sums or texts, a right-click
 * menu of grid services, and a set of replaceable desktop hooks. Each model column has one
 * TqdColumn, indexed by logical column, that holds the title, width, visibility, read-only flag,
 * footer and sort marker; these are pushed into the header, and the m_pushing flag keeps the
 * header's resize signal from writing them back. The view's current row and the data set's record
 * number follow each other, with m_syncing stopping the echo. Menu actions and title clicks all
 * run through RunGuarded.
 */
#include "QdDBGrid.h"

#include "GridDialogs.h"
#include "core/ErrorDisplay.h"
#include "core/Operator.h"
#include "core/QdControls.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

// ---------------------------------------------------------------- desktop seams

QString QtFileFilter(const QString& filter)
{
    // Turns "description|pattern|description|pattern" into Qt's "description (pattern);;..." form,
    // with semicolons becoming spaces. Example: "Text|*.txt;*.csv" gives "Text (*.txt *.csv)",
    // while "Excel 工作簿(*.xlsx)|*.xlsx" stays "Excel 工作簿(*.xlsx)" because the description already
    // holds '('. A trailing description with no pattern is kept alone.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i < parts.size(); i += 2) {
        QString desc = parts[i];
        desc.replace(u';', u' ');
        if (!desc.contains(u'(') && i + 1 < parts.size())
            desc += QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
        out << desc;
    }
    return out.join(QStringLiteral(";;"));
}

// Save dialog kept in a std::function so another implementation can be assigned; it returns an
// empty string on cancel, which every caller here treats as "stop".
std::function<QString(QWidget*, const QString&, const QString&, const QString&)> GridAskSaveFileName =
    [](QWidget* parent, const QString& filter, const QString& defaultExt, const QString& current) {
        QFileDialog dlg(parent, QStringLiteral("保存"), current, QtFileFilter(filter));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(defaultExt);
        // The export wizard asks about an existing file itself.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    };

// Hands a file to the desktop's default program; false means it could not, and ExportToExcel then
// shows the path instead.
std::function<bool(const QString&)> GridOpenFile = [](const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open "succeeds" even when no program takes the file type; ask first.
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    // A timeout after 5 seconds, a crash, a non-zero exit or an empty answer all count as "no
    // program for this type".
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0 ||
        query.readAllStandardOutput().trimmed().isEmpty())
        return false;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
};

// Default folder for Excel exports: the Documents folder when it exists, else the temp folder.
std::function<QString()> GridExcelFolder = [] {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && QDir(docs).exists())
        return docs;
    return QDir::tempPath();
};

// ---------------------------------------------------------------- header, row indicator, footer, delegate

namespace {
// Room kept at the right of a title for the sort triangle; DefaultWidth and
// sectionSizeFromContents add it so a marker never covers the text.
constexpr int kMarkerWidth = 14;

// A '|' splits a title into an upper group title and the column's own title, e.g. "金额|本月" gives
// upper "金额" and lower "本月".
bool HasUpperTitle(const QString& title) { return title.contains(u'|'); }

class TqdGridHeader : public QHeaderView {
public:
    explicit TqdGridHeader(TqdDBGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        // The header grows to two rows as soon as TitleLevels reports an upper title on any
        // visible column.
        s.setHeight(m_grid->TitleLevels() * LevelHeight());
        return s;
    }

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        const TqdColumn* c = m_grid->ColumnOfLogical(logical);
        // Only the lower part after the last '|' sets the width; 8 pixels of padding plus the
        // marker room are added.
        const QString t = c ? c->Title().section(u'|', -1) : QString();
        return QSize(fontMetrics().horizontalAdvance(t) + 8 + kMarkerWidth, m_grid->TitleLevels() * LevelHeight());
    }

    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        const TqdColumn* c = m_grid->ColumnOfLogical(logical);
        // Without a TqdColumn for the section the model's own header text is drawn.
        const QString title = c ? c->Title() : model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
        const TSortMarker mk = c ? c->SortMarker() : TSortMarker::None;
        // The rank digit is drawn only when more than one column sorts; a single sort shows just
        // the triangle.
        const int rank = c && m_grid->SortCount() > 1 ? m_grid->SortRank(c->FieldName()) : 0;
        const qsizetype bar = title.indexOf(u'|');
        // In a two-level header, a title without '|' keeps the full height instead of being split.
        if (m_grid->TitleLevels() > 1 && bar >= 0) {
            const QString upper = title.left(bar);
            const int half = rect.height() / 2;
            const QRect group = GroupRect(logical, upper, rect);
            // Every member paints the whole shared cell; the paint clip keeps the pieces in place.
            DrawCell(p, QRect(group.left(), rect.top(), group.width(), half), upper, TSortMarker::None, 0);
            DrawCell(p, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), title.mid(bar + 1), mk, rank);
        } else {
            DrawCell(p, rect, title, mk, rank);
        }
    }

private:
    // Height of one title row: font height plus 8 pixels.
    int LevelHeight() const { return fontMetrics().height() + 8; }

    QString UpperOf(int logical) const
    {
        const TqdColumn* c = m_grid->ColumnOfLogical(logical);
        if (!c || !HasUpperTitle(c->Title()))
            return QString();
        return c->Title().section(u'|', 0, 0);
    }

    // Neighbours in display order that share the upper title form one cell.
    QRect GroupRect(int logical, const QString& upper, const QRect& rect) const
    {
        int left = rect.left(), right = rect.right();
        const int v = visualIndex(logical);
        for (int i = v - 1; i >= 0; --i) {
            const int l = logicalIndex(i);
            if (isSectionHidden(l))
                continue;
            // The HasUpperTitle check matters when the upper part is empty, e.g. "|x": a neighbour
            // without any '|' also yields an empty UpperOf and would otherwise join the group.
            // Hidden sections are passed over, so a group spans across them.
            if (UpperOf(l) != upper || !HasUpperTitle(m_grid->ColumnOfLogical(l)->Title()))
                break;
            // Each matching neighbour to the left moves the cell's left edge to that neighbour's
            // viewport position.
            left = sectionViewportPosition(l);
        }
        for (int i = v + 1; i < count(); ++i) {
            const int l = logicalIndex(i);
            if (isSectionHidden(l))
                continue;
            if (UpperOf(l) != upper || !HasUpperTitle(m_grid->ColumnOfLogical(l)->Title()))
                break;
            // Each matching neighbour to the right pushes the right edge to that section's last
            // pixel.
            right = sectionViewportPosition(l) + sectionSize(l) - 1;
        }
        return QRect(QPoint(left, rect.top()), QPoint(right, rect.bottom()));
    }

    void DrawCell(QPainter* p, const QRect& r, const QString& text, TSortMarker mk, int rank) const
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.text.clear();
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = QStyleOptionHeader::None;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        // Text room shrinks by 14 pixels for a triangle and 6 more when a rank digit follows it.
        const int markW = mk == TSortMarker::None ? 0 : kMarkerWidth + (rank > 0 ? 6 : 0);
        const QRect tr = r.adjusted(3, 0, -3 - markW, 0);
        p->setPen(palette().color(QPalette::ButtonText));
        p->drawText(tr, Qt::AlignCenter | Qt::TextSingleLine, fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, tr.width())));
        if (mk == TSortMarker::None)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The triangle's centre sits 8 pixels from the right edge, moved 6 further left when the
        // rank digit needs the space after it.
        const int cx = r.right() - 8 - (rank > 0 ? 6 : 0);
        const int cy = r.center().y();
        QPolygon tri;
        // Down points the apex downward, Up points it upward; SyncSortMarkers gives ascending
        // fields Down and DESC fields Up.
        if (mk == TSortMarker::Down)
            tri << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        else
            tri << QPoint(cx - 4, cy + 3) << QPoint(cx + 4, cy + 3) << QPoint(cx, cy - 2);
        p->setPen(Qt::NoPen);
        p->setBrush(palette().color(QPalette::ButtonText));
        p->drawPolygon(tri);
        if (rank > 0) {
            QFont f = p->font();
            // The rank is drawn at 75% size, never below 5 points; with a pixel-sized font
            // pointSizeF is -1, so the max gives 5.
            f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.75));
            p->setFont(f);
            p->setPen(palette().color(QPalette::ButtonText));
            p->drawText(QRect(cx + 4, r.top(), 10, r.height()), Qt::AlignLeft | Qt::AlignVCenter, QString::number(rank));
        }
        p->restore();
    }

    TqdDBGrid* m_grid;
};

// The narrow column on the left marking the current row.
class TqdRowIndicator : public QHeaderView {
public:
    explicit TqdRowIndicator(TqdDBGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid) {}
    // The marker column is a fixed 14 pixels wide.
    QSize sizeHint() const override { return QSize(14, QHeaderView::sizeHint().height()); }

protected:
    // Every row takes RowHeight, matching the default section size set in the constructor.
    QSize sectionSizeFromContents(int) const override { return QSize(14, m_grid->RowHeight()); }
    void paintSection(QPainter* p, const QRect& rect, int logical) const override
    {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.text.clear();
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        // Only the view's current row gets the triangle; ViewCurrentChanged and
        // SyncCurrentFromDataSet repaint this header when the row changes.
        if (logical != m_grid->currentIndex().row())
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QPoint c = rect.center();
        QPolygon tri;
        tri << QPoint(c.x() - 2, c.y() - 4) << QPoint(c.x() - 2, c.y() + 4) << QPoint(c.x() + 3, c.y());
        p->setPen(Qt::NoPen);
        p->setBrush(palette().color(QPalette::ButtonText));
        p->drawPolygon(tri);
        p->restore();
    }

private:
    TqdDBGrid* m_grid;
};

class TqdGridDelegate : public QStyledItemDelegate {
public:
    explicit TqdGridDelegate(TqdDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Integer fields get etInteger, other numeric fields etNumber, and all other fields keep
        // the editor's default type.
        auto* e = new TqdEdit(parent);
        e->TabOnEnter = false;
        e->setFrame(false);
        const TqdColumn* c = m_grid->ColumnOfLogical(index.column());
        const TField* f = c ? c->Field() : nullptr;
        if (f && f->Kind() == TFieldKind::Integer)
            e->EditType = TEditType::etInteger;
        else if (f && f->IsNumeric())
            e->EditType = TEditType::etNumber;
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* e = static_cast<TqdEdit*>(editor);
        const QVariant v = index.data(Qt::EditRole);
        QString text;
        if (v.isNull() || !v.isValid())
            text.clear();
        else if (v.typeId() == QMetaType::Double)
            text = QString::number(v.toDouble(), 'g', 15);
        else if (v.typeId() == QMetaType::QDate)
            text = DateToText(v.toDate());
        else if (v.typeId() == QMetaType::QDateTime)
            text = DateTimeToText(v.toDateTime());
        else if (v.typeId() == QMetaType::Bool)
            text = v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        else
            text = v.toString();
        e->setText(text);
        e->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The editor's text goes to the model unchanged; turning it into the field's type is left
        // to the model's setData.
        model->setData(index, static_cast<TqdEdit*>(editor)->text(), Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        // The row colour comes from OnRowStyle; a valid colour from OnCellColor then overrides the
        // background of that one cell. Invalid colours leave the style's defaults.
        QStyledItemDelegate::initStyleOption(o, index);
        TqdDBGrid::TRowStyle st;
        if (m_grid->OnRowStyle)
            m_grid->OnRowStyle(index.row(), st);
        QColor bg = st.Background;
        if (m_grid->OnCellColor)
            if (const TqdColumn* c = m_grid->ColumnOfLogical(index.column())) {
                const QColor cc = m_grid->OnCellColor(index.row(), *c);
                if (cc.isValid())
                    bg = cc;
            }
        if (bg.isValid())
            o->backgroundBrush = bg;
        if (st.Text.isValid())
            o->palette.setColor(QPalette::Text, st.Text);
        if (st.Bold)
            o->font.setBold(true);
    }

private:
    TqdDBGrid* m_grid;
};
} // namespace

// The strip under the rows that shows each column's footer, kept aligned with the header's
// sections.
class TqdGridFooter : public QWidget {
public:
    explicit TqdGridFooter(TqdDBGrid* grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("qdGridFooter")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QColor line = palette().color(QPalette::Mid);
        p.setPen(line);
        p.drawLine(0, 0, width(), 0);
        QHeaderView* h = m_grid->horizontalHeader();
        const QWidget* vp = m_grid->viewport();
        // The footer starts at the row marker column's left edge (see updateGeometries), so ox is
        // that column's width and a divider is drawn just left of the cells.
        const int ox = vp->x() - x();
        if (ox > 0)
            p.drawLine(ox - 1, 0, ox - 1, height());
        // Clipping to the viewport keeps cells scrolled partly off the left from painting over the
        // marker column's area.
        p.setClipRect(QRect(ox, 0, vp->width(), height()));
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (h->isSectionHidden(l))
                continue;
            // sectionViewportPosition already subtracts the horizontal scroll, which is why the
            // constructor repaints the footer on each scroll bar change.
            const int x0 = ox + h->sectionViewportPosition(l);
            const int w = h->sectionSize(l);
            // Sections lying wholly outside the visible width are skipped.
            if (x0 + w < ox || x0 > ox + vp->width())
                continue;
            const QRect cell(x0, 1, w, height() - 1);
            p.setPen(line);
            p.drawLine(cell.right(), 1, cell.right(), height());
            const TqdColumn* c = m_grid->ColumnOfLogical(l);
            if (!c || c->FooterKind() == TFooterKind::None)
                continue;
            const TField* f = c->Field();
            // Sums are always right-aligned; text footers follow the field's alignment, and left
            // when no field exists.
            const bool right = c->FooterKind() == TFooterKind::Sum || (f && f->AlignsRight());
            const QRect tr = cell.adjusted(3, 0, -4, 0);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(tr, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(c->FooterDisplay(), Qt::ElideRight, std::max(0, tr.width())));
        }
    }

private:
    TqdDBGrid* m_grid;
};

// ---------------------------------------------------------------- columns

TField* TqdColumn::Field() const
{
    // The field is looked up by name on each call, so it is null without a data set or when the
    // data set lacks that field.
    TDataSet* ds = m_grid->DataSet();
    return ds ? ds->FindField(m_fieldName) : nullptr;
}

// The column's display position, which can differ from its logical model column once sections are
// moved.
int TqdColumn::Index() const { return m_grid->horizontalHeader()->visualIndex(m_logical); }

void TqdColumn::SetIndex(int position)
{
    QHeaderView* h = m_grid->horizontalHeader();
    // Out-of-range positions are pulled in, e.g. SetIndex(99) on a 5-column grid moves the column
    // to position 4.
    const int to = std::clamp(position, 0, m_grid->ColumnCount() - 1);
    const int from = h->visualIndex(m_logical);
    if (from >= 0 && from != to)
        h->moveSection(from, to);
}

void TqdColumn::SetTitle(const QString& title)
{
    m_title = title;
    m_grid->ColumnChanged();
}

void TqdColumn::SetVisible(bool on)
{
    m_visible = on;
    // While m_pushing is set, the header's resize signal leaves m_width alone, so the stored width
    // stays the source.
    m_grid->m_pushing = true;
    m_grid->horizontalHeader()->setSectionHidden(m_logical, !on);
    if (on)
        m_grid->horizontalHeader()->resizeSection(m_logical, m_width);
    m_grid->m_pushing = false;
    m_grid->ColumnChanged();
}

void TqdColumn::SetWidth(int pixels)
{
    // Negative widths become 0.
    m_width = std::max(0, pixels);
    // A hidden column only stores the width; SetVisible applies it when the column is shown again.
    if (m_visible) {
        m_grid->m_pushing = true;
        m_grid->horizontalHeader()->resizeSection(m_logical, m_width);
        m_grid->m_pushing = false;
    }
}

void TqdColumn::SetReadOnly(bool on) { m_readOnly = on; }

bool TqdColumn::TitleButton() const
{
    const TField* f = Field();
    // Title clicks sort only on a real, non-calculated field; TitleClick checks this first.
    return f && !f->Calculated;
}

void TqdColumn::SetFooterSum()
{
    m_footer = TFooterKind::Sum;
    // updateGeometries then makes room for the footer row, since HasFooter now reports true.
    // RecalcFooters does nothing while footers are inactive.
    m_grid->RecalcFooters();
    m_grid->updateGeometries();
}

void TqdColumn::SetFooterText(const QString& text)
{
    m_footer = TFooterKind::Text;
    m_footerText = text;
    // Text footers reset the stored sum, so FooterSum returns 0 for them.
    m_footerValue = 0;
    m_grid->m_footer->update();
    m_grid->updateGeometries();
}

void TqdColumn::ClearFooter()
{
    m_footer = TFooterKind::None;
    m_footerText.clear();
    m_footerValue = 0;
    m_grid->m_footer->update();
    m_grid->updateGeometries();
}

QString TqdColumn::FooterDisplay() const
{
    switch (m_footer) {
    case TFooterKind::Sum: {
        const TField* f = Field();
        // Sums use the field's own display format; without a field, 15 significant digits.
        return f ? f->FormatValue(m_footerValue) : QString::number(m_footerValue, 'g', 15);
    }
    case TFooterKind::Text:
        return m_footerText;
    case TFooterKind::None:
        break;
    }
    return QString();
}

// ---------------------------------------------------------------- grid

TqdDBGrid::TqdDBGrid(QWidget* parent) : QTableView(parent), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("qdDBGrid"));
    // updateGeometries returns early while m_footer is null, so the footer is created before the
    // header and scroll setup can reach it.
    m_footer = new TqdGridFooter(this);
    m_footer->hide();
    auto* header = new TqdGridHeader(this);
    setHorizontalHeader(header);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(8);
    header->setStretchLastSection(false);
    auto* rows = new TqdRowIndicator(this);
    setVerticalHeader(rows);
    rows->setMinimumSectionSize(8);
    // Row height follows the font; changeEvent sets it again on font or style changes.
    rows->setDefaultSectionSize(RowHeight());
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setSectionsClickable(false);
    setItemDelegate(new TqdGridDelegate(this));

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // By pixel both ways: the footer takes room from the viewport, and the ranges are then
    // recomputed here (see updateGeometries).
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    // Editing stays off until SetReadOnly(false) installs edit triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // A user drag stores the new width in the column. Sizes of 0, as a hidden section reports, and
    // changes made while m_pushing is set are ignored, so hiding keeps the last real width.
    connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_pushing && size > 0)
            if (TqdColumn* c = ColumnOfLogical(logical))
                c->m_width = size;
        m_footer->update();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this] {
        horizontalHeader()->viewport()->update();
        m_footer->update();
    });
    // A title click goes to TitleClick through RunGuarded, like every menu action.
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { RunGuarded([&] { TitleClick(ColumnOfLogical(logical)); }); });

    // Builds a QAction whose trigger calls the given member function inside RunGuarded.
    auto action = [this](const QString& text, void (TqdDBGrid::*fn)()) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, [this, fn] { RunGuarded([&] { (this->*fn)(); }); });
        return a;
    };
    ActionSort = action(QStringLiteral("排序"), &TqdDBGrid::SortDialog);
    ActionColVisible = action(QStringLiteral("列选择"), &TqdDBGrid::ColumnDialog);
    ActionTableStyleSave = action(QStringLiteral("保存表格样式"), &TqdDBGrid::SaveLayout);
    ActionExport = action(QStringLiteral("导出"), &TqdDBGrid::ExportDialog);
    ActionExport2Excel = action(QStringLiteral("导出到Excel文档"), &TqdDBGrid::ExportToExcel);
    ActionExport2Html = action(QStringLiteral("导出到Html网页文件"), &TqdDBGrid::ExportToHtml);
    ActionFilter = action(QStringLiteral("筛选…"), &TqdDBGrid::FilterDialog);
    ActionClearFilter = action(QStringLiteral("清除筛选"), &TqdDBGrid::ClearFilter);
    ActionBatchUpdate = action(QStringLiteral("批量修改…"), &TqdDBGrid::BatchUpdateDialog);
    m_menu->addAction(ActionSort);
    m_menu->addAction(ActionFilter);
    m_menu->addAction(ActionClearFilter);
    m_menu->addAction(ActionBatchUpdate);
    m_menu->addSeparator();
    m_menu->addAction(ActionColVisible);
    m_menu->addAction(ActionTableStyleSave);
    m_menu->addSeparator();
    m_menu->addAction(ActionExport2Excel);
    m_menu->addAction(ActionExport2Html);

    // Offered only where they can act: clearing needs a filter, the batch update a BatchProc.
    connect(m_menu, &QMenu::aboutToShow, this, &TqdDBGrid::UpdateMenu);
    // Called once here so visibility and enabled state are right before the first popup.
    UpdateMenu();

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from the viewport to screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) { m_menu->popup(viewport()->mapToGlobal(pos)); });
}

TqdDBGrid::~TqdDBGrid()
{
    for (const auto& c : m_dsConnections)
        disconnect(c);
}

TDataSet* TqdDBGrid::DataSet() const { return m_ds.data(); }

void TqdDBGrid::SetDataSet(TDataSet* ds)
{
    for (const auto& c : m_dsConnections)
        disconnect(c);
    m_dsConnections.clear();
    // The old selection model and model are deleted only after setModel has switched the view to
    // the new ones, since the view uses them until then.
    QItemSelectionModel* oldSelection = selectionModel();
    TDataSetModel* oldModel = m_model;
    m_ds = ds;
    m_model = ds ? new TDataSetModel(ds, this) : nullptr;
    // The grid's read-only setting carries over to each new model.
    if (m_model)
        m_model->ReadOnly = m_readOnly;
    // Columns and sort order are cleared before setModel, so header signals raised during the
    // switch find no stale TqdColumn through ColumnOfLogical.
    m_columns.clear();
    m_sortOrder.clear();
    setModel(m_model);
    delete oldSelection;
    delete oldModel;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &TqdDBGrid::ModelWasReset);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &TqdDBGrid::RecalcFooters);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &TqdDBGrid::RecalcFooters);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TqdDBGrid::RecalcFooters);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& cur) { ViewCurrentChanged(cur); });
        // Only the data set connection is stored; the model connections end with the model when it
        // is deleted on the next switch.
        m_dsConnections << connect(ds, &TDataSet::CurrentChanged, this, &TqdDBGrid::DataSetCurrentChanged);
    }
    // With a layout id and a database the saved layout is applied (LoadLayout builds default
    // columns first); otherwise default columns in model order.
    if (m_model && m_layoutId > 0 && HasDatabase())
        LoadLayout(m_layoutId);
    else
        BuildColumns(false);
    SyncSortMarkers();
    SyncCurrentFromDataSet();
}

// Field names in logical column order; BuildColumns and ModelWasReset compare and index by this
// list.
QStringList TqdDBGrid::ModelFieldNames() const
{
    QStringList names;
    if (m_model)
        for (int l = 0; l < m_model->columnCount(); ++l)
            if (const TField* f = m_model->FieldOfColumn(l))
                names << f->FieldName();
    return names;
}

int TqdDBGrid::RowHeight() const { return fontMetrics().height() + 6; }

int TqdDBGrid::DefaultWidth(const TField* f) const
{
    const QFontMetrics fm = fontMetrics();
    // Width fits whichever is wider, the field's digits or its title. Example: DisplayWidth 10 and
    // a '0' of 7 pixels give 76; the title "金额|本月" is measured on "本月" plus 12 and the marker
    // room.
    const int byField = f->DisplayWidth * fm.horizontalAdvance(QLatin1Char('0')) + 6;
    const int byTitle = fm.horizontalAdvance(f->DisplayLabel.section(u'|', -1)) + 12 + kMarkerWidth;
    return std::max(byField, byTitle);
}

void TqdDBGrid::BuildColumns(bool keepLayout)
{
    struct TKept {
        int Pos;
        bool Visible;
        int Width;
        QString Title;
        bool ReadOnly;
        TFooterKind Footer;
        QString FooterText;
    };
    // Settings of the current columns, keyed by lower-case field name so a change of letter case
    // still finds them.
    QHash<QString, TKept> kept;
    for (int pos = 0; pos < ColumnCount(); ++pos) {
        const TqdColumn* c = Column(pos);
        if (c)
            kept.insert(c->FieldName().toLower(), {pos, c->m_visible, c->m_width, c->m_title, c->m_readOnly, c->m_footer, c->m_footerText});
    }
    m_columns.clear();
    const QStringList names = ModelFieldNames();
    QVector<QPair<int, int>> order; // sort key, logical
    for (int l = 0; l < names.size(); ++l) {
        const TField* f = m_model->FieldOfColumn(l);
        auto c = std::unique_ptr<TqdColumn>(new TqdColumn(this, l, names[l]));
        c->m_title = f->DisplayLabel;
        c->m_width = DefaultWidth(f);
        // Fields not seen before get keys above any kept position, so they land after the kept
        // columns in model order. Example: kept A at 0 and B at 1, new field C at logical 2 gets
        // key 100002 and goes last.
        int key = 100000 + l;
        const auto it = kept.constFind(names[l].toLower());
        if (it != kept.constEnd()) {
            // Read-only flags and footers always survive a rebuild; visibility, width, title and
            // position survive only when keepLayout is true.
            c->m_readOnly = it->ReadOnly;
            c->m_footer = it->Footer;
            c->m_footerText = it->FooterText;
            if (keepLayout) {
                c->m_visible = it->Visible;
                c->m_width = it->Width;
                c->m_title = it->Title;
                key = it->Pos;
            }
        }
        // Without keepLayout the key is the logical index, which returns the header to model
        // order.
        order.append({keepLayout ? key : l, l});
        m_columns.push_back(std::move(c));
    }
    // stable_sort keeps model order among equal keys.
    std::stable_sort(order.begin(), order.end());
    QVector<int> logicalOrder;
    for (const auto& o : order)
        logicalOrder << o.second;
    m_pushing = true;
    QHeaderView* h = horizontalHeader();
    // Each logical column is moved into place in turn; sections already placed at lower positions
    // are not disturbed, since each move goes from a position at or after pos. Example: order
    // [2,0,1] needs one move, section 2 from position 2 to 0.
    for (int pos = 0; pos < logicalOrder.size(); ++pos) {
        const int from = h->visualIndex(logicalOrder[pos]);
        if (from >= 0 && from != pos)
            h->moveSection(from, pos);
    }
    m_pushing = false;
    // Visibility and widths of the new column objects reach the header here.
    PushHeaderState();
    RecalcFooters();
    Q_EMIT ColumnsRebuilt();
}

void TqdDBGrid::PushHeaderState()
{
    m_pushing = true;
    QHeaderView* h = horizontalHeader();
    for (const auto& c : m_columns) {
        h->setSectionHidden(c->m_logical, !c->m_visible);
        if (c->m_visible)
            h->resizeSection(c->m_logical, c->m_width);
    }
    m_pushing = false;
    ColumnChanged();
}

void TqdDBGrid::ColumnChanged()
{
    // updateGeometry makes the header ask for its size hint again, so its height follows
    // TitleLevels when a title gains or loses a '|'.
    horizontalHeader()->updateGeometry();
    horizontalHeader()->viewport()->update();
    updateGeometries();
    m_footer->update();
}

void TqdDBGrid::RebuildColumns() { BuildColumns(false); }

// After a model reset the columns are rebuilt, keeping their layout, only when the field list
// changed; otherwise the column objects stay as they are.
void TqdDBGrid::ModelWasReset()
{
    QStringList mine;
    for (const auto& c : m_columns)
        mine << c->FieldName();
    if (mine != ModelFieldNames())
        BuildColumns(true);
    SyncSortMarkers();
    RecalcFooters();
    SyncCurrentFromDataSet();
}

// States in display order, which is the form ApplyGridLayout reads and SaveGridLayout stores.
QVector<TGridColumnState> TqdDBGrid::ColumnStates() const
{
    QVector<TGridColumnState> out;
    for (int pos = 0; pos < ColumnCount(); ++pos)
        if (const TqdColumn* c = Column(pos))
            out.append({c->FieldName(), c->m_visible, c->m_width});
    return out;
}

bool TqdDBGrid::ApplyLayoutText(const QString& text)
{
    QVector<TGridColumnState> states = ColumnStates();
    const bool ok = ApplyGridLayout(states, text); // on failure: what was applied stays
    m_pushing = true;
    // Each state's place in the list becomes the column's display position; names with no column
    // are skipped.
    for (int pos = 0; pos < states.size(); ++pos) {
        TqdColumn* c = FindColumn(states[pos].FieldName);
        if (!c)
            continue;
        c->m_visible = states[pos].Visible;
        c->m_width = states[pos].Width;
        QHeaderView* h = horizontalHeader();
        const int from = h->visualIndex(c->m_logical);
        if (from != pos)
            h->moveSection(from, pos);
    }
    m_pushing = false;
    PushHeaderState();
    return ok;
}

// Without a model the id is only stored; SetDataSet loads the layout when a data set arrives.
void TqdDBGrid::SetLayoutId(int gridId)
{
    m_layoutId = gridId;
    if (m_model)
        LoadLayout(gridId);
}

void TqdDBGrid::LoadLayout(int gridId)
{
    // The layout text is applied to default columns in model order, so nothing from an earlier
    // layout mixes in; empty text leaves the defaults.
    BuildColumns(false);
    if (!m_model || !HasDatabase())
        return;
    const QString text = LoadGridLayout(gridId);
    if (!text.isEmpty())
        ApplyLayoutText(text);
}

// With no layout id, the grid's Tag serves as the key.
void TqdDBGrid::SaveLayout() { SaveGridLayout(m_layoutId > 0 ? m_layoutId : Tag, ColumnStates()); }

// Display position to column: the header maps the position to a logical index, which indexes
// m_columns.
TqdColumn* TqdDBGrid::Column(int position) const
{
    if (position < 0 || position >= ColumnCount())
        return nullptr;
    return ColumnOfLogical(horizontalHeader()->logicalIndex(position));
}

TqdColumn* TqdDBGrid::ColumnOfLogical(int logical) const
{
    return logical >= 0 && logical < ColumnCount() ? m_columns[size_t(logical)].get() : nullptr;
}

// Case-insensitive; the first matching column wins.
TqdColumn* TqdDBGrid::FindColumn(const QString& fieldName) const
{
    for (const auto& c : m_columns)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

TqdColumn* TqdDBGrid::CurrentColumn() const { return ColumnOfLogical(currentIndex().column()); }

void TqdDBGrid::SetCurrentColumn(const QString& fieldName)
{
    const TqdColumn* c = FindColumn(fieldName);
    if (!c || !m_model)
        return;
    // Without a current cell, the data set's record number picks the row, if the data set is
    // active.
    const int row = currentIndex().isValid() ? currentIndex().row() : (m_ds && m_ds->Active() ? m_ds->RecNo() : -1);
    if (row < 0)
        return;
    // NoUpdate moves the current cell to the column without changing the selection.
    selectionModel()->setCurrentIndex(m_model->index(row, c->m_logical), QItemSelectionModel::NoUpdate);
}

void TqdDBGrid::SetFooterSum(const QString& fieldName)
{
    if (TqdColumn* c = FindColumn(fieldName))
        c->SetFooterSum();
}

void TqdDBGrid::SetFooterText(const QString& fieldName, const QString& text)
{
    if (TqdColumn* c = FindColumn(fieldName))
        c->SetFooterText(text);
}

void TqdDBGrid::SetColumnReadOnly(const QString& fieldName, bool on)
{
    if (TqdColumn* c = FindColumn(fieldName))
        c->SetReadOnly(on);
}

// While inactive, RecalcFooters returns at once and the sums keep their last values; turning
// footers on recomputes once.
void TqdDBGrid::SetFootersActive(bool on)
{
    m_footersActive = on;
    if (on)
        RecalcFooters();
}

double TqdDBGrid::FooterSum(const QString& fieldName) const
{
    const TqdColumn* c = FindColumn(fieldName);
    return c ? c->m_footerValue : 0;
}

void TqdDBGrid::RecalcFooters()
{
    if (!m_footersActive)
        return;
    bool changed = false;
    for (const auto& c : m_columns) {
        if (c->m_footer != TFooterKind::Sum)
            continue;
        // Sums every record of the data set, skipping nulls; values become doubles, so 3, null and
        // 4.5 give 7.5. An inactive data set or a missing field gives 0.
        double sum = 0;
        const TField* f = c->Field();
        if (f && m_ds && m_ds->Active())
            for (int r = 0; r < m_ds->RecordCount(); ++r) {
                const QVariant v = m_ds->ValueAt(r, f->Index());
                if (!v.isNull())
                    sum += v.toDouble();
            }
        if (sum != c->m_footerValue) {
            c->m_footerValue = sum;
            changed = true;
        }
    }
    m_footer->update();
    // FooterChanged fires only when some sum differs; the footer is repainted either way.
    if (changed)
        Q_EMIT FooterChanged();
}

bool TqdDBGrid::HasFooter() const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [](const auto& c) { return c->m_footer != TFooterKind::None; });
}

int TqdDBGrid::FooterHeight() const { return fontMetrics().height() + 8; }

// Two title rows as soon as any visible column has a '|' in its title; hidden ones don't count.
int TqdDBGrid::TitleLevels() const
{
    for (const auto& c : m_columns)
        if (c->m_visible && HasUpperTitle(c->m_title))
            return 2;
    return 1;
}

// 1-based place in the sort order; 0 means the field does not sort.
int TqdDBGrid::SortRank(const QString& fieldName) const
{
    for (int i = 0; i < m_sortOrder.size(); ++i)
        if (m_sortOrder[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// ---------------------------------------------------------------- footer placement

void TqdDBGrid::updateGeometries()
{
    // setViewportMargins and the scroll bar changes below can call back into updateGeometries, so
    // m_inGeometry stops that re-entry.
    if (m_inGeometry || !m_footer)
        return;
    m_inGeometry = true;
    QTableView::updateGeometries(); // lays out without a bottom margin
    const int footH = HasFooter() ? FooterHeight() : 0;
    if (footH > 0) {
        // The footer takes the bottom of the viewport's room, above the horizontal scroll bar.
        // Showing or hiding a scroll bar changes the viewport once more, hence the rounds.
        QRect placed;
        // Up to three rounds, stopping once the viewport's geometry no longer changes between
        // rounds.
        for (int round = 0; round < 3 && viewport()->geometry() != placed; ++round) {
            QMargins m = viewportMargins();
            m.setBottom(footH);
            setViewportMargins(m);
            placed = viewport()->geometry();
            // The base layout stores the row marker width in the left margin and the header height
            // in the top margin; a hidden header counts as 0.
            const int vw = verticalHeader()->isHidden() ? 0 : m.left();
            const int hh = horizontalHeader()->isHidden() ? 0 : m.top();
            verticalHeader()->setGeometry(placed.left() - vw, placed.top(), vw, placed.height());
            horizontalHeader()->setGeometry(placed.left(), placed.top() - hh, placed.width(), hh);
            QScrollBar* v = verticalScrollBar();
            v->setPageStep(placed.height());
            // Ranges in pixels, matching the ScrollPerPixel modes set in the constructor, and
            // computed from the viewport that already lost the footer's height.
            v->setRange(0, std::max(0, verticalHeader()->length() - placed.height()));
            QScrollBar* h = horizontalScrollBar();
            h->setPageStep(placed.width());
            h->setRange(0, std::max(0, horizontalHeader()->length() - placed.width()));
            // The footer spans the marker column plus the viewport, directly under the last
            // visible row.
            m_footer->setGeometry(placed.left() - vw, placed.bottom() + 1, vw + placed.width(), footH);
        }
        m_footer->show();
        m_footer->raise();
    }
    m_footer->setVisible(footH > 0);
    m_footer->update();
    m_inGeometry = false;
}

void TqdDBGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // Keeps the row height in step with the new font or style.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(RowHeight());
}

// ---------------------------------------------------------------- cursor

void TqdDBGrid::ViewCurrentChanged(const QModelIndex& current)
{
    // The marker column repaints so its triangle follows the current row.
    verticalHeader()->viewport()->update();
    // The data set moves only when the view's row differs from its record number; m_syncing stops
    // the data set's CurrentChanged from calling SyncCurrentFromDataSet back here.
    if (m_syncing || !m_ds || !m_ds->Active() || !current.isValid() || current.row() == m_ds->RecNo())
        return;
    m_syncing = true;
    try {
        m_ds->SetRecNo(current.row());
    } catch (...) {
        m_syncing = false;
        throw;
    }
    m_syncing = false;
}

void TqdDBGrid::DataSetCurrentChanged(int)
{
    // Ignored while the grid itself moves the record.
    if (!m_syncing)
        SyncCurrentFromDataSet();
}

void TqdDBGrid::SyncCurrentFromDataSet()
{
    if (!m_model || !m_ds || !m_ds->Active())
        return;
    const int row = m_ds->RecNo();
    // Record numbers outside the model's rows leave the view as it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Without a current cell, the first visible column in display order is used, else column 0.
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    if (col < 0 || horizontalHeader()->isSectionHidden(col))
        for (int v = 0; v < horizontalHeader()->count() && col < 0; ++v)
            if (!horizontalHeader()->isSectionHidden(horizontalHeader()->logicalIndex(v)))
                col = horizontalHeader()->logicalIndex(v);
    if (col < 0)
        col = 0;
    const QModelIndex idx = m_model->index(row, col);
    if (idx == currentIndex())
        return;
    m_syncing = true;
    // The whole row is selected; m_syncing keeps ViewCurrentChanged from writing the row back to
    // the data set.
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
    m_syncing = false;
    verticalHeader()->viewport()->update();
}

// ---------------------------------------------------------------- sorting and filtering

void TqdDBGrid::TitleClick(TqdColumn* column)
{
    if (!column || !column->TitleButton() || !m_ds)
        return;
    // A new sort column is appended, so ranks follow click order; a column whose marker returns to
    // None leaves the order. Example: clicking A then B ranks A 1 and B 2; clearing A makes B rank
    // 1.
    column->m_marker = NextSortMarker(column->m_marker);
    const int rank = SortRank(column->FieldName());
    if (column->m_marker == TSortMarker::None) {
        if (rank > 0)
            m_sortOrder.removeAt(rank - 1);
    }
    else if (rank == 0)
        m_sortOrder << column->FieldName();
    ApplySort();
}

QString TqdDBGrid::MarkerSortText() const
{
    // Builds sort text from m_sortOrder in rank order with each column's marker; names with no
    // column are skipped.
    QVector<TSortMark> marks;
    for (const QString& name : m_sortOrder)
        if (const TqdColumn* c = FindColumn(name))
            marks.append({c->FieldName(), c->m_marker});
    return SortTextOfMarks(marks);
}

void TqdDBGrid::ApplySort()
{
    // m_ds is not checked here; TitleClick checks it before calling.
    m_ds->SetSort(MarkerSortText());
    horizontalHeader()->viewport()->update();
}

void TqdDBGrid::SyncSortMarkers()
{
    for (const auto& c : m_columns)
        c->m_marker = TSortMarker::None;
    m_sortOrder.clear();
    if (m_ds)
        for (const QString& part : m_ds->Sort().split(u',', Qt::SkipEmptyParts)) {
            QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            bool desc = false;
            // A trailing ASC or DESC counts only when other words precede it, so a lone word is
            // always taken as the field name.
            if (words.size() > 1 && (words.last().toUpper() == u"DESC" || words.last().toUpper() == u"ASC")) {
                desc = words.last().toUpper() == u"DESC";
                words.removeLast();
            }
            QString name = words.join(u' ');
            if (name.startsWith(u'[') && name.endsWith(u']'))
                name = name.mid(1, name.size() - 2);
            TqdColumn* c = FindColumn(name);
            // Unknown fields and repeats of a field already ranked are skipped.
            if (!c || SortRank(c->FieldName()) > 0)
                continue;
            c->m_marker = desc ? TSortMarker::Up : TSortMarker::Down;
            m_sortOrder << c->FieldName();
        }
    horizontalHeader()->viewport()->update();
}

void TqdDBGrid::KeywordFilter(const QString& keyword) { ::KeywordFilter(DataSet(), keyword); }

void TqdDBGrid::ClearFilter()
{
    if (TDataSet* ds = DataSet())
        ClearGridFilter(ds);
}

void TqdDBGrid::UpdateMenu()
{
    ActionClearFilter->setEnabled(GridFiltered(DataSet()));
    // BatchProc is a callable; the batch update shows only when one is set and filtering is
    // offered.
    ActionBatchUpdate->setVisible(bool(BatchProc) && !m_filterHidden);
    ActionFilter->setVisible(!m_filterHidden);
    ActionClearFilter->setVisible(!m_filterHidden);
}

void TqdDBGrid::SetFilterOffered(bool on)
{
    m_filterHidden = !on;
    UpdateMenu();
}

bool TqdDBGrid::CheckData() const { return CheckGridData(m_model != nullptr, m_model ? m_model->DataSet() : nullptr); }

// ---------------------------------------------------------------- services

void TqdDBGrid::SortDialog()
{
    // CheckData decides whether the dialog may open.
    if (!CheckData())
        return;
    TGridSortFrm dlg(DataSet(), this);
    dlg.Execute();
}

void TqdDBGrid::ColumnDialog()
{
    CheckRight(Rights::ChooseColumns);
    TGridColumnsFrm dlg(ColumnItems(), this);
    // Changes apply only when the dialog is accepted.
    if (dlg.Execute())
        ApplyColumnItems(dlg.Items());
}

RColItems TqdDBGrid::ColumnItems() const
{
    RColItems items;
    // Index holds the display position; ApplyColumnItems resolves items by it again.
    for (int pos = 0; pos < ColumnCount(); ++pos)
        if (const TqdColumn* c = Column(pos))
            items.append({pos, c->m_title, c->m_visible});
    return items;
}

void TqdDBGrid::ApplyColumnItems(const RColItems& items)
{
    // Only visibility is applied, and only for columns whose visibility differs, so order in the
    // list never moves columns.
    for (const RColItem& i : items)
        if (TqdColumn* c = Column(i.Index))
            if (c->m_visible != i.Visible)
                c->SetVisible(i.Visible);
}

void TqdDBGrid::FilterDialog()
{
    if (!CheckData())
        return;
    TGridFilterFrm dlg(DataSet(), this);
    dlg.Execute();
}

void TqdDBGrid::BatchUpdateDialog()
{
    if (!CheckBatchUpdate(DataSet(), BatchProc))
        return;
    TBatchUpdateFrm dlg(this);
    dlg.Execute();
}

QList<TField*> TqdDBGrid::BatchFields() const
{
    QList<TField*> out;
    // Fields in display order, each once even if shown by several columns, skipping read-only
    // columns and fields CanBatchUpdate rejects.
    for (int pos = 0; pos < ColumnCount(); ++pos)
        if (const TqdColumn* c = Column(pos))
            if (TField* f = c->Field(); CanBatchUpdate(f) && !c->m_readOnly && !out.contains(f))
                out.append(f);
    return out;
}

void TqdDBGrid::ExportDialog()
{
    CheckRight(Rights::Export);
    if (!CheckData())
        return;
    TGridExportFrm dlg(DataSet(), this);
    dlg.Execute();
}

// Visible columns in display order, each paired with the column's own title rather than the field
// label.
QVector<TExportColumn> TqdDBGrid::VisibleExportColumns() const
{
    QVector<TExportColumn> out;
    for (int pos = 0; pos < ColumnCount(); ++pos) {
        const TqdColumn* c = Column(pos);
        if (c && c->m_visible)
            if (TField* f = c->Field())
                out.append({f, c->m_title});
    }
    return out;
}

namespace {
// Where the operator last saved an export; the next save dialog starts there.
QString& LastExportFolder()
{
    // One folder for the whole process, shared by every grid, empty until the first export.
    static QString folder;
    return folder;
}

QString ExportFolder() { return LastExportFolder().isEmpty() ? GridExcelFolder() : LastExportFolder(); }

void RememberExportFolder(const QString& fileName) { LastExportFolder() = QFileInfo(fileName).absolutePath(); }
} // namespace

void TqdDBGrid::ExportToExcel()
{
    CheckRight(Rights::Export);
    if (!CheckData())
        return;
    // The suggested name carries a yyyyMMdd_HHmmss stamp so successive exports get distinct names.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString suggested = QDir(ExportFolder()).filePath(QStringLiteral("导出_%1.xlsx").arg(stamp));
    const QString path = GridAskSaveFileName(this, QStringLiteral("Excel 工作簿(*.xlsx)|*.xlsx"), QStringLiteral("xlsx"), suggested);
    if (path.isEmpty())
        return;
    // The save dialog leaves the question about an existing file to us, as the wizard does.
    if (QFileInfo::exists(path) && !Prompter().YesNo(QStringLiteral("\r\n该文件已经存在,是否继续执行并覆盖文件?")))
        return;
    WriteXlsxFile(DataSet(), VisibleExportColumns(), path);
    // The path is kept in m_lastExcel, and its folder becomes the start of the next save dialog.
    m_lastExcel = path;
    RememberExportFolder(path);
    // When no program opens the file, the operator is told where it went.
    if (!GridOpenFile(path))
        Prompter().Info(QStringLiteral("\r\n数据已导出到Excel文档:\r\n") + QDir::toNativeSeparators(path) + QStringLiteral("\t"));
}

void TqdDBGrid::ExportToHtml()
{
    CheckRight(Rights::Export);
    if (!CheckData())
        return;
    // The HTML save dialog starts in the last export folder as it is, without ExportFolder's
    // Documents fallback.
    const QString name = GridAskSaveFileName(this, ExportFileFilter(TExportFormat::Html), ExportDefaultExt(TExportFormat::Html),
                                             LastExportFolder());
    if (name.isEmpty())
        return;
    WriteExportFile(DataSet(), VisibleExportColumns(), TExportFormat::Html, name);
    RememberExportFolder(name);
    // The file is opened only if the operator agrees.
    if (AskOpenHtmlExport())
        GridOpenFile(name);
}

// ---------------------------------------------------------------- modes, selection, keys

void TqdDBGrid::SetReadOnly(bool on)
{
    m_readOnly = on;
    if (m_model)
        m_model->ReadOnly = on;
    // Writable grids start editing on double click, the edit key or any typed key.
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

bool TqdDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // User-started edits are refused on a read-only grid or column; edits from CurrentChanged and
    // from code (NoEditTriggers) go through unchecked.
    if (trigger != QAbstractItemView::NoEditTriggers && trigger != QAbstractItemView::CurrentChanged) {
        const TqdColumn* c = ColumnOfLogical(index.column());
        if (m_readOnly || (c && c->m_readOnly))
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

QList<int> TqdDBGrid::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // Rows from every selection range, each once, sorted ascending.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            if (!rows.contains(row))
                rows << row;
    std::sort(rows.begin(), rows.end());
    return rows;
}

QVariant TqdDBGrid::ValueAt(int row, const QString& fieldName) const
{
    const TField* f = m_ds ? m_ds->FindField(fieldName) : nullptr;
    // The row is a record index of the data set; an unknown field name gives an invalid QVariant.
    return f ? m_ds->ValueAt(row, f->Index()) : QVariant();
}

void TqdDBGrid::keyPressEvent(QKeyEvent* e)
{
    // The base handler runs first, so OnKeyDown sees the key after any cursor movement.
    QTableView::keyPressEvent(e);
    if (OnKeyDown)
        OnKeyDown(e);
}

// ---------------------------------------------------------------- menu

QAction* TqdDBGrid::MakeItem(const QString& text, std::function<void()> run, const QString& mark)
{
    auto* a = new QAction(this);
    // The text "-" makes a separator with no handler.
    if (text == u"-") {
        a->setSeparator(true);
    } else {
        a->setText(text);
        // A null run is ignored, so an item can be added without an action.
        connect(a, &QAction::triggered, this, [run = std::move(run)] {
            if (run)
                RunGuarded(run);
        });
    }
    a->setProperty("qdMark", mark);
    // qdOwned marks actions created here, so RemoveMenuItem deletes only those and leaves actions
    // passed in by callers alone.
    a->setProperty("qdOwned", true);
    return a;
}

QAction* TqdDBGrid::AddMenuItemTop(const QString& text, std::function<void()> run, const QString& mark)
{
    QAction* a = MakeItem(text, std::move(run), mark);
    AddMenuActionTop(a, mark);
    return a;
}

QAction* TqdDBGrid::AddMenuItemBottom(const QString& text, std::function<void()> run, const QString& mark)
{
    QAction* a = MakeItem(text, std::move(run), mark);
    AddMenuActionBottom(a, mark);
    return a;
}

void TqdDBGrid::AddMenuActionTop(QAction* action, const QString& mark)
{
    action->setProperty("qdMark", mark);
    const QList<QAction*> all = m_menu->actions();
    // Inserted before the first action, or appended when the menu is empty.
    m_menu->insertAction(all.isEmpty() ? nullptr : all.first(), action);
}

void TqdDBGrid::AddMenuActionBottom(QAction* action, const QString& mark)
{
    action->setProperty("qdMark", mark);
    m_menu->addAction(action);
}

void TqdDBGrid::RemoveMenuItem(QAction* action)
{
    if (!action)
        return;
    m_menu->removeAction(action);
    // deleteLater, so removal from inside the action's own triggered handler doesn't destroy it
    // mid-call.
    if (action->property("qdOwned").toBool())
        action->deleteLater();
}

void TqdDBGrid::RemoveMenuItems(const QString& mark)
{
    // An empty mark is refused, so items added without a mark, and the built-in actions that carry
    // no mark, can't be removed together.
    if (mark.isEmpty())
        return;
    // Iterates a copy from actions(), so removing items during the loop is harmless.
    for (QAction* a : m_menu->actions())
        if (a->property("qdMark").toString() == mark)
            RemoveMenuItem(a);
}

void TqdDBGrid::PopupButtonClick(QWidget* control)
{
    // The menu drops down from the control's bottom-left corner.
    if (control)
        m_menu->popup(control->mapToGlobal(QPoint(0, control->height())));
}
