#pragma once
// What the money windows share: how they print (tests look at the job instead of opening the
// template chooser) and the bill finder of the income, expense and transfer windows.
#include "ui/bills/FnBillFinderFrm.h"
#include "ui/reports/ReportPrint.h"
