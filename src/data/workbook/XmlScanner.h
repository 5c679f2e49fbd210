#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>

class QIODevice;

namespace kwr::workbook {

// A small pull tokenizer for the big, regular XML parts of a workbook (sheet
// rows, shared strings), several times faster than QXmlStreamReader. It
// reads UTF-8 from a device in large blocks, strips namespace prefixes,
// skips comments, processing instructions and declarations, and turns CDATA
// into text. It does not check that end tags match their start tags.
class XmlScanner {
public:
    enum Token { Start, End, Text, Eof };

    // The longest run of text, tag, comment or CDATA section taken whole: a
    // part with more between two marks is refused, not held in memory.
    static constexpr qsizetype kMaxToken = qsizetype(4) << 20;

    explicit XmlScanner(QIODevice* device);

    // The next token; a self-closing element gives Start then End. Throws
    // std::runtime_error with a short reason on malformed input.
    Token next();

    // Of the current Start or End token: the local name.
    QByteArrayView name() const { return name_; }
    // inline, so a literal's length is known where it is called
    bool is(const char* localName) const { return same(name_, localName, qsizetype(std::strlen(localName))); }
    // Of the current Start token: an attribute's raw value (entities not
    // decoded), empty when absent.
    QByteArrayView attribute(const char* localName) const
    {
        const qsizetype n = qsizetype(std::strlen(localName));
        for (int i = 0; i < nAttrs_; ++i)
            if (same(attrs_[i].name, localName, n))
                return attrs_[i].value;
        return {};
    }
    // Of the current Text token: the decoded text as UTF-8.
    QByteArray text() const;

    // After a Start token: the text of the element and of everything inside
    // it up to its end tag, decoded; `skip` names an element whose text is
    // left out (phonetic runs). Throws when the text grows beyond maxBytes.
    QByteArray elementText(const char* skip = nullptr, qsizetype maxBytes = kMaxToken);
    // After a Start token: the element's text, like elementText(), as a view
    // valid until the next call (no copy in the common case of plain text).
    QByteArrayView simpleElementText();
    // After a Start token: skips to its end tag.
    void skipElement();

    static QByteArray decode(QByteArrayView raw);

private:
    static bool same(QByteArrayView a, const char* b, qsizetype n)
    {
        return a.size() == n && std::memcmp(a.data(), b, size_t(n)) == 0;
    }
    bool fill(qsizetype keepFrom);  // more input, keeping bytes from keepFrom on
    qsizetype find(char c, qsizetype from);
    qsizetype findSeq(const char* seq, qsizetype from);
    void parseTag(qsizetype lt, qsizetype gt);

    QIODevice* dev_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    bool eof_ = false;
    bool pendingEnd_ = false;
    QByteArrayView name_;
    QByteArrayView textRaw_;
    bool textIsCdata_ = false;
    struct Attr {
        QByteArrayView name, value;
    };
    Attr attrs_[16];
    int nAttrs_ = 0;
    QByteArray scratch_;
};

}  // namespace kwr::workbook
