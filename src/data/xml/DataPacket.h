#pragma once

#include "data/Error.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

class QSqlField;
class QSqlRecord;

// The client-dataset XML packet that work points exchange: a FIELDS list
// and one ROW element per record. Both sides stream, so a packet of any
// size is written and read in constant memory.
namespace kwr {

enum class PacketType {
    String,      // "string"
    StringUni,   // "string.uni"
    I2,
    I4,
    I8,
    R8,
    Fixed,       // numeric: WIDTH = precision, DECIMALS = scale
    Boolean,
    Date,
    Time,
    DateTime,    // "dateTime" or "SQLdateTime"
    Text,        // bin.hex SUBTYPE Text / WideText
    Binary,      // bin.hex SUBTYPE Binary (or none)
};

struct PacketField {
    QString name;
    PacketType type = PacketType::StringUni;
    QString typeName;   // as written in the file ("SQLdateTime", "string.uni", ...)
    int width = 0;
    int decimals = 0;
    QString subtype;

    static PacketField make(const QString& name, PacketType type, int width = 0, int decimals = 0);
};

// Packet field for a PostgreSQL column: type oid and type modifier as the
// server describes it (atttypmod / PQfmod; -1 when none).
PacketField packetFieldForPg(const QString& name, int typeOid, int typmod);

// The same from a QPSQL result field (its typeID is the oid; length and
// precision carry the modifier already decoded).
PacketField packetFieldForSql(const QSqlField& field);

// Values as they appear in the file, and back. Values are typed: QDate,
// QTime, QDateTime (wall clock, no zone), qlonglong, double, bool,
// QString (text and exact decimals), QByteArray (binary).
QString packetValueText(const PacketField& f, const QVariant& v);
// Throws Error (without file context) when text is no value of the type.
QVariant packetValueFromText(const PacketField& f, const QString& text);

class DataPacketWriter {
public:
    DataPacketWriter() = default;
    ~DataPacketWriter();

    // Creates the file and writes the metadata. Throws Error naming the file.
    void open(const QString& path, const QList<PacketField>& fields);
    // One value per field, in field order; a null QVariant is an absent attribute.
    void writeRow(const QVector<QVariant>& values);
    // The same piece by piece, for callers that hold values as text already:
    // attributes go in field order between beginRow and endRow.
    void beginRow();
    // The value's packet text (as packetValueText gives it), in UTF-8.
    void writeText(int field, const char* utf8, qsizetype size);
    void writeValue(int field, const QVariant& value);
    void endRow();
    // Closes the document and the file; throws when anything failed to write.
    void finish();

    qint64 rowCount() const { return rows_; }
    const QList<PacketField>& fields() const { return fields_; }

private:
    void check();
    void flush();
    QString path_;
    QFile file_;
    QList<PacketField> fields_;
    QVector<QByteArray> attrStart_;   // ' name="' per field
    // The document around its rows, as the XML stream writer lays it out:
    // the rows go between head_ and tail_, one per line.
    QByteArray head_, tail_, rowSeparator_, empty_;
    QByteArray buf_;
    qint64 rows_ = 0;
    bool open_ = false;
};

class DataPacketReader {
public:
    DataPacketReader() = default;

    // Opens the file and reads its field list. Throws Error naming the file
    // when it is missing, no data packet or broken before its rows.
    void open(const QString& path);
    const QList<PacketField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const;   // case-insensitive; -1 when absent

    // The next row (one value per field, null when absent). False at the
    // end. Rows marked as deleted are skipped. Throws Error naming the file
    // and the row for a truncated file or a value that is not of its type.
    bool next(QVector<QVariant>& row);

    qint64 rowNumber() const { return rowNo_; }   // 1-based number of the last row read
    QString path() const { return path_; }
    // How far the file has been read, for progress bars.
    qint64 bytesRead() const { return file_ ? file_->pos() : 0; }
    qint64 fileSize() const { return file_ ? file_->size() : 0; }

private:
    [[noreturn]] void fail(const QString& what) const;
    QString path_;
    std::unique_ptr<QFile> file_;
    QXmlStreamReader xml_;
    QList<PacketField> fields_;
    qint64 rowNo_ = 0;
    qint64 elementNo_ = 0;
    QVector<int> hint_;
    bool inRows_ = false;
    bool done_ = false;

    // Rows in the shape packets are written in are scanned straight from
    // the bytes; at anything else the stream reader takes over where the
    // scanner stopped.
    enum class Scan { Row, End, More, Other };
    void startScan();
    Scan scanRow(QVector<QVariant>& row);
    void toLenient();
    bool fast_ = false;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    QVector<QPair<int, QByteArray>> pending_;
    QVector<bool> seen_;
    QVector<QByteArray> names_;
};

}  // namespace kwr
