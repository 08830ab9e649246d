#pragma once
// Error types of the business layer. Every error carries a Chinese message ready to show.
#include <QByteArray>
#include <QString>
#include <exception>

class EqdError : public std::exception {
public:
    explicit EqdError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    // Shown by the program-wide error display and in problem reports.
    virtual const char* ClassName() const { return "EqdError"; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A statement or connection failed; the message ends with the SQL text when there is one.
class EDatabaseError : public EqdError {
public:
    explicit EDatabaseError(QString message, QString nativeCode = {})
        : EqdError(std::move(message)), m_nativeCode(std::move(nativeCode)) {}
    // The engine's own error code (PostgreSQL: SQLSTATE), when the engine reported one.
    const QString& NativeCode() const { return m_nativeCode; }
    const char* ClassName() const override { return "EDatabaseError"; }

private:
    QString m_nativeCode;
};

// Ends the current user action without a further message: a refused right (its message
// was already shown), a cancelled question, a validation that already told the operator.
class EAbort : public EqdError {
public:
    explicit EAbort(QString message = {}) : EqdError(std::move(message)) {}
    const char* ClassName() const override { return "EAbort"; }
};

// Throws EAbort: the action stops here, silently.
[[noreturn]] inline void Abort() { throw EAbort(); }
