#pragma once
// Connection settings of the program, kept in section [db] of cfg.ini. Passwords and the
// finished connection string are stored scrambled (see ScrambleString).
#include "DataDir.h"
#include "IniFile.h"

#include <QString>

class TConfiger {
public:
    // Values of providerIdx.
    static constexpr int ProviderServer = 0; // PostgreSQL server
    static constexpr int ProviderFile = 1;   // SQLite file
    static constexpr int ProviderDip = 2;    // PostgreSQL whose parameters come over HTTP

    // Reads every setting; a missing file gives the defaults.
    explicit TConfiger(const QString& iniPath = CfgIniPath());

    TIniFile ini;
    QString mssqlServer;
    int mssqlPort = 5432;
    QString mssqlDb;
    QString mssqlUser;
    QString mssqlPw;
    bool SmartConnect = false; // not stored
    QString jetfile;
    QString jetUser;
    QString jetPw;
    QString dipUrl;
    QString dipUser;
    int providerIdx = ProviderFile;
    bool defaultCon = true;

    // Stores the settings and the connection string built from them, then writes cfg.ini.
    // The file is read again first, so keys written elsewhere meanwhile survive.
    // A ';' in a value that goes into the connection string throws EqdError (it would end
    // the value early), e.g. "密码不能包含分号(;)"; nothing is changed then.
    void Save();
    // Save without writing the file: the settings take effect for this run (GetConnectionString)
    // and ini.Save() writes them. The same refusals as Save.
    void Apply();
    // The string to connect with: the default database file for a file database with
    // defaultCon set, the DIP answer for DIP, else the stored connection string.
    // Empty when there is nothing to connect to.
    QString GetConnectionString();

    static QString LastLoginId(const QString& iniPath = CfgIniPath());
    static void SetLastLoginId(const QString& id, const QString& iniPath = CfgIniPath());

private:
    void Load();
    QString BuildConnectionString() const;
    // Other platforms register a client alias for the server here; this one has none.
    void SetClientAlias() {}
};

// Asks the DIP service at url for the connection of user: one GET of url?user=<user>, waiting
// at most timeoutMs. The answer is five lines: server, port, login, password, database.
// Gives the PostgreSQL connection string, or empty for an answer of another shape. A failed
// request shows "无法获得DIP连接信息,请检查网络是否畅通." and gives empty.
// Needs a QCoreApplication (it runs a local event loop).
QString FetchDipConnection(const QString& url, const QString& user, int timeoutMs = 15000);
