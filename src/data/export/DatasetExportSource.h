#pragma once

#include "ExportSource.h"

namespace kwr {

class Dataset;

// Every field (but those left out, such as passwords) and every row of an
// open dataset, in field and row order; the dataset's current row does not
// move. Read it on the dataset's thread, or while nothing changes the dataset.
class DatasetExportSource : public ExportSource {
public:
    explicit DatasetExportSource(Dataset& dataset, const QStringList& leaveOut = {});
    QList<ExportColumn> columns() const override { return columns_; }
    qint64 rowCountHint() const override;
    bool forEachRow(const std::function<bool(const ExportRow&)>& callback) override;

private:
    Dataset& ds_;
    QList<ExportColumn> columns_;
    QVector<int> fields_;  // dataset field of each column
};

}  // namespace kwr
