/*
 * Holds one print job's variables and data sets, loads and saves its template bytes in table
 * report, and passes the job to window hooks set from outside. The preview and design hooks live
 * in function-local statics and are filled by the two setter functions. Preview and Design always
 * call LoadTemplate first, so a hook sees the freshly loaded report, id and title. SaveTemplate
 * writes back to the id that was loaded last. The static template functions work on rows of report
 * directly and need no job.
 */
#include "Rep.h"

#include "core/Company.h"
#include "core/Operator.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Prompter.h"

namespace {

// A function-local static exists before its first use, whatever order other statics start in. It
// stays empty until SetReportPreviewHook fills it.
TRepWindowHook& PreviewHook()
{
    static TRepWindowHook hook;
    return hook;
}

TRepWindowHook& DesignHook()
{
    static TRepWindowHook hook;
    return hook;
}

} // namespace

void SetReportPreviewHook(TRepWindowHook hook) { PreviewHook() = std::move(hook); }
void SetReportDesignHook(TRepWindowHook hook) { DesignHook() = std::move(hook); }
// True only once a non-empty design hook is set; Design makes the same test.
bool HasReportDesigner() { return bool(DesignHook()); }

// ---------------------------------------------------------------- job

TRep::TRep() = default;
TRep::~TRep() = default;

void TRep::AddVariable(const QString& name, const QString& value)
{
    if (name.isEmpty())
        return;
    // Names and values are parallel lists, and a repeated name is appended again. FindVariable
    // returns the first match, ignoring case.
    m_data.VariableNames << name;
    m_data.VariableValues << (value.isEmpty() ? QStringLiteral(" ") : value);
}

void TRep::AddDataSet(const QString& name, TDataSet* ds) { m_data.DataSets.append({name, ds}); }

void TRep::AddDataSets(const QList<TDataSet*>& sets)
{
    // Only this function advances m_nextSetNo. Example: three sets become d0, d1, d2, and a later
    // call with one set adds d3.
    for (TDataSet* ds : sets)
        AddDataSet(QStringLiteral("d%1").arg(m_nextSetNo++), ds);
}

void TRep::LoadTemplate(int templateId)
{
    // The report and title are reset before the query. An id with no row or an empty Fr3File
    // therefore leaves a blank report, while m_templateId still takes the new id, so a later
    // SaveTemplate inserts a row under it.
    m_report.Clear();
    m_templateId = templateId;
    m_templateTitle.clear();
    TQueryRows q = Database().Select(QStringLiteral("select * from report where Id=:Id"), {{QStringLiteral("Id"), templateId}});
    QByteArray bytes;
    if (q.next()) {
        bytes = q.value(QStringLiteral("Fr3File")).toByteArray();
        m_templateTitle = q.value(QStringLiteral("Title")).toString();
    }
    q.finish();
    if (!bytes.isEmpty())
        m_report.FromBytes(bytes);
}

void TRep::Preview(int templateId)
{
    LoadTemplate(templateId);
    if (PreviewHook())
        PreviewHook()(*this);
    else
        ShowInfo(QStringLiteral("报表预览窗口不可用."));
}

void TRep::Design(int templateId)
{
    try {
        LoadTemplate(templateId);
    } catch (const EqdError& e) {
        // the firm must be able to redesign a template it cannot read any more
        if (!DesignHook())
            throw;
        Prompter().Warning(e.Message() + QStringLiteral("\r\n设计器将打开一个空白报表."));
    }
    // Tested again for the path where loading succeeded.
    if (!DesignHook()) {
        ShowInfo(QStringLiteral("报表设计器尚未完成"));
        return;
    }
    DesignHook()(*this);
}

void TRep::SaveTemplate()
{
    TDatabase& db = Database();
    const TDBParameters id{{QStringLiteral("Id"), m_templateId}};
    const TxDBParameters blob{{QStringLiteral("Fr3File"), m_report.ToBytes()}};
    // Scalar is null when no row has this id; the same id parameter serves the check and the
    // write.
    if (!db.Scalar(QStringLiteral("select 1 from report where Id=:Id"), id).isNull())
        db.Execute(QStringLiteral("update report set Fr3File=:Fr3File where Id=:Id"), id, blob);
    else
        db.Execute(QStringLiteral("insert into report (Fr3File,Id)values(:Fr3File,:Id)"), id, blob);
}

TRenderedReport TRep::Render() const { return RenderReport(m_report, m_data); }

int TRep::NewTemplate(const QString& title, int group)
{
    TDatabase& db = Database();
    // The id draw and the insert share one transaction, committed only after the insert returns.
    TTransaction tr(db);
    const int id = db.NewId(QStringLiteral("report"));
    db.ExecSql(QStringLiteral("insert into report(Id,GrpId,Title)values(:Id,:GroupId,:Title)"),
               {{QStringLiteral("Id"), id}, {QStringLiteral("GroupId"), group}, {QStringLiteral("Title"), title}});
    tr.Commit();
    return id;
}

void TRep::RenameTemplate(int templateId, const QString& title)
{
    Database().ExecSql(QStringLiteral("update report set Title=:Title where Id=:Id"),
                       {{QStringLiteral("Title"), title}, {QStringLiteral("Id"), templateId}});
}

void TRep::DeleteTemplate(int templateId)
{
    Database().ExecSql(QStringLiteral("delete from report where Id=:Id"), {{QStringLiteral("Id"), templateId}});
}

TProjRep::TProjRep()
{
    // Company values are copied once at construction, and empty ones become single spaces through
    // AddVariable.
    const TCompany& c = Company();
    AddVariable(QStringLiteral("u_Company"), c.CompanyName);
    AddVariable(QStringLiteral("u_Tel"), c.Tel);
    AddVariable(QStringLiteral("u_Fax"), c.Fax);
    AddVariable(QStringLiteral("u_Address"), c.Address);
    AddVariable(QStringLiteral("u_Zip"), c.Zip);
    AddVariable(QStringLiteral("u_Operator"), CurrentOperator().LoginId);
}

// ---------------------------------------------------------------- template list

TRepSet::TRepSet(QObject* owner) : TRecordSet(owner)
{
    IdField = AddField(TFieldKind::Integer, QStringLiteral("Id"), -1, false, QStringLiteral("Id"));
    TitleField = AddField(TFieldKind::String, QStringLiteral("Title"), 100, true, QStringLiteral("标题"));
}

int TRepSet::OpenGroup(int group)
{
    // Remembered so Group() tells which group the list shows.
    m_group = group;
    return Open(QStringLiteral("select Id,Title from report where GrpId=:GroupId order by Title"), {{QStringLiteral("GroupId"), group}});
}
