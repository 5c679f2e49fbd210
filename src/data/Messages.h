#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace kwr {

// Where messages to the user go: message boxes in the program, a recorder in
// tests, standard error in headless runs.
class MessageSink {
public:
    enum class Kind { Information, Warning, Error };
    virtual ~MessageSink() = default;
    virtual void show(Kind kind, const QString& text) = 0;
    // Yes/No question; true for Yes.
    virtual bool ask(const QString& text) = 0;
};

class RecordingSink : public MessageSink {
public:
    void show(Kind kind, const QString& text) override;
    bool ask(const QString& text) override;

    QStringList texts;
    QList<Kind> kinds;
    bool answer = true;  // what ask() returns
};

class StderrSink : public MessageSink {
public:
    void show(Kind kind, const QString& text) override;
    bool ask(const QString& text) override;
};

MessageSink& messages();
// Installs a sink (the program or a test owns it); nullptr restores the default.
void setMessageSink(MessageSink* sink);

inline void showMessage(const QString& text) { messages().show(MessageSink::Kind::Information, text); }
inline void showError(const QString& text) { messages().show(MessageSink::Kind::Error, text); }

}  // namespace kwr
