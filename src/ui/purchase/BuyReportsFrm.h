#pragma once
// "采购报表": the purchase reports (采购明细表 215/7, 单据汇总表 244/41, 付款汇总表 252/47,
// 日采购汇总表 240/37, 月采购汇总表 243/40 as grid number / report group).
#include "ui/bills/TradeReportsFrm.h"

class TBuyCondition;

class TBuyReportsFrm : public TTradeReportsFrm {
    Q_OBJECT
public:
    explicit TBuyReportsFrm(QWidget* parent = nullptr);
};

// Opens a purchase reports window (the caller has checked right 36); with a condition the
// detail report runs on it at once.
TBuyReportsFrm* OpenBuyReports(const TBuyCondition* condition = nullptr);
