#pragma once
// The designer's property panel: one editor per property of what is selected (the items,
// else the band, else the page), built from the property tables the template model offers.
// With several items selected it shows the first one and a change goes to every selected
// item that has the property (a change to one part of a font or frame changes only that part).
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class TRepDesignDoc;
struct TPropInfo;
struct TReportData;

class TRepPropertyPanel : public QWidget {
    Q_OBJECT
public:
    TRepPropertyPanel(TRepDesignDoc& doc, const TReportData* data, QWidget* parent = nullptr);

    // The editor of a property of the objects shown (object name "prop_" + property name),
    // nullptr when they have none.
    QWidget* Editor(const QString& name) const;
    QLabel* Caption() const { return m_caption; }
    // Writes what has been typed and not yet taken over (the window calls it before saving,
    // previewing or closing).
    void CommitPending();
    // Puts the cursor into the text of the selected text item (or the data of a barcode).
    void FocusText();

private:
    struct TEditor {
        QString Name;
        QWidget* Widget = nullptr;
        std::function<void(const QVariant&)> Load;
        std::function<void()> CommitPending;
    };

    void Update();
    void Rebuild();
    void Refresh();
    QString Signature() const;
    QWidget* MakeEditor(const TPropInfo& info, TEditor& ed, QWidget* parent);
    QWidget* NumberEditor(const TPropInfo& info, TEditor& ed, QWidget* parent);
    QWidget* FontEditor(const TPropInfo& info, TEditor& ed, QWidget* parent);
    QWidget* FrameEditor(const TPropInfo& info, TEditor& ed, QWidget* parent);
    QWidget* ColorEditor(const TPropInfo& info, TEditor& ed, QWidget* parent);
    QWidget* ImageEditor(const TPropInfo& info, TEditor& ed, QWidget* parent);
    QString ColumnsTip(bool columns) const;
    void Set(const QString& name, const QVariant& value);
    void Set(const QString& name, const std::function<QVariant(const QVariant&)>& change);

    TRepDesignDoc& m_doc;
    const TReportData* m_data;
    QLabel* m_caption;
    QScrollArea* m_scroll;
    QWidget* m_form = nullptr;
    QList<TEditor> m_editors;
    QString m_signature;
};
