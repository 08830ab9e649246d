#pragma once
// Upgrade scripts kept in table upgrade: one per older release, run against the current
// connection in one transaction. Script format, one item a line:
//   line 1   the older database: a file beside the program (".mdb" or ".db", reached from the
//            script with ATTACH '%mdb' AS old on the file database) or a database of the same
//            server; never executed
//   blank    skipped
//   //...    comment (only when the line starts with the two slashes)
//   msg:...  shows the rest of the line
//   cnf:...  asks OK/Cancel with the rest of the line; Cancel stops and rolls back
//   other    one SQL statement; "%dir" and "%mdb" (any case) are replaced first
#include "RecordSet.h"

class TUpgradeSet : public TQuerySet {
    Q_OBJECT
public:
    explicit TUpgradeSet(QObject* owner = nullptr);
    // Loads every version; rows deleted in the editor are filtered out (DeleId 0).
    int Load();
    // Appends a version with an empty script and makes it current.
    void AppendVersion(const QString& version);
    void RenameCurrent(const QString& version);
    void SetCurrentScript(const QString& script);
    // Marks the current row deleted; the filter hides it.
    void DeleteCurrent() override;
    // Locates a version; false when there is none.
    bool LocateVersion(const QString& version);
    QStringList Versions() const;
    // Writes every local change in one transaction (updates, inserts with max(Id)+1, deletes).
    // Throws EDatabaseError; nothing is written then.
    void Store();

    TField* DeleIdFld;
    TField* IdFld;
    TField* VersionFld;
    TField* SqlTextFld;
};

// Runs a script; true when the whole script ran and was committed. Every failure has been shown
// through the prompter when false comes back. progress gets (number of lines, current line).
// sourceDir is where line 1's file and "%dir" point (the data folder by default).
bool RunScript(const QString& script, const TCalcProgressEvent& progress = {}, const QString& sourceDir = QString());
