#pragma once
// A print job and the stored templates.
//  TRep      one print job: data sets "d0", "d1", ..., variables (the data set "u"), Show1
//            flags, and the template loaded from table report
//  TProjRep  the job every window uses: the company variables are already in
//  TRepSet   the templates of one report group
// Windows are not opened from here: Preview and Design call hooks that the window layer
// installs (src/ui/reports), so the business layer stays free of widgets.
#include "ReportExpr.h"
#include "ReportModel.h"
#include "ReportRender.h"
#include "data/RecordSet.h"

#include <functional>

class TRep {
public:
    TRep();
    virtual ~TRep();
    TRep(const TRep&) = delete;
    TRep& operator=(const TRep&) = delete;

    // Ignored for an empty name; an empty value is stored as a single space.
    void AddVariable(const QString& name, const QString& value);
    // The data set reaches templates under name; the job does not own it.
    void AddDataSet(const QString& name, TDataSet* ds);
    // Adds the sets as "d0", "d1", ... in the order given (numbering goes on after sets
    // already added this way).
    void AddDataSets(const QList<TDataSet*>& sets);

    const QStringList& VariableNames() const { return m_data.VariableNames; }
    const QStringList& VariableValues() const { return m_data.VariableValues; }
    // "name=value" flags read by Show1 (the program sets none).
    QStringList& Flags() { return m_data.Flags; }
    const TReportData& Data() const { return m_data; }

    TReport& Report() { return m_report; }
    const TReport& Report() const { return m_report; }
    // The template loaded last (its report.Id), 0 before any, and its title.
    int TemplateId() const { return m_templateId; }
    const QString& TemplateTitle() const { return m_templateTitle; }

    // Clears the report, reads "select * from report where Id=:Id", loads Fr3File when it
    // holds bytes and remembers the id. A template this program cannot read throws EqdError.
    void LoadTemplate(int templateId);
    // LoadTemplate, then the preview window.
    void Preview(int templateId);
    // LoadTemplate, then the designer (modal). Until a designer is installed it tells the
    // operator so and opens nothing.
    void Design(int templateId);
    // Writes Report() to TemplateId(): update when the row exists, insert otherwise.
    void SaveTemplate();
    // Lays out Report() with this job's data.
    TRenderedReport Render() const;

    // New template of a group: Id = the largest Id plus 1 (1 for an empty table); returns it.
    static int NewTemplate(const QString& title, int group);
    static void RenameTemplate(int templateId, const QString& title);
    static void DeleteTemplate(int templateId);

private:
    TReportData m_data;
    TReport m_report;
    int m_templateId = 0;
    QString m_templateTitle;
    int m_nextSetNo = 0;
};

// The job of the program's windows: u_Company, u_Tel, u_Fax, u_Address, u_Zip (from the
// company record) and u_Operator (the logged-in operator's login id).
class TProjRep : public TRep {
public:
    TProjRep();
};

// The template list of a report group.
class TRepSet : public TRecordSet {
    Q_OBJECT
public:
    explicit TRepSet(QObject* owner = nullptr);
    // "select Id,Title from report where GrpId=:GroupId order by Title"
    int OpenGroup(int group);
    int Group() const { return m_group; }
    TField* IdField;
    TField* TitleField;

private:
    int m_group = 0;
};

// Window hooks. The preview hook shows job.Report() rendered with the job's data; the design
// hook runs the designer modally on the job (saving through job.SaveTemplate()).
using TRepWindowHook = std::function<void(TRep& job)>;
void SetReportPreviewHook(TRepWindowHook hook);
void SetReportDesignHook(TRepWindowHook hook);
bool HasReportDesigner();
