#pragma once
// The carry-forward window ("结转"): freezes the stock at a date (carry), removes carry points
// again (undo), and fills the sales costs still missing, with a progress bar.
#include "core/Forms.h"
#include "inventory/StockCarrier.h"

#include <QElapsedTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TqdDateTimePicker;

class TCarrierFrm : public TAInfoDlgFrm {
    Q_OBJECT
public:
    explicit TCarrierFrm(QWidget* parent = nullptr);

    TqdDateTimePicker* DatePicker() const { return m_date; }
    QLabel* LastCarryLabel() const { return m_last; }
    QProgressBar* ProgressBar() const { return m_bar; }
    QPushButton* CarryButton() const { return m_carry; }
    QPushButton* UndoButton() const { return m_undo; }
    QPushButton* FillCostsButton() const { return m_fill; }
    QPushButton* ExitButton() const { return CloseButton(); }

    // "结转": confirm, carry to the picked date, report and close. A refusal (an earlier date
    // than the last carry) reaches the error display and the window stays open.
    void Carry();
    // "反结转": confirm, remove the carry points from the picked date on, report and close.
    void UndoCarry();
    // Recomputes the sales costs that are still missing; the window stays open.
    void FillCosts();
    // Rereads the date of the last carry point into its label.
    void ShowLastCarry();

protected:
    // No closing while a run is under way (the window manager's close still reaches us).
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Progress(int count, int position);
    // Runs an action with the buttons disabled; true when it ended without an error.
    bool RunAction(const std::function<void()>& action);

    TStockCarrier m_carrier;
    TqdDateTimePicker* m_date;
    QLabel* m_last;
    QProgressBar* m_bar;
    QPushButton* m_carry;
    QPushButton* m_undo;
    QPushButton* m_fill;
    QElapsedTimer m_paint;
    bool m_busy = false;
};

// How the window is run: modally by default. Tests put a driver here that operates the shown
// window instead of entering a modal loop.
std::function<void(TCarrierFrm&)>& CarrierRunner();
// The window over owner (the façade checks the right first).
void ShowCarrierWindow(QWidget* owner);
