#include "TfrmProcedures.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Connection.h"
#include "data/Messages.h"
#include "data/Settings.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QThread>

namespace kwr::integrations {

namespace {

const QString kDsv = QStringLiteral("DSV");

QString credentialsMissing()
{
    return QStringLiteral("Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  "
                          "externalizat stocul (tabela firma_servicii_web)");
}

bool blank(const Dataset& ds, const char* field)
{
    return ds.isNull(QLatin1String(field)) || ds.text(QLatin1String(field)).trimmed().isEmpty();
}

// The DSV row's address and log-in; an empty one stops the call before
// anything runs.
struct DsvLogin {
    QString host, user, pass;
    static DsvLogin from(Dataset& cont)
    {
        cont.first();
        if (blank(cont, "adresa_ip") || blank(cont, "user_name") || blank(cont, "user_pass"))
            throw Error(credentialsMissing());
        return {cont.text("adresa_ip"), cont.text("user_name"), cont.text("user_pass")};
    }
};

// Closes the SFTP session and disconnects whatever happens.
struct DsvSession {
    SshClient& ssh;
    SftpClient& sftp;
    DsvSession(SshClient& s, SftpClient& f) : ssh(s), sftp(f) {}
    ~DsvSession()
    {
        sftp.close();
        ssh.disconnect();
    }
};

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString errorText(const std::exception& e)
{
    if (auto* k = dynamic_cast<const Error*>(&e))
        return k->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

void TfrmProc::initDsv()
{
    Connection* pg = dmKWR ? dmKWR->pgConn : nullptr;
    dsDoc = new Dataset(pg,
                        QStringLiteral("select * \nfrom doc \nwhere data_doc = :data_doc \n  and tip_doc  = :tip_doc\n"
                                       "  and nr_doc   = :nr_doc\n;"),
                        this);
    dsDoc->setObjectName("dsDoc");
    dsDoc->setReadOnly(true);
    // the first DSV row: the same one every time
    dsFirmaServiciiWeb2 = new Dataset(
        pg, QStringLiteral("select *\nfrom firma_servicii_web\nwhere firma = :pFirma\norder by id\nlimit 1"), this);
    dsFirmaServiciiWeb2->setObjectName("dsFirmaServiciiWeb2");
    dsFirmaServiciiWeb2->setReadOnly(true);
    dsMesajeExterne = new Dataset(pg,
                                  QStringLiteral("select *\nfrom mesaje_externe\nwhere de_la_cine ='DSV'\n"
                                                 "  and data_preluare_in_kwr is null\n"
                                                 "  and nume_fisier ilike '%DESADV%'\n"
                                                 "order by data_preluare_fisier\n;"),
                                  this);
    dsMesajeExterne->setObjectName("dsMesajeExterne");
    dsMesajeExterne->setReadOnly(true);
    ScSSHClient1.onServerKeyValidate = [this](SshClient& c) { ScSSHClient1ServerKeyValidate(c); };
}

void TfrmProc::ScSSHClient1ServerKeyValidate(SshClient& client)
{
    client.verifyServerKey();
}

void TfrmProc::ScSFTPClient1DirectoryList(const SftpEntry& entry)
{
    dsvListed_ << entry;
}

QString TfrmProc::dsvFolder(const QString& name)
{
    QString root = Settings::instance().value(QStringLiteral("dsv/remote_root")).trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/') + name;
}

void TfrmProc::conecteazaDsv(const QString& host, const QString& user, const QString& pass)
{
    ScSSHClient1.disconnect();
    ScSSHClient1.hostName = host.trimmed();
    ScSSHClient1.user = user;
    ScSSHClient1.password = pass;
    bool ok = false;
    const int port = Settings::instance().value(QStringLiteral("dsv/sftp_port")).toInt(&ok);
    ScSSHClient1.port = ok && port > 0 && port < 65536 ? port : 10023;
    ScSSHClient1.knownHostsFile = sshKnownHostsFile();
    ScSSHClient1.timeoutMs = 60000;
    ScSSHClient1.connect();
}

void TfrmProc::trimite_XML_comanda_livrare_DSV(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc)
{
    Connection& pg = *dmKWR->pgConn;
    Dataset& doc = *dsDoc;
    doc.close();
    doc.setParam("data_doc", dataDoc);
    doc.setParam("tip_doc", tipDoc);
    doc.setParam("nr_doc", nrDoc);
    doc.open();
    if (doc.isEmpty())
        throw Error(QStringLiteral("(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"));
    doc.first();
    const QString magazie = doc.text("magazie_sursa");
    const QString docId = doc.text("doc_id");

    Dataset& cont = *dmKWR->dsFirmaServiciiWebExternalizare;
    cont.close();
    cont.setParam("pmagazie", magazie);
    cont.open();
    if (cont.isEmpty())
        throw Error(QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata "
                                   "magazia ") +
                    magazie);
    const DsvLogin login = DsvLogin::from(cont);

    QSqlQuery q = pg.exec(QStringLiteral("SELECT * FROM o_externalizare_aviz_dsv(:pdatadoc, :ptipdoc, :pnrdoc)"),
                          {{"pdatadoc", dataDoc}, {"ptipdoc", tipDoc}, {"pnrdoc", nrDoc}});
    if (!q.next())
        throw Error(QStringLiteral("Eroare din procedura =o_externalizare_aviz_dsv nu a intors nimic"));
    if (!q.value("perr").isNull())
        throw Error(QStringLiteral("Eroare din procedura =") + q.value("perr").toString());
    const QByteArray xml = q.value("aviz_xml_dsv").toString().toUtf8();
    if (xml.isEmpty())
        throw Error(QStringLiteral("Eroare din procedura =o_externalizare_aviz_dsv nu a intors comanda"));

    conecteazaDsv(login.host, login.user, login.pass);
    const DsvSession session(ScSSHClient1, ScSFTPClient1);

    QString sent;
    try {
        ScSFTPClient1.initialize();
        // two orders of one second would share a name: the later one waits
        QString name;
        for (int i = 0;; ++i) {
            name = dsvFolder(QStringLiteral("inbox/DSV_INSDES0100_") + docId + QLatin1Char('_') + stamp() +
                             QLatin1Char('_') + docId + QStringLiteral(".xml"));
            if (!ScSFTPClient1.exists(name) || i >= 15)
                break;
            QThread::msleep(200);
        }
        ScSFTPClient1.uploadBytes(xml, name);
        sent = name;
        pg.exec(QStringLiteral("insert into doc_stoc_extern(data_doc, tip_doc, nr_doc, firma_externalizare_stoc) "
                               "values(:data_doc, :tip_doc, :nr_doc, :firma) "
                               "on conflict (data_doc, tip_doc, nr_doc) "
                               "do update set firma_externalizare_stoc = excluded.firma_externalizare_stoc"),
                {{"data_doc", dataDoc}, {"tip_doc", tipDoc}, {"nr_doc", nrDoc}, {"firma", kDsv}});
    } catch (const std::exception& e) {
        QString text = ScSSHClient1.masked(errorText(e));
        if (!sent.isEmpty())
            text = QStringLiteral("comanda a fost trimisa ca %1, dar documentul nu a fost marcat ca externalizat "
                                  "(doc_stoc_extern): %2")
                       .arg(sent, text);
        throw Error(QStringLiteral("Err SFTP:") + text);
    }
}

QString TfrmProc::preluare_mesaje_DSV()
{
    Connection& pg = *dmKWR->pgConn;
    Dataset& cont = *dsFirmaServiciiWeb2;
    cont.close();
    cont.setParam("pFirma", kDsv);
    cont.open();
    if (cont.isEmpty())
        throw Error(QStringLiteral("La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti firma DSV."));
    const DsvLogin login = DsvLogin::from(cont);
    cont.close();

    int taken = 0, skipped = 0, failed = 0, failedAdvices = 0;
    QString firstError;
    auto noteFailure = [&](const QString& text) {
        if (firstError.isEmpty())
            firstError = ScSSHClient1.masked(text);
    };

    conecteazaDsv(login.host, login.user, login.pass);
    {
        const DsvSession session(ScSSHClient1, ScSFTPClient1);

        const QString outbox = dsvFolder(QStringLiteral("outbox"));
        const QString archive = dsvFolder(QStringLiteral("outbox_archive"));
        // the whole folder first: nothing is moved while it is being read
        dsvListed_.clear();
        try {
            ScSFTPClient1.initialize();
            ScSFTPClient1.list(outbox, [this](const SftpEntry& e) { ScSFTPClient1DirectoryList(e); });
        } catch (const std::exception& e) {
            throw Error(QStringLiteral("Err SFTP:") + ScSSHClient1.masked(errorText(e)));
        }
        const QList<SftpEntry> entries = std::exchange(dsvListed_, {});

        for (const SftpEntry& entry : entries) {
            if (entry.type != SftpEntry::Type::File)
                continue;
            const QString from = outbox + QLatin1Char('/') + entry.name;
            try {
                const bool stored =
                    pg.scalar(QStringLiteral("select count(*) from mesaje_externe "
                                             "where de_la_cine = :de_la_cine and nume_fisier = :nume_fisier"),
                              {{"de_la_cine", kDsv}, {"nume_fisier", entry.name}})
                        .toLongLong() > 0;
                if (stored) {
                    ++skipped;
                } else {
                    const QByteArray bytes = ScSFTPClient1.downloadBytes(from, entry.size);
                    QStringDecoder utf8(QStringDecoder::Utf8);
                    const QString text = utf8.decode(bytes);
                    if (utf8.hasError())
                        throw Error(QStringLiteral("fisierul %1 nu este text UTF-8").arg(from));
                    // committed before the file leaves the outbox
                    const int added = pg.execAffected(
                        QStringLiteral("insert into mesaje_externe(de_la_cine, nume_fisier, continut_fisier) "
                                       "values(:de_la_cine, :nume_fisier, :continut_fisier) "
                                       "on conflict (de_la_cine, nume_fisier) do nothing"),
                        {{"de_la_cine", kDsv}, {"nume_fisier", entry.name}, {"continut_fisier", text}});
                    if (added > 0)
                        ++taken;
                    else
                        ++skipped;
                }
                QString to = archive + QLatin1Char('/') + entry.name;
                if (ScSFTPClient1.exists(to))
                    to += QLatin1Char('.') + stamp();
                ScSFTPClient1.rename(from, to);
            } catch (const std::exception& e) {
                ++failed;
                noteFailure(entry.name + QStringLiteral(": ") + errorText(e));
            }
        }
    }

    // each advice in its own transaction: a failed one stays open for the next take-over
    Dataset& mesaje = *dsMesajeExterne;
    mesaje.close();
    mesaje.open();
    QStringList open;
    const int keyColumn = mesaje.fieldIndex(QStringLiteral("data_preluare_fisier"));
    for (int row = 0; row < mesaje.recordCount(); ++row)
        open << mesaje.value(row, keyColumn).toString();
    mesaje.close();
    for (const QString& key : open) {
        try {
            Transaction t(pg);
            pg.exec(QStringLiteral("SELECT * FROM o_dsv_preluare_xml_conf_livrare(:pdatapreluarefisier)"),
                    {{"pdatapreluarefisier", key}});
            t.commit();
        } catch (const std::exception& e) {
            ++failedAdvices;
            noteFailure(key + QStringLiteral(": ") + errorText(e));
        }
    }

    // what happened is counted every time, failures or not
    QString text = QStringLiteral("Mesaje Preluate!\n%1 fisiere preluate, %2 sarite (deja preluate), %3 esuate; "
                                  "%4 avize neprocesate.")
                       .arg(taken)
                       .arg(skipped)
                       .arg(failed)
                       .arg(failedAdvices);
    if (failed == 0 && failedAdvices == 0) {
        showMessage(text);
        return text;
    }
    text += QStringLiteral("\nPrima eroare: ") + firstError;
    showError(text);
    return text;
}

}  // namespace kwr::integrations
