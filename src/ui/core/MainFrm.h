#pragma once
// The main window: every function in the menus, the icon desktop with its two pages
// (进销存 and 财务), the fixed column of master-data icons and the two hint lines. The icon
// positions are the operator's own and are kept in operator.Menus.
#include "Forms.h"
#include "core/Operator.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QLabel;
class QMenu;
class TDesktop;
class TNavPicture;
class TqdMemo;

class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    enum class TPage { None, Trade, Finance };

    explicit TMainFrm(QWidget* parent = nullptr);

    // True when closing this window ends the program: the database connection is closed as
    // the last step. Tests leave it false and keep their connection.
    bool OwnsApplication = false;

    // After a login: reads the current operator's layout (sa's when his is empty), shows the
    // 进销存 page and the default hints.
    void LoadLayout();
    // The steps after the first show: maximise, then the welcome page, the company window
    // and the daily tip when they are due.
    void FirstShow();

    // Switches the desktop page, keeping the positions of the icons that leave.
    void ShowPage(TPage page);
    TPage Page() const { return m_page; }

    // Action by name ("BuyBillAction1"), nullptr when unknown.
    QAction* Action(const QString& name) const;
    // Every action name in the order the layout text lists them.
    static QStringList ActionNames();
    // The actions of a desktop page and of the master-data column, in their order.
    static QStringList PageActions(TPage page);
    static QStringList MasterActions();

    TDesktop* Desk() const { return m_desk; }
    TDesktop* MasterColumn() const { return m_master; }
    TNavPicture* TradePicture() const { return m_navTrade; }
    TNavPicture* FinancePicture() const { return m_navFinance; }
    TNavPicture* ExitPicture() const { return m_navExit; }
    QString HintLine1() const;
    QString HintLine2() const;
    QLabel* VersionLabel() const { return m_version; }
    QMenu* ToolsMenu() const { return m_toolsMenu; }

    // The in-memory layout with the positions of the icons on show copied in.
    QHash<QString, TIconPos> CurrentLayout();
    // Stores the layout of the current operator (one line per action).
    void StoreLayout();
    // The 工具 menu: its five fixed items, then one item per tool link.
    void RebuildToolsMenu();

    // Folder of the navigation pictures and of readme.txt/whatsnew.txt: beside the program,
    // or LZJXC_FILES_DIR when set.
    static QString FilesDirectory();
    // The maker's addresses opened from the 帮助 menu.
    static QString WebSite();
    static QString SupportMail();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The windows the main window opens on its own; tests replace them.
    virtual void OpenWelcome();
    virtual bool OpenCompany();
    virtual void OpenTips();
    virtual void OpenFeedback();
    // The link window; the 工具 menu is rebuilt after it.
    virtual void RunLinkWindow();

private:
    void CreateActions();
    void CreateMenus();
    QWidget* CreateCentral();
    QAction* AddItem(QMenu* menu, const QString& caption, const QString& hint, std::function<void()> run);
    void FillPage(TPage page);
    void CopyPositions();
    void UpdateHints(TDesktop* from);
    void ShowDefaultHints();
    void ReLogin();
    void StartDesktopTool(const QStringList& programs, const QString& missing);
    void OpenProgramFile(const QString& fileName);
    void OpenAddress(const QString& address);

    QHash<QString, QAction*> m_actions;
    QHash<QString, TIconPos> m_layout;
    TPage m_page = TPage::None;
    TDesktop* m_desk = nullptr;
    TDesktop* m_master = nullptr;
    TNavPicture* m_navTrade = nullptr;
    TNavPicture* m_navFinance = nullptr;
    TNavPicture* m_navExit = nullptr;
    QLabel* m_hint1 = nullptr;
    QLabel* m_hint2 = nullptr;
    QLabel* m_version = nullptr;
    QMenu* m_toolsMenu = nullptr;
};

// 用户反馈表: the operator writes his remarks and copies or saves them; sending them is up to him.
class TFeedbackFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TFeedbackFrm(QWidget* parent = nullptr);
    // The remarks followed by the program and system facts.
    QString FeedbackText() const;
    void CopyToClipboard();
    // Writes the text as UTF-8; false (and a message) when the file cannot be written.
    bool SaveTo(const QString& path);

    TqdMemo* Memo() const { return m_memo; }

private:
    void SaveAs();
    TqdMemo* m_memo;
};
