/*
 * Holds one replaceable print function, made once; by default it prints a book or a plain job.
 */
#include "FinanceUi.h"

#include "ui/reports/ReportPrint.h"

std::function<void(TRep& job, int group, bool book)>& FinancePrintHook()
{
    static std::function<void(TRep&, int, bool)> hook = [](TRep& job, int group, bool book) {
        if (book)
            PrintBook(job, group);
        else
            PrintJob(job, group);
    };
    return hook;
}
