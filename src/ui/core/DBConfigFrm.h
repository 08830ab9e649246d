#pragma once
// The connection settings window, and the start-up loop that connects to the configured
// database and offers the window until a connection succeeds or the operator gives up.
#include "Forms.h"
#include "data/Configer.h"

#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TDatabase;
class TqdEdit;

class TDBConfigFrm : public TADlgFrm {
    Q_OBJECT
public:
    // Reads the settings of iniPath and fills the fields from them.
    explicit TDBConfigFrm(const QString& iniPath = CfgIniPath(), QWidget* parent = nullptr);

    TConfiger& Configer() { return m_cfg; }

    // Puts every setting of Configer() into the fields and selects its provider.
    void LoadFields();
    // Copies the fields back and saves cfg.ini. On a bad value the message is shown and false
    // comes back; the window keeps the input.
    bool Apply();
    // Selects a provider (0 server, 1 file, 2 DIP) and shows its page.
    void SetProvider(int providerIdx);
    int Provider() const;

    QListWidget* ProviderList = nullptr;
    QStackedWidget* Pages = nullptr;
    // Server page.
    TqdEdit* ServerEdit = nullptr;
    TqdEdit* DbNameEdit = nullptr;
    TqdEdit* LoginEdit = nullptr;
    TqdEdit* PasswordEdit = nullptr;
    TqdEdit* PortEdit = nullptr;
    QCheckBox* SmartCheck = nullptr;
    // File page.
    TqdEdit* FileEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    TqdEdit* FileUserEdit = nullptr;
    TqdEdit* FilePasswordEdit = nullptr;
    QCheckBox* DefaultCheck = nullptr;
    // DIP page.
    TqdEdit* DipUrlEdit = nullptr;
    TqdEdit* DipUserEdit = nullptr;

protected:
    bool OnOk() override { return Apply(); }

private:
    void UpdateFileFields();
    void Browse();
    TConfiger m_cfg;
};

// Shows the settings window; true when the operator confirmed (the settings are saved then).
using TShowDBConfig = std::function<bool(TDBConfigFrm&)>;

// Connects db to the configured database. On failure the settings window is shown; after a
// confirm the connection is tried again, after a cancel false comes back. The default
// database file is created on first use. Call it before anything else uses the database.
bool ConnectAtStartup(TDatabase& db);
// The same with the window step and the settings file given (tests answer the window).
bool ConnectAtStartup(TDatabase& db, const TShowDBConfig& showWindow, const QString& iniPath = CfgIniPath());
