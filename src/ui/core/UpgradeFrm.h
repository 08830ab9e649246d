#pragma once
// The upgrade window (数据升级), which runs one of the scripts kept in table upgrade, the script
// editor (升级配置), and the start-up upgrade of a database made by an earlier build.
#include "Forms.h"

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDatabase;
class TUpgradeSet;

// Only sa opens these (the caller checks).
void OpenUpgradeTool(QWidget* parent = nullptr);
// The editor with version selected (or the first one); true when confirmed.
bool OpenScriptEditor(const QString& version, QWidget* parent = nullptr);

// A database of an older build: an automatic backup beside it and the upgrade, with a progress
// window. False (after telling the operator) when it failed; the database is unchanged then.
bool UpgradeAtStartup(TDatabase& db);

class TUpgradeFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TUpgradeFrm(QWidget* parent = nullptr);
    void LoadVersions();
    // The picture's double-click: the third one shows 设置.
    void PictureDoubleClicked();

    QLabel* Picture = nullptr;
    QListWidget* VersionList = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* SetupButton = nullptr;

    // After a successful upgrade: closes the program's windows and starts it again.
    std::function<void()> Restart;

protected:
    bool OnOk() override;

private:
    int m_clicks = 0;
};

class TScriptEditFrm : public TADlgFrm {
    Q_OBJECT
public:
    explicit TScriptEditFrm(const QString& version, QWidget* parent = nullptr);

    void AddVersion();
    void RenameVersion();
    void DeleteVersion();
    void TestScript();

    QListWidget* VersionList = nullptr;
    QPlainTextEdit* ScriptEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RenameButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* TestButton = nullptr;
    TUpgradeSet* Set() const { return m_set; }

protected:
    bool OnOk() override;

private:
    void RowChanged(int row);
    void StoreText();
    void UpdateButtons();
    TUpgradeSet* m_set;
    int m_row = -1;
};
