/*
 * Keeps a per-thread pointer to the installed prompter and falls back to one shared prompter that
 * shows nothing and declines every question. SetPrompter swaps the pointer and hands back the
 * previous one, so a caller can put it back. The console prompter writes each box to stderr as one
 * "kind: text" line and answers confirmations with its fixed answer.
 */
#include "Prompter.h"

#include <cstdio>

namespace {
class TSilentPrompter : public IPrompter {
public:
    void Info(const QString&) override {}
    void Warning(const QString&) override {}
    void Error(const QString&) override {}
    bool OkCancel(const QString&) override { return false; }
    bool YesNo(const QString&) override { return false; }
    bool InputText(const QString&, const QString&, QString&) override { return false; }
};

TSilentPrompter silent;
// Being thread_local, every thread starts at nullptr, so installing a prompter on one thread
// leaves the others silent.
thread_local IPrompter* current = nullptr;

void Print(const char* kind, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", kind, text.trimmed().toLocal8Bit().constData());
}
} // namespace

IPrompter& Prompter() { return current ? *current : silent; }

IPrompter* SetPrompter(IPrompter* p)
{
    IPrompter* prev = current;
    current = p;
    return prev;
}

void TConsolePrompter::Info(const QString& text) { Print("信息", text); }
void TConsolePrompter::Warning(const QString& text) { Print("警告", text); }
void TConsolePrompter::Error(const QString& text) { Print("错误", text); }
bool TConsolePrompter::OkCancel(const QString& text) { Print("确认", text); return m_answer; }
bool TConsolePrompter::YesNo(const QString& text) { Print("确认", text); return m_answer; }
// Never reads input: returns false as if cancelled and leaves value holding its default.
bool TConsolePrompter::InputText(const QString& caption, const QString& prompt, QString&)
{
    Print(caption.toLocal8Bit().isEmpty() ? "输入" : caption.toLocal8Bit().constData(), prompt);
    return false;
}
