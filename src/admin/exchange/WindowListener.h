#pragma once

#include "ExchangeCommon.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace kwr::admin {

// The session the windows share (null before start-up).
Connection* pgConn();

// The exchange runs in a session of its own: its transaction, lock and
// session settings never touch the connection other windows share.
std::unique_ptr<Connection> ownSession(const char* label);

// Window side of a run: memos, label and progress bar repaint between steps.
class WidgetListener : public Listener {
public:
    QPlainTextEdit* log = nullptr;
    QPlainTextEdit* statements = nullptr;
    QLabel* label = nullptr;
    QProgressBar* bar = nullptr;

    void logLine(const QString& line) override;
    void statement(const QString& sql) override;
    void stage(const QString& text) override;
    void progress(qint64 value, qint64 maximum) override;
    void message(const QString& text) override;
};

}  // namespace kwr::admin
