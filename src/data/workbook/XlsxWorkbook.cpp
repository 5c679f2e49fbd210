#include "WorkbookFormats.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <cmath>
#include "XmlScanner.h"

#include <QFile>
#include <QIODevice>

#include <unzip.h>

namespace kwr::workbook {

namespace {

// What the format allows, and what one part may unpack to: a damaged or
// hostile file stops with an error instead of running away.
constexpr qint64 kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr int kMaxTextLength = 32767;                   // characters in one cell
constexpr qint64 kMaxSmallPart = qint64(256) << 20;     // relationships, workbook, styles
constexpr qint64 kMaxStringsPart = qint64(2) << 30;     // the shared strings, held whole
constexpr qint64 kMaxSheetPart = qint64(16) << 30;      // a sheet, streamed

enum class DateKind : unsigned char { None, Date, DateTime, Time };

DateKind builtinKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// What a number format shows: its first section with literals, colours,
// locales and padding taken out, then the date and time letters looked at.
DateKind formatKind(const QString& code)
{
    bool date = false, time = false, month = false;
    bool inQuote = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (inQuote) {
            if (ch == '"')
                inQuote = false;
            continue;
        }
        switch (ch.unicode()) {
        case '"': inQuote = true; continue;
        case ';': i = code.size(); continue;
        case '\\': case '_': case '*': ++i; continue;
        case '[': {
            const int end = code.indexOf(']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == 'h' || inside[0] == 'm' || inside[0] == 's')
                && inside.count(inside[0]) == inside.size())
                time = true;  // elapsed [h]:mm
            i = end < 0 ? code.size() : end;
            continue;
        }
        default: break;
        }
        if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 4;
            continue;
        }
        if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 2;
            continue;
        }
        switch (ch.toLower().unicode()) {
        case 'y': case 'd': date = true; break;
        case 'h': case 's': time = true; break;
        case 'm': month = true; break;
        default: break;
        }
    }
    if (month && !time)
        date = true;
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    if (time)
        return DateKind::Time;
    return DateKind::None;
}

// "_xHHHH_" escapes of OOXML strings (control characters, a literal "_x").
QString decodeEscapes(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            bool ok = false;
            const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

QString relTarget(const QString& baseDir, const QString& target)
{
    if (target.startsWith('/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(baseDir.isEmpty() ? target : baseDir + '/' + target);
}

struct Shared {
    QString path;
    QString fileName;
    // the shared strings, UTF-8 end to end in one block: a sheet of many
    // distinct texts costs about the size of its string table, no more
    QByteArray stringBytes;
    QVector<qsizetype> stringEnds;
    qsizetype stringCount() const { return stringEnds.size(); }
    QString string(qsizetype i) const
    {
        const qsizetype from = i ? stringEnds[i - 1] : 0;
        return QString::fromUtf8(stringBytes.constData() + from, stringEnds[i] - from);
    }
    QVector<DateKind> styles;  // by cellXfs index
    bool date1904 = false;
};

[[noreturn]] void damaged(const Shared& s, const QString& why)
{
    throw Error(QStringLiteral("Fisierul %1 este deteriorat sau nu este un registru Excel .xlsx: %2")
                    .arg(s.fileName, why));
}

// One part of the package, inflated as it is read. minizip is the zip
// library libxlsxwriter already brings into the process. Any read error ends
// the part (a reader waiting for more would wait for ever) and stays in
// errorString(); so does a part that unpacks beyond `limit`.
class ZipEntry : public QIODevice {
public:
    ZipEntry(const QString& path, const QString& name, qint64 limit) : limit_(limit)
    {
        const QByteArray p = QFile::encodeName(path);
        zip_ = unzOpen64(p.constData());
        if (!zip_)
            return;
        // 2: names compared without regard to case
        if (unzLocateFile(zip_, name.toUtf8().constData(), 2) != UNZ_OK)
            return;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK
            && info.uncompressed_size > quint64(limit_))
            tooBig_ = true;
        if (unzOpenCurrentFile(zip_) != UNZ_OK)
            return;
        entryOpen_ = true;
        QIODevice::open(QIODevice::ReadOnly);
        if (tooBig_)
            fail(tooBigText());
    }
    ~ZipEntry() override
    {
        if (entryOpen_)
            unzCloseCurrentFile(zip_);
        if (zip_)
            unzClose(zip_);
    }
    bool archiveOpen() const { return zip_ != nullptr; }
    bool entryOpen() const { return entryOpen_ || failed_; }
    bool failed() const { return failed_; }
    bool isSequential() const override { return true; }
    // a sequential device with nothing buffered is not at its end yet
    bool atEnd() const override { return (done_ || failed_ || !entryOpen_) && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (failed_)
            return -1;
        if (!entryOpen_ || done_)
            return done_ ? 0 : -1;
        if (max <= 0)
            return 0;  // a zero-length read is not the end
        const int n = unzReadCurrentFile(zip_, data, unsigned(qMin<qint64>(max, 1 << 30)));
        if (n < 0)
            return fail(QStringLiteral("date comprimate invalide (%1)").arg(n));
        if (n == 0) {
            done_ = true;
            entryOpen_ = false;
            if (unzCloseCurrentFile(zip_) == UNZ_CRCERROR) {
                done_ = false;
                return fail(QStringLiteral("suma de control gresita"));
            }
        }
        unpacked_ += n;
        if (unpacked_ > limit_)
            return fail(tooBigText());
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 fail(const QString& why)
    {
        failed_ = true;
        setErrorString(why);
        return -1;
    }
    QString tooBigText() const
    {
        return QStringLiteral("partea depaseste %1 MB la dezarhivare").arg(limit_ >> 20);
    }

    unzFile zip_ = nullptr;
    qint64 limit_;
    qint64 unpacked_ = 0;
    bool entryOpen_ = false;
    bool done_ = false;
    bool failed_ = false;
    bool tooBig_ = false;
};

// Opens one part of the package for streaming.
class Part {
public:
    Part(const Shared& s, const QString& name) : entry_(s.path, name, kMaxSmallPart), name_(name)
    {
        if (!entry_.archiveOpen())
            damaged(s, QStringLiteral("arhiva este incompleta sau deteriorata"));
        if (!entry_.entryOpen())
            damaged(s, QStringLiteral("lipseste partea %1").arg(name));
        xml.setDevice(&entry_);
    }
    static bool exists(const QString& path, const QString& name)
    {
        const QByteArray p = QFile::encodeName(path);
        unzFile z = unzOpen64(p.constData());
        if (!z)
            return false;
        const bool found = unzLocateFile(z, name.toUtf8().constData(), 2) == UNZ_OK;
        unzClose(z);
        return found;
    }
    // Another token while there is one: false at the end and on any error
    // (of the XML or of the part's unpacking).
    bool more() { return !xml.atEnd() && !xml.hasError() && !entry_.failed(); }
    void check(const Shared& s)
    {
        if (entry_.failed())
            damaged(s, name_ + ": " + entry_.errorString());
        if (xml.hasError())
            damaged(s, name_ + ": " + xml.errorString());
    }

    QXmlStreamReader xml;

private:
    ZipEntry entry_;
    QString name_;
};

// Relationship id (or type suffix) -> part name, for one .rels part.
struct Rels {
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;  // last path segment of the type
};

Rels readRels(const Shared& s, const QString& relsName, const QString& baseDir)
{
    Rels r;
    if (!Part::exists(s.path, relsName))
        return r;
    Part p(s, relsName);
    while (p.more()) {
        if (p.xml.readNext() == QXmlStreamReader::StartElement && p.xml.name() == u"Relationship") {
            const auto a = p.xml.attributes();
            if (a.value(QLatin1String("TargetMode")) == u"External")
                continue;
            const QString target = relTarget(baseDir, a.value(QLatin1String("Target")).toString());
            r.byId.insert(a.value(QLatin1String("Id")).toString(), target);
            const QString type = a.value(QLatin1String("Type")).toString();
            r.byType.insert(type.mid(type.lastIndexOf('/') + 1), target);
        }
    }
    p.check(s);
    return r;
}

// Inflates a part in a thread of its own, a few blocks ahead of the reader.
class ReadAhead : public QIODevice {
public:
    explicit ReadAhead(QIODevice* inner) : inner_(inner)
    {
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~ReadAhead() override
    {
        {
            std::lock_guard<std::mutex> g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override
    {
        std::lock_guard<std::mutex> g(m_);
        return done_ && queue_.empty() && at_ >= cur_.size() && QIODevice::bytesAvailable() == 0;
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (max <= 0)
            return 0;
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });  // from the first read: the part is known to be open
        if (at_ >= cur_.size()) {
            std::unique_lock<std::mutex> g(m_);
            cv_.wait(g, [this] { return !queue_.empty() || done_; });
            if (queue_.empty()) {
                if (!error_.isEmpty()) {
                    setErrorString(error_);
                    return -1;
                }
                return 0;
            }
            cur_ = std::move(queue_.front());
            queue_.pop_front();
            at_ = 0;
            g.unlock();
            cv_.notify_all();
        }
        const qint64 n = qMin<qint64>(max, cur_.size() - at_);
        std::memcpy(data, cur_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void run()
    {
        constexpr qint64 kBlock = 256 * 1024;
        while (true) {
            QByteArray b(kBlock, Qt::Uninitialized);
            const qint64 n = inner_->read(b.data(), kBlock);
            std::unique_lock<std::mutex> g(m_);
            if (n <= 0) {
                if (n < 0)
                    error_ = inner_->errorString();
                done_ = true;
                g.unlock();
                cv_.notify_all();
                return;
            }
            b.resize(n);
            cv_.wait(g, [this] { return queue_.size() < 8 || stop_; });
            if (stop_)
                return;
            queue_.push_back(std::move(b));
            g.unlock();
            cv_.notify_all();
        }
    }

    QIODevice* inner_;
    std::thread worker_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<QByteArray> queue_;
    bool done_ = false, stop_ = false;
    QString error_;
    QByteArray cur_;
    qsizetype at_ = 0;
};

// One part read through the fast scanner.
class FastPart {
public:
    FastPart(const Shared& s, const QString& name, qint64 limit)
        : s_(s), entry_(s.path, name, limit), name_(name), ahead_(&entry_), xml(&ahead_)
    {
        if (!entry_.archiveOpen())
            damaged(s, QStringLiteral("arhiva este incompleta sau deteriorata"));
        if (!entry_.entryOpen())
            damaged(s, QStringLiteral("lipseste partea %1").arg(name));
    }
    XmlScanner::Token next()
    {
        try {
            return xml.next();
        } catch (const std::runtime_error& e) {
            fail(e);
        }
    }
    // The text of a cell or shared string, within the format's length.
    QByteArray cellText(const char* skip = nullptr)
    {
        QByteArray t;
        try {
            // a UTF-16 unit takes at most three bytes of UTF-8
            t = xml.elementText(skip, 3 * kMaxTextLength);
        } catch (const std::runtime_error& e) {
            fail(e);
        }
        checkLength(t);
        return t;
    }
    void checkLength(QByteArrayView utf8)
    {
        if (utf8.size() <= kMaxTextLength)
            return;
        qsizetype units = 0;
        for (const char c : utf8) {
            const uchar b = uchar(c);
            if ((b & 0xC0) != 0x80)
                units += b >= 0xF0 ? 2 : 1;
        }
        if (units > kMaxTextLength)
            fail(QStringLiteral("un text are %1 caractere, peste limita de %2 a unei celule")
                     .arg(units)
                     .arg(kMaxTextLength));
    }
    void skipElement()
    {
        try {
            xml.skipElement();
        } catch (const std::runtime_error& e) {
            fail(e);
        }
    }
    [[noreturn]] void fail(const std::runtime_error& e) { damaged(s_, name_ + ": " + QString::fromUtf8(e.what())); }
    [[noreturn]] void fail(const QString& why) { damaged(s_, name_ + ": " + why); }

private:
    const Shared& s_;
    ZipEntry entry_;
    QString name_;
    ReadAhead ahead_;

public:
    XmlScanner xml;
};

qint64 toInt64(QByteArrayView v, bool* ok)
{
    qint64 out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    *ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.isEmpty();
    return out;
}

double toDouble(QByteArrayView v, bool* ok)
{
    double out = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
    *ok = r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.isEmpty();
    return out;
}

qint64 rowOf(QByteArrayView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')))
        ++i;
    bool ok = false;
    const qint64 r = toInt64(ref.sliced(i), &ok);
    return ok ? r : -1;
}

int columnOf(QByteArrayView ref)
{
    int col = 0, n = 0;
    for (char ch : ref) {
        if (ch >= 'A' && ch <= 'Z')
            col = col * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            col = col * 26 + (ch - 'a' + 1);
        else
            break;
        if (++n > 3)
            return -2;
    }
    return n ? col - 1 : -1;
}

enum class CellType : unsigned char { Number, Shared, Str, Inline, Bool, Err, Date };

CellType cellType(QByteArrayView t)
{
    if (t.isEmpty() || t == "n")
        return CellType::Number;
    if (t == "s")
        return CellType::Shared;
    if (t == "str")
        return CellType::Str;
    if (t == "inlineStr")
        return CellType::Inline;
    if (t == "b")
        return CellType::Bool;
    if (t == "e")
        return CellType::Err;
    if (t == "d")
        return CellType::Date;
    return CellType::Number;
}

class XlsxSheet : public SheetReader {
public:
    XlsxSheet(std::shared_ptr<const Shared> s, const QString& part)
        : s_(std::move(s)), part_(*s_, part, kMaxSheetPart)
    {
        // up to the rows: the dimension gives the row count for progress
        while (true) {
            const auto t = part_.next();
            if (t == XmlScanner::Eof)
                part_.fail(QStringLiteral("foaia nu are date (sheetData)"));
            if (t != XmlScanner::Start)
                continue;
            if (part_.xml.is("dimension")) {
                const QByteArrayView ref = part_.xml.attribute("ref");
                const qsizetype colon = ref.indexOf(':');
                hint_ = qMin(rowOf(colon < 0 ? ref : ref.sliced(colon + 1)), kMaxRows);
            } else if (part_.xml.is("sheetData")) {
                break;
            }
        }
    }

    qint64 rowCountHint() const override { return hint_; }

    bool next(SheetRow& row) override
    {
        row.clear();
        if (!haveBuffered_ && !readRow())
            return false;
        ++emitted_;
        if (bufferedNumber_ > emitted_)
            return true;  // a row the file leaves out: empty
        row.swap(buffered_);
        haveBuffered_ = false;
        return true;
    }

private:
    // Reads the next <row> that holds a value into the buffer; false after
    // </sheetData>. Rows without values are passed over: those between
    // values come back empty from next(), those after the last value never.
    bool readRow()
    {
        if (ended_)
            return false;
        while (true) {
            const auto t = part_.next();
            if (t == XmlScanner::Start && part_.xml.is("row")) {
                const QByteArrayView ref = part_.xml.attribute("r");
                const qint64 r = ref.isEmpty() ? -1 : rowOf(ref);
                if (r > kMaxRows)
                    part_.fail(QStringLiteral("randul %1 depaseste limita formatului (%2 randuri)")
                                   .arg(r)
                                   .arg(kMaxRows));
                lastNumber_ = r > lastNumber_ ? r : lastNumber_ + 1;
                if (lastNumber_ > kMaxRows)
                    part_.fail(QStringLiteral("foaia are mai mult de %1 randuri").arg(kMaxRows));
                buffered_ = SheetRow();
                buffered_.reserve(width_);
                readCells();
                if (buffered_.isEmpty())
                    continue;
                bufferedNumber_ = lastNumber_;
                width_ = qMax(width_, int(buffered_.size()));
                haveBuffered_ = true;
                return true;
            }
            if (t == XmlScanner::End && part_.xml.is("sheetData")) {
                ended_ = true;
                return false;
            }
            if (t == XmlScanner::Eof)
                part_.fail(QStringLiteral("foaia se termina inainte de sfarsitul datelor"));
        }
    }

    void readCells()
    {
        int nextCol = 0;
        while (true) {
            const auto t = part_.next();
            if (t == XmlScanner::End && part_.xml.is("row"))
                return;
            if (t == XmlScanner::Eof)
                part_.fail(QStringLiteral("rand neterminat"));
            if (t != XmlScanner::Start || !part_.xml.is("c"))
                continue;
            const QByteArrayView ref = part_.xml.attribute("r");
            int col = columnOf(ref);
            if (col == -1)
                col = nextCol;
            if (col < 0 || col >= kMaxColumns)
                part_.fail(QStringLiteral("celula %1 depaseste limita formatului (%2 coloane)")
                               .arg(QString::fromLatin1(ref.first(qMin<qsizetype>(ref.size(), 20))))
                               .arg(kMaxColumns));
            nextCol = col + 1;
            const CellType type = cellType(part_.xml.attribute("t"));
            bool ok = true;
            const QByteArrayView st = part_.xml.attribute("s");
            const int xf = st.isEmpty() ? 0 : int(toInt64(st, &ok));
            QVariant value = readCell(type, ok ? xf : 0);
            if (!value.isNull()) {
                if (buffered_.size() <= col)
                    buffered_.resize(col + 1);
                buffered_[col] = std::move(value);
            }
        }
    }

    QVariant readCell(CellType type, int xf)
    {
        QVariant value;
        while (true) {
            const auto t = part_.next();
            if (t == XmlScanner::End && part_.xml.is("c"))
                break;
            if (t == XmlScanner::Eof)
                part_.fail(QStringLiteral("celula neterminata"));
            if (t != XmlScanner::Start)
                continue;
            if (part_.xml.is("v") && type != CellType::Inline) {
                QByteArrayView v;
                try {
                    v = part_.xml.simpleElementText();
                } catch (const std::runtime_error& e) {
                    part_.fail(e);
                }
                part_.checkLength(v);
                value = convert(type, xf, v);
            } else if (part_.xml.is("is")) {
                const QByteArray text = part_.cellText("rPh");
                if (type == CellType::Inline && !text.isEmpty())
                    value = decodeEscapes(QString::fromUtf8(text));
            } else {
                part_.skipElement();
            }
        }
        return value;
    }

    QVariant convert(CellType type, int xf, QByteArrayView v)
    {
        if (v.isEmpty())
            return {};
        bool ok = false;
        switch (type) {
        case CellType::Shared: {
            const qint64 i = toInt64(v, &ok);
            if (!ok || i < 0 || i >= s_->stringCount())
                part_.fail(QStringLiteral("sir partajat inexistent %1").arg(QString::fromLatin1(v.first(qMin<qsizetype>(v.size(), 20)))));
            const QString str = s_->string(i);
            return str.isEmpty() ? QVariant() : QVariant(str);
        }
        case CellType::Str:
        case CellType::Err:
            return decodeEscapes(QString::fromUtf8(v));
        case CellType::Bool:
            return QVariant(v == "1" || v == "true");
        case CellType::Date: {
            const QString iso = QString::fromLatin1(v);
            if (!iso.contains('T') && iso.size() <= 10)
                return QDate::fromString(iso, Qt::ISODate);
            QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
            if (dt.timeSpec() == Qt::LocalTime)
                dt.setTimeSpec(Qt::UTC);
            return dt;
        }
        case CellType::Number:
        case CellType::Inline:
            break;
        }
        const DateKind kind = xf >= 0 && xf < s_->styles.size() ? s_->styles[xf] : DateKind::None;
        if (kind == DateKind::None && v.size() <= 18 && v.indexOf('.') < 0 && v.indexOf('e') < 0
            && v.indexOf('E') < 0) {
            const qint64 i = toInt64(v, &ok);
            if (ok)
                return i;
        }
        const double d = toDouble(v, &ok);
        if (!ok)
            part_.fail(QStringLiteral("numar invalid %1").arg(QString::fromLatin1(v.first(qMin<qsizetype>(v.size(), 40)))));
        switch (kind) {
        case DateKind::Date: return serialToDate(d, s_->date1904);
        case DateKind::DateTime: return serialToDateTime(d, s_->date1904);
        case DateKind::Time:
            if (d >= 0 && d < 1)
                return serialToDateTime(d, s_->date1904).time();
            return serialToDateTime(d, s_->date1904);
        case DateKind::None: break;
        }
        if (d == double(qint64(d)) && std::abs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }

    std::shared_ptr<const Shared> s_;
    FastPart part_;
    qint64 hint_ = -1;
    qint64 emitted_ = 0;         // sheet rows handed out (1-based number of the last)
    qint64 bufferedNumber_ = 0;  // sheet row number of the buffered row
    qint64 lastNumber_ = 0;      // sheet row number of the last <row> read
    bool haveBuffered_ = false;
    bool ended_ = false;
    int width_ = 0;  // widest row so far: the next row's room
    SheetRow buffered_;
};

class XlsxBook : public Workbook {
public:
    explicit XlsxBook(const QString& path) : s_(std::make_shared<Shared>())
    {
        path_ = path;
        format_ = Format::Xlsx;
        s_->path = path;
        s_->fileName = QFileInfo(path).fileName();
        {
            const QByteArray p = QFile::encodeName(path);
            unzFile z = unzOpen64(p.constData());
            if (!z)
                damaged(*s_, QStringLiteral("arhiva este incompleta sau deteriorata"));
            unzClose(z);
        }
        const Rels root = readRels(*s_, QStringLiteral("_rels/.rels"), QString());
        QString wbPart = root.byType.value(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"));
        if (!Part::exists(path, wbPart))
            damaged(*s_, QStringLiteral("lipseste partea %1").arg(wbPart));
        const QString wbDir = QFileInfo(wbPart).path() == "." ? QString() : QFileInfo(wbPart).path();
        const Rels rels = readRels(*s_, (wbDir.isEmpty() ? QString() : wbDir + '/') + "_rels/"
                                              + QFileInfo(wbPart).fileName() + ".rels",
                                   wbDir);
        readWorkbook(wbPart, rels);
        if (const QString sst = rels.byType.value(QStringLiteral("sharedStrings")); !sst.isEmpty())
            readStrings(sst);
        if (const QString st = rels.byType.value(QStringLiteral("styles")); !st.isEmpty())
            readStyles(st);
    }

    QStringList sheetNames() const override { return names_; }
    int activeSheet() const override { return active_; }
    std::unique_ptr<SheetReader> sheet(int index) override
    {
        if (index < 0 || index >= parts_.size())
            throw Error(QStringLiteral("Registrul nu are foaia %1.").arg(index + 1));
        if (parts_[index].isEmpty())
            throw Error(QStringLiteral("Foaia \"%1\" nu este o foaie de calcul.").arg(names_[index]));
        return std::make_unique<XlsxSheet>(s_, parts_[index]);
    }
    using Workbook::sheet;

private:
    void readWorkbook(const QString& part, const Rels& rels)
    {
        Part p(*s_, part);
        QXmlStreamReader& x = p.xml;
        while (p.more()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto a = x.attributes();
            if (x.name() == u"workbookPr") {
                const QStringView d = a.value(QLatin1String("date1904"));
                s_->date1904 = d == u"1" || d == u"true";
            } else if (x.name() == u"workbookView" && active_ < 0) {
                active_ = a.value(QLatin1String("activeTab")).isEmpty() ? 0 : a.value(QLatin1String("activeTab")).toInt();
            } else if (x.name() == u"sheet") {
                QString rid;
                for (const auto& at : a)
                    if (at.name() == u"id")
                        rid = at.value().toString();
                names_ << a.value(QLatin1String("name")).toString();
                const QString target = rels.byId.value(rid);
                // chart sheets and macro sheets have no cells to read
                parts_ << (target.contains(QLatin1String("worksheet"), Qt::CaseInsensitive) || target.isEmpty()
                               ? target
                               : QString());
            }
        }
        p.check(*s_);
        if (names_.isEmpty())
            damaged(*s_, QStringLiteral("registrul nu are foi"));
        if (active_ < 0 || active_ >= names_.size())
            active_ = 0;
    }

    void readStrings(const QString& part)
    {
        FastPart p(*s_, part, kMaxStringsPart);
        while (true) {
            const auto t = p.next();
            if (t == XmlScanner::Eof)
                break;
            if (t != XmlScanner::Start)
                continue;
            if (p.xml.is("sst")) {
                bool ok = false;
                const qint64 n = toInt64(p.xml.attribute("uniqueCount"), &ok);
                if (ok && n > 0 && n < 50'000'000)
                    s_->stringEnds.reserve(n);
            } else if (p.xml.is("si")) {
                QByteArray t = p.cellText("rPh");
                if (t.contains("_x"))
                    t = decodeEscapes(QString::fromUtf8(t)).toUtf8();
                s_->stringBytes += t;
                s_->stringEnds.append(s_->stringBytes.size());
            }
        }
    }

    void readStyles(const QString& part)
    {
        Part p(*s_, part);
        QXmlStreamReader& x = p.xml;
        QHash<int, DateKind> custom;
        bool inXfs = false;
        while (p.more()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs")
                inXfs = false;
            if (t != QXmlStreamReader::StartElement)
                continue;
            const auto a = x.attributes();
            if (x.name() == u"numFmt") {
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(), formatKind(a.value(QLatin1String("formatCode")).toString()));
            } else if (x.name() == u"cellXfs") {
                inXfs = true;
            } else if (x.name() == u"xf" && inXfs) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                s_->styles << (custom.contains(id) ? custom.value(id) : builtinKind(id));
            }
        }
        p.check(*s_);
    }

    std::shared_ptr<Shared> s_;
    QStringList names_;
    QStringList parts_;
    int active_ = -1;
};

}  // namespace

std::unique_ptr<Workbook> openXlsx(const QString& path)
{
    return std::make_unique<XlsxBook>(path);
}

}  // namespace kwr::workbook
