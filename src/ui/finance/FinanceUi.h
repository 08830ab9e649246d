#pragma once
// What the money windows share: how they print (tests look at the job instead of opening the
// template chooser) and the bill finder of the income, expense and transfer windows.
#include "ui/bills/FnBillFinderFrm.h"

#include <functional>

class TRep;

// Bills and reports print through the chooser of their group (PrintJob); books through
// PrintBook.
std::function<void(TRep& job, int group, bool book)>& FinancePrintHook();
