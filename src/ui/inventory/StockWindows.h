#pragma once
// Hands the stock windows to the business layer.

// Installs the shortage window as the view of the stock check (for the current thread, the
// one the windows run on). Safe to call more than once.
void InstallStockWindows();
