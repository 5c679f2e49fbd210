#include "support/ConsoleSuite.h"
#include "support/FakeLookups.h"
#include "support/TestFiles.h"
#include "support/TestSftp.h"

#include "integrations/TfrmProcedures.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace kwr::test {

// The DSV exchange against the run's sshd: its folder stands in for the
// partner's server root, its known-hosts file is the console's.
class DsvExchange : public ConsoleSuite<DsvExchange> {
public:
    static constexpr const char* kTag = "dsv_exchange";

protected:
    void SetUp() override
    {
        ConsoleSuite::SetUp();
        server = TestSftpServer::fromEnvironment();
        ASSERT_TRUE(server.valid()) << "no test sshd: run through scripts/test.sh";
        dir = server.freshFolder();
        qputenv("KWR_DSV_REMOTE_ROOT", dir.toUtf8());
        qputenv("KWR_DSV_SFTP_PORT", QByteArray::number(server.port));
        qputenv("KWR_SSH_KNOWN_HOSTS", server.knownHosts.toUtf8());
        check->exec("delete from firma_servicii_web where firma = 'DSV'");
        check->exec("delete from mesaje_externe");
        check->exec("delete from doc_stoc_extern");
        account("DSV", server.user, server.password);
        check->exec("insert into doc(data_doc, tip_doc, nr_doc, magazie_sursa, partener) "
                    "values(date '2026-03-02', 'AVZ', 'D1', 'DSV', 'Client Ţară SRL') on conflict do nothing");
        check->exec("insert into doc_poz(data_doc, tip_doc, nr_doc, scv, articol, cant, um) "
                    "values(date '2026-03-02', 'AVZ', 'D1', 1, 'Măr & <pere>', 2, 'kg') on conflict do nothing");
        proc = std::make_unique<integrations::TfrmProc>();
    }
    void TearDown() override
    {
        proc.reset();
        for (const char* v : {"KWR_DSV_REMOTE_ROOT", "KWR_DSV_SFTP_PORT", "KWR_SSH_KNOWN_HOSTS"})
            qunsetenv(v);
        ConsoleSuite::TearDown();
    }

    void account(const QString& magazie, const QString& user, const QString& pass, const QString& host = "127.0.0.1")
    {
        check->exec("insert into firma_servicii_web(firma, client_den, client_id, user_name, user_pass, adresa_ip, "
                    "protocol_transmisie, magazie) values('DSV', :m, '1', :u, :p, :h, 'sftp', :m)",
                    {{"m", magazie}, {"u", user}, {"p", pass}, {"h", host}});
    }
    void send(const QString& nr = "D1") { proc->trimite_XML_comanda_livrare_DSV(QDate(2026, 3, 2), "AVZ", nr); }
    QString sendError(const QString& nr = "D1")
    {
        try {
            send(nr);
        } catch (const Error& e) {
            return e.message();
        }
        return "<sent>";
    }
    QString takeOverError()
    {
        try {
            return "<done> " + proc->preluare_mesaje_DSV();
        } catch (const Error& e) {
            return e.message();
        }
    }
    QStringList column(const QString& sql)
    {
        QStringList out;
        auto q = check->exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QStringList stored()
    {
        return column("select nume_fisier || '|' || (data_preluare_in_kwr is not null) from mesaje_externe "
                      "order by 1");
    }

    TestSftpServer server;
    QString dir;
    std::unique_ptr<integrations::TfrmProc> proc;
};

// The order lands in the inbox under its name, as the UTF-8 text the
// database built; a second send is a second file and still one mark.
TEST_F(DsvExchange, SendsTheOrderAndMarksTheDocumentOnce)
{
    const QString docId = check->scalar("select doc_id from doc where nr_doc = 'D1' and tip_doc = 'AVZ'").toString();
    const QByteArray xml =
        check->scalar("select aviz_xml_dsv from o_externalizare_aviz_dsv(date '2026-03-02', 'AVZ', 'D1')")
            .toString()
            .toUtf8();
    ASSERT_TRUE(xml.contains("Măr &amp; &lt;pere&gt;"));

    send();
    QStringList files = serverNames(dir + "/inbox");
    ASSERT_EQ(files.size(), 1);
    const QRegularExpression name("^DSV_INSDES0100_" + docId + "_\\d{14}_" + docId + "\\.xml$");
    EXPECT_TRUE(name.match(files[0]).hasMatch()) << files[0].toStdString();
    EXPECT_EQ(serverFile(dir + "/inbox/" + files[0]), xml);
    EXPECT_EQ(column("select tip_doc || nr_doc || '|' || firma_externalizare_stoc from doc_stoc_extern"),
              QStringList({"AVZD1|DSV"}));

    send();
    files = serverNames(dir + "/inbox");
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);
    EXPECT_TRUE(name.match(files[1]).hasMatch()) << files[1].toStdString();
    EXPECT_EQ(column("select tip_doc || nr_doc || '|' || firma_externalizare_stoc from doc_stoc_extern"),
              QStringList({"AVZD1|DSV"}));
}

// Two accounts for one warehouse: the upload takes the first by key, not
// the one the table happens to return first.
TEST_F(DsvExchange, TheFirstAccountOfTheWarehouseByKeySends)
{
    check->exec("delete from firma_servicii_web where firma = 'DSV'");
    // stored first, keyed last: an unordered read would pick it
    check->exec("insert into firma_servicii_web(id, firma, client_den, client_id, user_name, user_pass, adresa_ip, "
                "protocol_transmisie, magazie) values(2000000000, 'DSV', 'DSV vechi', '1', :u, 'gresita-S3cret', "
                "'127.0.0.1', 'sftp', 'DSV')",
                {{"u", server.user}});
    account("DSV", server.user, server.password);
    EXPECT_EQ(sendError(), "<sent>");
    EXPECT_EQ(serverNames(dir + "/inbox").size(), 1);
}

// Refusals write and send nothing; the password never shows.
TEST_F(DsvExchange, RefusedSendsWriteAndSendNothing)
{
    check->exec("insert into doc(data_doc, tip_doc, nr_doc, magazie_sursa) values "
                "(date '2026-03-02', 'AVZ', 'FARA_MAG', 'MC'), (date '2026-03-02', 'AVZ', 'FARA_POZ', 'DSV'), "
                "(date '2026-03-02', 'AVZ', 'FARA_PAR', 'MD1')");
    // empty credentials are refused before the function runs (the document has no lines)
    account("MD1", server.user, "");
    QTemporaryDir tmp;
    writeFile(tmp.filePath("empty"), "");
    const QString secret = server.password;

    struct Case {
        const char* what;
        QString nr;
        std::function<void()> arrange;
        QString startsWith;
    };
    const Case cases[] = {
        {"no document", "NU_EXISTA", [] {}, "(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"},
        {"no row for the warehouse", "FARA_MAG", [] {},
         "La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia MC"},
        {"empty password", "FARA_PAR", [] {},
         "Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  externalizat stocul"},
        {"function refuses", "FARA_POZ", [] {}, "Eroare din procedura =Documentul AVZ FARA_POZ nu are pozitii."},
        {"unknown server key", "D1", [&] { qputenv("KWR_SSH_KNOWN_HOSTS", tmp.filePath("empty").toUtf8()); },
         "Cheia serverului SSH 127.0.0.1:"},
        {"wrong password", "D1",
         [&] {
             qputenv("KWR_SSH_KNOWN_HOSTS", server.knownHosts.toUtf8());
             check->exec("update firma_servicii_web set user_pass = 'gresita-S3cret' where magazie = 'DSV'");
         },
         "Autentificarea la serverul SSH"},
        {"server stopped", "D1", [&] { qputenv("KWR_DSV_SFTP_PORT", "1"); }, "Conectarea la serverul SSH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const QString text = sendError(c.nr);
        EXPECT_TRUE(text.startsWith(c.startsWith)) << text.toStdString();
        EXPECT_FALSE(text.contains(secret) || text.contains("gresita-S3cret")) << text.toStdString();
        EXPECT_EQ(serverNames(dir + "/inbox"), QStringList());
        EXPECT_EQ(check->scalar("select count(*) from doc_stoc_extern").toInt(), 0);
    }
}

// A sent order whose mark cannot be written: the error names the file on
// the server and says the document is not marked.
TEST_F(DsvExchange, SentButNotMarkedNamesTheFile)
{
    check->exec("create function dsv_test_refuse() returns trigger language plpgsql as "
                "$$ begin raise exception 'refuz de test'; end $$");
    check->exec("create trigger refuse before insert on doc_stoc_extern for each row execute function dsv_test_refuse()");
    const QString text = sendError();
    check->exec("drop trigger refuse on doc_stoc_extern");
    check->exec("drop function dsv_test_refuse()");
    const QStringList files = serverNames(dir + "/inbox");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(text.startsWith("Err SFTP:comanda a fost trimisa ca " + dir + "/inbox/" + files[0] +
                                ", dar documentul nu a fost marcat"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("refuz de test")) << text.toStdString();
}

// Every regular file is stored once and archived; a name the archive holds
// gets a time suffix, a stored name is not stored again but still leaves the
// outbox; folders stay. Advices (desadv in any case) are processed. A second
// take-over adds nothing.
TEST_F(DsvExchange, TakesEachFileOnceAndArchivesIt)
{
    const QByteArray advice = QStringLiteral("<DESADV><Nota>livrat „integral” ş</Nota></DESADV>").toUtf8();
    putServerFile(dir + "/outbox/x_desadv_1.xml", advice);
    putServerFile(dir + "/outbox/stare.txt", "alt mesaj");
    putServerFile(dir + "/outbox/ARHIVAT_DESADV.xml", "<DESADV/>");
    putServerFile(dir + "/outbox_archive/ARHIVAT_DESADV.xml", "vechi");
    putServerFile(dir + "/outbox/deja.xml", "nou");
    QDir().mkpath(dir + "/outbox/sub");
    check->exec("insert into mesaje_externe(de_la_cine, nume_fisier, continut_fisier) values('DSV', 'deja.xml', 'vechi')");

    EXPECT_EQ(takeOverError(), "<done> Mesaje Preluate!\n3 fisiere preluate, 1 sarite (deja preluate), 0 esuate; "
                               "0 avize neprocesate.");
    EXPECT_EQ(sink.kinds, QList<MessageSink::Kind>({MessageSink::Kind::Information}));
    EXPECT_EQ(stored(), QStringList({"ARHIVAT_DESADV.xml|true", "deja.xml|false", "stare.txt|false",
                                     "x_desadv_1.xml|true"}));
    EXPECT_EQ(check->scalar("select continut_fisier from mesaje_externe where nume_fisier = 'x_desadv_1.xml'")
                  .toString()
                  .toUtf8(),
              advice);
    EXPECT_EQ(check->scalar("select continut_fisier from mesaje_externe where nume_fisier = 'deja.xml'").toString(),
              "vechi");
    EXPECT_EQ(serverNames(dir + "/outbox"), QStringList({"sub"}));
    const QStringList archived = serverNames(dir + "/outbox_archive");
    ASSERT_EQ(archived.size(), 5) << archived.join(' ').toStdString();
    EXPECT_EQ(archived[0], "ARHIVAT_DESADV.xml");
    EXPECT_TRUE(QRegularExpression("^ARHIVAT_DESADV\\.xml\\.\\d{14}$").match(archived[1]).hasMatch())
        << archived[1].toStdString();
    EXPECT_EQ(archived.mid(2), QStringList({"deja.xml", "stare.txt", "x_desadv_1.xml"}));
    EXPECT_EQ(serverFile(dir + "/outbox_archive/ARHIVAT_DESADV.xml"), "vechi");
    EXPECT_EQ(serverFile(dir + "/outbox_archive/" + archived[1]), "<DESADV/>");

    EXPECT_EQ(takeOverError(), "<done> Mesaje Preluate!\n0 fisiere preluate, 0 sarite (deja preluate), 0 esuate; "
                               "0 avize neprocesate.");
    EXPECT_EQ(stored().size(), 4);
    EXPECT_EQ(serverNames(dir + "/outbox_archive"), archived);
}

// A file larger than `network/reply_limit_mib` is not taken: it is counted
// as failed, named with the setting, and stays in the outbox; the file
// beside it is taken.
TEST_F(DsvExchange, AFileOverTheReplyLimitStaysInTheOutbox)
{
    ScopedEnv limit("KWR_NETWORK_REPLY_LIMIT_MIB", "1");
    const QByteArray large(2 * 1024 * 1024, 'x');
    putServerFile(dir + "/outbox/mare_DESADV.xml", large);
    putServerFile(dir + "/outbox/mic.txt", "mesaj");

    EXPECT_EQ(takeOverError(), "<done> Mesaje Preluate!\n1 fisiere preluate, 0 sarite (deja preluate), 1 esuate; "
                               "0 avize neprocesate.\nPrima eroare: mare_DESADV.xml: Fisierul " + dir
                                   + "/outbox/mare_DESADV.xml depaseste 1 MiB (network/reply_limit_mib); "
                                     "nu a fost citit.");
    EXPECT_EQ(sink.kinds, QList<MessageSink::Kind>({MessageSink::Kind::Error}));
    EXPECT_EQ(stored(), QStringList({"mic.txt|false"}));
    EXPECT_EQ(serverNames(dir + "/outbox"), QStringList({"mare_DESADV.xml"}));
    EXPECT_EQ(serverFile(dir + "/outbox/mare_DESADV.xml"), large);
    EXPECT_EQ(serverNames(dir + "/outbox_archive"), QStringList({"mic.txt"}));
}

// A listing that grows past `network/reply_limit_mib` is stopped before any
// file is taken: the error names the folder and the setting, nothing is
// stored or moved. The same folder lists whole under the default limit.
TEST_F(DsvExchange, AListingOverTheReplyLimitStopsTheTakeOver)
{
    const int files = 4500;
    for (int i = 0; i < files; ++i)
        putServerFile(dir + QStringLiteral("/outbox/%1_%2_DESADV.xml").arg(i, 4, 10, QLatin1Char('0')).arg(QString(200, 'n')),
                      "<DESADV/>");
    {
        ScopedEnv limit("KWR_NETWORK_REPLY_LIMIT_MIB", "1");
        EXPECT_EQ(takeOverError(), "Err SFTP:Listarea folderului " + dir
                                       + "/outbox depaseste 1 MiB (network/reply_limit_mib); a fost oprita.");
        EXPECT_EQ(stored(), QStringList());
        EXPECT_EQ(serverNames(dir + "/outbox").size(), files);
        EXPECT_EQ(serverNames(dir + "/outbox_archive"), QStringList());
    }
    SshClient ssh;
    server.configure(ssh);
    ssh.connect();
    SftpClient sftp(ssh);
    sftp.initialize();
    EXPECT_EQ(sftp.list(dir + "/outbox").size(), files);
}

// An empty outbox still processes the advices left open; a malformed one is
// counted, named in the message and stays open, the others are processed.
TEST_F(DsvExchange, OpenAdvicesAreProcessedAndFailuresReported)
{
    check->exec("insert into mesaje_externe(de_la_cine, nume_fisier, continut_fisier) values "
                "('DSV', 'a_DESADV.xml', '<DESADV/>'), ('DSV', 'b_desadv.xml', 'nu este xml'), "
                "('DSV', 'c_DesAdv.xml', '<DESADV/>'), ('ALTUL', 'd_DESADV.xml', '<DESADV/>')");
    const QString text = takeOverError();
    EXPECT_TRUE(text.startsWith("<done> Mesaje Preluate!\n0 fisiere preluate, 0 sarite (deja preluate), "
                                "0 esuate; 1 avize neprocesate.\nPrima eroare: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("b_desadv.xml nu este un document XML valid")) << text.toStdString();
    EXPECT_EQ(stored(), QStringList({"a_DESADV.xml|true", "b_desadv.xml|false", "c_DesAdv.xml|true",
                                     "d_DESADV.xml|false"}));
    EXPECT_EQ(sink.texts, QStringList({text.mid(7)}));
    EXPECT_EQ(sink.kinds, QList<MessageSink::Kind>({MessageSink::Kind::Error}));
}

// No DSV row, empty credentials, a refused key or log-in: clear errors,
// nothing stored, the outbox untouched.
TEST_F(DsvExchange, RefusedTakeOversTouchNothing)
{
    putServerFile(dir + "/outbox/x_DESADV.xml", "<DESADV/>");
    QTemporaryDir tmp;
    writeFile(tmp.filePath("changed"), "[127.0.0.1]:" + QByteArray::number(server.port) +
                                           " ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIC8l8e7wuEETi4X6m+KpL7WWww+mT4afPK8weokOlD5a\n");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString startsWith;
    };
    const Case cases[] = {
        {"changed key", [&] { qputenv("KWR_SSH_KNOWN_HOSTS", tmp.filePath("changed").toUtf8()); },
         "Cheia serverului SSH 127.0.0.1:" + QString::number(server.port) + " s-a schimbat"},
        {"wrong password",
         [&] {
             qputenv("KWR_SSH_KNOWN_HOSTS", server.knownHosts.toUtf8());
             check->exec("update firma_servicii_web set user_pass = 'gresita-S3cret' where firma = 'DSV'");
         },
         "Autentificarea la serverul SSH"},
        {"empty address", [&] { check->exec("update firma_servicii_web set adresa_ip = '' where firma = 'DSV'"); },
         "Nu aveti completate credentialele de acces"},
        {"no DSV row", [&] { check->exec("delete from firma_servicii_web where firma = 'DSV'"); },
         "La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti firma DSV."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const QString text = takeOverError();
        EXPECT_TRUE(text.startsWith(c.startsWith)) << text.toStdString();
        EXPECT_FALSE(text.contains("gresita-S3cret")) << text.toStdString();
        EXPECT_EQ(stored(), QStringList());
        EXPECT_EQ(serverNames(dir + "/outbox"), QStringList({"x_DESADV.xml"}));
    }
}

}  // namespace kwr::test
