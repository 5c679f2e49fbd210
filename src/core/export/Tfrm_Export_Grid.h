#pragma once

#include "core/window/KwrWindow.h"

#include "data/export/ExportSource.h"
#include "data/export/Exporters.h"

#include <QColor>
#include <QDialog>
#include <QTimer>
#include <atomic>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kwr {

// The moving bar of the export dialog: grows to the right, empties from the
// left, grows back to the left, empties from the right, W div 50 pixels per
// frame. Painted by the user-interface thread from a timer while the file is
// written by a worker thread.
class TAnimationPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAnimationPanel(QWidget* parent = nullptr);
    void start(const QColor& bkColor, const QColor& barColor, int intervalMs);
    void stop();
    bool running() const { return timer_.isActive(); }

    // One frame of the bar over a width W (left edge, right edge, phase 0..3).
    struct Bar {
        int width = 0, step = 0, left = 0, right = 0, phase = 0;
        explicit Bar(int w = 0) : width(w), step(w / 50) {}
        void advance();
    };
    const Bar& bar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer timer_;
    Bar bar_;
    QColor bk_, fg_;
};

// The grid export dialog: asks for the file type and name, writes the grid's
// rows on a worker thread while the dialog shows a moving bar, the rows
// written so far and a Cancel button.
class Tfrm_Export_Grid : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    enum Tip { Excel = 0, Html = 1, Text = 2, Xml = 3, Csv = 4 };

    explicit Tfrm_Export_Grid(QWidget* parent = nullptr);

    // The grid to export; set by the caller before showing the dialog.
    ExportProvider* ExpGrid = nullptr;
    // After a successful export: the name of the file written; empty after a
    // cancelled choice.
    QString sFileName;
    // The file name (without folder) the save dialog suggests in the temp folder.
    QString sDefaultName = QStringLiteral("ExportGrid");

    // What windows call: the shared dialog, modal, for this grid, owned by
    // the window of `parent` (the grid's window). Returns the file written,
    // or an empty text when nothing was exported.
    static QString ExportGrid(QWidget* parent, ExportProvider& provider,
                              const QString& defaultName = QStringLiteral("ExportGrid"));

    // The name a chosen name is written under: for "Text" the chosen name +
    // ".txt"; for the others its extension replaced by the type's (or added).
    static QString exportFileName(const QString& chosen, int tip);
    static QString extension(int tip);
    static ExportFormat format(int tip);

    int tip() const;
    void setTip(int tip);
    bool busy() const { return busy_; }

    // The export button's handler.
    void cxButton1Click();

    QGroupBox* cxGroupBox1;
    QGroupBox* rgTipFisier;
    QRadioButton* rbTip[5];
    QCheckBox* cxCheckBox1;  // "Expandat"
    QPushButton* cxButton1;  // "E&xporta"
    QPushButton* btnRenunta; // stops a running export
    QLabel* lblRanduri;      // rows written so far
    TAnimationPanel* Panel1;

public slots:
    void reject() override;

protected:
    bool FormCloseQuery() override;

private:
    bool busy_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<qint64> rows_{0};
};

// The shared instance, created on first use.
Tfrm_Export_Grid* frm_Export_Grid();

}  // namespace kwr
