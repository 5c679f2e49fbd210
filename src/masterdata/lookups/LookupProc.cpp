#include "LookupProc.h"

#include "LookupSettings.h"
#include "data/net/HttpClient.h"
#include "data/net/OrderedJson.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <memory>

namespace kwr::masterdata {

namespace {

// ---- the VAT-payer list ------------------------------------------------

const QRegularExpression& allDigits()
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re;
}

// ---- HTML pages ----------------------------------------------------------

struct HtmlDoc {
    explicit HtmlDoc(const QByteArray& html)
    {
        const QByteArray bytes = html.isEmpty() ? QByteArray("<html></html>") : html;
        doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                             HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    }
    ~HtmlDoc()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
    HtmlDoc(const HtmlDoc&) = delete;
    HtmlDoc& operator=(const HtmlDoc&) = delete;
    xmlNodePtr root() const { return doc ? xmlDocGetRootElement(doc) : nullptr; }
    htmlDocPtr doc = nullptr;
};

bool isElement(xmlNodePtr n, const char* tag)
{
    return n && n->type == XML_ELEMENT_NODE && n->name
        && QByteArray(reinterpret_cast<const char*>(n->name)).compare(tag, Qt::CaseInsensitive) == 0;
}

QString attr(xmlNodePtr n, const char* name)
{
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (QByteArray(reinterpret_cast<const char*>(a->name)).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
        const QString out = v ? QString::fromUtf8(reinterpret_cast<const char*>(v)) : QString();
        xmlFree(v);
        return out;
    }
    return {};
}

bool hasAttr(xmlNodePtr n, const char* name)
{
    for (xmlAttrPtr a = n->properties; a; a = a->next)
        if (QByteArray(reinterpret_cast<const char*>(a->name)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements in document order.
void elements(xmlNodePtr n, QList<xmlNodePtr>& out)
{
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            out << n;
        elements(n->children, out);
    }
}

QList<xmlNodePtr> elementsUnder(xmlNodePtr n, const char* tag = nullptr)
{
    QList<xmlNodePtr> all;
    if (n)
        elements(n->children, all);
    if (!tag)
        return all;
    QList<xmlNodePtr> out;
    for (xmlNodePtr e : all)
        if (isElement(e, tag))
            out << e;
    return out;
}

void collectText(xmlNodePtr n, QString& out)
{
    for (; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out += QString::fromUtf8(reinterpret_cast<const char*>(n->content));
        else if (isElement(n, "br"))
            out += ' ';
        else if (n->type == XML_ELEMENT_NODE && !isElement(n, "script") && !isElement(n, "style"))
            collectText(n->children, out);
    }
}

// The text a browser shows for the element, blanks collapsed.
QString innerText(xmlNodePtr n)
{
    QString out;
    collectText(n->children, out);
    return out.simplified();
}

xmlNodePtr ancestor(xmlNodePtr n, const char* tag)
{
    for (n = n ? n->parent : nullptr; n; n = n->parent)
        if (isElement(n, tag))
            return n;
    return nullptr;
}

xmlNodePtr codInput(const HtmlDoc& d)
{
    for (xmlNodePtr e : elementsUnder(reinterpret_cast<xmlNodePtr>(d.doc), "input"))
        if (attr(e, "name").toUpper() == QLatin1String("COD"))
            return e;
    return nullptr;
}

xmlNodePtr submitInput(const HtmlDoc& d)
{
    for (xmlNodePtr e : elementsUnder(reinterpret_cast<xmlNodePtr>(d.doc), "input"))
        if (attr(e, "type").toUpper() == QLatin1String("SUBMIT"))
            return e;
    return nullptr;
}

// The fields a browser sends when `submit` is clicked with `cod` holding the code.
QList<QPair<QString, QString>> formFields(xmlNodePtr form, xmlNodePtr cod, xmlNodePtr submit, const QString& code)
{
    QList<QPair<QString, QString>> fields;
    const QList<xmlNodePtr> controls = form ? elementsUnder(form) : QList<xmlNodePtr>{cod, submit};
    for (xmlNodePtr e : controls) {
        const QString name = attr(e, "name");
        if (name.isEmpty() || hasAttr(e, "disabled"))
            continue;
        if (isElement(e, "input")) {
            const QString type = attr(e, "type").toLower();
            const bool button = type == QLatin1String("submit") || type == QLatin1String("image")
                || type == QLatin1String("button") || type == QLatin1String("reset");
            if (e == cod) {
                fields.append({name, code});
            } else if (button) {
                if (e == submit)  // only the button clicked
                    fields.append({name, attr(e, "value")});
            } else if (type == QLatin1String("checkbox") || type == QLatin1String("radio")) {
                if (hasAttr(e, "checked"))
                    fields.append({name, hasAttr(e, "value") ? attr(e, "value") : QStringLiteral("on")});
            } else if (type != QLatin1String("file")) {
                fields.append({name, attr(e, "value")});
            }
        } else if (isElement(e, "select")) {
            const QList<xmlNodePtr> options = elementsUnder(e, "option");
            xmlNodePtr chosen = options.isEmpty() ? nullptr : options.front();
            for (xmlNodePtr o : options)
                if (hasAttr(o, "selected"))
                    chosen = o;
            if (chosen)
                fields.append({name, hasAttr(chosen, "value") ? attr(chosen, "value") : innerText(chosen)});
        } else if (isElement(e, "textarea")) {
            QString text;
            collectText(e->children, text);
            fields.append({name, text});
        }
    }
    return fields;
}

void waitFor(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

const QString kConnectFailed = QStringLiteral("Conectarea la site-ul Ministerului de Finante a esuat!");

QUrl ministryPage(const QString& query = {})
{
    QUrl url = lookupBase(QStringLiteral("mfin/base"), QStringLiteral("site-ului Ministerului de Finante"));
    QString path = url.path();
    while (path.endsWith('/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/infocodfiscal.html"));
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

}  // namespace

// ---- TfrmProc ------------------------------------------------------------

TfrmProc::TfrmProc(QObject* parent) : kwr::TfrmProc(parent)
{
    dxMemDataCodPostal = new QStandardItemModel(0, 5, this);
    dxMemDataCodPostal->setObjectName(QStringLiteral("dxMemDataCodPostal"));
    dxMemDataCodPostal->setHorizontalHeaderLabels(
        {QStringLiteral("cod_postal"), QStringLiteral("judet"), QStringLiteral("localitate"),
         QStringLiteral("sector"), QStringLiteral("adresa")});
    dsouMemDataCodPostal = dxMemDataCodPostal;
}

QByteArray TfrmProc::anafListBody(const QStringList& cifList, const QDate& dataInterogare)
{
    const QByteArray day = dataInterogare.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    QByteArray body = "[";
    for (int i = 0; i < cifList.size(); ++i)
        body += "{\"cui\":" + cifList[i].toLatin1() + ",\"data\":\"" + day
            + (i + 1 < cifList.size() ? "\"}," : "\"}]");
    return body;
}

void TfrmProc::get_by_cif_anaf(const QStringList& cifList, const QDate& dataInterogare, bool& ok,
                               QString& errMsg, QString& raspuns_Anaf)
{
    ok = false;
    errMsg = QStringLiteral("fara mesaj");
    raspuns_Anaf.clear();
    try {
        if (cifList.isEmpty())
            throw Error(QStringLiteral("Lista de coduri fiscale de verificat la ANAF este goala."));
        for (const QString& cif : cifList)
            if (!allDigits().match(cif).hasMatch())
                throw Error(QStringLiteral("Codul fiscal \"%1\" nu este format doar din cifre; nu s-a trimis "
                                           "nimic la ANAF.")
                                .arg(cif));
        QUrl url = lookupBase(QStringLiteral("anaf/ws_base"), QStringLiteral("serviciilor web ANAF"));
        url.setPath(QStringLiteral("/PlatitorTvaRest/api/v1/ws/tva"));
        HttpRequest rq;
        rq.method = "POST";
        rq.url = url;
        rq.body = anafListBody(cifList, dataInterogare);
        rq.setHeader("Content-Type", "application/json");
        rq.setHeader("Content-Encoding", "utf-8");
        rq.sendTimeoutMs = rq.receiveTimeoutMs = lookupTimeoutMs();
        raspuns_Anaf = QString::fromUtf8(HttpClient::send(rq).body);
        ok = true;
    } catch (const Error& e) {
        errMsg = e.message();
        throw Error(errMsg);
    }
}

void TfrmProc::openapi_cauta_cod_postal(const QString& judet, const QString& localitate, const QString& strada)
{
    QUrl url = lookupBase(QStringLiteral("companydata/base"), QStringLiteral("serviciului de coduri postale"));
    QString path = url.path();
    while (path.endsWith('/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/addresses.json"));
    // every value percent-encoded whole, so "&", "+" and "=" stay inside it
    const QByteArray query = "description=" + QUrl::toPercentEncoding(strada) + "&location="
        + QUrl::toPercentEncoding(localitate) + "&county=" + QUrl::toPercentEncoding(judet);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    HttpRequest rq;
    rq.url = url;
    rq.setHeader("Accept", "application/json");
    rq.sendTimeoutMs = rq.receiveTimeoutMs = lookupTimeoutMs();
    const HttpReply reply = HttpClient::send(rq);

    OrderedJson wrapped;
    try {
        wrapped = OrderedJson::parse("{\"informatii\":" + reply.body + "}");
    } catch (const Error& e) {
        throw Error(QStringLiteral("Raspunsul serviciului de coduri postale nu poate fi citit: %1").arg(e.message()));
    }
    const OrderedJson* list = wrapped.member(QStringLiteral("informatii"));
    if (!list || !list->isArray())
        throw Error(QStringLiteral("Raspunsul serviciului de coduri postale nu este o lista: %1")
                        .arg(HttpClient::firstLine(reply.body)));

    struct Row {
        QString zip, county, location, description;
    };
    // each address an object of texts; a member may be missing or null
    const JsonReply r(*list, QStringLiteral("serviciului de coduri postale"));
    QList<Row> rows;
    for (qsizetype i = 0; i < list->items.size(); ++i) {
        const QString at = QStringLiteral("[%1].").arg(i);
        r.object(list->items[i], at.chopped(1));
        rows.append({r.optionalText(at + QStringLiteral("zip")), r.optionalText(at + QStringLiteral("county")),
                     r.optionalText(at + QStringLiteral("location")),
                     r.optionalText(at + QStringLiteral("description"))});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int c = QString::compare(a.location, b.location);
        return c != 0 ? c < 0 : QString::compare(a.description, b.description) < 0;
    });
    dxMemDataCodPostal->removeRows(0, dxMemDataCodPostal->rowCount());
    for (const Row& r : rows)
        dxMemDataCodPostal->appendRow({new QStandardItem(r.zip), new QStandardItem(r.county),
                                       new QStandardItem(r.location), new QStandardItem(QString()),
                                       new QStandardItem(r.description)});
}

TfrmProc* lookupProc()
{
    static QPointer<TfrmProc> instance;
    if (!instance)
        instance = new TfrmProc(QCoreApplication::instance());
    return instance;
}

// ---- the ministry's page ---------------------------------------------------

QString* CuiMfinResult::text(int row)
{
    QString* texts[] = {&partener, &adresa, &judetul, &nrRegCom, &actAutorizatie, &codPostal, &telefon, &fax,
                        &stareSocietate, &observatiiPrivindSocietateaComerciala};
    return row >= 0 && row < 10 ? texts[row] : nullptr;
}

QDate* CuiMfinResult::date(int row)
{
    QDate* dates[] = {&dataInregistrariiUltimeiDeclaratii,
                      &dataUltimeiPrelucrari,
                      &impozitPeProfit,
                      &impozitPeVeniturileMicrointreprinderilor,
                      &accize,
                      &taxaPeValoareaAdaugata,
                      &contributiaDeAsigurariSociale,
                      &contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale,
                      &contributiaDeAsigurariPentruSomaj,
                      &contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale,
                      &contributiaPentruAsigurariDeSanatate,
                      &contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice,
                      &taxaJocuriDeNoroc,
                      &impozitPeVeniturileDinSalariiSiAsimilateSalariilor,
                      &impozitPeConstructii,
                      &impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna,
                      &redeventeMiniereVenituriDinConcesiuniSiInchirieri,
                      &redeventePetroliere};
    return row >= 10 && row < 28 ? dates[row - 10] : nullptr;
}

TfrmProcedures::TfrmProcedures(QObject* parent) : kwr::TfrmProcedures(parent) {}

QByteArray TfrmProcedures::fetch(const QUrl& url, const QByteArray& method, const QByteArray& form,
                                 const QUrl& referer)
{
    HttpRequest rq;
    rq.method = method;
    rq.url = url;
    rq.cookieJar = &jar_;
    rq.setHeader("Accept", "text/html,application/xhtml+xml,*/*;q=0.8");
    if (!referer.isEmpty())
        rq.setHeader("Referer", referer.toEncoded());
    if (method == "POST") {
        rq.body = form;
        rq.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    rq.sendTimeoutMs = rq.receiveTimeoutMs = lookupTimeoutMs();
    return HttpClient::send(rq).body;
}

void TfrmProcedures::readAnswer(const QByteArray& html, const QString& pCui, CuiMfinResult& out)
{
    out = CuiMfinResult{};
    const auto fail = [&](const QString& text) {
        out = CuiMfinResult{};
        out.errMsg = text;
    };
    const HtmlDoc d(html);
    const QList<xmlNodePtr> tables = elementsUnder(reinterpret_cast<xmlNodePtr>(d.doc), "table");
    if (tables.size() < 5)
        return fail(QStringLiteral("Pagina Ministerului de Finante nu contine tabelul cu datele firmei "
                                   "(al cincilea tabel al paginii)."));
    xmlNodePtr table = tables[4];
    QList<xmlNodePtr> rows;
    for (xmlNodePtr tr : elementsUnder(table, "tr"))
        if (ancestor(tr, "table") == table)
            rows << tr;
    if (rows.size() == 1)
        return fail(QStringLiteral("CUI ") + pCui + QStringLiteral(" negasit!"));
    if (rows.size() < 28)
        return fail(QStringLiteral("Tabelul cu datele firmei de pe pagina Ministerului de Finante are %1 randuri, "
                                   "nu cel putin 28.")
                        .arg(rows.size()));
    for (int r = 0; r < 28; ++r) {
        QList<xmlNodePtr> cells;
        for (xmlNodePtr c = rows[r]->children; c; c = c->next)
            if (isElement(c, "td") || isElement(c, "th"))
                cells << c;
        if (cells.size() < 2)
            return fail(QStringLiteral("Randul %1 al tabelului cu datele firmei nu are valoare.").arg(r));
        const QString text = innerText(cells[1]);
        if (QString* t = out.text(r)) {
            *t = text;
            continue;
        }
        if (text == QLatin1String("NU"))
            continue;
        const QDate day = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        if (!day.isValid())
            return fail(QStringLiteral("Randul %1 al tabelului cu datele firmei: \"%2\" nu este o data "
                                       "(zz.ll.aaaa).")
                            .arg(r)
                            .arg(text));
        *out.date(r) = day;
    }
    out.esteOk = true;
}

void TfrmProcedures::CuiMfin(const QString& pCui, CuiMfinResult& out)
{
    out = CuiMfinResult{};
    try {
        const QUrl page = ministryPage();
        auto doc = std::make_unique<HtmlDoc>(fetch(page));
        xmlNodePtr cod = codInput(*doc);
        if (!cod) {
            waitFor(retryDelayMs);
            doc = std::make_unique<HtmlDoc>(fetch(page));
            cod = codInput(*doc);
            if (!cod) {
                out.errMsg = kConnectFailed;
                return;
            }
        }
        xmlNodePtr submit = submitInput(*doc);
        if (!submit) {
            waitFor(retryDelayMs);
            doc = std::make_unique<HtmlDoc>(fetch(page));
            cod = codInput(*doc);
            submit = submitInput(*doc);
            if (!cod || !submit) {
                out.errMsg = kConnectFailed;
                return;
            }
        }
        xmlNodePtr form = ancestor(submit, "form");
        if (!form)
            form = ancestor(cod, "form");
        QByteArray encoded;
        for (const auto& f : formFields(form, cod, submit, pCui)) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
        }
        const QString action = form ? attr(form, "action").trimmed() : QString();
        QUrl target = action.isEmpty() ? page : page.resolved(QUrl(action));
        const bool post = form && attr(form, "method").trimmed().toUpper() == QLatin1String("POST");
        QByteArray answer;
        if (post) {
            answer = fetch(target, "POST", encoded, page);
        } else {
            target.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
            answer = fetch(target, "GET", {}, page);
        }
        readAnswer(answer, pCui, out);
    } catch (const Error& e) {
        out = CuiMfinResult{};
        out.errMsg = kConnectFailed + ' ' + e.message();
    }
}

void TfrmProcedures::CuiMfinNew(const QString& pCui, CuiMfinResult& out)
{
    out = CuiMfinResult{};
    try {
        const QUrl page = ministryPage(QStringLiteral("captcha=null&cod=")
                                       + QString::fromLatin1(QUrl::toPercentEncoding(pCui)));
        readAnswer(fetch(page), pCui, out);
    } catch (const Error& e) {
        out = CuiMfinResult{};
        out.errMsg = kConnectFailed + ' ' + e.message();
    }
}

TfrmProcedures* lookupProcedures()
{
    static QPointer<TfrmProcedures> instance;
    if (!instance)
        instance = new TfrmProcedures(QCoreApplication::instance());
    return instance;
}

}  // namespace kwr::masterdata
