#pragma once

#include "core/window/KwrWindow.h"
#include "data/AdvisoryLock.h"
#include "data/Dataset.h"
#include "data/workbook/Workbook.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QTableView;

namespace kwr {
class KwrGrid;
}

namespace kwr::masterdata {

// The bulk correction of order destinations: one row per distinct (group,
// country, town) of the orders in a TEMP table of its own session, where the
// user types the corrected values; "Corecteaza" writes them to the orders.
class DestinationCorrection {
public:
    explicit DestinationCorrection(const Connection& base);
    ~DestinationCorrection();

    // Fills the work table anew and opens the list.
    void prepare();
    Dataset* dstemp_cordest() const { return ds_; }
    // Posts a pending row, then gives every order matching a fully
    // corrected row (nulls matching nulls) the corrected values. Returns
    // the orders changed.
    int corecteaza();
    Connection& connection() { return *conn_; }

private:
    std::unique_ptr<Connection> conn_;
    Dataset* ds_;
};

class TfrmCorectieDestinatie : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmCorectieDestinatie(QWidget* parent = nullptr);
    ~TfrmCorectieDestinatie() override;

    DestinationCorrection* data() const { return data_.get(); }
    KwrGrid* cxGrid1;
    QPushButton* Button1;  // "Corecteaza"

    void FormShow() override;
    void Button1Click();

protected:
    bool FormCloseQuery() override;

private:
    std::unique_ptr<DestinationCorrection> data_;
};

// The flight schedule import: a sheet's rows go into the work table
// acurse_avion (zi, avion, nrcursa, ruta, plecare, sosire: columns by
// position), which the server function o_tarvelon_import_curse_avion turns
// into orders. The table has a fixed name the function reads, so this
// import's own session holds an advisory lock keyed by it from the load
// until the orders are inserted or the window closes.
class FlightImport {
public:
    static constexpr const char* kWorkTable = "acurse_avion";
    static constexpr int kColumns = 6;

    explicit FlightImport(const Connection& base);
    ~FlightImport();

    // The active sheet of a workbook, every row (the first is the header).
    static QVector<SheetRow> readSheet(const QString& path);

    // progress(r) with the sheet row r (0 the header) at every 1000th row
    // and with the last row at the end. Blank rows are skipped, empty cells
    // are NULL. Returns the rows loaded; on any failure the work table is
    // as it was and the lock is not kept.
    qint64 load(const QVector<SheetRow>& sheet, const std::function<void(int)>& progress = {});
    qint64 load(const QString& path) { return load(readSheet(path)); }
    int nrCol() const { return nrCol_; }
    bool loaded() const { return loaded_; }

    // The orders of the loaded rows for the user; refused without a load
    // made here. Ends the operation when it succeeds.
    void insertOrders(const QString& emitent);
    void close();
    Connection& connection() { return *conn_; }

private:
    void unlock();

    std::unique_ptr<Connection> conn_;
    std::optional<AdvisoryLock> lock_;
    int nrCol_ = 0;
    bool loaded_ = false;
};

class FlightSheetModel;

class TfrmImportCurseAvioaneExcel : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmImportCurseAvioaneExcel(QWidget* parent = nullptr);
    ~TfrmImportCurseAvioaneExcel() override;

    FlightImport* data() const { return data_.get(); }
    QPushButton* cxButton1;  // "Importa Fisier Excel"
    QPushButton* OK;         // "Insereaza Comenzi"
    // The loaded sheet, read-only; its current row follows the load.
    QTableView* cxSpreadSheet;

    void cxButton1Click();
    void OKClick();

protected:
    void FormClose() override;

private:
    std::unique_ptr<FlightImport> data_;
    FlightSheetModel* sheetModel_;
};

// Puts the order tools in the window registry.
void registerOrderTools();

}  // namespace kwr::masterdata
