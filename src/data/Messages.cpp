#include "Messages.h"

#include <cstdio>

namespace kwr {

namespace {
StderrSink g_default;
MessageSink* g_sink = nullptr;
}  // namespace

void RecordingSink::show(Kind kind, const QString& text)
{
    texts << text;
    kinds << kind;
}

bool RecordingSink::ask(const QString& text)
{
    texts << text;
    kinds << Kind::Information;
    return answer;
}

void StderrSink::show(Kind kind, const QString& text)
{
    const char* tag = kind == Kind::Error ? "error" : kind == Kind::Warning ? "warning" : "message";
    std::fprintf(stderr, "[%s] %s\n", tag, text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool StderrSink::ask(const QString& text)
{
    show(Kind::Information, text + " (answered: no)");
    return false;
}

MessageSink& messages()
{
    return g_sink ? *g_sink : g_default;
}

void setMessageSink(MessageSink* sink)
{
    g_sink = sink;
}

}  // namespace kwr
