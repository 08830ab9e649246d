/*
 * Holds the report template being designed, the current selection and an undo stack of
 * whole-template snapshots. Each edit goes through Change, which records the serialized template
 * and selection, runs the edit on the live template, revalidates the selection and lets Commit
 * push a TSnapshotCommand only when the bytes differ. Views follow through the Changed and
 * SelectionChanged signals, and undo or redo puts a snapshot back through Restore. Copy stores the
 * selected items as a one-band template in a buffer shared by every document, and Paste parses it
 * into the target band.
 */
#include "RepDesignDoc.h"

#include <QUndoCommand>

#include <algorithm>
#include <cmath>

// One step: the template before and after, with what was selected at either end.
class TSnapshotCommand : public QUndoCommand {
public:
    // An empty mergeKey gives a step that never merges with its neighbours.
    TSnapshotCommand(TRepDesignDoc* doc, const QString& text, TRepDesignDoc::TSnapshot before, TRepDesignDoc::TSnapshot after,
                     const QString& mergeKey)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)), m_mergeKey(mergeKey)
    {
    }
    // Restore reloads the template and selection and emits both signals, so views redraw without
    // further calls.
    void undo() override { m_doc->Restore(m_before.Bytes, m_before.Selection); }
    void redo() override
    {
        // pushed after the change was made: the first redo has nothing to do
        if (m_done) {
            // Clearing the flag means every later redo, after an undo, restores the after
            // snapshot.
            m_done = false;
            return;
        }
        m_doc->Restore(m_after.Bytes, m_after.Selection);
    }
    // QUndoStack offers a new command to mergeWith only when both ids match and are not -1, so
    // every keyed step can merge with the one before it, while an empty key opts out.
    int id() const override { return m_mergeKey.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        auto* c = static_cast<const TSnapshotCommand*>(other);
        // Another key, such as a move of other items or a resize after a move, starts a new step.
        if (c->m_mergeKey != m_mergeKey)
            return false;
        // The older before is kept and the newer after taken. Three 1 mm arrow nudges of the same
        // items thus undo as one 3 mm step.
        m_after = c->m_after;
        return true;
    }

private:
    TRepDesignDoc* m_doc;
    TRepDesignDoc::TSnapshot m_before;
    TRepDesignDoc::TSnapshot m_after;
    QString m_mergeKey;
    // It starts true because the change is already applied when the command is pushed.
    bool m_done = true;
};

namespace {

// The items copied last, as a template of one band (so they survive the designer closing).
QByteArray& ClipBytes()
{
    // A function-local static lives for the whole process and is shared by all documents.
    static QByteArray bytes;
    return bytes;
}

// Builds "band.item;" per ref in selection order. Items {0,2} and {1,0} give "0.2;1.0;", and the
// same items in another order give a different key.
QString SelectionKey(const TDesignSelection& s)
{
    QString key;
    for (const TItemRef& r : s.Items)
        key += QStringLiteral("%1.%2;").arg(r.Band).arg(r.Item);
    return key;
}

} // namespace

TRepDesignDoc::TRepDesignDoc(const TReport& report, QObject* parent) : QObject(parent), m_report(report)
{
    // Beyond 500 steps QUndoStack drops the oldest.
    m_undo.setUndoLimit(500);
}

TRepDesignDoc::~TRepDesignDoc()
{
    // the commands call back into this object; drop them before the members go
    m_undo.clear();
}

// Rounds to 1/100 mm: 12.3456 becomes 1234.56, then 1235, then 12.35.
double TRepDesignDoc::RoundMm(double v) { return std::round(v * 100) / 100; }

// ---------------------------------------------------------------- lookups

TReportBand* TRepDesignDoc::Band(int index) const
{
    // Any out-of-range index, -1 for "none" included, yields null, and callers use this as their
    // validity test.
    if (index < 0 || index >= int(m_report.Bands.size()))
        return nullptr;
    return m_report.Bands[size_t(index)].get();
}

TReportItem* TRepDesignDoc::Item(const TItemRef& ref) const
{
    TReportBand* b = Band(ref.Band);
    // The ref is also checked against the band's item count, so a stale ref after a delete gives
    // null.
    if (!b || ref.Item < 0 || ref.Item >= int(b->Items.size()))
        return nullptr;
    return b->Items[size_t(ref.Item)].get();
}

// Linear search over every band; an item in no band gives a default ref.
TItemRef TRepDesignDoc::RefOf(const TReportItem* item) const
{
    for (size_t b = 0; b < m_report.Bands.size(); ++b) {
        const int i = m_report.Bands[b]->IndexOf(item);
        if (i >= 0)
            return {int(b), i};
    }
    return {};
}

// ---------------------------------------------------------------- selection

TDesignSelection TRepDesignDoc::Valid(TDesignSelection sel) const
{
    // Drops refs that no longer reach an item.
    sel.Items.erase(std::remove_if(sel.Items.begin(), sel.Items.end(), [this](const TItemRef& r) { return !Item(r); }), sel.Items.end());
    // Items win over a band: a band stays selected only when no items are and the band exists, so
    // the selection is items, one band, or the page.
    if (!sel.Items.isEmpty() || !Band(sel.Band))
        sel.Band = -1;
    return sel;
}

void TRepDesignDoc::Select(const TDesignSelection& sel)
{
    const TDesignSelection s = Valid(sel);
    // Compared after validation, so reselecting the same thing emits nothing.
    if (s == m_sel)
        return;
    m_sel = s;
    Q_EMIT SelectionChanged();
}

void TRepDesignDoc::SelectItems(const QList<TItemRef>& items)
{
    TDesignSelection s;
    s.Items = items;
    Select(s);
}

void TRepDesignDoc::SelectBand(int band)
{
    TDesignSelection s;
    s.Band = band;
    Select(s);
}

void TRepDesignDoc::SelectPage() { Select({}); }

void TRepDesignDoc::ToggleItem(const TItemRef& ref)
{
    TDesignSelection s = m_sel;
    // Toggling an item always leaves band selection.
    s.Band = -1;
    if (s.Items.contains(ref))
        s.Items.removeAll(ref);
    else
        s.Items << ref;
    Select(s);
}

QList<TReportItem*> TRepDesignDoc::SelectedItems() const
{
    // Dangling refs are skipped and selection order is kept.
    QList<TReportItem*> out;
    for (const TItemRef& r : m_sel.Items)
        if (TReportItem* i = Item(r))
            out << i;
    return out;
}

QList<TReportObject*> TRepDesignDoc::SelectedObjects() const
{
    QList<TReportObject*> out;
    for (TReportItem* i : SelectedItems())
        out << i;
    // Falls back to the selected band, then the page, so property editing always has at least one
    // object.
    if (out.isEmpty()) {
        if (TReportBand* b = Band(m_sel.Band))
            out << b;
        else
            out << const_cast<TReportPage*>(&m_report.Page);
    }
    return out;
}

int TRepDesignDoc::TargetBand() const
{
    // Order of choice: the selected band if it can hold items, then the band of the first selected
    // item, then the first band that can hold items; -1 when none can.
    if (TReportBand* b = Band(m_sel.Band); b && CanHoldItems(*b))
        return m_sel.Band;
    if (!m_sel.Items.isEmpty())
        return m_sel.Items.first().Band;
    for (size_t i = 0; i < m_report.Bands.size(); ++i)
        if (CanHoldItems(*m_report.Bands[i]))
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- changes

TRepDesignDoc::TSnapshot TRepDesignDoc::Snapshot() const { return {m_report.ToBytes(), m_sel}; }

void TRepDesignDoc::Commit(const QString& text, const TSnapshot& before, const QString& mergeKey)
{
    // Whole serialized templates are compared. When they are equal no undo step is made, but
    // Changed still goes out.
    TSnapshot after{m_report.ToBytes(), m_sel};
    if (after.Bytes == before.Bytes) {
        // nothing to undo, but a drag may still have moved things on the screen
        Q_EMIT Changed();
        return;
    }
    // The stack takes ownership, and its immediate redo call does nothing because of m_done.
    m_undo.push(new TSnapshotCommand(this, text, before, std::move(after), mergeKey));
    Q_EMIT Changed();
}

void TRepDesignDoc::Change(const QString& text, const std::function<void()>& edit, const QString& mergeKey)
{
    // The selection is captured apart from the snapshot so that SelectionChanged goes out, after
    // Changed, only when the edit or revalidation altered it.
    const TSnapshot before = Snapshot();
    const TDesignSelection selBefore = m_sel;
    edit();
    // The edit may have removed items or bands, so refs are rechecked before the after snapshot is
    // taken.
    m_sel = Valid(m_sel);
    Commit(text, before, mergeKey);
    if (!(m_sel == selBefore))
        Q_EMIT SelectionChanged();
}

void TRepDesignDoc::Restore(const QByteArray& bytes, const TDesignSelection& sel)
{
    // Both signals are emitted unconditionally, even if nothing differs.
    m_report.FromBytes(bytes);
    m_sel = Valid(sel);
    Q_EMIT Changed();
    Q_EMIT SelectionChanged();
}

TItemRef TRepDesignDoc::AddItem(int band, std::unique_ptr<TReportItem> item)
{
    TReportBand* b = Band(band);
    // A missing band, or one that cannot hold items, gives an empty ref and no undo step.
    if (!b || !CanHoldItems(*b))
        return {};
    TItemRef ref;
    // The caption is built before the lambda moves the item away.
    const QString text = QStringLiteral("添加%1").arg(ItemKindCaption(item->Kind()));
    Change(text, [&] {
        m_report.AddItem(b, std::move(item));
        // The new item is last in its band and becomes the only selection.
        ref = {band, int(b->Items.size()) - 1};
        m_sel = {};
        m_sel.Items << ref;
    });
    return ref;
}

TItemRef TRepDesignDoc::AddText(int band, const QPointF& pos, const QString& text)
{
    auto item = std::make_unique<TTextItem>();
    // Negative drop positions are clamped to 0, then rounded to 1/100 mm.
    item->Left = RoundMm(std::max(0.0, pos.x()));
    item->Top = RoundMm(std::max(0.0, pos.y()));
    item->Text = text;
    return AddItem(band, std::move(item));
}

bool TRepDesignDoc::CanAddBand(TBandKind kind) const
{
    // At most one page header and one page footer.
    if (kind == TBandKind::PageHeader || kind == TBandKind::PageFooter)
        return m_report.FirstBand(kind) == nullptr;
    return true;
}

int TRepDesignDoc::AddBand(TBandKind kind)
{
    if (!CanAddBand(kind))
        return -1;
    int index = -1;
    Change(QStringLiteral("添加%1").arg(BandKindCaption(kind)), [&] {
        TReportBand* b = m_report.AddBand(kind);
        index = m_report.IndexOf(b);
        m_sel = {};
        m_sel.Band = index;
    });
    return index;
}

void TRepDesignDoc::DeleteSelection()
{
    // A page selection has nothing to delete.
    if (m_sel.IsPage())
        return;
    Change(QStringLiteral("删除"), [&] {
        if (!m_sel.Items.isEmpty()) {
            // Pointers are gathered first, because taking items out shifts the indices the refs
            // rely on.
            const QList<TReportItem*> items = SelectedItems();
            for (TReportItem* i : items)
                if (TReportBand* b = m_report.BandOf(i))
                    b->TakeItem(i);
        } else if (TReportBand* b = Band(m_sel.Band)) {
            m_report.TakeBand(b);
        }
        m_sel = {};
    });
}

void TRepDesignDoc::MoveSelection(double dx, double dy)
{
    if (m_sel.Items.isEmpty())
        return;
    // The key includes the selection, so repeated nudges of the same items merge into one step.
    Change(QStringLiteral("移动"), [&] {
        for (TReportItem* i : SelectedItems()) {
            i->Left = RoundMm(i->Left + dx);
            i->Top = RoundMm(i->Top + dy);
        }
    }, QStringLiteral("move:") + SelectionKey(m_sel));
}

void TRepDesignDoc::ResizeSelection(double dw, double dh)
{
    if (m_sel.Items.isEmpty())
        return;
    Change(QStringLiteral("改变大小"), [&] {
        for (TReportItem* i : SelectedItems()) {
            if (i->Kind() == TItemKind::Line) {
                // a level line stays level, a plumb one plumb
                if (i->Height != 0 || i->Width == 0)
                    i->Height = RoundMm(i->Height + dh);
                if (i->Width != 0 || i->Height == 0)
                    i->Width = RoundMm(i->Width + dw);
                continue;
            }
            // anything else keeps 1 mm
            i->Width = RoundMm(std::max(1.0, i->Width + dw));
            i->Height = RoundMm(std::max(1.0, i->Height + dh));
        }
    }, QStringLiteral("size:") + SelectionKey(m_sel));
}

void TRepDesignDoc::AlignSelection(TAlign how)
{
    if (!CanArrange())
        return;
    // The captions are indexed by the TAlign value, so their order must follow the enum.
    static const QString texts[] = {QStringLiteral("左对齐"), QStringLiteral("右对齐"), QStringLiteral("顶对齐"),
                                    QStringLiteral("底对齐"), QStringLiteral("水平居中对齐"), QStringLiteral("垂直居中对齐")};
    const QList<TReportItem*> items = SelectedItems();
    // The first selected item is the reference and stays put; the others move by the difference of
    // normalized rectangles, changing only Left and Top.
    const QRectF base = items.first()->Rect().normalized();
    Change(texts[int(how)], [&] {
        for (TReportItem* i : items.mid(1)) {
            // a line drawn right to left or upwards has its rectangle the other way round
            const QRectF r = i->Rect().normalized();
            double dx = 0, dy = 0;
            switch (how) {
            case TAlign::Left:
                dx = base.left() - r.left();
                break;
            case TAlign::Right:
                dx = base.right() - r.right();
                break;
            case TAlign::Top:
                dy = base.top() - r.top();
                break;
            case TAlign::Bottom:
                dy = base.bottom() - r.bottom();
                break;
            case TAlign::HCenter:
                dx = base.center().x() - r.center().x();
                break;
            case TAlign::VCenter:
                dy = base.center().y() - r.center().y();
                break;
            }
            i->Left = RoundMm(i->Left + dx);
            i->Top = RoundMm(i->Top + dy);
        }
    });
}

void TRepDesignDoc::SameSizeSelection(TSameSize what)
{
    if (!CanArrange())
        return;
    static const QString texts[] = {QStringLiteral("同宽"), QStringLiteral("同高"), QStringLiteral("同大小")};
    const QList<TReportItem*> items = SelectedItems();
    // Magnitudes are taken because a line's width or height may be negative.
    const double w = std::abs(items.first()->Width);
    const double h = std::abs(items.first()->Height);
    const bool width = what != TSameSize::Height;
    const bool height = what != TSameSize::Width;
    Change(texts[int(what)], [&] {
        for (TReportItem* i : items.mid(1)) {
            if (i->Kind() == TItemKind::Line) {
                // a level line stays level, a plumb one plumb; the direction is kept
                if (width && i->Width != 0 && w > 0)
                    i->Width = RoundMm(std::copysign(w, i->Width));
                if (height && i->Height != 0 && h > 0)
                    i->Height = RoundMm(std::copysign(h, i->Height));
                continue;
            }
            // anything else keeps 1 mm, as when resized by hand
            if (width)
                i->Width = RoundMm(std::max(1.0, w));
            if (height)
                i->Height = RoundMm(std::max(1.0, h));
        }
    });
}

namespace {
// Reorders the items of every band holding selected ones: selected to the end (front) or the
// start (back), the others keeping their order; the selection follows its items.
void Restack(TReport& report, TDesignSelection& sel, bool front)
{
    QList<const TReportItem*> chosen;
    // Only refs that still reach an item are gathered, as pointers, since the indices change
    // below.
    for (const TItemRef& ref : sel.Items)
        if (ref.Band >= 0 && ref.Band < int(report.Bands.size()) && ref.Item >= 0 &&
            ref.Item < int(report.Bands[size_t(ref.Band)]->Items.size()))
            chosen << report.Bands[size_t(ref.Band)]->Items[size_t(ref.Item)].get();
    for (auto& band : report.Bands) {
        auto& items = band->Items;
        auto isChosen = [&](const std::unique_ptr<TReportItem>& i) { return chosen.contains(i.get()); };
        // With the unchosen first, the chosen end up last, where items are drawn on top; for back
        // they go first.
        if (front)
            std::stable_partition(items.begin(), items.end(), [&](const auto& i) { return !isChosen(i); });
        else
            std::stable_partition(items.begin(), items.end(), isChosen);
    }
    QList<TItemRef> refs;
    // New refs are found by searching for each chosen pointer, keeping the old selection order.
    for (const TReportItem* c : chosen)
        for (int b = 0; b < int(report.Bands.size()); ++b)
            for (int i = 0; i < int(report.Bands[size_t(b)]->Items.size()); ++i)
                if (report.Bands[size_t(b)]->Items[size_t(i)].get() == c)
                    refs << TItemRef{b, i};
    sel.Items = refs;
}
} // namespace

void TRepDesignDoc::BringToFront()
{
    if (m_sel.Items.isEmpty())
        return;
    Change(QStringLiteral("置于顶层"), [&] { Restack(m_report, m_sel, true); });
}

void TRepDesignDoc::SendToBack()
{
    if (m_sel.Items.isEmpty())
        return;
    Change(QStringLiteral("置于底层"), [&] { Restack(m_report, m_sel, false); });
}

void TRepDesignDoc::SetProperty(const QString& name, const std::function<QVariant(const QVariant&)>& value)
{
    TPropInfo info;
    const QList<TReportObject*> objects = SelectedObjects();
    // The first selected object decides whether the property exists and gives the caption of the
    // step.
    if (objects.isEmpty() || !objects.first()->HasProperty(name, &info))
        return;
    Change(QStringLiteral("修改%1").arg(info.Caption), [&] {
        // Objects without the property are skipped; the functor gets each object's current value,
        // so edits can depend on it.
        for (TReportObject* o : objects)
            if (o->HasProperty(name))
                o->SetProperty(name, value(o->Property(name)));
    });
}

void TRepDesignDoc::SetProperty(const QString& name, const QVariant& value)
{
    SetProperty(name, [value](const QVariant&) { return value; });
}

void TRepDesignDoc::MoveBand(int delta)
{
    const int from = m_sel.Band;
    const int to = from + delta;
    // Both the selected band and its neighbour delta away must exist, else nothing happens.
    if (!Band(from) || !Band(to))
        return;
    Change(delta < 0 ? QStringLiteral("上移栏") : QStringLiteral("下移栏"), [&] {
        std::swap(m_report.Bands[size_t(from)], m_report.Bands[size_t(to)]);
        m_sel = {};
        m_sel.Band = to;
    });
}

void TRepDesignDoc::ReplaceReport(const TReport& report, const QString& text)
{
    // The whole template is replaced as one undoable step and the selection is cleared.
    Change(text, [&] {
        m_report = report;
        m_sel = {};
    });
}

// ---------------------------------------------------------------- clipboard

void TRepDesignDoc::Copy()
{
    const QList<TReportItem*> items = SelectedItems();
    if (items.isEmpty())
        return;
    // Clones go into a fresh template with one MasterData band, whose serialized bytes survive
    // this document.
    TReport clip;
    TReportBand* band = clip.AddBand(TBandKind::MasterData);
    for (TReportItem* i : items)
        band->AddItem(i->Clone());
    ClipBytes() = clip.ToBytes();
}

void TRepDesignDoc::Cut()
{
    if (m_sel.Items.isEmpty())
        return;
    // Only the delete makes an undo step; the copy changes nothing in the template.
    Copy();
    DeleteSelection();
}

bool TRepDesignDoc::CanPaste() const { return !ClipBytes().isEmpty() && TargetBand() >= 0; }

void TRepDesignDoc::Paste()
{
    const int target = TargetBand();
    if (ClipBytes().isEmpty() || target < 0)
        return;
    // A clipboard that parses to no bands pastes nothing.
    const TReport clip = TReport::Parse(ClipBytes());
    if (clip.Bands.empty())
        return;
    Change(QStringLiteral("粘贴"), [&] {
        TReportBand* band = Band(target);
        // pasted onto the originals they would hide them: shift them a little
        bool covers = false;
        for (const auto& c : clip.Bands.front()->Items)
            for (const auto& i : band->Items)
                if (i->Rect() == c->Rect())
                    covers = true;
        m_sel = {};
        for (const auto& c : clip.Bands.front()->Items) {
            std::unique_ptr<TReportItem> item = c->Clone();
            if (covers) {
                item->Left += 2;
                item->Top += 2;
            }
            m_report.AddItem(band, std::move(item));
            // The pasted items become the selection, in clipboard order.
            m_sel.Items << TItemRef{target, int(band->Items.size()) - 1};
        }
    });
}
