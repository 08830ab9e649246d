#include "Upgrade.h"

#include "DataDir.h"
#include "Database.h"
#include "Errors.h"
#include "Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TUpgradeSet::TUpgradeSet(QObject* owner) : TQuerySet(owner)
{
    DeleIdFld = AddField(TFieldKind::Integer, QStringLiteral("DeleId"), -1, false, QStringLiteral("DeleId"));
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    VersionFld = AddField(TFieldKind::WideString, QStringLiteral("Version"), 50, true, QStringLiteral("版本"));
    SqlTextFld = AddField(TFieldKind::Memo, QStringLiteral("SqlText"), -1, true, QStringLiteral("SQL"));
}

int TUpgradeSet::Load()
{
    m_ds->SetFiltered(false);
    // Each loaded row gets DeleId equal to its Id, so the filter DeleId > 0 shows every loaded row
    // and hides only those DeleteCurrent set to 0.
    Open(QStringLiteral("select d.*, d.Id AS DeleId from upgrade d order by d.Id"));
    m_ds->SetFilterText(QStringLiteral("DeleId > 0"));
    m_ds->SetFiltered(true);
    m_ds->First();
    return RecordCount();
}

void TUpgradeSet::AppendVersion(const QString& version)
{
    // DeleId 1 lets the new row pass the filter while its Id stays null, which Store takes as an
    // insert; the version is cut to 50 characters, the field's size.
    m_ds->Append();
    DeleIdFld->SetAsInteger(1);
    VersionFld->SetAsString(version.left(50));
    SqlTextFld->SetAsString(QString());
    m_ds->Post();
}

void TUpgradeSet::RenameCurrent(const QString& version)
{
    if (m_ds->IsEmpty())
        return;
    m_ds->Edit();
    VersionFld->SetAsString(version.left(50));
    m_ds->Post();
}

void TUpgradeSet::SetCurrentScript(const QString& script)
{
    // An unchanged script puts the row in no edit; an empty set is left alone.
    if (m_ds->IsEmpty() || SqlTextFld->AsString() == script)
        return;
    m_ds->Edit();
    SqlTextFld->SetAsString(script);
    m_ds->Post();
}

void TUpgradeSet::DeleteCurrent()
{
    if (m_ds->IsEmpty())
        return;
    m_ds->Edit();
    // The row is kept rather than removed, so that Store still sees its Id and deletes it from the
    // table; a row appended and deleted before storing has no Id, and Store writes nothing for it.
    DeleIdFld->SetAsInteger(0);
    m_ds->Post();
}

bool TUpgradeSet::LocateVersion(const QString& version) { return m_ds->Locate(QStringLiteral("Version"), version); }

QStringList TUpgradeSet::Versions() const
{
    QStringList out;
    for (int r = 0; r < m_ds->RecordCount(); ++r)
        out << m_ds->ValueAt(r, VersionFld->Index()).toString();
    return out;
}

void TUpgradeSet::Store()
{
    TDatabase& db = Database();
    const bool filtered = m_ds->Filtered();
    // The filter is off while storing so that the loop also reaches the rows hidden with DeleId 0;
    // it is put back on both the normal path and the throw path.
    m_ds->SetFiltered(false);
    try {
        TTransaction tr(db);
        for (int r = 0; r < m_ds->RecordCount(); ++r) {
            const QVariant id = m_ds->ValueAt(r, IdFld->Index());
            const int dele = m_ds->ValueAt(r, DeleIdFld->Index()).toInt();
            const TDBParameters text{{QStringLiteral("Version"), m_ds->ValueAt(r, VersionFld->Index()).toString()},
                                     {QStringLiteral("SqlText"), m_ds->ValueAt(r, SqlTextFld->Index()).toString()}};
            // DeleId 0 with an Id deletes, DeleId 0 without an Id does nothing, an Id updates
            // Version and SqlText even when they are unchanged, and no Id inserts under the Id
            // that NewId returns.
            if (dele == 0) {
                if (!id.isNull())
                    db.Execute(QStringLiteral("delete from upgrade where Id=:Id"), {{QStringLiteral("Id"), id}});
            } else if (!id.isNull()) {
                db.Execute(QStringLiteral("update upgrade set Version=:Version, SqlText=:SqlText where Id=:Id"),
                           text + TDBParameters{{QStringLiteral("Id"), id}});
            } else {
                const int newId = db.NewId(QStringLiteral("upgrade"));
                db.Execute(QStringLiteral("insert into upgrade( Id, Version, SqlText )values(:Id,:Version,:SqlText )"),
                           TDBParameters{{QStringLiteral("Id"), newId}} + text);
            }
        }
        // Commit is reached only after every row went through; an exception skips it and is
        // rethrown once the filter is restored.
        tr.Commit();
    } catch (...) {
        m_ds->SetFiltered(filtered);
        throw;
    }
    m_ds->SetFiltered(filtered);
}

namespace {
QString FirstWord(const QString& line)
{
    // Example: "  ATTACH '%mdb' AS old" gives "attach"; a line without a leading word gives an
    // empty string.
    static const QRegularExpression word(QStringLiteral("^\\s*(\\w+)"));
    return word.match(line).captured(1).toLower();
}

void ShowFailure(const QString& message, const QString& statement)
{
    QString m = message;
    // The engine's message can end with a line break followed by the failing statement; that tail
    // is cut so that the statement is shown only once, at the end.
    const qsizetype cut = m.lastIndexOf(QStringLiteral("\r\n") + statement);
    if (cut >= 0)
        m.truncate(cut);
    Prompter().Info(QStringLiteral("\r\n对不起! 数据库升级失败.详细如下:\r\n") + m + QStringLiteral("\r\n") + QStringLiteral("附当时语句是:") + statement);
}

// Databases the script attached: detached again whatever happened (outside any transaction).
void DetachAll(TDatabase& db, const QStringList& deferred)
{
    for (const QString& s : deferred) {
        try {
            db.Execute(s);
        } catch (const EqdError&) {
            // detached already, or never attached
        }
    }
    QStringList names;
    try {
        TQueryRows q = db.Select(QStringLiteral("pragma database_list"));
        while (q.next())
            names << q.value(1).toString();
        q.finish();
    } catch (const EqdError&) {
        return;
    }
    for (const QString& n : names)
        if (n != u"main" && n != u"temp")
            try {
                db.Execute(QStringLiteral("detach database \"%1\"").arg(QString(n).replace(u'"', QStringLiteral("\"\""))));
            } catch (const EqdError&) {
            }
}
} // namespace

bool RunScript(const QString& script, const TCalcProgressEvent& progress, const QString& sourceDir)
{
    if (script.trimmed().isEmpty()) {
        Prompter().Info(QStringLiteral("升级文件为空白"));
        return false;
    }
    // A trailing \r is dropped, so scripts saved with Windows line ends give the same lines.
    QStringList lines = script.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    const QString dir = QDir::toNativeSeparators(sourceDir.isEmpty() ? DataDirectory() : sourceDir);
    const QString source = lines.first().trimmed();
    TDatabase& db = Database();
    const bool fileDb = db.Engine() == TDbEngine::SQLite;
    const QString suffix = QFileInfo(source).suffix().toLower();
    const QString sourcePath = dir + QDir::separator() + source;
    if (suffix == u"mdb" || suffix == u"db") {
        if (!QFileInfo(sourcePath).isFile()) {
            Prompter().Info(QStringLiteral("旧版数据库文件不存在:") + sourcePath);
            return false;
        }
    }
    // The file database names a file beside the program, the server a database of its own.
    const QString mdb = fileDb ? sourcePath : source;
    auto expand = [&](QString s) {
        s.replace(QStringLiteral("%dir"), dir, Qt::CaseInsensitive);
        s.replace(QStringLiteral("%mdb"), mdb, Qt::CaseInsensitive);
        return s;
    };
    // Only lines whose first column starts "//", "msg:" or "cnf:" are excluded; with leading
    // blanks before those, the line counts as a statement.
    auto isStatement = [](const QString& l) {
        return !l.trimmed().isEmpty() && !l.startsWith(QStringLiteral("//")) && !l.startsWith(QStringLiteral("msg:")) &&
               !l.startsWith(QStringLiteral("cnf:"));
    };

    const int count = int(lines.size());
    if (progress)
        progress(count, 0);

    // SQLite cannot attach inside a transaction: the script's ATTACH lines run first and its
    // DETACH lines after the end. Attaching changes no data, so the script stays all-or-nothing.
    QStringList detach;
    if (fileDb) {
        for (int i = 1; i < count; ++i) {
            if (!isStatement(lines[i]))
                continue;
            const QString word = FirstWord(lines[i]);
            const QString sql = expand(lines[i]);
            if (word == u"detach") {
                detach << sql;
            } else if (word == u"attach") {
                try {
                    db.Execute(sql);
                } catch (const EqdError& e) {
                    ShowFailure(e.Message(), sql);
                    DetachAll(db, detach);
                    return false;
                }
            }
        }
    }

    bool ok = false;
    {
        TTransaction tr(db);
        // i is declared outside the try so that the catch can show the line that failed, and so
        // that i == count tells a full run from a Cancel.
        int i = 1;
        try {
            for (; i < count; ++i) {
                if (progress)
                    progress(count, i);
                const QString& line = lines[i];
                if (line.trimmed().isEmpty() || line.startsWith(QStringLiteral("//")))
                    continue;
                if (line.startsWith(QStringLiteral("msg:"))) {
                    Prompter().Info(QStringLiteral("\r\n") + line.mid(4));
                    continue;
                }
                if (line.startsWith(QStringLiteral("cnf:"))) {
                    // Cancel breaks with i below count, so Commit is skipped and the transaction
                    // ends uncommitted when tr leaves the block.
                    if (!Prompter().OkCancel(QStringLiteral("\r\n") + line.mid(4)))
                        break;
                    continue;
                }
                if (fileDb && (FirstWord(line) == u"attach" || FirstWord(line) == u"detach"))
                    continue;
                db.Execute(expand(line));
            }
            if (i == count) {
                tr.Commit();
                ok = true;
            }
        } catch (const EqdError& e) {
            ShowFailure(e.Message(), expand(lines[i]));
        }
    }
    // Detaching comes after the block has ended the transaction, on success, Cancel and error
    // alike.
    if (fileDb)
        DetachAll(db, detach);
    if (ok && progress)
        progress(count, count);
    return ok;
}
