#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLabel;

#include "data/grid/GridTypes.h"

class QLabel;
class QPrinter;
class QPushButton;

namespace kwr {

class Connection;
class ExportSource;
class KwrGrid;

namespace report {

// Which texts "&Deschide" reports: the audit windows' or the statistics
// window's (the latter spells two of them differently).
enum class OpenTexts { Audit, Statistics };

// The message for an opener result, empty for results that are not reported.
QString openResultMessage(int result, OpenTexts texts);
// Opens the last exported file; an empty text does nothing. Throws Error
// with the table's message for a failing result.
void openExportedFile(const QString& path, OpenTexts texts);

// The grid as the report prints it: A4 (landscape for wide grids), half-inch
// margins, the title in a 0.2-inch header and the page number in a 0.2-inch footer.
void setUpReportPage(QPrinter& printer, int columnCount);
// Renders every row of the source, with its column captions, as a table.
// A grid's source gives its visible columns in view order and its rows with
// the current filter and sort (a lazy grid re-reads them on a session of its own).
void renderGrid(QPrinter& printer, ExportSource& source, const QString& title);
// Prints the grid to a PDF file (no dialog).
void printGridToPdf(KwrGrid& grid, const QString& title, const QString& path);
// The print preview with its print dialog (a printer or a PDF file).
void previewGrid(QWidget* parent, KwrGrid& grid, const QString& title);

// A read-only grid: no insert, delete, edit, post, cancel or refresh buttons.
void hideEditButtons(KwrGrid& grid);
// Runs a statement in a lazy grid; the first run also sets the grid's sort
// (the statement's own order would be lost inside the grid's paging query).
void runLazy(KwrGrid& grid, const Connection& connection, const QString& sql, const QVariantMap& params,
             const QList<SortKey>& initialSort);
// Ends the lazy grid's reading (and its read transaction), when it has one.
void closeLazy(KwrGrid& grid);

// The day after the end date: a period's end includes that whole day when
// the statement compares with "< end + 1 day".
inline QDate periodEndExclusive(const QDate& end) { return end.addDays(1); }

// The buttons shared by the audit and statistics windows: export through the
// grid export dialog, open the last exported file, print.
class GridButtons : public QWidget {
    Q_OBJECT
public:
    GridButtons(KwrGrid* grid, const QString& reportTitle, OpenTexts texts, bool withPrint,
                const QString& lastFileCaption, QWidget* parent = nullptr);

    QPushButton* btnExport;   // "E&xportGrid"
    QPushButton* btnOpen;     // "&Deschide"
    QPushButton* btnPrint;    // "Print" (absent in the statistics window)
    QLabel* lblLastFile;      // last exported file, "----" at first

    QString lastExportedFile() const;
    void setLastExportedFile(const QString& path);

    // The export dialog, modal; a written file goes into the label.
    virtual void ExportGridClick();
    void DeschideClick();
    void PrintClick();

private:
    KwrGrid* grid_;
    QString title_;
    OpenTexts texts_;
};

// The " Perioada" group: the dates "Data de inceput" and "Data de sfirsit"
// and, beside them, the control that starts the search.
struct PeriodBox {
    QGroupBox* box;
    QDateEdit* start;
    QDateEdit* end;
};
// `search` (a button or the search image) is put beside the dates.
PeriodBox makePeriodBox(QWidget* owner, QWidget* search);
// The search image (hint "cauta"); its clicks reach `filter` as mouse releases.
QLabel* searchImage(QObject* filter);

}  // namespace report
}  // namespace kwr
