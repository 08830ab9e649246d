#pragma once
// Product identity and the global options every bill and list window reads.
#include <QString>

namespace AppInfo {
inline const QString Title = QStringLiteral("岚舟进销存管理系统");
inline const QString Version = QStringLiteral("单机版 3.23.130903");
inline const QString ProductCode = QStringLiteral("ZARUD323");
inline const QString Build = QStringLiteral("Build130903");
inline const QString DefaultDbBaseName = QStringLiteral("qdjxc32");
} // namespace AppInfo

// Loaded once after connecting (LoadGlobalOptions) and again by the options window.
struct TGlobalOptions {
    int QtyDecimals = 0;
    QString QtyFormat = QStringLiteral("0");
    int PriceDecimals = 2;
    QString PriceFormat = QStringLiteral("0.00");
    int FundDecimals = 2;
    QString FundFormat = QStringLiteral("0.00");
    bool AllowRepeatWare = true;
    QString WareNameLabel;
    QString WarePartNoLabel;
    QString WareBrandLabel;
    QString WarePackageLabel;
    int MinusStockMode = 0; // 0 ignore, 1 warn after saving, 2 refuse
    bool MultiCurrency = false;
};

TGlobalOptions& GlobalOptions();
// Reads keys 6, 7, 20, 10-13 and 15 of keyvalue with their defaults.
void LoadGlobalOptions();
