/*
 * Runs and maintains the tool links. RunLink opens a web address in the default browser, or starts
 * or opens a document or program. TLinkFrm lists the stored links by title, keeps each link's Id
 * in the item's UserRole data, and hands new and selected links to TLinkEditFrm; after an edit the
 * list is reloaded or the item's caption is updated. TLinkEditFrm edits one link as either a web
 * address or a file, and IEXPLORE.EXE in the file field marks a web link. Save checks the link
 * with CheckLink, then inserts it (Id -1) or updates it.
 */
#include "LinkFrm.h"

#include "QdControls.h"
#include "data/Helpers.h"
#include "data/Prompter.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// This value is stored as lpFile of a web link, and the editor uses it to tell the two kinds of
// link apart.
const QString WebFile = QStringLiteral("IEXPLORE.EXE");
}

bool RunLink(const TLink& link)
{
    if (link.IsWebLink()) {
        const QString address = link.lpParameters.trimmed();
        const QUrl url = QUrl::fromUserInput(address);
        if (address.isEmpty() || !url.isValid()) {
            ShowInfo(QStringLiteral("网址 \"%1\" 无效.").arg(address));
            return false;
        }
        if (!QDesktopServices::openUrl(url)) {
            ShowInfo(QStringLiteral("无法打开网址 %1, 请检查系统是否设置了默认浏览器.").arg(address));
            return false;
        }
        return true;
    }

    const QString file = link.lpFile.trimmed();
    QFileInfo fi(file);
    QString program;
    // The program is found in one of two ways: an existing executable file is started as given,
    // and a name that does not exist and has no slash, such as "notepad", is looked up on the
    // PATH. Anything else falls through and is opened as a document.
    if (fi.isFile() && fi.isExecutable())
        program = fi.absoluteFilePath();
    else if (!fi.exists() && !file.contains(u'/'))
        program = QStandardPaths::findExecutable(file); // a program named without its folder
    if (!program.isEmpty()) {
        // The program is started detached, with lpParameters split like a command line and the
        // program's own folder as working directory; RunLink does not wait for it.
        if (!QProcess::startDetached(program, QProcess::splitCommand(link.lpParameters), QFileInfo(program).absolutePath())) {
            ShowInfo(QStringLiteral("无法启动程序 %1.").arg(program));
            return false;
        }
        return true;
    }
    if (!fi.exists()) {
        ShowInfo(QStringLiteral("文件 %1 不存在.").arg(file));
        return false;
    }
    // An existing file that is not executable opens with the application the system associates
    // with its type.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()))) {
        ShowInfo(QStringLiteral("无法打开文件 %1, 系统中没有能打开这种文件的程序.").arg(file));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- TLinkFrm

TLinkFrm::TLinkFrm(QWidget* parent) : TAInfoDlgFrm(QStringLiteral("LinkFrm"), parent)
{
    setWindowTitle(QStringLiteral("工具菜单设置"));
    auto* hint1 = new QLabel(QStringLiteral("要新建链接，请单击“创建新链接”按钮。"), this);
    auto* hint2 = new QLabel(QStringLiteral("要删除或修改项目，请先选定列表中的项目，然后单击“删除”或“属性”按钮"), this);
    Body()->addWidget(hint1);
    Body()->addWidget(hint2);

    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("linkList"));
    m_list->setMinimumSize(300, 220);
    row->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    m_new = new QPushButton(QStringLiteral("创建新链接..."), this);
    m_edit = new QPushButton(QStringLiteral("属性..."), this);
    m_delete = new QPushButton(QStringLiteral("删除(&D)"), this);
    for (QPushButton* b : {m_new, m_edit, m_delete}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    row->addLayout(buttons);
    Body()->addLayout(row, 1);

    connect(m_new, &QPushButton::clicked, this, &TLinkFrm::NewLink);
    connect(m_edit, &QPushButton::clicked, this, &TLinkFrm::EditSelected);
    connect(m_delete, &QPushButton::clicked, this, &TLinkFrm::DeleteSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TLinkFrm::EditSelected);
    Reload();
}

void TLinkFrm::Reload()
{
    // The Id of the selected link, or -1 when none is selected, is kept so the same link is
    // selected again after the list is rebuilt.
    const int keepId = Selected() ? Selected()->data(Qt::UserRole).toInt() : -1;
    m_list->clear();
    TLinkSet links;
    links.OpenAll();
    TDataSet* ds = links.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        auto* item = new QListWidgetItem(links.TitleFld->AsString(), m_list);
        item->setData(Qt::UserRole, links.IdFld->AsInteger());
        item->setToolTip(links.NoteFld->AsString());
        if (item->data(Qt::UserRole).toInt() == keepId)
            m_list->setCurrentItem(item);
    }
}

QListWidgetItem* TLinkFrm::Selected() const
{
    QListWidgetItem* item = m_list->currentItem();
    // A current item need not be selected, and only an item that is both counts. An item whose
    // selection was cleared is therefore neither edited nor deleted.
    return item && item->isSelected() ? item : nullptr;
}

bool TLinkFrm::RunEditor(TLinkEditFrm& editor) { return editor.Execute(); }

void TLinkFrm::NewLink()
{
    TLinkEditFrm editor(TLink(), this);
    if (!RunEditor(editor))
        return;
    Reload();
    // The new link is the one with the largest Id: the last entry.
    if (m_list->count() > 0)
        m_list->setCurrentRow(m_list->count() - 1);
}

void TLinkFrm::EditSelected()
{
    QListWidgetItem* item = Selected();
    if (!item) {
        ShowInfo(QStringLiteral("请先从列表中选中一个项目再操作."));
        return;
    }
    TLink link;
    // The link is loaded afresh by its Id, so the editor starts from the stored values rather than
    // from the list text.
    if (!LoadLink(link, item->data(Qt::UserRole).toInt())) {
        Reload(); // removed meanwhile (another workstation)
        return;
    }
    TLinkEditFrm editor(link, this);
    // Only the caption is refreshed; the list keeps its order and its other items.
    if (RunEditor(editor))
        item->setText(editor.EditedLink().Title);
}

void TLinkFrm::DeleteSelected()
{
    QListWidgetItem* item = Selected();
    if (!item) {
        ShowInfo(QStringLiteral("请先从列表中选中一个项目再操作."));
        return;
    }
    if (!ConfirmDelete(item->text()))
        return;
    TLink link;
    // The item leaves the list even when the link can no longer be loaded.
    if (LoadLink(link, item->data(Qt::UserRole).toInt()))
        DeleteLink(link);
    delete item;
}

// ---------------------------------------------------------------- TLinkEditFrm

TLinkEditFrm::TLinkEditFrm(const TLink& link, QWidget* parent) : TADlgFrm(QStringLiteral("LinkEditFrm"), parent), m_link(link)
{
    setWindowTitle(QStringLiteral("工具属性"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int r = 0;

    m_title = new TqdEdit(this);
    m_title->setObjectName(QStringLiteral("titleEdit"));
    m_title->setMaxLength(100);
    grid->addWidget(new QLabel(QStringLiteral("标题:"), this), r, 0);
    // Column 0 holds the label, columns 1 and 2 the box, and column 3 the marker or the 浏览 button;
    // column 1 takes any extra width.
    grid->addWidget(m_title, r, 1, 1, 2);
    auto* required = new QLabel(QStringLiteral("(必填)"), this);
    required->setStyleSheet(QStringLiteral("color: #b02020;"));
    grid->addWidget(required, r++, 3);

    auto* kind = new QGroupBox(QStringLiteral("链接类型"), this);
    auto* kindRow = new QHBoxLayout(kind);
    m_web = new QRadioButton(QStringLiteral("网页链接"), kind);
    m_doc = new QRadioButton(QStringLiteral("文档或应用程序"), kind);
    kindRow->addWidget(m_web);
    kindRow->addWidget(m_doc);
    kindRow->addStretch();
    auto* group = new QButtonGroup(this);
    group->addButton(m_web);
    group->addButton(m_doc);
    grid->addWidget(kind, r++, 0, 1, 4);

    m_url = new TqdEdit(this);
    m_url->setObjectName(QStringLiteral("urlEdit"));
    m_url->setMaxLength(255);
    grid->addWidget(new QLabel(QStringLiteral("网址:"), this), r, 0);
    grid->addWidget(m_url, r++, 1, 1, 3);

    m_file = new TqdEdit(this);
    m_file->setObjectName(QStringLiteral("fileEdit"));
    m_file->setMaxLength(255);
    m_browse = new QPushButton(QStringLiteral("浏览(&D)..."), this);
    m_browse->setAutoDefault(false);
    grid->addWidget(new QLabel(QStringLiteral("文件:"), this), r, 0);
    grid->addWidget(m_file, r, 1, 1, 2);
    grid->addWidget(m_browse, r++, 3);

    m_note = new TqdEdit(this);
    m_note->setObjectName(QStringLiteral("noteEdit"));
    m_note->setMaxLength(100);
    grid->addWidget(new QLabel(QStringLiteral("描述:"), this), r, 0);
    grid->addWidget(m_note, r++, 1, 1, 3);
    Body()->addLayout(grid);
    Body()->addStretch();

    m_title->setText(link.Title);
    m_note->setText(link.Note);
    if (link.Id == -1) {
        m_url->setText(QStringLiteral("http://"));
        SetWebLink(true);
    } else {
        m_url->setText(link.lpParameters);
        m_file->setText(link.lpFile);
        SetWebLink(link.lpFile == WebFile);
    }
    connect(m_web, &QRadioButton::clicked, this, [this] { SetWebLink(true); });
    connect(m_doc, &QRadioButton::clicked, this, [this] { SetWebLink(false); });
    connect(m_browse, &QPushButton::clicked, this, &TLinkEditFrm::Browse);
    setMinimumWidth(480);
}

void TLinkEditFrm::SetWebLink(bool web)
{
    (web ? m_web : m_doc)->setChecked(true);
    m_url->setEnabled(web);
    m_file->setEnabled(!web);
    m_browse->setEnabled(!web);
    if (web) {
        // Choosing web puts the marker into the disabled file box; choosing document removes it
        // again but leaves any other file name in place.
        m_file->setText(WebFile);
    } else if (m_file->text() == WebFile) {
        m_file->clear(); // the browser marker is no document
    }
    // Grey the box that does not apply, not only its text.
    for (TqdEdit* e : {m_url, m_file}) {
        QPalette pal = e->palette();
        // A disabled box takes the dialog's Button colour as its background, an enabled one the
        // dialog's Base colour.
        pal.setColor(QPalette::Base, e->isEnabled() ? palette().color(QPalette::Active, QPalette::Base)
                                                    : palette().color(QPalette::Active, QPalette::Button));
        e->setPalette(pal);
    }
}

bool TLinkEditFrm::IsWebLink() const { return m_web->isChecked(); }

TLink TLinkEditFrm::EditedLink() const
{
    TLink link = m_link;
    // Title and file are trimmed, while address and note are kept as typed; RunLink trims the
    // address when the link runs.
    link.Title = m_title->text().trimmed();
    link.lpFile = m_file->text().trimmed();
    link.lpParameters = m_url->text();
    link.Note = m_note->text();
    return link;
}

bool TLinkEditFrm::Save()
{
    const TLink link = EditedLink();
    const QStringList problems = CheckLink(link);
    if (!problems.isEmpty()) {
        // Each problem from CheckLink goes on its own line after the heading, and the text ends
        // with a full stop.
        QString text = QStringLiteral("请按以下提示完成各项内容:\t\r");
        for (const QString& p : problems)
            text += u'\r' + p;
        text += u'.';
        Prompter().Info(text);
        return false;
    }
    // Id -1 inserts a new link and any other Id updates the stored one. If either call returns
    // false, the message is shown and m_link stays as loaded.
    const bool stored = link.Id == -1 ? InsertLink(link) : UpdateLink(link);
    if (!stored) {
        ShowInfo(QStringLiteral("没有能保存链接 \"%1\", 它可能已被其他用户删除.").arg(link.Title));
        return false;
    }
    m_link = link;
    return true;
}

void TLinkEditFrm::Browse()
{
    // The file dialog opens in the folder of the file already entered.
    const QString start = QFileInfo(m_file->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择文档或应用程序"), start,
                                                      QStringLiteral("所有文件 (*)"));
    // Cancelling the file dialog returns an empty name, which leaves the box as it was.
    if (!file.isEmpty())
        m_file->setText(file);
}
