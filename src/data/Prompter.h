#pragma once
// The one seam through which business code talks to the operator. The desktop program
// installs message boxes; tests install a scripted fake; the command-line program prints.
#include <QString>
#include <QStringList>

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // Information box with an OK button; the text is shown exactly as given.
    virtual void Info(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
    virtual void Error(const QString& text) = 0;
    // Warning box with OK and Cancel: true on OK.
    virtual bool OkCancel(const QString& text) = 0;
    // Question with Yes and No: true on Yes.
    virtual bool YesNo(const QString& text) = 0;
    // One line of text; false when cancelled. value holds the default on entry.
    virtual bool InputText(const QString& caption, const QString& prompt, QString& value) = 0;
};

// The prompter of the current thread (a silent one until something is installed).
IPrompter& Prompter();
// Installs p for the current thread and returns the previous one; nullptr restores the silent one.
IPrompter* SetPrompter(IPrompter* p);

// Installs a prompter for the lifetime of the scope.
class TPrompterScope {
public:
    explicit TPrompterScope(IPrompter* p) : m_prev(SetPrompter(p)) {}
    ~TPrompterScope() { SetPrompter(m_prev); }
    TPrompterScope(const TPrompterScope&) = delete;
    TPrompterScope& operator=(const TPrompterScope&) = delete;

private:
    IPrompter* m_prev;
};

// Prints every box to stderr and answers questions with a fixed answer (command-line use).
class TConsolePrompter : public IPrompter {
public:
    explicit TConsolePrompter(bool answer = false) : m_answer(answer) {}
    void Info(const QString& text) override;
    void Warning(const QString& text) override;
    void Error(const QString& text) override;
    bool OkCancel(const QString& text) override;
    bool YesNo(const QString& text) override;
    bool InputText(const QString& caption, const QString& prompt, QString& value) override;

private:
    bool m_answer;
};
