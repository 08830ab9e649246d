/*
 * Provides the upgrade tool, the editor for its scripts and the start-up upgrade. TUpgradeFrm
 * fills its list from a fresh TUpgradeSet, looks up the chosen version's SQL text, runs it through
 * RunScript with the progress bar, and then calls Restart. A hidden 设置 button appears after three
 * double-clicks on the picture and opens TScriptEditFrm; the list is reloaded when the editor
 * saves. TScriptEditFrm keeps one TUpgradeSet for its lifetime, and m_row names the record that
 * the editor text belongs to. StoreText writes that text back before every row switch, test and
 * save. UpgradeAtStartup wraps UpgradeOldDatabase in a modal progress dialog.
 */
#include "UpgradeFrm.h"

#include "core/Backup.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/Schema.h"
#include "data/Upgrade.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The window's picture; double-clicks on it are counted.
class TPicture : public QLabel {
public:
    using QLabel::QLabel;
    // Called by mouseDoubleClickEvent; when left empty, double-clicks do nothing.
    std::function<void()> OnDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        // Calling an empty std::function would throw std::bad_function_call, so the call is
        // guarded.
        if (OnDoubleClick)
            OnDoubleClick();
    }
};

// Starts a detached copy of the program with the same arguments; mid(1) drops arguments()[0], the
// program path. It then closes each visible top-level window so their close handling runs, and
// ends the event loop.
void RestartProgram()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    QCoreApplication::quit();
}

// Adapts a QProgressBar to a TCalcProgressEvent. processEvents without user input repaints the bar
// during the long run but does not let clicks or keys reach the window while the run is in
// progress.
TCalcProgressEvent BarProgress(QProgressBar* bar)
{
    return [bar](int count, int position) {
        // count is floored at 1 because a range of 0..0 turns the bar into a busy indicator; count
        // 0 and position 0 show an empty bar of 0 out of 1.
        bar->setRange(0, std::max(count, 1));
        bar->setValue(position);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}
} // namespace

void OpenUpgradeTool(QWidget* parent)
{
    // Modal dialog on the stack; it is destroyed when Execute returns.
    TUpgradeFrm frm(parent);
    frm.Execute();
}

bool OpenScriptEditor(const QString& version, QWidget* parent)
{
    TScriptEditFrm frm(version, parent);
    // Opened maximized, which gives the unwrapped script lines the most width.
    frm.setWindowState(frm.windowState() | Qt::WindowMaximized);
    return frm.Execute();
}

bool UpgradeAtStartup(TDatabase& db)
{
    // Read before the upgrade so that the message can name both the old and the new version.
    const int from = DatabaseVersion(db);
    QProgressDialog dlg(QStringLiteral("数据库是旧版本程序建立的(版本 %1), 正在升级到版本 %2, 请稍候...").arg(from).arg(kSchemaVersion), QString(), 0,
                        100);
    dlg.setWindowTitle(QStringLiteral("数据库升级"));
    dlg.setObjectName(QStringLiteral("UpgradeProgress"));
    // With a minimum duration of 0 and the explicit show and processEvents, the dialog appears at
    // once and not after QProgressDialog's default delay.
    dlg.setMinimumDuration(0);
    // No cancel button, so the upgrade cannot be interrupted from here.
    dlg.setCancelButton(nullptr);
    dlg.setMinimumWidth(420);
    dlg.show();
    QApplication::processEvents();
    try {
        // Returns the path of the backup. The callback works like BarProgress: the maximum is
        // floored at 1 and user input is excluded.
        const QString backup = UpgradeOldDatabase(db, [&](int count, int position) {
            dlg.setMaximum(std::max(count, 1));
            dlg.setValue(position);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // Hidden first so the message box is not covered by the progress dialog.
        dlg.hide();
        Prompter().Info(QStringLiteral("数据库已从版本 %1 升级到版本 %2.\r\n升级前的数据库备份在:\r\n%3")
                            .arg(from)
                            .arg(kSchemaVersion)
                            .arg(QDir::toNativeSeparators(backup)));
        return true;
    } catch (const EqdError& e) {
        dlg.hide();
        Prompter().Warning(QStringLiteral("数据库升级失败, 数据库保持原样:\r\n") + e.Message());
        return false;
    }
}

// ---------------------------------------------------------------- 数据升级

TUpgradeFrm::TUpgradeFrm(QWidget* parent) : TADlgFrm(QStringLiteral("UpgradeFrm"), parent)
{
    setWindowTitle(QStringLiteral("数据升级"));
    AddTitleBand(QStringLiteral("数据升级"));

    // A TPicture is used and not a plain QLabel so that double-clicks reach PictureDoubleClicked.
    auto* picture = new TPicture(this);
    picture->OnDoubleClick = [this] { PictureDoubleClicked(); };
    Picture = picture;
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    Picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    VersionList = new QListWidget(this);
    VersionList->setObjectName(QStringLiteral("VersionList"));
    auto* warning = new QLabel(QStringLiteral("注意！数据升级将会删除当前的数据。"), this);
    QPalette p = warning->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    warning->setPalette(p);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    Progress->setValue(0);
    SetupButton = new QPushButton(QStringLiteral("设置"), this);
    SetupButton->setObjectName(QStringLiteral("SetupButton"));
    // Stays hidden until the third double-click on the picture.
    SetupButton->setVisible(false);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("请选择原版本："), this));
    right->addWidget(VersionList, 1);
    right->addWidget(warning);
    right->addWidget(Progress);
    auto* setupRow = new QHBoxLayout;
    setupRow->addWidget(SetupButton);
    setupRow->addStretch();
    right->addLayout(setupRow);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 4, 12, 4);
    row->addWidget(Picture);
    row->addLayout(right, 1);
    Body()->addLayout(row, 1);
    OkButton()->setText(QStringLiteral("确定"));
    setMinimumSize(460, 340);

    // Restart is public, so it can be replaced or cleared; OnOk skips it when it is empty.
    Restart = RestartProgram;
    // currentRowChanged reports -1 when the selection is cleared, which disables Ok again.
    connect(VersionList, &QListWidget::currentRowChanged, this, [this](int r) { OkButton()->setEnabled(r >= 0); });
    connect(SetupButton, &QPushButton::clicked, this, [this] {
        // The editor opens on this version, or on its first row when the text is empty or unknown.
        const QString version = VersionList->currentItem() ? VersionList->currentItem()->text() : QString();
        // Reloaded only after the editor saved, because saving may have added, renamed or deleted
        // versions.
        if (OpenScriptEditor(version, this))
            LoadVersions();
    });
    LoadVersions();
}

void TUpgradeFrm::LoadVersions()
{
    // The list is refilled from a new TUpgradeSet each time. When loading fails, the list stays
    // empty after the error message.
    VersionList->clear();
    try {
        TUpgradeSet set;
        set.Load();
        VersionList->addItems(set.Versions());
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
    }
    VersionList->setCurrentRow(-1);
    // Set explicitly because setCurrentRow(-1) on a list that already has no current row emits no
    // currentRowChanged.
    OkButton()->setEnabled(false);
}

void TUpgradeFrm::PictureDoubleClicked()
{
    // m_clicks is not reset here, so the button stays visible from the third double-click on.
    if (++m_clicks >= 3)
        SetupButton->setVisible(true);
}

bool TUpgradeFrm::OnOk()
{
    QListWidgetItem* item = VersionList->currentItem();
    if (!item) {
        Prompter().Info(QStringLiteral("必须选择升级方式"));
        return false;
    }
    QString script;
    try {
        // A fresh set is loaded so that the script run is the one stored now, including edits
        // saved in the editor.
        TUpgradeSet set;
        set.Load();
        // Looked up by the displayed text; false when that version is gone from the table since
        // the list was filled.
        if (!set.LocateVersion(item->text())) {
            Prompter().Info(QStringLiteral("没有定位到该版本记录"));
            return false;
        }
        script = set.SqlTextFld->AsString();
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
        return false;
    }
    // The window is disabled during the run because the progress callback processes events.
    setEnabled(false);
    const bool ok = RunScript(script, BarProgress(Progress));
    setEnabled(true);
    if (!ok) {
        // Clears the partly filled bar after a failed run.
        Progress->setValue(0);
        return false;
    }
    Prompter().Info(QStringLiteral("\r\n恭喜! 数据库升级成功,软件将重新启动!"));
    // Restart runs before this returns, so the program is already shutting down when the dialog
    // closes.
    if (Restart)
        Restart();
    return true;
}

// ---------------------------------------------------------------- 升级配置

TScriptEditFrm::TScriptEditFrm(const QString& version, QWidget* parent)
    : TADlgFrm(QStringLiteral("ScriptEditFrm"), parent), m_set(new TUpgradeSet(this))
{
    setWindowTitle(QStringLiteral("升级配置"));
    setSizeGripEnabled(true);

    VersionList = new QListWidget(this);
    VersionList->setObjectName(QStringLiteral("VersionList"));
    VersionList->setMaximumWidth(220);
    ScriptEdit = new QPlainTextEdit(this);
    ScriptEdit->setObjectName(QStringLiteral("ScriptEdit"));
    ScriptEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    ScriptEdit->setFont(mono);

    AddButton = new QPushButton(QStringLiteral("新增"), this);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    RenameButton = new QPushButton(QStringLiteral("重命名"), this);
    RenameButton->setObjectName(QStringLiteral("RenameButton"));
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    TestButton = new QPushButton(QStringLiteral("测试"), this);
    TestButton->setObjectName(QStringLiteral("TestButton"));

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("版本"), this));
    left->addWidget(VersionList, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddButton, RenameButton, DeleteButton})
        buttons->addWidget(b);
    left->addLayout(buttons);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("SQL脚本(Access第一行填文件名,SQL第一行填数据库名,//注释,msg:信息)"), this));
    right->addWidget(ScriptEdit, 1);
    auto* testRow = new QHBoxLayout;
    testRow->addStretch();
    testRow->addWidget(TestButton);
    right->addLayout(testRow);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 8, 8, 4);
    row->addLayout(left);
    row->addLayout(right, 1);
    Body()->addLayout(row, 1);
    resize(900, 600);

    // Every change of the current row, including calls to setCurrentRow, goes through RowChanged,
    // which stores the old row's text first.
    connect(VersionList, &QListWidget::currentRowChanged, this, [this](int r) { RowChanged(r); });
    connect(ScriptEdit, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddVersion(); });
    connect(RenameButton, &QPushButton::clicked, this, [this] { RenameVersion(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteVersion(); });
    connect(TestButton, &QPushButton::clicked, this, [this] { TestScript(); });

    try {
        m_set->Load();
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
    }
    // Versions is read only when Load made the data set active; after a failed load the list stays
    // empty.
    const QStringList versions = m_set->DataSet()->Active() ? m_set->Versions() : QStringList();
    VersionList->addItems(versions);
    const int at = versions.indexOf(version);
    // Selects the given version's row, or row 0 when it is not found, because indexOf gives -1.
    // With {A, B, C}, "B" selects row 1 and "" selects row 0. With no versions the list has no
    // current row.
    VersionList->setCurrentRow(versions.isEmpty() ? -1 : std::max(at, 0));
    // When the list is empty, setCurrentRow(-1) emits nothing, so this call is what empties and
    // disables the editor. Otherwise it stores the text back to the same row and loads it again.
    RowChanged(VersionList->currentRow());
}

void TScriptEditFrm::StoreText()
{
    // Skipped when no row is selected or the row is out of range, as after DeleteVersion sets
    // m_row to -1. The cursor of the data set is moved as a side effect.
    if (m_row < 0 || m_row >= m_set->RecordCount())
        return;
    m_set->DataSet()->SetRecNo(m_row);
    m_set->SetCurrentScript(ScriptEdit->toPlainText());
}

void TScriptEditFrm::RowChanged(int row)
{
    // Must run before m_row changes; otherwise the old text would be written into the newly
    // selected record.
    StoreText();
    m_row = row;
    const bool any = row >= 0 && row < m_set->RecordCount();
    // Blocks textChanged while the text is replaced; UpdateButtons runs once at the end instead.
    QSignalBlocker block(ScriptEdit);
    if (any) {
        m_set->DataSet()->SetRecNo(row);
        ScriptEdit->setPlainText(m_set->SqlTextFld->AsString());
    } else {
        ScriptEdit->clear();
    }
    // With no row, the editor cannot take text that StoreText would then discard.
    ScriptEdit->setReadOnly(!any);
    ScriptEdit->setEnabled(any);
    UpdateButtons();
}

void TScriptEditFrm::UpdateButtons()
{
    // Based on m_row and not on the list, so it matches the record that StoreText writes to.
    const bool any = m_row >= 0;
    RenameButton->setEnabled(any);
    DeleteButton->setEnabled(any);
    TestButton->setEnabled(any && !ScriptEdit->toPlainText().trimmed().isEmpty());
}

void TScriptEditFrm::AddVersion()
{
    QString version;
    if (!Prompter().InputText(QStringLiteral("新增"), QStringLiteral("版本代号 "), version) || version.trimmed().isEmpty())
        return;
    // The pending text is stored now, and m_row is cleared so that RowChanged, when it follows,
    // does not store it again. List row i and record i are assumed to stay in the same order, so
    // the new version becomes the last row.
    StoreText();
    m_row = -1;
    m_set->AppendVersion(version.trimmed());
    VersionList->addItem(version.trimmed());
    VersionList->setCurrentRow(VersionList->count() - 1);
}

void TScriptEditFrm::RenameVersion()
{
    if (m_row < 0)
        return;
    QString version = VersionList->item(m_row)->text();
    if (!Prompter().InputText(QStringLiteral("重命名"), QStringLiteral("版本代号 "), version) || version.trimmed().isEmpty())
        return;
    // Positions the data set on the selected record, because its cursor may have moved elsewhere.
    m_set->DataSet()->SetRecNo(m_row);
    m_set->RenameCurrent(version.trimmed());
    VersionList->item(m_row)->setText(version.trimmed());
}

void TScriptEditFrm::DeleteVersion()
{
    if (m_row < 0)
        return;
    const int row = m_row;
    m_row = -1; // the text of a deleted version is not kept
    m_set->DataSet()->SetRecNo(row);
    m_set->DeleteCurrent();
    // With signals blocked, removing the item does not call RowChanged while the list and the set
    // disagree on the row count.
    QSignalBlocker block(VersionList);
    delete VersionList->takeItem(row);
    VersionList->setCurrentRow(-1);
    block.unblock();
    // Picks the row now at the deleted position, or the new last row. Deleting row 2 of 3 gives a
    // count of 2 and next 1; deleting the only row gives -1. RowChanged is then called directly,
    // because setCurrentRow(-1) would emit nothing.
    const int next = std::min(row, VersionList->count() - 1);
    if (next < 0)
        RowChanged(-1);
    else
        VersionList->setCurrentRow(next);
}

void TScriptEditFrm::TestScript()
{
    // Stores first so the tested text is also kept in the set. The script runs without a progress
    // callback.
    StoreText();
    const QString script = ScriptEdit->toPlainText();
    if (script.trimmed().isEmpty())
        return;
    if (RunScript(script))
        Prompter().Info(QStringLiteral("\r\nOK! 测试成功!!!"));
}

bool TScriptEditFrm::OnOk()
{
    // The text of the current row is stored before Store writes the whole set; any error keeps the
    // dialog from confirming.
    StoreText();
    try {
        m_set->Store();
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
        return false;
    }
    Prompter().Info(QStringLiteral("保存成功"));
    return true;
}
