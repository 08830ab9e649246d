#pragma once
// The account book of one cash or bank account ("现金银行对账单") and the balance table of all
// accounts ("账户余额表"). Both count the same bills: the book's last balance is the table's.
#include "ui/core/Forms.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TBankBook;
class TBankFundSet;
class TqdDBGrid;
class TqdDateTimePicker;
class TqdEdit;
class TqdRecordCombo;

class TBankBookFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TBankBookFrm(QWidget* parent = nullptr);
    ~TBankBookFrm() override;
    QSize sizeHint() const override { return QSize(1100, 680); }

    // Selects the account (the last of the drop-down when 0 or absent).
    void SetAccount(int bankId);
    void SetPeriod(const QDate& begin, const QDate& end);
    // "查找": the book of the chosen account and period; the row count.
    int Find();
    // "调出单据": the bill of the current line (nothing on the opening line).
    void OpenBill();
    // "打印": report group 53, the book as d0 with BankName, BeginDate and EndDate.
    void Print();
    void ShowMenu();

    TBankBook* Book() const { return m_book; }
    TqdRecordCombo* AccountBox() const { return m_account; }
    TqdDateTimePicker* BeginBox() const { return m_begin; }
    TqdDateTimePicker* EndBox() const { return m_end; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }

private:
    TBankBook* m_book;
    TqdRecordCombo* m_account;
    TqdDateTimePicker* m_begin;
    TqdDateTimePicker* m_end;
    QPushButton* m_find;
    QPushButton* m_menu;
    TqdDBGrid* m_grid;
    QLabel* m_status;
};

class TBankFundSetFrm : public TWinFrm {
    Q_OBJECT
public:
    explicit TBankFundSetFrm(QWidget* parent = nullptr);
    ~TBankFundSetFrm() override;
    QSize sizeHint() const override { return QSize(800, 600); }

    // "查找": every account whose name holds the keyword, with its balance; the row count.
    int Find();
    // "重置": empties the keyword.
    void Reset();
    // "查阅明细": the book of the current account, run at once.
    TBankBookFrm* ShowDetail();
    void Print();
    void ShowMenu();

    TBankFundSet* Table() const { return m_table; }
    TqdEdit* KeywordEdit() const { return m_keyword; }
    TqdDBGrid* Grid() const { return m_grid; }
    QLabel* StatusLabel() const { return m_status; }

private:
    TBankFundSet* m_table;
    TqdEdit* m_keyword;
    QPushButton* m_find;
    QPushButton* m_reset;
    QPushButton* m_menu;
    TqdDBGrid* m_grid;
    QProgressBar* m_progress;
    QLabel* m_status;
};

// Opened from the menus: the book selects the last account and runs at once.
TBankBookFrm* OpenBankBook();
TBankFundSetFrm* OpenBankFundSet();
