#include "WorkbookFormats.h"

#include "data/Settings.h"

#include <QFile>
#include <QHash>
#include <QFileInfo>

#include <array>
#include <iconv.h>

namespace kwr::workbook {

namespace {

// The 256 characters of a single-byte code page; a byte the page leaves
// undefined maps to a null QChar.
std::array<QChar, 256> codePageTable(const QString& name)
{
    std::array<QChar, 256> table{};
    iconv_t cd = iconv_open("UTF-16LE", name.toLatin1().constData());
    if (cd == iconv_t(-1))
        throw Error(QStringLiteral("Pagina de cod \"%1\" (setarea files/code_page) nu este cunoscuta.").arg(name));
    for (int b = 1; b < 256; ++b) {
        char in = char(b);
        char16_t out[4] = {};
        char* ip = &in;
        char* op = reinterpret_cast<char*>(out);
        size_t il = 1, ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && il == 0 && ol == sizeof out - 2)
            table[b] = QChar(out[0]);
    }
    iconv_close(cd);
    return table;
}

// Length of the valid UTF-8 sequence at p (at most n bytes), 0 when invalid.
int utf8Length(const unsigned char* p, qsizetype n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int len = 0;
    unsigned min = 0, cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// How the file's bytes become text: UTF-8 when the whole file is valid
// UTF-8, else the code page setting when every byte is defined there (a file
// saved by a Windows program). A file that also holds valid UTF-8 beyond
// ASCII mixes the two and is refused, naming its first bad line, as is one
// the code page cannot read: no text is silently replaced.
struct CsvEncoding {
    bool utf8 = true;
    std::array<QChar, 256> table{};

    QString decode(const QByteArray& bytes) const
    {
        if (utf8)
            return QString::fromUtf8(bytes);
        QString out(bytes.size(), Qt::Uninitialized);
        QChar* d = out.data();
        for (const char c : bytes)
            *d++ = table[uchar(c)];
        return out;
    }

    static CsvEncoding of(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, f.errorString()));
        if (f.peek(3) == "\xEF\xBB\xBF")
            f.read(3);
        qint64 line = 1, firstBad = 0;
        bool multibyte = false;
        bool seen[256] = {};
        QByteArray carry;
        while (true) {
            QByteArray block = f.read(1 << 20);
            if (block.isEmpty() && f.error() != QFileDevice::NoError)
                throw Error(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(path, f.errorString()));
            const bool last = block.isEmpty();
            block.prepend(carry);
            carry.clear();
            const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
            const qsizetype n = block.size();
            for (qsizetype i = 0; i < n;) {
                seen[p[i]] = true;
                if (p[i] == '\n')
                    ++line;
                if (p[i] < 0x80) {
                    ++i;
                    continue;
                }
                // a sequence cut by the block's end waits for the next block
                if (!last && n - i < 4) {
                    carry = block.mid(i);
                    break;
                }
                const int len = utf8Length(p + i, n - i);
                if (len == 0) {
                    if (!firstBad)
                        firstBad = line;
                    ++i;
                } else {
                    for (int k = 1; k < len; ++k)
                        seen[p[i + k]] = true;
                    multibyte = true;
                    i += len;
                }
            }
            if (last)
                break;
        }
        CsvEncoding e;
        if (!firstBad)
            return e;
        const QString page = Settings::instance().value(QStringLiteral("files/code_page"));
        e.utf8 = false;
        e.table = codePageTable(page);
        bool undefined = false;
        for (int b = 1; b < 256; ++b)
            undefined = undefined || (seen[b] && e.table[b].isNull());
        if (undefined || multibyte)
            throw Error(QStringLiteral("Fisierul %1 nu este scris nici in UTF-8, nici in %2: randul %3 are "
                                           "caractere care nu pot fi citite.")
                                .arg(QFileInfo(path).fileName(), page)
                                .arg(firstBad));
        return e;
    }
};

// Reads RFC 4180 records (quoted fields may hold separators and line breaks)
// in UTF-8, one record at a time.
class CsvSheet : public SheetReader {
public:
    CsvSheet(const QString& path, char sep, const CsvEncoding& enc) : file_(path), sep_(sep), enc_(enc)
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
                row.append(enc_.decode(field));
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
    CsvEncoding enc_;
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
        enc_ = CsvEncoding::of(path);
    }
    QStringList sheetNames() const override { return {QFileInfo(path_).completeBaseName()}; }
    std::unique_ptr<SheetReader> sheet(int index) override
    {
        if (index != 0)
            throw Error(QStringLiteral("Un fisier .csv are o singura foaie."));
        return std::make_unique<CsvSheet>(path_, sep_, enc_);
    }
    using Workbook::sheet;

private:
    char sep_ = ',';
    CsvEncoding enc_;
};

}  // namespace

std::unique_ptr<Workbook> openCsv(const QString& path)
{
    return std::make_unique<CsvWorkbook>(path);
}

QByteArray encodeCodePage(const QString& text, const QString& page)
{
    const QString p = page.trimmed().toLower();
    if (p == QLatin1String("utf-8") || p == QLatin1String("utf8"))
        return text.toUtf8();
    const std::array<QChar, 256> table = codePageTable(page);
    QHash<char16_t, char> bytes;
    for (int b = 1; b < 256; ++b)
        if (!table[b].isNull())
            bytes.insert(table[b].unicode(), char(b));
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Romanian s and t with comma below live in no Windows single-byte
        // page; their cedilla twins are what those programs show instead
        if (!bytes.contains(c.unicode()) && c.unicode() >= 0x0218 && c.unicode() <= 0x021B)
            c = QChar(std::array<char16_t, 4>{0x015E, 0x015F, 0x0162, 0x0163}[c.unicode() - 0x0218]);
        const auto it = bytes.constFind(c.unicode());
        if (it == bytes.constEnd())
            throw Error(QStringLiteral("Caracterul \"%1\" din \"%2\" nu exista in pagina de cod %3.")
                            .arg(c, text, page));
        out += *it;
    }
    return out;
}

}  // namespace kwr::workbook
