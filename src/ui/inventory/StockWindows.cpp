#include "StockWindows.h"

#include "StockNotEnoughDlgFrm.h"

#include "inventory/StockCheck.h"

#include <QApplication>

void InstallStockWindows()
{
    SetStockShortageView([](TStockCheckSet& shortages) {
        // Over the window whose save ran the check (the bill window).
        TStockNotEnoughDlgFrm f(shortages, QApplication::activeWindow());
        StockNotEnoughRunner()(f);
    });
}
