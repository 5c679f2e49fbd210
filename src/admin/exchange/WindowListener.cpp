#include "WindowListener.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "data/Messages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace kwr::admin {

namespace {

void pump()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

Connection* pgConn()
{
    return dmKWR ? dmKWR->pgConn : nullptr;
}

std::unique_ptr<Connection> ownSession(const char* label)
{
    if (!pgConn())
        throw Error("Conexiunea la baza de date nu este deschisa.");
    return pgConn()->clone(label);
}

void WidgetListener::logLine(const QString& line)
{
    if (log)
        log->appendPlainText(line);
    pump();
}

void WidgetListener::statement(const QString& sql)
{
    if (statements)
        statements->appendPlainText(sql);
}

void WidgetListener::stage(const QString& text)
{
    if (label)
        label->setText(text);
    pump();
}

void WidgetListener::progress(qint64 value, qint64 maximum)
{
    if (!bar)
        return;
    // byte counts of big files do not fit the bar's int range
    const int max = maximum > 0 ? 1000 : 0;
    bar->setMaximum(max);
    bar->setValue(maximum > 0 ? int(value * 1000 / maximum) : 0);
    pump();
}

void WidgetListener::message(const QString& text)
{
    showMessage(text);
}

}  // namespace kwr::admin
