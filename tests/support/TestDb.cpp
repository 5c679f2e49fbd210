#include "TestDb.h"

#include "data/SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

namespace kwr::test {

QString host()
{
    const QString h = qEnvironmentVariable("KWR_TEST_PGHOST");
    return h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
}

int port()
{
    const QString p = qEnvironmentVariable("KWR_TEST_PGPORT");
    if (p.isEmpty()) {
        fprintf(stderr, "KWR_TEST_PGPORT is not set: run the tests through scripts/test.sh\n");
        std::abort();
    }
    return p.toInt();
}

QString password()
{
    // read once: tests change KWR_DATABASE_PASSWORD to try wrong ones
    static const QString p = [] {
        const QString v = qEnvironmentVariable("KWR_DATABASE_PASSWORD");
        return v.isEmpty() ? QStringLiteral("pelqir") : v;
    }();
    return p;
}

std::unique_ptr<Connection> connect(const QString& database)
{
    auto c = std::make_unique<Connection>(Connection::Kind::Postgres, "test-" + database);
    c->setHost(host());
    c->setPort(port());
    c->setUser("kwr");
    c->setPassword(password());
    c->setDatabase(database);
    c->setSslMode("disable");
    return c;
}

QStringList firstColumn(Connection& c, const QString& sql)
{
    QStringList out;
    QSqlQuery q = c.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString createDatabase(const QString& tag)
{
    static int counter = 0;
    const QString name = QStringLiteral("kwr_t_%1_%2_%3").arg(tag.toLower()).arg(getpid()).arg(++counter);
    auto admin = connect("postgres");
    admin->exec("create database " + quoteIdentifier(name) + " template kwr_tmpl");
    return name;
}

void dropDatabase(const QString& name)
{
    try {
        auto admin = connect("postgres");
        admin->exec("drop database if exists " + quoteIdentifier(name) + " with (force)");
    } catch (const std::exception& e) {
        fprintf(stderr, "could not drop %s: %s\n", qPrintable(name), e.what());
    }
}

void setUpEnvironment()
{
    static QTemporaryDir dir;
    password();
    const QByteArray p = QByteArray::number(port());
    qputenv("KWR_SETTINGS", QFile::encodeName(dir.filePath("kwr-system.ini")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    // exports and backups of tests without a folder of their own stay out of the real home
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    qputenv("KWR_STARTUP_DEFAULT_SERVER", host().toUtf8());
    qputenv("KWR_DATABASE_SSLMODE", "disable");
    for (const char* k : {"KWR_CONNECTIONS_GRID_PORT", "KWR_CONNECTIONS_MGM_PORT",
                          "KWR_CONNECTIONS_GEN_PORT", "KWR_CONNECTIONS_GEN_COPY_PORT"})
        qputenv(k, p);
    qputenv("KWR_UI_MESSAGES", "stderr");
}

}  // namespace kwr::test
