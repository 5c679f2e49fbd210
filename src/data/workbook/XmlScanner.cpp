#include "XmlScanner.h"

#include <QIODevice>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kwr::workbook {

namespace {

constexpr qsizetype kChunk = 256 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

QByteArrayView localName(QByteArrayView n)
{
    const qsizetype colon = n.indexOf(':');
    return colon < 0 ? n : n.sliced(colon + 1);
}

void appendUtf8(QByteArray& out, uint cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::runtime_error tooLong()
{
    return std::runtime_error("mai mult de " + std::to_string(XmlScanner::kMaxToken >> 20)
                              + " MB de text fara marcaj XML");
}

}  // namespace

XmlScanner::XmlScanner(QIODevice* device) : dev_(device)
{
    buf_.reserve(2 * kChunk);
}

qsizetype XmlScanner::find(char c, qsizetype from)
{
    return buf_.indexOf(c, from);
}

qsizetype XmlScanner::findSeq(const char* seq, qsizetype from)
{
    return buf_.indexOf(seq, from);
}

// Drops the bytes before keepFrom and appends a block; false at the end of
// the input. Positions held by the caller move back by keepFrom.
bool XmlScanner::fill(qsizetype keepFrom)
{
    if (eof_)
        return false;
    if (keepFrom > 0) {
        buf_.remove(0, keepFrom);
        pos_ -= keepFrom;
    }
    const qsizetype old = buf_.size();
    buf_.resize(old + kChunk);
    const qint64 n = dev_->read(buf_.data() + old, kChunk);
    if (n < 0) {
        buf_.resize(old);
        throw std::runtime_error(dev_->errorString().toStdString());
    }
    buf_.resize(old + n);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    return true;
}

QByteArray XmlScanner::text() const
{
    return textIsCdata_ ? textRaw_.toByteArray() : decode(textRaw_);
}

QByteArray XmlScanner::decode(QByteArrayView raw)
{
    if (raw.indexOf('&') < 0)
        return raw.toByteArray();
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '&') {
            out += c;
            continue;
        }
        const qsizetype semi = raw.indexOf(';', i);
        if (semi < 0)
            throw std::runtime_error("entitate neterminata");
        const QByteArrayView e = raw.sliced(i + 1, semi - i - 1);
        if (e == "lt")
            out += '<';
        else if (e == "gt")
            out += '>';
        else if (e == "amp")
            out += '&';
        else if (e == "quot")
            out += '"';
        else if (e == "apos")
            out += '\'';
        else if (e.startsWith('#')) {
            bool ok = false;
            const uint cp = e.startsWith("#x") ? QByteArray(e.sliced(2).data(), e.size() - 2).toUInt(&ok, 16)
                                               : QByteArray(e.sliced(1).data(), e.size() - 1).toUInt(&ok, 10);
            if (!ok || cp > 0x10FFFF)
                throw std::runtime_error("referinta de caracter invalida");
            appendUtf8(out, cp);
        } else {
            throw std::runtime_error("entitate necunoscuta &" + e.toByteArray().toStdString() + ";");
        }
        i = semi;
    }
    return out;
}

void XmlScanner::parseTag(qsizetype lt, qsizetype gt)
{
    const char* d = buf_.constData();
    qsizetype i = lt + 1;
    nAttrs_ = 0;
    if (d[i] == '/') {
        ++i;
        const qsizetype start = i;
        while (i < gt && !isSpace(d[i]))
            ++i;
        name_ = localName(QByteArrayView(d + start, i - start));
        pendingEnd_ = false;
        return;
    }
    qsizetype end = gt;
    const bool selfClosing = d[gt - 1] == '/';
    if (selfClosing)
        --end;
    const qsizetype start = i;
    while (i < end && !isSpace(d[i]))
        ++i;
    name_ = localName(QByteArrayView(d + start, i - start));
    if (name_.isEmpty())
        throw std::runtime_error("element fara nume");
    while (i < end) {
        while (i < end && isSpace(d[i]))
            ++i;
        if (i >= end)
            break;
        const qsizetype ns = i;
        while (i < end && d[i] != '=' && !isSpace(d[i]))
            ++i;
        const QByteArrayView an(d + ns, i - ns);
        while (i < end && isSpace(d[i]))
            ++i;
        if (i >= end || d[i] != '=')
            throw std::runtime_error("atribut fara valoare");
        ++i;
        while (i < end && isSpace(d[i]))
            ++i;
        if (i >= end || (d[i] != '"' && d[i] != '\''))
            throw std::runtime_error("valoare de atribut fara ghilimele");
        const char q = d[i++];
        const qsizetype vs = i;
        while (i < end && d[i] != q)
            ++i;
        if (i >= end)
            throw std::runtime_error("valoare de atribut neterminata");
        if (nAttrs_ < int(std::size(attrs_)))
            attrs_[nAttrs_++] = {localName(an), QByteArrayView(d + vs, i - vs)};
        ++i;
    }
    pendingEnd_ = selfClosing;
}

XmlScanner::Token XmlScanner::next()
{
    if (pendingEnd_) {
        pendingEnd_ = false;
        nAttrs_ = 0;
        return End;
    }
    while (true) {
        if (pos_ >= buf_.size() && !fill(pos_))
            return Eof;
        if (buf_[pos_] != '<') {
            qsizetype from = pos_;
            qsizetype lt;
            while ((lt = find('<', from)) < 0) {
                const qsizetype have = buf_.size() - pos_;
                if (have > kMaxToken)
                    throw tooLong();
                if (!fill(pos_)) {
                    lt = buf_.size();
                    break;
                }
                from = have;
            }
            textRaw_ = QByteArrayView(buf_.constData() + pos_, lt - pos_);
            textIsCdata_ = false;
            pos_ = lt;
            return Text;
        }
        // a tag: make sure its opening is in the buffer
        while (buf_.size() - pos_ < 9 && fill(pos_)) {
        }
        const char* d = buf_.constData() + pos_;
        const qsizetype avail = buf_.size() - pos_;
        auto startsWith = [&](const char* s) {
            const qsizetype n = qsizetype(std::strlen(s));
            return avail >= n && std::memcmp(d, s, size_t(n)) == 0;
        };
        const char* close = nullptr;
        bool cdata = false;
        if (startsWith("<!--"))
            close = "-->";
        else if (startsWith("<![CDATA[")) {
            close = "]]>";
            cdata = true;
        } else if (startsWith("<?"))
            close = "?>";
        if (close) {
            qsizetype from = pos_ + 2;
            qsizetype at;
            while ((at = findSeq(close, from)) < 0) {
                const qsizetype have = buf_.size() - pos_;
                if (have > kMaxToken)
                    throw tooLong();
                if (!fill(pos_))
                    throw std::runtime_error("sfarsit prematur al documentului");
                from = qMax<qsizetype>(pos_ + 2, have - 3);
            }
            const qsizetype start = pos_;
            pos_ = at + qsizetype(std::strlen(close));
            if (cdata) {
                textRaw_ = QByteArrayView(buf_.constData() + start + 9, at - start - 9);
                textIsCdata_ = true;
                return Text;
            }
            continue;
        }
        // find the closing '>' outside quoted attribute values
        qsizetype i = pos_ + 1;
        char quote = 0;
        while (true) {
            if (i >= buf_.size()) {
                const qsizetype rel = i - pos_;
                if (rel > kMaxToken)
                    throw tooLong();
                if (!fill(pos_))
                    throw std::runtime_error("sfarsit prematur al documentului");
                i = pos_ + rel;
                continue;
            }
            const char c = buf_[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++i;
        }
        const qsizetype lt = pos_;
        pos_ = i + 1;
        if (buf_[lt + 1] == '!')
            continue;  // <!DOCTYPE ...>
        parseTag(lt, i);
        return buf_[lt + 1] == '/' ? End : Start;
    }
}

QByteArray XmlScanner::elementText(const char* skip, qsizetype maxBytes)
{
    QByteArray out;
    int depth = 1, skipAt = 0;
    while (true) {
        switch (next()) {
        case Start:
            ++depth;
            if (skip && !skipAt && is(skip))
                skipAt = depth;
            break;
        case End:
            if (skipAt == depth)
                skipAt = 0;
            if (--depth == 0)
                return out;
            break;
        case Text:
            if (!skipAt) {
                out += text();
                if (out.size() > maxBytes)
                    throw std::runtime_error("un text este prea lung");
            }
            break;
        case Eof:
            throw std::runtime_error("sfarsit prematur al documentului");
        }
    }
}

QByteArrayView XmlScanner::simpleElementText()
{
    if (pendingEnd_) {
        pendingEnd_ = false;
        return {};
    }
    while (true) {
        const qsizetype lt = find('<', pos_);
        const qsizetype gt = lt < 0 ? -1 : find('>', lt);
        if (gt >= 0) {
            const QByteArrayView raw(buf_.constData() + pos_, lt - pos_);
            if (buf_[lt + 1] == '/' && raw.indexOf('&') < 0) {
                pos_ = gt + 1;
                return raw;
            }
            break;
        }
        if (buf_.size() - pos_ > kMaxToken)
            throw tooLong();
        if (!fill(pos_))
            throw std::runtime_error("sfarsit prematur al documentului");
    }
    scratch_ = elementText();
    return scratch_;
}

void XmlScanner::skipElement()
{
    int depth = 1;
    while (depth > 0) {
        switch (next()) {
        case Start: ++depth; break;
        case End: --depth; break;
        case Text: break;
        case Eof: throw std::runtime_error("sfarsit prematur al documentului");
        }
    }
}

}  // namespace kwr::workbook
