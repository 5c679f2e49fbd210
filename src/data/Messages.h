#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QObject;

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

// While it lives, the messages shown report the work of `source`: a window,
// a widget in it or an object a widget owns. A box of the program belongs to
// that window while it is open, whichever window the user is in meanwhile.
// Scopes nest; the innermost whose source still exists counts.
class MessagesFrom {
public:
    explicit MessagesFrom(QObject* source);
    ~MessagesFrom();
    MessagesFrom(const MessagesFrom&) = delete;
    MessagesFrom& operator=(const MessagesFrom&) = delete;

    // The source of the innermost scope still alive; nullptr when none.
    static QObject* current();
};

inline void showMessage(const QString& text) { messages().show(MessageSink::Kind::Information, text); }
inline void showError(const QString& text) { messages().show(MessageSink::Kind::Error, text); }

}  // namespace kwr
