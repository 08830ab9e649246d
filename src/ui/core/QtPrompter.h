#pragma once
// Message boxes for the business layer's prompts.
#include "data/Prompter.h"

class QWidget;

class TQtPrompter : public IPrompter {
public:
    void Info(const QString& text) override;
    void Warning(const QString& text) override;
    void Error(const QString& text) override;
    bool OkCancel(const QString& text) override;
    bool YesNo(const QString& text) override;
    bool InputText(const QString& caption, const QString& prompt, QString& value) override;
};

// The program's title, shown on every message box.
QString AppTitle();
