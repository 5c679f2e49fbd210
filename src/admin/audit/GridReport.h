#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QPrinter;
class QPushButton;
class QTableView;

namespace kwr {

class Dataset;
class DatasetModel;

namespace audit {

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
// The model's columns in the order a grid shows them, hidden ones left out.
QList<int> shownColumns(const QTableView& grid);
// Renders every row of the model, with its header captions, as a table of
// the given columns (all, in model order, when empty).
void renderGrid(QPrinter& printer, const QAbstractItemModel& model, const QString& title,
                const QList<int>& columns = {});
// Prints to a PDF file (no dialog).
void printGridToPdf(const QAbstractItemModel& model, const QString& title, const QString& path,
                    const QList<int>& columns = {});
// The print preview with its print dialog (a printer or a PDF file).
void previewGrid(QWidget* parent, const QAbstractItemModel& model, const QString& title,
                 const QList<int>& columns = {});

// The day after the end date: a period's end includes that whole day when
// the statement compares with "< end + 1 day".
inline QDate periodEndExclusive(const QDate& end) { return end.addDays(1); }

// The buttons shared by the audit and statistics windows: export (the export
// dialog is wired at integration), open the last exported file, print.
class GridButtons : public QWidget {
    Q_OBJECT
public:
    GridButtons(QTableView* grid, const QString& reportTitle, OpenTexts texts, bool withPrint,
                const QString& lastFileCaption, QWidget* parent = nullptr);

    QPushButton* btnExport;   // "E&xportGrid"
    QPushButton* btnOpen;     // "&Deschide"
    QPushButton* btnPrint;    // "Print" (absent in the statistics window)
    QLabel* lblLastFile;      // last exported file, "----" at first

    QString lastExportedFile() const;
    void setLastExportedFile(const QString& path);

    virtual void ExportGridClick();
    void DeschideClick();
    void PrintClick();

signals:
    // The export dialog is connected here at integration; it gets the grid
    // and reports the written file through setLastExportedFile().
    void exportRequested(QTableView* grid);

private:
    QTableView* grid_;
    QString title_;
    OpenTexts texts_;
};

}  // namespace audit
}  // namespace kwr
