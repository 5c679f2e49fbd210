#pragma once

#include "core/window/KwrWindow.h"

#include "data/Dataset.h"
#include "platform/grid/KwrGrid.h"

#include <QWidget>
#include <functional>

class QHostInfo;
class QLabel;
class QLineEdit;
class QTimer;

namespace kwr::admin {

// The server's client sessions, refreshed on a timer that runs for the whole
// program (also while the window is hidden).
class TfrmUserActivity : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmUserActivity(QWidget* parent = nullptr);
    ~TfrmUserActivity() override;

    static const char* const kSql;
    static QString notFoundText();

    Dataset* dsUserActiv;
    KwrGrid* cxGrid1;
    QLineEdit* edRefresh;     // seconds, "Refresh Interval (S):"
    QLabel* lblStatie;        // "DubIu Click pentru a afla numele statiei:" and the lookup's result
    QLabel* lblError;         // the list's last error
    QTimer* Timer1;

    void FormShow() override;
    // Re-reads the list and applies the seconds box to the timer.
    void RefreshActivity();
    // Looks the address up without blocking; done gets the station name or
    // the "Imposibil de aflat!" text.
    void ResolveHostName(const QString& address, std::function<void(const QString&)> done);
    // Double-click on a row: resolves its client address into the label
    // (row: the dataset's row).
    void resolveRow(int row);

signals:
    void lookupFinished(const QString& labelText);

private:
    int lookupId_ = -1;
    QString lastError_;
};

}  // namespace kwr::admin
