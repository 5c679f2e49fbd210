#include "WorkbookFormats.h"

#include <QFile>
#include <QFileInfo>

namespace kwr::workbook {

namespace {

// Reads RFC 4180 records (quoted fields may hold separators and line breaks)
// in UTF-8, one record at a time.
class CsvSheet : public SheetReader {
public:
    CsvSheet(const QString& path, char sep) : file_(path), sep_(sep)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, file_.errorString()));
        if (file_.peek(3) == "\xEF\xBB\xBF")
            file_.read(3);
    }

    bool next(SheetRow& row) override
    {
        row.clear();
        if (file_.atEnd())
            return false;
        QByteArray field;
        bool quoted = false, inQuotes = false;
        auto push = [&] {
            if (field.isEmpty())
                row.append(QVariant());
            else
                row.append(QString::fromUtf8(field));
            field.clear();
            quoted = false;
        };
        while (true) {
            QByteArray line = file_.readLine();
            if (line.isEmpty() && file_.atEnd()) {
                if (inQuotes)
                    throw Error(QStringLiteral("Fisierul .csv se termina in interiorul unui camp intre ghilimele."));
                break;
            }
            if (line.endsWith('\n'))
                line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);  // CRLF, also inside quotes: the break is kept as \n
            for (int i = 0; i < line.size(); ++i) {
                const char c = line[i];
                if (inQuotes) {
                    if (c == '"') {
                        if (i + 1 < line.size() && line[i + 1] == '"') {
                            field += '"';
                            ++i;
                        } else {
                            inQuotes = false;
                        }
                    } else {
                        field += c;
                    }
                } else if (c == '"' && field.isEmpty() && !quoted) {
                    inQuotes = quoted = true;
                } else if (c == sep_) {
                    push();
                } else {
                    field += c;
                }
            }
            if (!inQuotes)
                break;
            field += '\n';
        }
        push();
        return true;
    }

private:
    QFile file_;
    char sep_;
};

class CsvWorkbook : public Workbook {
public:
    explicit CsvWorkbook(const QString& path)
    {
        path_ = path;
        format_ = Format::Csv;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, f.errorString()));
        const QByteArray first = f.readLine();
        if (first.contains('\0'))
            throw Error(QStringLiteral("Fisierul %1 nu este un fisier .csv.").arg(QFileInfo(path).fileName()));
        // the separator that the header uses most
        sep_ = ',';
        int best = first.count(',');
        for (char c : {';', '\t'})
            if (first.count(c) > best) {
                best = first.count(c);
                sep_ = c;
            }
    }
    QStringList sheetNames() const override { return {QFileInfo(path_).completeBaseName()}; }
    std::unique_ptr<SheetReader> sheet(int index) override
    {
        if (index != 0)
            throw Error(QStringLiteral("Un fisier .csv are o singura foaie."));
        return std::make_unique<CsvSheet>(path_, sep_);
    }
    using Workbook::sheet;

private:
    char sep_ = ',';
};

}  // namespace

std::unique_ptr<Workbook> openCsv(const QString& path)
{
    return std::make_unique<CsvWorkbook>(path);
}

}  // namespace kwr::workbook
