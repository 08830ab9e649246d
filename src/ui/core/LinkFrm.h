#pragma once
// The firm's own entries of the 工具 menu: the list window (工具菜单设置) and the editor of one
// entry (工具属性).
#include "Forms.h"
#include "core/Links.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class TqdEdit;
class TLinkEditFrm;

// Opens a link the way the 工具 menu does: a web link in the default browser, a program
// started with its parameters, any other file with the program the desktop opens it with.
// Failures are told to the operator; returns whether something was opened.
bool RunLink(const TLink& link);

class TLinkFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TLinkFrm(QWidget* parent = nullptr);

    // Fills the list from the link table.
    void Reload();
    // The buttons: 创建新链接..., 属性... (also a double click) and 删除(&D).
    void NewLink();
    void EditSelected();
    void DeleteSelected();

    QListWidget* List() const { return m_list; }
    QPushButton* NewButton() const { return m_new; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }

protected:
    // Runs the editor modally; true when confirmed. Tests drive the editor from here.
    virtual bool RunEditor(TLinkEditFrm& editor);

private:
    QListWidgetItem* Selected() const;
    QListWidget* m_list;
    QPushButton* m_new;
    QPushButton* m_edit;
    QPushButton* m_delete;
};

class TLinkEditFrm : public TADlgFrm {
    Q_OBJECT
public:
    // link.Id -1 edits a new link.
    explicit TLinkEditFrm(const TLink& link, QWidget* parent = nullptr);

    // Chooses 网页链接 (true) or 文档或应用程序 and sets the fields accordingly.
    void SetWebLink(bool web);
    bool IsWebLink() const;
    // The link as the fields describe it.
    TLink EditedLink() const;
    // The confirm step: checks the fields (one box lists every problem and the editor stays
    // open) and stores the link. True when it was stored.
    bool Save();

    TqdEdit* TitleEdit() const { return m_title; }
    QRadioButton* WebChoice() const { return m_web; }
    QRadioButton* DocChoice() const { return m_doc; }
    TqdEdit* UrlEdit() const { return m_url; }
    TqdEdit* FileEdit() const { return m_file; }
    QPushButton* BrowseButton() const { return m_browse; }
    TqdEdit* NoteEdit() const { return m_note; }

protected:
    bool OnOk() override { return Save(); }

private:
    void Browse();
    TLink m_link;
    TqdEdit* m_title;
    QRadioButton* m_web;
    QRadioButton* m_doc;
    TqdEdit* m_url;
    TqdEdit* m_file;
    QPushButton* m_browse;
    TqdEdit* m_note;
};
