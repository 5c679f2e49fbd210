#include "WorkbookFormats.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include <freexl.h>

namespace kwr::workbook {

namespace {

QString freexlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("fisierul nu exista sau nu poate fi citit");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("memorie insuficienta");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return QStringLiteral("fisierul nu contine un registru Excel");
    default: return QStringLiteral("fisier deteriorat (cod FreeXL %1)").arg(code);
    }
}

// FreeXL reads the whole file on open (an .xls sheet has at most 65,536
// rows); the rows are then handed out one by one.
class XlsBook;

class XlsSheet : public SheetReader {
public:
    XlsSheet(std::shared_ptr<const void> h, unsigned rows, unsigned short cols)
        : hold_(std::move(h)), h_(hold_.get()), rows_(rows), cols_(cols) {}
    bool next(SheetRow& row) override;
    qint64 rowCountHint() const override { return rows_; }

private:
    std::shared_ptr<const void> hold_;  // the sheet may outlive its Workbook object
    const void* h_;
    unsigned rows_;
    unsigned short cols_;
    unsigned at_ = 0;
};

bool XlsSheet::next(SheetRow& row)
{
    row.clear();
    if (at_ >= rows_)
        return false;
    row.resize(cols_);
    for (unsigned short c = 0; c < cols_; ++c) {
        FreeXL_CellValue v;
        const int rc = freexl_get_cell_value(h_, at_, c, &v);
        if (rc != FREEXL_OK)
            throw Error(QStringLiteral("Celula %1,%2 nu poate fi citita: %3").arg(at_ + 1).arg(c + 1).arg(freexlError(rc)));
        switch (v.type) {
        case FREEXL_CELL_INT:
            row[c] = qint64(v.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE: {
            const double d = v.value.double_value;
            if (d == double(qint64(d)) && std::abs(d) < 9007199254740992.0)
                row[c] = qint64(d);
            else
                row[c] = d;
            break;
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: {
            const QString s = QString::fromUtf8(v.value.text_value);
            if (!s.isEmpty())
                row[c] = s;
            break;
        }
        case FREEXL_CELL_DATE:
            row[c] = QDate::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("yyyy-MM-dd"));
            break;
        case FREEXL_CELL_DATETIME:
            row[c] = QDateTime(QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                     QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                   .date(),
                               QTime::fromString(QString::fromLatin1(v.value.text_value).mid(11),
                                                 QStringLiteral("hh:mm:ss")),
                               Qt::UTC);
            break;
        case FREEXL_CELL_TIME:
            row[c] = QTime::fromString(QString::fromLatin1(v.value.text_value), QStringLiteral("hh:mm:ss"));
            break;
        default:
            break;
        }
    }
    ++at_;
    return true;
}

class XlsBook : public Workbook {
public:
    explicit XlsBook(const QString& path)
    {
        path_ = path;
        format_ = Format::Xls;
        const QByteArray p = QFile::encodeName(path);
        const void* h = nullptr;
        const int rc = freexl_open(p.constData(), &h);
        if (h)
            hold_ = std::shared_ptr<const void>(h, [](const void* x) { freexl_close(x); });
        h_ = h;
        if (rc != FREEXL_OK) {
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit ca registru Excel: %2")
                            .arg(QFileInfo(path).fileName(), freexlError(rc)));
        }
        unsigned int password = 0, count = 0;
        freexl_get_info(h_, FREEXL_BIFF_PASSWORD, &password);
        if (password == FREEXL_BIFF_OBFUSCATED)
            throw Error(QStringLiteral("Fisierul %1 este protejat cu parola.").arg(QFileInfo(path).fileName()));
        freexl_get_info(h_, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned i = 0; i < count; ++i) {
            const char* name = nullptr;
            if (freexl_get_worksheet_name(h_, (unsigned short)i, &name) == FREEXL_OK && name)
                names_ << QString::fromUtf8(name);
            else
                names_ << QString();
        }
    }
    QStringList sheetNames() const override { return names_; }
    std::unique_ptr<SheetReader> sheet(int index) override
    {
        if (index < 0 || index >= names_.size())
            throw Error(QStringLiteral("Registrul nu are foaia %1.").arg(index + 1));
        int rc = freexl_select_active_worksheet(h_, (unsigned short)index);
        unsigned rows = 0;
        unsigned short cols = 0;
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(h_, &rows, &cols);
        if (rc != FREEXL_OK)
            throw Error(QStringLiteral("Foaia %1 nu poate fi citita: %2").arg(names_[index], freexlError(rc)));
        return std::make_unique<XlsSheet>(hold_, rows, cols);
    }
    using Workbook::sheet;

private:
    std::shared_ptr<const void> hold_;
    const void* h_ = nullptr;
    QStringList names_;
};

}  // namespace

std::unique_ptr<Workbook> openXls(const QString& path)
{
    return std::make_unique<XlsBook>(path);
}

}  // namespace kwr::workbook
