#pragma once
// "销售报表": the sales reports (销售明细表 221/15, 单据汇总表 245/42, 收款汇总表 241/46,
// 日销售汇总表 242/38, 月销售汇总表 289/39 as grid number / report group).
#include "ui/bills/TradeReportsFrm.h"

class TSaleCondition;

class TSaleReportsFrm : public TTradeReportsFrm {
    Q_OBJECT
public:
    explicit TSaleReportsFrm(QWidget* parent = nullptr);
};

// Opens a sales reports window (the caller has checked right 37); with a condition the
// detail report runs on it at once.
TSaleReportsFrm* OpenSaleReports(const TSaleCondition* condition = nullptr);
