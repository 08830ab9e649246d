/*
 * Holds the backup settings dialog, the data-clearing dialog and a directory picker. TBackupFrm
 * loads the stored plan and directory when built, runs a manual backup or restore through BackupTo
 * and RestoreFrom with a callback that redraws the progress bar, and stores plan and directory
 * only when confirmed through OnOk. All file and directory choices go through the replaceable
 * ChooseFile and ChooseDirectory members rather than calling the dialogs from the button handlers.
 * TClearDataFrm only collects a choice and passes it to ConfirmClearData when confirmed.
 */
#include "BackupFrm.h"

#include "QdControls.h"
#include "core/AppInfo.h"
#include "core/Backup.h"
#include "core/Company.h"
#include "data/Database.h"
#include "data/DbCopy.h"
#include "data/Errors.h"
#include "data/Prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// One filter for both the save and the open dialog, with backup files listed first.
const QString kFilter = QStringLiteral("备份文件(*.bak);;所有文件(*.*)");

// Returns the trimmed text only when it names an existing folder, otherwise an empty string so the
// dialog uses its own default: "  D:\bak  " on an existing folder gives "D:\bak", a missing folder
// gives "".
QString StartFolder(const QString& dir)
{
    const QString d = dir.trimmed();
    return !d.isEmpty() && QFileInfo(d).isDir() ? d : QString();
}
} // namespace

void EditBackupSettings(QWidget* parent)
{
    TBackupFrm frm(parent);
    frm.Execute();
}

void ClearDataWindow(QWidget* parent)
{
    TClearDataFrm frm(parent);
    frm.Execute();
}

QString PickDirectory(const QString& start, QWidget* parent)
{
    // The start passes through StartFolder, so a folder that does not exist is not handed to the
    // dialog.
    QFileDialog dlg(parent, QStringLiteral("选择目录"), StartFolder(start));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("请选择备份目录"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("确定"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // On cancel the original start text comes back unchanged, not the filtered one, so the
    // caller's edit keeps what was typed.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return start;
    // The chosen folder is returned with native separators and a trailing separator added by
    // WithTrailingSeparator.
    return WithTrailingSeparator(QDir::toNativeSeparators(dlg.selectedFiles().first()));
}

// ---------------------------------------------------------------- 备份设置与恢复

TBackupFrm::TBackupFrm(QWidget* parent) : TADlgFrm(QStringLiteral("BackupFrm"), parent)
{
    setWindowTitle(QStringLiteral("备份设置与恢复"));
    AddTitleBand(QStringLiteral("备份设置与恢复"));

    auto* plans = new QGroupBox(QStringLiteral("备份计划"), this);
    auto* planLayout = new QVBoxLayout(plans);
    PlanGroup = new QButtonGroup(this);
    // Each button's id is its caption index; that index is what Plan() returns and what OnOk
    // stores.
    const QStringList captions = BackupPlanCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions[i], plans);
        // Object names Plan0, Plan1 and so on tell the buttons apart by index.
        r->setObjectName(QStringLiteral("Plan%1").arg(i));
        PlanGroup->addButton(r, i);
        planLayout->addWidget(r);
    }

    auto* dirBox = new QGroupBox(QStringLiteral("备份目录"), this);
    auto* dirLayout = new QVBoxLayout(dirBox);
    auto* dirRow = new QHBoxLayout;
    DirEdit = new TqdEdit(dirBox);
    DirEdit->setObjectName(QStringLiteral("DirEdit"));
    PickButton = new QPushButton(QStringLiteral("..."), dirBox);
    PickButton->setObjectName(QStringLiteral("PickButton"));
    PickButton->setFixedWidth(32);
    dirRow->addWidget(DirEdit, 1);
    dirRow->addWidget(PickButton);
    dirLayout->addLayout(dirRow);
    NoteLabel = new QLabel(dirBox);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    dirLayout->addWidget(NoteLabel);

    auto* actions = new QHBoxLayout;
    BackupButton = new QPushButton(QStringLiteral("备份"), this);
    BackupButton->setObjectName(QStringLiteral("BackupButton"));
    RestoreButton = new QPushButton(QStringLiteral("恢复"), this);
    RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
    actions->addWidget(BackupButton);
    actions->addWidget(RestoreButton);
    actions->addStretch();

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    // This range only shows an empty bar while idle; ShowProgress sets a new range on every call.
    Progress->setRange(0, 100);
    Progress->setValue(0);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    body->addWidget(plans);
    body->addWidget(dirBox);
    body->addLayout(actions);
    body->addWidget(Progress);
    Body()->addLayout(body);
    Body()->addStretch();
    setMinimumWidth(460);

    // Default dialogs; replacing these two members changes how every button below obtains its file
    // or folder.
    ChooseFile = [this](bool save, const QString& startDir) {
        return save ? QFileDialog::getSaveFileName(this, QStringLiteral("备份"), startDir, kFilter)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("恢复"), startDir, kFilter);
    };
    ChooseDirectory = [this](const QString& start) { return PickDirectory(start, this); };

    // The picker's result goes straight into the edit; on cancel it returns the edit's own text,
    // so nothing changes.
    connect(PickButton, &QPushButton::clicked, this, [this] { DirEdit->setText(ChooseDirectory(DirEdit->text())); });
    connect(BackupButton, &QPushButton::clicked, this, [this] { DoBackup(); });
    connect(RestoreButton, &QPushButton::clicked, this, [this] { DoRestore(); });

    // If loading throws, s keeps its default values and the note label stays empty, since its text
    // is set after the load.
    TBackupSettings s;
    try {
        s = LoadBackupSettings();
        NoteLabel->setText(BackupLocationNote(Database()));
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
    }
    // button() gives null for an id with no button, so a stored plan outside the caption range
    // leaves every radio unchecked.
    if (QAbstractButton* b = PlanGroup->button(s.TypeId))
        b->setChecked(true);
    DirEdit->setText(s.BackDir);
}

// checkedId is -1 when no radio is checked; clamping stores the first plan in that case.
int TBackupFrm::Plan() const { return std::max(0, PlanGroup->checkedId()); }

void TBackupFrm::ShowProgress(int count, int position)
{
    // At least 1 keeps the maximum above 0, because a 0 to 0 range turns QProgressBar into a busy
    // indicator.
    Progress->setRange(0, std::max(count, 1));
    Progress->setValue(position);
    // Repaints the bar during the long call while leaving clicks and keys unprocessed.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBackupFrm::DoBackup()
{
    QString file = ChooseFile(true, StartFolder(DirEdit->text()));
    if (file.isEmpty())
        return;
    // A name without a suffix gets ".bak": "daily" becomes "daily.bak", while "daily.zip" stays as
    // it is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".bak");
    // The window stays disabled for the whole run and is enabled again on both paths before any
    // message box appears.
    setEnabled(false);
    try {
        BackupTo(file, [this](int n, int i) { ShowProgress(n, i); });
        setEnabled(true);
        Prompter().Info(QStringLiteral("\r\n备份操作执行成功!"));
    } catch (const EqdError& e) {
        setEnabled(true);
        Prompter().Info(QStringLiteral("\r\n") + e.Message());
    }
    // The bar returns to empty after success or failure alike.
    Progress->setValue(0);
}

void TBackupFrm::DoRestore()
{
    const QString file = ChooseFile(false, StartFolder(DirEdit->text()));
    if (file.isEmpty())
        return;
    // Restore asks for confirmation after the file is chosen; cancelling here returns with nothing
    // changed.
    if (!Prompter().OkCancel(QStringLiteral("\r\n您确定要进行数据恢复操作吗?\t")))
        return;
    setEnabled(false);
    try {
        RestoreFrom(file, [this](int n, int i) { ShowProgress(n, i); });
        // The restored database brings its own company and options.
        LoadCompany();
        // Both reloads sit inside the try, so an error from them is reported the same way as a
        // failed restore even though RestoreFrom already returned.
        LoadGlobalOptions();
        setEnabled(true);
        Prompter().Info(QStringLiteral("\r\n恢复操作执行成功!"));
    } catch (const EqdError& e) {
        setEnabled(true);
        Prompter().Info(QStringLiteral("\r\n") + e.Message());
    }
    Progress->setValue(0);
}

bool TBackupFrm::OnOk()
{
    try {
        // Only confirming stores plan and directory; backing up or restoring by hand saves
        // neither.
        SaveBackupSettings({Plan(), DirEdit->text()});
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
        // False goes back to the base dialog after the message.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- 数据清理

TClearDataFrm::TClearDataFrm(QWidget* parent) : TADlgFrm(QStringLiteral("ClearDataFrm"), parent)
{
    setWindowTitle(QStringLiteral("数据清理"));
    AddTitleBand(QStringLiteral("数据清理"));

    auto* box = new QVBoxLayout;
    box->setContentsMargins(16, 4, 16, 4);
    box->setSpacing(6);
    // Neither radio starts checked, so Choice() is -1 until the operator picks one.
    BusinessRadio = new QRadioButton(QStringLiteral("仅业务数据，指各类单据，包括："), this);
    BusinessRadio->setObjectName(QStringLiteral("BusinessRadio"));
    auto* businessNote = new QLabel(QStringLiteral("进货单、销售单、调拨单、盘点单、收款单、付款单、其他应收应付单、其他收入、费用开支、"
                                                   "存取款单、销售提成单以及库存结转记录等"),
                                    this);
    businessNote->setWordWrap(true);
    businessNote->setIndent(22);
    AllRadio = new QRadioButton(QStringLiteral("所有数据，包括基础资料部份"), this);
    AllRadio->setObjectName(QStringLiteral("AllRadio"));
    auto* allNote = new QLabel(QStringLiteral("除上述单据外, 货品、货品类别、客户、供应商、仓库、职员和账户也一并清除 (一般用于第一次正式启用前)"), this);
    allNote->setWordWrap(true);
    allNote->setIndent(22);
    // The group only makes the two radios exclusive; Choice() reads the radios themselves, not
    // these ids.
    auto* group = new QButtonGroup(this);
    group->addButton(BusinessRadio, 0);
    group->addButton(AllRadio, 1);

    auto* warning = new QLabel(QStringLiteral("警告："), this);
    auto* warningText = new QLabel(QStringLiteral("数据清除之后将不可恢复！"), this);
    // Both warning labels get the same red colour and bold font.
    for (QLabel* l : {warning, warningText}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        l->setPalette(p);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    auto* warnRow = new QHBoxLayout;
    warnRow->addWidget(warning);
    warnRow->addWidget(warningText);
    warnRow->addStretch();

    box->addWidget(BusinessRadio);
    box->addWidget(businessNote);
    box->addSpacing(6);
    box->addWidget(AllRadio);
    box->addWidget(allNote);
    box->addSpacing(10);
    box->addLayout(warnRow);
    Body()->addLayout(box);
    Body()->addStretch();
    setMinimumWidth(480);
}

// BusinessRadio is tested first, then AllRadio; -1 remains when neither is checked.
int TClearDataFrm::Choice() const { return BusinessRadio->isChecked() ? 0 : AllRadio->isChecked() ? 1 : -1; }

bool TClearDataFrm::OnOk()
{
    try {
        // Choice() goes to ConfirmClearData as it stands, -1 included, and its result becomes the
        // OnOk result.
        return ConfirmClearData(Choice());
    } catch (const EqdError& e) {
        Prompter().Error(e.Message());
        return false;
    }
}
