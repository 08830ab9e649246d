/*
 * Turns print requests into a run of the template chooser. Each entry point checks the print
 * right, gets a report job and opens the chooser modally for a report group. The design buttons
 * are enabled either by right or always. The two hooks hand requests to these functions unless
 * they are replaced.
 */
#include "ReportPrint.h"

#include "RepDesignFrm.h"
#include "RepPreviewFrm.h"
#include "RepSelectFrm.h"
#include "core/Operator.h"
#include "reports/Rep.h"

#include <QApplication>

namespace {

// InstallReportWindows runs before every chooser, so the preview hook is in place even when
// start-up never called it; the job must outlive exec().
void RunChooser(TRep& job, int group, bool designEnabled)
{
    InstallReportWindows();
    TRepSelectFrm chooser(job, group, designEnabled, QApplication::activeWindow());
    chooser.exec();
}

} // namespace

void InstallReportWindows()
{
    InstallReportDesigner();
    SetReportPreviewHook([](TRep& job) {
        TRepPreviewFrm preview(job.Render(), job.TemplateTitle(), job.Data().FindDataSet(QStringLiteral("d0")), QApplication::activeWindow());
        preview.exec();
    });
}

void PrintDataSets(const QList<TDataSet*>& sets, int group)
{
    CheckRight(Rights::Print);
    TProjRep job;
    job.AddDataSets(sets);
    RunChooser(job, group, HasRight(CurrentOperator(), Rights::PrintDesign));
}

void PrintJob(TRep& job, int group)
{
    CheckRight(Rights::Print);
    RunChooser(job, group, HasRight(CurrentOperator(), Rights::PrintDesign));
}

void PrintBook(TRep& job, int group)
{
    if (!CheckRight(Rights::Print, false))
        return;
    RunChooser(job, group, true);
}

TPrintSetsHook& PrintSetsHook()
{
    static TPrintSetsHook hook = [](const QList<TDataSet*>& sets, int group) { PrintDataSets(sets, group); };
    return hook;
}

TPrintJobHook& PrintJobHook()
{
    static TPrintJobHook hook = [](TRep& job, int group, bool book) {
        if (book)
            PrintBook(job, group);
        else
            PrintJob(job, group);
    };
    return hook;
}
