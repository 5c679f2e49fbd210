#include "ZipWriter.h"

#include "Exporters.h"
#include "ParallelDeflate.h"

#include <QDateTime>
#include <QDir>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kwr {

namespace {

constexpr quint32 kMax32 = 0xFFFFFFFFu;
constexpr quint16 kMax16 = 0xFFFFu;
constexpr size_t kBuffer = 256 * 1024;

void put16(std::string& b, quint16 v)
{
    b.push_back(char(v & 0xFF));
    b.push_back(char(v >> 8));
}

void put32(std::string& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

void put64(std::string& b, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(char((v >> (8 * i)) & 0xFF));
}

quint32 low32(quint64 v) { return v >= kMax32 ? kMax32 : quint32(v); }

}  // namespace

ZipWriter::ZipWriter(int fd, const QString& target) : fd_(fd), target_(target)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    dosDate_ = quint16(((qMax(d.year(), 1980) - 1980) << 9) | (d.month() << 5) | d.day());
    dosTime_ = quint16((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    buf_.reserve(kBuffer + 4096);
}

void ZipWriter::fail(int err) const
{
    throw FileCreateError(QStringLiteral("Fisierul \"%1\" nu a putut fi scris: %2")
                              .arg(QDir::toNativeSeparators(target_), QString::fromLocal8Bit(strerror(err))));
}

void ZipWriter::flush()
{
    const char* p = buf_.data();
    size_t left = buf_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        p += n;
        left -= size_t(n);
    }
    buf_.clear();
}

void ZipWriter::write(const char* data, size_t size)
{
    offset_ += size;
    if (buf_.size() + size > kBuffer) {
        flush();
        if (size >= kBuffer) {
            buf_.assign(data, size);
            flush();
            return;
        }
    }
    buf_.append(data, size);
}

void ZipWriter::copyFrom(int fd, qint64 offset, qint64 size)
{
    flush();
    offset_ += quint64(size);
    loff_t in = offset;
    while (size > 0) {
        const ssize_t n = ::copy_file_range(fd, &in, fd_, nullptr, size_t(qMin<qint64>(size, 1 << 30)), 0);
        if (n > 0) {
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            // a file system that cannot copy in the kernel: through a buffer
            std::string chunk(kBuffer, '\0');
            while (size > 0) {
                const ssize_t r = ::pread(fd, chunk.data(), size_t(qMin<qint64>(size, qint64(kBuffer))), in);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    fail(r < 0 ? errno : EIO);
                buf_.assign(chunk.data(), size_t(r));
                flush();
                in += r;
                size -= r;
            }
            break;
        }
        fail(errno);
    }
}

void ZipWriter::begin(const QByteArray& name, quint32 crc, quint64 rawSize, quint64 compressedSize)
{
    entries_.push_back({name, crc, rawSize, compressedSize, offset_});
    const bool zip64 = rawSize >= kMax32 || compressedSize >= kMax32;
    std::string h;
    put32(h, 0x04034b50);
    put16(h, zip64 ? 45 : 20);  // version needed to extract
    put16(h, 0);                // flags
    put16(h, 8);                // deflated
    put16(h, dosTime_);
    put16(h, dosDate_);
    put32(h, crc);
    put32(h, zip64 ? kMax32 : quint32(compressedSize));
    put32(h, zip64 ? kMax32 : quint32(rawSize));
    put16(h, quint16(name.size()));
    put16(h, zip64 ? 20 : 0);
    h.append(name.constData(), size_t(name.size()));
    if (zip64) {
        put16(h, 0x0001);
        put16(h, 16);
        put64(h, rawSize);
        put64(h, compressedSize);
    }
    write(h.data(), h.size());
}

void ZipWriter::add(const QByteArray& name, std::string_view data)
{
    const ParallelDeflate::Piece p = ParallelDeflate::deflateOnce(data, true);
    begin(name, p.crc, p.rawSize, p.size);
    write(p.data.data(), p.data.size());
}

void ZipWriter::finish()
{
    const quint64 cdStart = offset_;
    std::string h;
    for (const Entry& e : entries_) {
        h.clear();
        std::string extra;
        if (e.rawSize >= kMax32)
            put64(extra, e.rawSize);
        if (e.size >= kMax32)
            put64(extra, e.size);
        if (e.offset >= kMax32)
            put64(extra, e.offset);
        const bool zip64 = !extra.empty();
        put32(h, 0x02014b50);
        put16(h, zip64 ? 45 : 20);  // made by (MS-DOS attributes)
        put16(h, zip64 ? 45 : 20);  // needed
        put16(h, 0);
        put16(h, 8);
        put16(h, dosTime_);
        put16(h, dosDate_);
        put32(h, e.crc);
        put32(h, low32(e.size));
        put32(h, low32(e.rawSize));
        put16(h, quint16(e.name.size()));
        put16(h, quint16(zip64 ? extra.size() + 4 : 0));
        put16(h, 0);  // comment
        put16(h, 0);  // disk
        put16(h, 0);  // internal attributes
        put32(h, 0);  // external attributes
        put32(h, low32(e.offset));
        h.append(e.name.constData(), size_t(e.name.size()));
        if (zip64) {
            put16(h, 0x0001);
            put16(h, quint16(extra.size()));
            h += extra;
        }
        write(h.data(), h.size());
    }
    const quint64 cdSize = offset_ - cdStart;
    const quint64 count = entries_.size();
    h.clear();
    if (count >= kMax16 || cdSize >= kMax32 || cdStart >= kMax32) {
        const quint64 at = offset_;
        put32(h, 0x06064b50);  // ZIP64 end of central directory
        put64(h, 44);
        put16(h, 45);
        put16(h, 45);
        put32(h, 0);
        put32(h, 0);
        put64(h, count);
        put64(h, count);
        put64(h, cdSize);
        put64(h, cdStart);
        put32(h, 0x07064b50);  // its locator
        put32(h, 0);
        put64(h, at);
        put32(h, 1);
    }
    put32(h, 0x06054b50);
    put16(h, 0);
    put16(h, 0);
    put16(h, quint16(qMin<quint64>(count, kMax16)));
    put16(h, quint16(qMin<quint64>(count, kMax16)));
    put32(h, low32(cdSize));
    put32(h, low32(cdStart));
    put16(h, 0);
    write(h.data(), h.size());
    flush();
}

}  // namespace kwr
