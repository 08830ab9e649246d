/*
 * Stores and checks the entries of the link table. LoadLink, InsertLink, UpdateLink and DeleteLink
 * each run one parameterised statement through Database(). Each reports success only when exactly
 * one row was found or affected. CheckLink collects the editor's problems, and an empty result
 * means the link may be stored. TLinkSet is the grid-side view of the same table, opened in Id
 * order.
 */
#include "Links.h"

#include "data/Database.h"

#include <QFileInfo>

namespace {
// Binds the five editable columns. Id is left out, so the insert never writes it and UpdateLink
// appends it separately as the where key.
TDBParameters LinkParams(const TLink& link)
{
    return {{QStringLiteral("GroupId"), link.GroupId},
            {QStringLiteral("Title"), link.Title},
            {QStringLiteral("lpFile"), link.lpFile},
            {QStringLiteral("lpParameters"), link.lpParameters},
            {QStringLiteral("Note"), link.Note}};
}
} // namespace

bool LoadLink(TLink& link, int id)
{
    TQueryRows q = Database().Select(QStringLiteral("select * from link where Id=:Id"), {{QStringLiteral("Id"), id}});
    // No row with that Id gives false, and the caller's link is left exactly as passed in.
    if (!q.next())
        return false;
    // The row is read into a copy so that link changes only after the single-row check below
    // passes.
    TLink found;
    found.Id = q.value(QStringLiteral("Id")).toInt();
    found.GroupId = q.value(QStringLiteral("GroupId")).toInt();
    found.Title = q.value(QStringLiteral("Title")).toString();
    found.lpFile = q.value(QStringLiteral("lpFile")).toString();
    found.lpParameters = q.value(QStringLiteral("lpParameters")).toString();
    found.Note = q.value(QStringLiteral("Note")).toString();
    // A second row with the same Id also counts as failure, again leaving link untouched.
    if (q.next())
        return false;
    q.finish();
    link = found;
    return true;
}

bool InsertLink(const TLink& link)
{
    return Database().ExecSql(QStringLiteral("insert into link(GroupId,Title,lpFile,lpParameters,[Note])"
                                             "values(:GroupId,:Title,:lpFile,:lpParameters,:Note)"),
                              LinkParams(link)) == 1;
}

bool UpdateLink(const TLink& link)
{
    TDBParameters params = LinkParams(link);
    params.append({QStringLiteral("Id"), link.Id});
    return Database().ExecSql(QStringLiteral("update link set GroupId=:GroupId,Title=:Title,lpFile=:lpFile,"
                                             "lpParameters=:lpParameters,[Note]=:Note where Id=:Id"),
                              params) == 1;
}

bool DeleteLink(const TLink& link)
{
    return Database().ExecSql(QStringLiteral("delete from link where Id=:Id"), {{QStringLiteral("Id"), link.Id}}) == 1;
}

// Every check runs and every failure is added, in order. Example: a web link with a blank title
// and a blank address yields two messages. Its lpFile is never tested on disk, because IsWebLink
// sends it down the first branch.
QStringList CheckLink(const TLink& link)
{
    QStringList problems;
    if (link.Title.trimmed().isEmpty())
        problems << QStringLiteral("\"标题\" 不能为空");
    if (link.IsWebLink()) {
        if (link.lpParameters.trimmed().isEmpty())
            problems << QStringLiteral("\"网址\" 不能为空且应以 \"http://\" 开头");
    } else {
        // The trimmed path is what gets tested, so leading or trailing spaces do not make an
        // existing file fail the check.
        const QString file = link.lpFile.trimmed();
        if (file.isEmpty())
            problems << QStringLiteral("\"文件地址\" 不能为空");
        else if (!QFileInfo::exists(file))
            problems << QStringLiteral("文件 %1 不存在").arg(file);
    }
    return problems;
}

TLinkSet::TLinkSet(QObject* owner) : TRecordSet(owner)
{
    IdFld = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    TitleFld = AddField(TFieldKind::String, QStringLiteral("Title"), 100, true, QStringLiteral("标题"));
    lpFileFld = AddField(TFieldKind::String, QStringLiteral("lpFile"), 255, true, QStringLiteral("文件"));
    lpParametersFld = AddField(TFieldKind::String, QStringLiteral("lpParameters"), 255, true, QStringLiteral("参数"));
    NoteFld = AddField(TFieldKind::String, QStringLiteral("Note"), 100, true, QStringLiteral("说明"));
}

// Ordered by Id, so the grid lists links in the same order on every open.
void TLinkSet::OpenAll() { Open(QStringLiteral("select Id,GroupId,Title,lpFile,lpParameters,[Note] from link order by Id")); }
