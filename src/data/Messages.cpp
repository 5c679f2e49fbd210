#include "Messages.h"

#include <QList>
#include <QPointer>

#include <cstdio>

namespace kwr {

namespace {
StderrSink g_default;
MessageSink* g_sink = nullptr;
// boxes are shown on the GUI thread; another thread's scopes are its own
thread_local QList<QPointer<QObject>> t_sources;
}  // namespace

MessagesFrom::MessagesFrom(QObject* source)
{
    t_sources.append(source);
}

MessagesFrom::~MessagesFrom()
{
    t_sources.removeLast();
}

QObject* MessagesFrom::current()
{
    for (qsizetype i = t_sources.size() - 1; i >= 0; --i)
        if (t_sources[i])
            return t_sources[i];
    return nullptr;
}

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
