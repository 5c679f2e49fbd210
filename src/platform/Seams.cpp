#include "Seams.h"

#include "Application.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace kwr {

namespace {

QtFileDialogs g_qtDialogs;
FileDialogs* g_dialogs = nullptr;
DesktopOpener g_desktop;
Opener* g_opener = nullptr;
QtProcessLauncher g_qtLauncher;
ProcessLauncher* g_launcher = nullptr;

class SystemClock : public Clock {
public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
};
SystemClock g_systemClock;
Clock* g_clock = nullptr;

}  // namespace

namespace {

// A file dialog belongs to the window that asks for it, else to the one
// a message would (dialogOwner()).
template <class Ask>
QString askOwned(QWidget* parent, Ask ask)
{
    QPointer<QWidget> owner = parent ? parent : dialogOwner();
    const QString chosen = ask(owner.data());
    fileDialogClosed(owner);
    reactivate(owner);
    return chosen;
}

}  // namespace

QString QtFileDialogs::saveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                                const QString& filter)
{
    // the dialog asks before overwriting an existing file
    return askOwned(parent, [&](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, caption, suggestedPath, filter);
    });
}

QString QtFileDialogs::openFile(QWidget* parent, const QString& caption, const QString& folder,
                                const QString& filter)
{
    return askOwned(parent,
                    [&](QWidget* owner) { return QFileDialog::getOpenFileName(owner, caption, folder, filter); });
}

QString QtFileDialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return askOwned(parent,
                    [&](QWidget* owner) { return QFileDialog::getExistingDirectory(owner, caption, folder); });
}

QString RecordingFileDialogs::next()
{
    return answers.isEmpty() ? QString() : answers.takeFirst();
}

QString RecordingFileDialogs::saveFile(QWidget*, const QString& caption, const QString& suggestedPath,
                                       const QString&)
{
    asked << caption + "|" + suggestedPath;
    return next();
}

QString RecordingFileDialogs::openFile(QWidget*, const QString& caption, const QString& folder,
                                       const QString&)
{
    asked << caption + "|" + folder;
    return next();
}

QString RecordingFileDialogs::existingFolder(QWidget*, const QString& caption, const QString& folder)
{
    asked << caption + "|" + folder;
    return next();
}

FileDialogs& fileDialogs() { return g_dialogs ? *g_dialogs : g_qtDialogs; }
void setFileDialogs(FileDialogs* d) { g_dialogs = d; }

int localFileProblem(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists())
        return 3;
    if (!fi.exists())
        return 2;
    if (!fi.isReadable())
        return 5;
    return 0;
}

int DesktopOpener::open(const QString& target)
{
    const QUrl asUrl(target);
    const bool isWeb = asUrl.scheme() == "http" || asUrl.scheme() == "https";
    if (!isWeb) {
        if (const int problem = localFileProblem(target))
            return problem;
    }
    const bool ok = QDesktopServices::openUrl(isWeb ? asUrl : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
    return ok ? 42 : 31;
}

Opener& opener() { return g_opener ? *g_opener : g_desktop; }
void setOpener(Opener* o) { g_opener = o; }

bool QtProcessLauncher::startDetached(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

ProcessLauncher& processLauncher() { return g_launcher ? *g_launcher : g_qtLauncher; }
void setProcessLauncher(ProcessLauncher* l) { g_launcher = l; }

Clock& clock() { return g_clock ? *g_clock : g_systemClock; }
void setClock(Clock* c) { g_clock = c; }

}  // namespace kwr
