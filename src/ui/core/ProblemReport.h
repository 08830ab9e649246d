#pragma once
// 错误与缺陷报告: the message, the error's class and the environment, to copy or save.
// Sending it anywhere is left to the operator.
#include <QDialog>

class QPlainTextEdit;

class TProblemReportFrm : public QDialog {
    Q_OBJECT
public:
    TProblemReportFrm(const QString& message, const QString& className, const QString& environment, QWidget* parent = nullptr);
    QString ReportText() const;
    // Writes the report as UTF-8 text; false (with a message) when the file cannot be written.
    bool SaveTo(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPlainTextEdit* m_description;
    QString m_message;
    QString m_className;
    QString m_environment;
};
