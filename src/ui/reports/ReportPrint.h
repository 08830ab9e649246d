#pragma once
// The print requests of the windows. Each checks the print right and opens the template
// chooser ("打印") of a report group; printing and exporting happen in the preview.
#include <QList>

#include <functional>

class TDataSet;
class TRep;

// Lists and reports: right 10002 (refusal ends the action), a TProjRep job with the sets as
// "d0", "d1", ... in the order given, the chooser of group; the design buttons need right 10003.
void PrintDataSets(const QList<TDataSet*>& sets, int group);
// The same for a job the caller prepared (a bill window adds its own sets and variables);
// the job stays the caller's.
void PrintJob(TRep& job, int group);
// Books, statements, the stock ledger and the cost-rate reports: without right 10002 it shows
// the refusal and returns to the caller; the design buttons are enabled for every operator.
void PrintBook(TRep& job, int group);

// Where the windows hand their print requests over: by default the functions above (a job
// prepared by the window goes to PrintBook when book, else to PrintJob). Tests put a recorder
// here to look at the job instead of opening the template chooser.
using TPrintSetsHook = std::function<void(const QList<TDataSet*>& sets, int group)>;
using TPrintJobHook = std::function<void(TRep& job, int group, bool book)>;
TPrintSetsHook& PrintSetsHook();
TPrintJobHook& PrintJobHook();

// Installs the preview window as the report jobs' preview (done by the functions above; the
// program may call it at start-up as well).
void InstallReportWindows();
