#pragma once
// The template chooser "打印": the templates of one report group, 预览 (also a double click)
// and the tool buttons 新建, 删除, 重命名, 设计.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QAction;
class QListWidget;
class QPushButton;
class TRep;
class TRepSet;

// Where the chooser opens for a mouse pointer on a screen: top = pointer y - a quarter of the
// height, left = pointer x - half the width; centred on the screen when it would not fit below
// and right of the pointer; a negative top or left becomes 10; an edge past the screen's is
// moved back onto it.
QPoint RepSelectPosition(const QPoint& mouse, const QSize& size, const QRect& screen);

class TRepSelectFrm : public QDialog {
    Q_OBJECT
public:
    // designEnabled: the tool buttons 新建, 删除, 重命名, 设计 can be used.
    TRepSelectFrm(TRep& job, int group, bool designEnabled, QWidget* parent = nullptr);
    ~TRepSelectFrm() override;

    // Reads the group's templates again, selecting id (or the first when it is gone).
    void Reload(int selectId = 0);
    // The selected template (0 and an empty title when none is selected).
    int SelectedId() const;
    QString SelectedTitle() const;
    int Group() const { return m_group; }

    // The buttons' actions.
    void DoPreview();
    void DoDesign();
    void DoNew();
    void DoDelete();
    void DoRename();

    QListWidget* List() const { return m_list; }
    QPushButton* PreviewButton() const { return m_preview; }
    QAction* NewAction() const { return m_new; }
    QAction* DeleteAction() const { return m_delete; }
    QAction* RenameAction() const { return m_rename; }
    QAction* DesignAction() const { return m_design; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // True with a selection; otherwise tells the operator to pick one.
    bool RequireSelection() const;

    TRep& m_job;
    int m_group;
    TRepSet* m_set;
    QListWidget* m_list;
    QPushButton* m_preview;
    QAction* m_new;
    QAction* m_delete;
    QAction* m_rename;
    QAction* m_design;
    bool m_placed = false;
};
