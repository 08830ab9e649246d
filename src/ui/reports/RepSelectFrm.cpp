/*
 * Lists the print templates of one group and lets the user preview, create, delete, rename or
 * design them. Reload reads the group again through TRepSet after every change. It then selects
 * the affected template again by its id, which each list item keeps under Qt::UserRole. The
 * editing actions are enabled only when designEnabled is passed, and every action runs under
 * RunGuarded. On first show the dialog places itself near the mouse pointer.
 */
#include "RepSelectFrm.h"

#include "core/ErrorDisplay.h"
#include "core/Forms.h"
#include "data/Helpers.h"
#include "data/Prompter.h"
#include "reports/Rep.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

// Puts the window's top a quarter of its height above the mouse and centres it horizontally on the
// mouse. If that would cross the screen's right or bottom edge, the window is centred on the
// screen instead. Example: on a 1920×1080 screen, a 400×300 window with the mouse at (100, 500)
// gives left -100 and top 425; left is then moved to 10.
QPoint RepSelectPosition(const QPoint& mouse, const QSize& size, const QRect& screen)
{
    const int w = size.width(), h = size.height();
    const int sw = screen.width(), sh = screen.height();
    const int mx = mouse.x() - screen.left(), my = mouse.y() - screen.top();
    int top = my - h / 4;
    int left = mx - w / 2;
    if (my + h > sh || mx + w > sw) {
        top = (sh - h) / 2;
        left = (sw - w) / 2;
    }
    // A negative coordinate moves to 10 px in. The last two checks come after and keep the far
    // edge on screen, so for a window larger than the screen they can bring top or left below zero
    // again.
    if (top < 0)
        top = 10;
    if (left < 0)
        left = 10;
    if (top + h > sh)
        top = sh - h;
    if (left + w > sw)
        left = sw - w;
    // Coordinates are worked out relative to the screen and turned back into global ones here.
    return screen.topLeft() + QPoint(left, top);
}

TRepSelectFrm::TRepSelectFrm(TRep& job, int group, bool designEnabled, QWidget* parent)
    : QDialog(parent), m_job(job), m_group(group), m_set(new TRepSet(this))
{
    setObjectName(QStringLiteral("RepSelectFrm"));
    setWindowTitle(QStringLiteral("打印"));

    auto* outer = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_new = tools->addAction(QStringLiteral("新建"));
    m_delete = tools->addAction(QStringLiteral("删除"));
    m_rename = tools->addAction(QStringLiteral("重命名"));
    tools->addSeparator();
    m_design = tools->addAction(QStringLiteral("设计"));
    m_new->setToolTip(QStringLiteral("添加一种新的打印样式"));
    m_design->setToolTip(QStringLiteral("设计选中的打印样式"));
    // Without designEnabled the editing actions stay visible but disabled, while preview works
    // either way.
    for (QAction* a : {m_new, m_delete, m_rename, m_design})
        a->setEnabled(designEnabled);
    outer->addWidget(tools);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("请选择一种打印样式"), this));
    m_list = new QListWidget(this);
    m_list->setMinimumSize(260, 200);
    left->addWidget(m_list, 1);
    body->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    m_preview = new QPushButton(QStringLiteral("预览(&V)"), this);
    m_preview->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Leaves a gap about one text line high above the buttons so they line up with the list below
    // its label.
    right->addSpacing(m_list->fontMetrics().height() + 6);
    right->addWidget(m_preview);
    right->addWidget(close);
    right->addStretch(1);
    body->addLayout(right);
    outer->addLayout(body, 1);

    connect(m_preview, &QPushButton::clicked, this, [this] { RunGuarded([this] { DoPreview(); }); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { DoPreview(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_new, &QAction::triggered, this, [this] { RunGuarded([this] { DoNew(); }); });
    connect(m_delete, &QAction::triggered, this, [this] { RunGuarded([this] { DoDelete(); }); });
    connect(m_rename, &QAction::triggered, this, [this] { RunGuarded([this] { DoRename(); }); });
    connect(m_design, &QAction::triggered, this, [this] { RunGuarded([this] { DoDesign(); }); });

    Reload();
}

TRepSelectFrm::~TRepSelectFrm() = default;

void TRepSelectFrm::Reload(int selectId)
{
    // The group is opened again on every reload, so the list shows the changes just made.
    m_set->OpenGroup(m_group);
    m_list->clear();
    TDataSet* ds = m_set->DataSet();
    // Row 0 is selected when no row has the id selectId.
    int select = 0;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        // Each item keeps its template's id, which the actions read back through SelectedId.
        const int id = ds->ValueAt(r, m_set->IdField->Index()).toInt();
        auto* item = new QListWidgetItem(ds->ValueAt(r, m_set->TitleField->Index()).toString(), m_list);
        item->setData(Qt::UserRole, id);
        if (id == selectId)
            select = r;
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(select);
}

int TRepSelectFrm::SelectedId() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // A current item can exist without being selected. An id of 0 stands for no selection.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : 0;
}

QString TRepSelectFrm::SelectedTitle() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

bool TRepSelectFrm::RequireSelection() const
{
    const QListWidgetItem* item = m_list->currentItem();
    if (item && item->isSelected())
        return true;
    ShowInfo(QStringLiteral("请先从左框列表中选中您要操作的项目."));
    return false;
}

void TRepSelectFrm::DoPreview()
{
    if (!RequireSelection())
        return;
    m_job.Preview(SelectedId());
    // The dialog closes after a preview, whereas design keeps it open and reloads.
    accept();
}

void TRepSelectFrm::DoDesign()
{
    if (!RequireSelection())
        return;
    const int id = SelectedId();
    m_job.Design(id);
    // After designing, the list is reloaded with the same template selected, since its title may
    // have changed.
    Reload(id);
}

void TRepSelectFrm::DoNew()
{
    QString title;
    if (!Prompter().InputText(QStringLiteral("添加报表"), QStringLiteral("请输入报表名称:\t\t"), title))
        return;
    title = title.trimmed();
    if (title.isEmpty())
        return;
    // The id that NewTemplate returns is used to select the new template.
    Reload(TRep::NewTemplate(title, m_group));
}

void TRepSelectFrm::DoDelete()
{
    if (!RequireSelection())
        return;
    if (!Prompter().OkCancel(QStringLiteral("确定要删除") + SelectedTitle() + QStringLiteral("吗?")))
        return;
    TRep::DeleteTemplate(SelectedId());
    // After a delete the list is reloaded and the first row is selected.
    Reload();
}

void TRepSelectFrm::DoRename()
{
    if (!RequireSelection())
        return;
    const int id = SelectedId();
    QString title = SelectedTitle();
    if (!Prompter().InputText(QStringLiteral("修改报表标题"), QStringLiteral("请输入新的报表名称:\t\t"), title))
        return;
    title = title.trimmed();
    if (title.isEmpty())
        return;
    TRep::RenameTemplate(id, title);
    Reload(id);
}

void TRepSelectFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The dialog is placed only on its first show; later shows keep wherever the user moved it.
    if (m_placed)
        return;
    m_placed = true;
    const QPoint mouse = QCursor::pos();
    // Uses the screen under the cursor, else the primary screen. When neither exists, the window
    // is left where it is.
    const QScreen* screen = QGuiApplication::screenAt(mouse);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(RepSelectPosition(mouse, frameGeometry().size(), screen->geometry()));
}

void TRepSelectFrm::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F1) {
        ShowHelpTopic(HelpTopicOf(this));
        return;
    }
    QDialog::keyPressEvent(e);
}
