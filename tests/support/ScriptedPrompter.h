/*
 * Stands in for the dialogs: every message and question is appended to All with its kind. Yes/no
 * and OK/cancel questions take answers from Answers in order, falling back to DefaultAnswer. Text
 * prompts take Inputs in order and behave like a cancel once none are left. Tests queue answers
 * before the code runs and read Texts or Last afterwards, while ClearShown empties the record but
 * leaves the queues.
 */
#pragma once
// A prompter for tests: records every text shown and answers as told.
#include "data/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

class TScriptedPrompter : public IPrompter {
public:
    struct Shown {
        QString Kind; // "info", "warning", "error", "okcancel", "yesno", "input"
        QString Text;
    };

    void Info(const QString& text) override { Record(QStringLiteral("info"), text); }
    void Warning(const QString& text) override { Record(QStringLiteral("warning"), text); }
    void Error(const QString& text) override { Record(QStringLiteral("error"), text); }
    bool OkCancel(const QString& text) override
    {
        Record(QStringLiteral("okcancel"), text);
        return NextAnswer();
    }
    bool YesNo(const QString& text) override
    {
        Record(QStringLiteral("yesno"), text);
        return NextAnswer();
    }
    // Only the prompt is recorded, not the caption. The value is left untouched when no input is
    // queued.
    bool InputText(const QString& caption, const QString& prompt, QString& value) override
    {
        Record(QStringLiteral("input"), prompt);
        if (Inputs.isEmpty())
            return false;
        value = Inputs.dequeue();
        return true;
    }

    // Answers for questions, in order; DefaultAnswer when the queue is empty.
    QQueue<bool> Answers;
    bool DefaultAnswer = true;
    QQueue<QString> Inputs;
    QList<Shown> All;

    QStringList Texts() const
    {
        QStringList out;
        for (const Shown& s : All)
            out << s.Text;
        return out;
    }
    // Gives an empty string when nothing has been shown.
    QString Last() const { return All.isEmpty() ? QString() : All.last().Text; }
    void ClearShown() { All.clear(); }

private:
    void Record(const QString& kind, const QString& text) { All.append({kind, text}); }
    bool NextAnswer() { return Answers.isEmpty() ? DefaultAnswer : Answers.dequeue(); }
};
