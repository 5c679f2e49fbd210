#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

namespace kwr {

// A zip archive written front to back into an open file: each entry's local
// header, its deflated bytes, then the central directory. An entry's sizes
// and CRC are known before its header is written, so no data descriptor is
// needed; entries, sizes or offsets past the 32-bit fields switch to ZIP64.
// Write failures throw FileCreateError naming `target`.
class ZipWriter {
public:
    ZipWriter(int fd, const QString& target);

    // A small entry deflated on the spot.
    void add(const QByteArray& name, std::string_view data);

    // An entry whose raw deflate bytes exist already: starts it; the caller
    // then writes exactly compressedSize bytes (write, copyFrom).
    void begin(const QByteArray& name, quint32 crc, quint64 rawSize, quint64 compressedSize);
    void write(const char* data, size_t size);
    // size bytes of the file fd from offset on.
    void copyFrom(int fd, qint64 offset, qint64 size);

    // The central directory; the archive is complete (the file stays open).
    void finish();

private:
    struct Entry {
        QByteArray name;
        quint32 crc;
        quint64 rawSize, size, offset;
    };
    void flush();
    void fail(int err) const;

    int fd_;
    QString target_;
    std::string buf_;
    quint64 offset_ = 0;  // bytes written so far, buffered ones included
    quint16 dosTime_, dosDate_;
    std::vector<Entry> entries_;
};

}  // namespace kwr
