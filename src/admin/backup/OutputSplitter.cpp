#include "OutputSplitter.h"

namespace kwr::admin {

QStringList OutputSplitter::feed(const QByteArray& bytes)
{
    QStringList lines;
    const QString text = decoder_.decode(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' && afterCr_ && i == start && pending_.isEmpty()) {
            // the LF of a CR LF whose CR ended the line already
            afterCr_ = false;
            start = i + 1;
            continue;
        }
        afterCr_ = false;
        if (c != u'\r' && c != u'\n')
            continue;
        pending_ += QStringView(text).mid(start, i - start);
        lines << pending_;
        pending_.clear();
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            else if (i + 1 == text.size())
                afterCr_ = true;
        }
        start = i + 1;
    }
    pending_ += QStringView(text).mid(start);
    return lines;
}

QStringList OutputSplitter::finish()
{
    QStringList lines;
    if (!pending_.isEmpty())
        lines << pending_;
    pending_.clear();
    afterCr_ = false;
    decoder_.resetState();
    return lines;
}

}  // namespace kwr::admin
