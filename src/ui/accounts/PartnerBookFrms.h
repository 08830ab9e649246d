#pragma once
// The receivable and payable windows over the books: the account books of one partner
// (应收账/应付账: 明细账 and 对账单), the summary of all partners (应收款汇总/应付款汇总), the
// aging of open amounts (账龄分析) and the small summary dialog of one partner (应收账款/应付账款).
// Each exists once for both sides.
#include "accounts/PartnerBooks.h"
#include "ui/core/Forms.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TqdDBGrid;
class TqdDateTimePicker;
class TqdEdit;
class TqdRecordCombo;

class TPartnerBookFrm : public TWinFrm {
    Q_OBJECT
public:
    TPartnerBookFrm(const TPartnerSide& side, QWidget* parent = nullptr);
    ~TPartnerBookFrm() override;
    QSize sizeHint() const override { return QSize(1180, 700); }

    // 0: the detailed book (明细账), 1: the statement (对账单).
    void ChooseReport(int index);
    int Report() const { return m_report; }
    TPartnerBook* CurrentBook() const;
    // Selects the partner and period (invalid begin: first day of this month; invalid end:
    // today) and runs "查找".
    void ShowPartner(int partnerId, const QDate& begin, const QDate& end);
    // "查找": the chosen book for the selected partner; the row count.
    int Find();
    void OpenBill();
    void Print();

    TqdRecordCombo* PartnerBox() const { return m_partner; }
    QComboBox* ReportBox() const { return m_reportBox; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }

private:
    const TPartnerSide& m_side;
    TPartnerBookdl* m_detailed;
    TPartnerBook* m_statement;
    int m_report = -1;
    QComboBox* m_reportBox;
    TqdRecordCombo* m_partner;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    TqdDBGrid* m_grid;
    QLabel* m_status;
};

class TPartnerFundFrm : public TWinFrm {
    Q_OBJECT
public:
    TPartnerFundFrm(const TPartnerSide& side, QWidget* parent = nullptr);
    ~TPartnerFundFrm() override;
    QSize sizeHint() const override { return QSize(1240, 700); }

    int Find();
    void ResetKeys();
    void Print();
    // "查阅明细": the account books of the current partner over the summary's period.
    TPartnerBookFrm* ShowDetails();
    void ShowAging();

    TPartnerFundSet* Set() const { return m_set; }
    TqdEdit* LookIdBox() const { return m_lookId; }
    TqdEdit* NameBox() const { return m_name; }
    TqdEdit* TelBox() const { return m_tel; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }

private:
    const TPartnerSide& m_side;
    TPartnerFundSet* m_set;
    TqdEdit* m_lookId;
    TqdEdit* m_name;
    TqdEdit* m_tel;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    TqdDBGrid* m_grid;
    QLabel* m_status;
};

class TPartnerAgingFrm : public TWinFrm {
    Q_OBJECT
public:
    TPartnerAgingFrm(const TPartnerSide& side, QWidget* parent = nullptr);
    ~TPartnerAgingFrm() override;
    QSize sizeHint() const override { return QSize(1100, 680); }

    int Find();
    void Print();
    TPartnerBookFrm* ShowDetails();

    TPartnerAging* Set() const { return m_set; }
    TqdDateTimePicker* DateBox() const { return m_date; }
    QCheckBox* OnlyOpenBox() const { return m_onlyOpen; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }

private:
    const TPartnerSide& m_side;
    TPartnerAging* m_set;
    TqdDateTimePicker* m_date;
    QCheckBox* m_onlyOpen;
    TqdDBGrid* m_grid;
    QLabel* m_status;
};

// "应收账款" / "应付账款": one partner's figures for a chosen period.
class TShldfundFrm : public TADlgFrm {
    Q_OBJECT
public:
    TShldfundFrm(const TPartnerSide& side, int partnerId, QWidget* parent = nullptr);

    void ChoosePeriod(TFundPeriod period);
    void ChoosePeriod(TFundPeriod period, const QDate& today);
    // "对账": the account books of the partner over the shown period.
    TPartnerBookFrm* Reconcile();

    QComboBox* PeriodBox() const { return m_periodBox; }
    QLabel* PeriodLabel() const { return m_period; }
    QLabel* PartnerLabel() const { return m_partnerName; }
    // The values in the order of the table: 期初金额, 本期销售/进货, 本期收款/付款, 本期预收/预付,
    // 其他应收/应付, 期末余额, 截止今天.
    QString ValueText(int row) const;
    QDate Begin() const { return m_beginDate; }
    QDate End() const { return m_endDate; }

private:
    const TPartnerSide& m_side;
    int m_partnerId;
    QComboBox* m_periodBox;
    QLabel* m_partnerName;
    QLabel* m_period;
    QLabel* m_values[7];
    QDate m_beginDate;
    QDate m_endDate;
};

TPartnerBookFrm* OpenPartnerBook(const TPartnerSide& side);
TPartnerFundFrm* OpenPartnerFund(const TPartnerSide& side);
TPartnerAgingFrm* OpenPartnerAging(const TPartnerSide& side);
void ShowPartnerFundDialog(QWidget* owner, const TPartnerSide& side, int partnerId);
