#pragma once
// The base windows every window of the program derives from:
//   TaFrm        a modeless window (lists, bills), destroyed when closed
//   TADlgFrm     a dialog with 确定(&O), 取消 (also Esc) and 帮助
//   TAInfoDlgFrm an information dialog with a single 关闭 button
//   TWinFrm      a modeless report window with the white title band
// Shared behaviour: opens centred on the mouse pointer inside the screen, F1 opens the
// window's help topic (its object name without "Frm"), Enter moves to the next field.
#include <QDialog>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class QDialogButtonBox;
class QPushButton;

// Places w centred on the mouse pointer, left edge within [20, screen width - w - 20] and top
// edge within [20, screen height - h - 50].
void CenterOnMouse(QWidget* w);
// The help topic of a window: its object name less its last three letters ("mainFrm" -> "main").
QString HelpTopicOf(const QWidget* w);
// Opens the built-in help viewer on a topic.
void ShowHelpTopic(const QString& topic);

// A 50-pixel white band across the top of a window showing its title.
class TTitleBand : public QWidget {
    Q_OBJECT
public:
    explicit TTitleBand(const QString& title, QWidget* parent = nullptr);
    void SetTitle(const QString& title);

private:
    QLabel* m_label;
};

class TaFrm : public QWidget {
    Q_OBJECT
public:
    // name: the object name, e.g. "BuyBillFrm" (help topic "BuyBill").
    explicit TaFrm(const QString& name, QWidget* parent = nullptr);
    // Shows the window (centred on the mouse the first time) and raises it.
    void ShowWindow();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool m_centred = false;
};

class TADlgFrm : public QDialog {
    Q_OBJECT
public:
    explicit TADlgFrm(const QString& name, QWidget* parent = nullptr);
    // Runs the dialog modally; true when confirmed.
    bool Execute();

    QVBoxLayout* Body() const { return m_body; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* HelpButton() const { return m_help; }
    // Adds the white title band above the body.
    TTitleBand* AddTitleBand(const QString& title);

protected:
    // Called on 确定; return false to keep the dialog open (the window keeps the input).
    virtual bool OnOk() { return true; }
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void OkClicked();
    QVBoxLayout* m_outer;
    QVBoxLayout* m_body;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_help;
    bool m_centred = false;
};

class TAInfoDlgFrm : public QDialog {
    Q_OBJECT
public:
    explicit TAInfoDlgFrm(const QString& name, QWidget* parent = nullptr);
    QVBoxLayout* Body() const { return m_body; }
    QPushButton* CloseButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QVBoxLayout* m_body;
    QPushButton* m_close;
    bool m_centred = false;
};

class TWinFrm : public TaFrm {
    Q_OBJECT
public:
    TWinFrm(const QString& name, const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* Body() const { return m_body; }
    TTitleBand* TitleBand() const { return m_band; }

private:
    TTitleBand* m_band;
    QVBoxLayout* m_body;
};

// Moves the focus to the next (or previous) input of the window, as Enter does.
void FocusNextField(QWidget* from, bool backwards = false);
