#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

// The outside world behind small interfaces: the program installs the real
// ones, tests install recorders.
namespace kwr {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // An empty result means the user cancelled.
    virtual QString saveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                             const QString& filter) = 0;
    virtual QString openFile(QWidget* parent, const QString& caption, const QString& folder,
                             const QString& filter) = 0;
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) = 0;
};

class QtFileDialogs : public FileDialogs {
public:
    QString saveFile(QWidget* parent, const QString& caption, const QString& suggestedPath,
                     const QString& filter) override;
    QString openFile(QWidget* parent, const QString& caption, const QString& folder,
                     const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
};

// Answers from a queue (an empty answer: cancelled); records what was asked.
class RecordingFileDialogs : public FileDialogs {
public:
    QString saveFile(QWidget*, const QString& caption, const QString& suggestedPath, const QString&) override;
    QString openFile(QWidget*, const QString& caption, const QString& folder, const QString&) override;
    QString existingFolder(QWidget*, const QString& caption, const QString& folder) override;

    QStringList answers;   // taken from the front
    QStringList asked;     // "caption|suggested path or folder"
private:
    QString next();
};

FileDialogs& fileDialogs();
void setFileDialogs(FileDialogs* d);  // nullptr: the Qt dialogs

// "Open with the associated program". Results follow the desktop's codes:
// above 32 is success; 2 file not found, 3 folder not found, 5 access
// denied, 31 no program for it (or the opener failed).
class Opener {
public:
    virtual ~Opener() = default;
    virtual int open(const QString& fileOrUrl) = 0;
};

// The desktop's code for a local file that cannot be handed over (3 folder
// missing, 2 file missing, 5 unreadable), or 0 when it can.
int localFileProblem(const QString& path);

class DesktopOpener : public Opener {
public:
    int open(const QString& fileOrUrl) override;
};

class RecordingOpener : public Opener {
public:
    int open(const QString& fileOrUrl) override
    {
        opened << fileOrUrl;
        return result;
    }
    QStringList opened;
    int result = 42;
};

Opener& opener();
void setOpener(Opener* o);

// Starting another program that lives on by itself (the updater).
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool startDetached(const QString& program, const QStringList& args) = 0;
};

class QtProcessLauncher : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& args) override;
};

class RecordingLauncher : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& args) override
    {
        started << (QStringList{program} + args);
        return result;
    }
    QList<QStringList> started;
    bool result = true;
};

ProcessLauncher& processLauncher();
void setProcessLauncher(ProcessLauncher* l);

// The clock of the user's machine.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& t) : t_(t) {}
    QDateTime now() override { return t_; }
    void set(const QDateTime& t) { t_ = t; }
private:
    QDateTime t_;
};

Clock& clock();
void setClock(Clock* c);  // nullptr: the system clock

}  // namespace kwr
