#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace kwr::admin {

// Cuts a program's output, as it arrives in chunks, into lines: CR LF, LF and
// a lone CR all end a line, a line or a UTF-8 character may be split across
// reads, and whatever is left when the output ends is the last line.
class OutputSplitter {
public:
    // The lines completed by this chunk of output.
    QStringList feed(const QByteArray& bytes);
    // The output has ended: the unfinished last line, if any.
    QStringList finish();

private:
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString pending_;
    bool afterCr_ = false;  // the previous chunk ended in CR: a leading LF belongs to it
};

}  // namespace kwr::admin
