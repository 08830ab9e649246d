#include "QtPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// Message texts carry the line breaks and tabs that pad the old boxes; a Qt box lays out
// its own margins, so only the words are shown.
QString Clean(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(u'\t', u' ');
    return s.trimmed();
}

QWidget* Parent() { return QApplication::activeWindow(); }
} // namespace

QString AppTitle() { return QStringLiteral("岚舟进销存管理系统"); }

void TQtPrompter::Info(const QString& text) { QMessageBox::information(Parent(), AppTitle(), Clean(text)); }

void TQtPrompter::Warning(const QString& text) { QMessageBox::warning(Parent(), AppTitle(), Clean(text)); }

void TQtPrompter::Error(const QString& text) { QMessageBox::critical(Parent(), AppTitle(), Clean(text)); }

bool TQtPrompter::OkCancel(const QString& text)
{
    return QMessageBox::warning(Parent(), AppTitle(), Clean(text), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

bool TQtPrompter::YesNo(const QString& text)
{
    return QMessageBox::question(Parent(), AppTitle(), Clean(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

bool TQtPrompter::InputText(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString v = QInputDialog::getText(Parent(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}
