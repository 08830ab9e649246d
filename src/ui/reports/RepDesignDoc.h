#pragma once
// The template open in the designer: the report, what is selected and every change as an
// undoable step. A step stores the whole template before and after (as its stored bytes), so
// undo needs no knowledge of what an edit did and cannot get out of step with the model.
//
// Items and bands are addressed by position (band index, item index), not by pointer: undo
// rebuilds the model, and positions survive that where pointers do not.
#include "reports/ReportModel.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <memory>

struct TItemRef {
    int Band = -1;
    int Item = -1;
    bool operator==(const TItemRef&) const = default;
};

struct TDesignSelection {
    QList<TItemRef> Items; // the first is the one the property panel shows
    int Band = -1;         // a selected band (with no items selected)
    bool IsPage() const { return Items.isEmpty() && Band < 0; }
    bool operator==(const TDesignSelection&) const = default;
};

class TRepDesignDoc : public QObject {
    Q_OBJECT
public:
    explicit TRepDesignDoc(const TReport& report, QObject* parent = nullptr);
    ~TRepDesignDoc() override;

    const TReport& Report() const { return m_report; }
    // For edits made bit by bit (a mouse drag): take a Snapshot() first, change Report()
    // directly, then Commit().
    TReport& Report() { return m_report; }
    QUndoStack* UndoStack() { return &m_undo; }
    bool IsModified() const { return !m_undo.isClean(); }
    // The template as it is now has been saved.
    void SetSaved() { m_undo.setClean(); }

    // ---- lookups
    TReportBand* Band(int index) const;
    TReportItem* Item(const TItemRef& ref) const;
    TItemRef RefOf(const TReportItem* item) const;
    // Table bands build their own rows and print no items.
    static bool CanHoldItems(const TReportBand& band) { return band.Kind != TBandKind::Table; }

    // ---- selection
    const TDesignSelection& Selection() const { return m_sel; }
    void Select(const TDesignSelection& sel);
    void SelectItems(const QList<TItemRef>& items);
    void SelectBand(int band);
    void SelectPage();
    // Ctrl-click: adds the item or takes it out of the selection.
    void ToggleItem(const TItemRef& ref);
    bool IsSelected(const TItemRef& ref) const { return m_sel.Items.contains(ref); }
    QList<TReportItem*> SelectedItems() const;
    // What the property panel edits: the selected items, else the band, else the page.
    QList<TReportObject*> SelectedObjects() const;
    // Where new items go: the selected band, the band of the first selected item, else the
    // first band that can hold items; -1 when there is none.
    int TargetBand() const;

    // ---- changes (each one undo step; nothing is recorded when nothing changed)
    struct TSnapshot {
        QByteArray Bytes;
        TDesignSelection Selection;
    };
    TSnapshot Snapshot() const;
    // Records the change from before to the present state. Steps with the same non-empty
    // mergeKey that follow each other become one (a run of arrow-key moves).
    void Commit(const QString& text, const TSnapshot& before, const QString& mergeKey = {});
    void Change(const QString& text, const std::function<void()>& edit, const QString& mergeKey = {});

    // Adds item to band (named afresh when needed) and selects it.
    TItemRef AddItem(int band, std::unique_ptr<TReportItem> item);
    // A text item holding text at (left, top) mm inside band; -1 when the band cannot hold it.
    TItemRef AddText(int band, const QPointF& pos, const QString& text);
    // Adds a band at its usual place and selects it; returns its index.
    int AddBand(TBandKind kind);
    // Kinds of which a template holds one at most (the renderer prints only the first).
    bool CanAddBand(TBandKind kind) const;
    void DeleteSelection();
    // Moves (dx, dy) or resizes (dw, dh) the selected items, in mm.
    void MoveSelection(double dx, double dy);
    void ResizeSelection(double dw, double dh);
    // Changes a property of every selected object that has it: value(current value) gives the
    // new value, so a change to one part of a font or frame leaves the other parts alone.
    void SetProperty(const QString& name, const std::function<QVariant(const QVariant&)>& value);
    void SetProperty(const QString& name, const QVariant& value);
    // Arrangement of two or more selected items after the first selected one (the one the
    // property panel shows), in band coordinates: their edges or centres line up with it, or
    // they take its width, height or both. Lines keep their direction (a level line gets no
    // height).
    enum class TAlign { Left, Right, Top, Bottom, HCenter, VCenter };
    enum class TSameSize { Width, Height, Both };
    bool CanArrange() const { return m_sel.Items.size() >= 2; }
    void AlignSelection(TAlign how);
    void SameSizeSelection(TSameSize what);
    // Z-order: items of a band print in list order, the last on top. The selected items go to
    // the end (front) or the start (back) of their band's list, keeping their order.
    void BringToFront();
    void SendToBack();
    // Moves the selected band up (-1) or down (+1) in the band list.
    void MoveBand(int delta);
    // Replaces the whole template (loading a file).
    void ReplaceReport(const TReport& report, const QString& text);

    // ---- clipboard (shared by every designer of the program)
    void Copy();
    void Cut();
    void Paste();
    bool CanPaste() const;

    // Positions are kept to 1/100 mm so that repeated moves do not drift.
    static double RoundMm(double v);

Q_SIGNALS:
    // The template changed, also by undo and redo.
    void Changed();
    void SelectionChanged();

private:
    friend class TSnapshotCommand;
    void Restore(const QByteArray& bytes, const TDesignSelection& sel);
    TDesignSelection Valid(TDesignSelection sel) const;

    TReport m_report;
    TDesignSelection m_sel;
    QUndoStack m_undo;
};
