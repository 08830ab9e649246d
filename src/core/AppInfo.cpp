/*
 * Holds one process-wide TGlobalOptions and fills it from keyvalue settings, each falling back to
 * a default when unset or unreadable. Each format text is rebuilt from its decimals count so the
 * two always agree.
 */
#include "AppInfo.h"

#include "KeyValue.h"
#include "data/Numbers.h"

TGlobalOptions& GlobalOptions()
{
    // Function-local static: created on first call and shared by every caller afterwards.
    static TGlobalOptions options;
    return options;
}

void LoadGlobalOptions()
{
    TGlobalOptions& o = GlobalOptions();
    o.QtyDecimals = GetInt(Keys::QtyDecimals, 0);
    o.QtyFormat = DecimalsFormat(o.QtyDecimals);
    o.PriceDecimals = GetInt(Keys::PriceDecimals, 2);
    o.PriceFormat = DecimalsFormat(o.PriceDecimals);
    // Fund decimals are fixed at 2 rather than read from a key.
    o.FundDecimals = 2;
    o.FundFormat = DecimalsFormat(o.FundDecimals);
    o.AllowRepeatWare = GetBool(Keys::AllowRepeatWare, true);
    o.WareNameLabel = GetText(Keys::WareNameLabel);
    o.WarePartNoLabel = GetText(Keys::WarePartNoLabel);
    o.WareBrandLabel = GetText(Keys::WareBrandLabel);
    o.WarePackageLabel = GetText(Keys::WarePackageLabel);
    o.MinusStockMode = GetInt(Keys::MinusStockMode, 0);
}
