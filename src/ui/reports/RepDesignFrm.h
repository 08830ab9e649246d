#pragma once
// The report designer: opened modally by TRep::Design on the job's template. The page with
// its bands in the middle, the job's data sets, fields and variables on the left (drag them
// onto a band), the properties of what is selected on the right. Saves to the template's row
// of table report, to a file (save-as) and loads from a file; it never creates a template.
#include "RepDesignDoc.h"
#include "reports/ReportRender.h"

#include <QDialog>
#include <QTreeWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QScrollArea;
class TRep;
class TRepDesignCanvas;
class TRepRuler;
class TRepPropertyPanel;

// The job's data sets with their fields, the variables and the page values; a leaf drags as
// the text of a new text item ("[d1.WareName]").
class TRepDataTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TRepDataTree(const TReportData& data, QWidget* parent = nullptr);
    // The leaf whose text item would be text ("[d1.WareName]"), nullptr when there is none.
    QTreeWidgetItem* FindExpression(const QString& text) const;
    // What dragging these leaves carries (nullptr for a node that is not a leaf).
    QMimeData* DragData(const QList<QTreeWidgetItem*>& items) const { return mimeData(items); }

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

class TRepDesignFrm : public QDialog {
    Q_OBJECT
public:
    explicit TRepDesignFrm(TRep& job, QWidget* parent = nullptr);
    ~TRepDesignFrm() override;

    TRepDesignDoc& Doc() { return *m_doc; }
    TRepDesignCanvas* Canvas() const { return m_canvas; }
    TRepPropertyPanel* Properties() const { return m_props; }
    TRepDataTree* DataTree() const { return m_tree; }
    QComboBox* ZoomBox() const { return m_zoom; }
    QComboBox* GridBox() const { return m_grid; }
    TRepRuler* Ruler(Qt::Orientation o) const { return o == Qt::Horizontal ? m_rulerTop : m_rulerLeft; }
    QLabel* StatusLabel() const { return m_status; }
    // A toolbar command by object name ("actSave", "actText", "actBand_MasterData", ...).
    QAction* Action(const QString& name) const;

    // ---- the commands, without their file dialogs
    // Writes the template to its row of table report (update, or insert when the row is gone).
    bool Save();
    bool SaveToFile(const QString& path);
    // Replaces the template with a file's (one undo step); false with a message when the file
    // is not a template of this program.
    bool LoadFromFile(const QString& path);
    // Adds an item of kind to the band being worked on and selects it.
    TItemRef AddItem(TItemKind kind);
    TItemRef AddPicture(const QByteArray& bytes);
    TItemRef AddExpression(const QString& text);
    void AddBand(TBandKind kind);
    // The template as it prints with the job's data.
    TRenderedReport Render() const;
    // "页宽" or a percentage ("100%").
    void SetZoomText(const QString& text);

    // ---- the same with their dialogs
    void SaveAs();
    void OpenFile();
    void AddPictureFromFile();
    void Preview();

    // Asks "报表已修改,是否保存?" when there are unsaved changes; true when the window may close.
    bool ConfirmClose();
    void reject() override;
    QSize sizeHint() const override { return QSize(1280, 820); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QAction* NewAction(const QString& name, const QString& text, const QString& tip = {});
    void BuildTools(QWidget* host, class QVBoxLayout* layout);
    void UpdateActions();
    void UpdateTitle();
    void ApplyZoom();
    void Status(const QString& text);
    QString DefaultBarcodeData() const;

    TRep& m_job;
    std::unique_ptr<TRepDesignDoc> m_doc;
    TRepDesignCanvas* m_canvas;
    QScrollArea* m_scroll;
    TRepPropertyPanel* m_props;
    TRepDataTree* m_tree;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_grid = nullptr;
    TRepRuler* m_rulerTop = nullptr;
    TRepRuler* m_rulerLeft = nullptr;
    QLabel* m_status;
    QString m_lastDir;
};

// Makes the designer the one TRep::Design opens.
void InstallReportDesigner();
