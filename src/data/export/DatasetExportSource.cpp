#include "DatasetExportSource.h"

#include "data/Dataset.h"

#include <QSqlField>

namespace kwr {

DatasetExportSource::DatasetExportSource(Dataset& dataset, const QStringList& leaveOut) : ds_(dataset)
{
    if (!ds_.isOpen())
        throw Error(QStringLiteral("Setul de date nu este deschis."));
    const QSqlRecord& f = ds_.fieldDefs();
    for (int i = 0; i < f.count(); ++i) {
        if (leaveOut.contains(f.fieldName(i), Qt::CaseInsensitive))
            continue;
        columns_.append({f.fieldName(i), f.fieldName(i), cellKindFor(f.field(i).metaType()), 0});
        fields_.append(i);
    }
}

qint64 DatasetExportSource::rowCountHint() const
{
    return ds_.recordCount();
}

bool DatasetExportSource::forEachRow(const std::function<bool(const ExportRow&)>& callback)
{
    ExportRow row;
    const int cols = int(columns_.size());
    row.values.resize(cols);
    const int n = ds_.recordCount();
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < cols; ++c)
            row.values[c] = ds_.value(r, fields_[c]);
        if (!callback(row))
            return false;
    }
    return true;
}

}  // namespace kwr
