// The floor of the start-up benchmark: one libpq connection, one query.
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s host port database user password\n", argv[0]);
        return 2;
    }
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* vals[] = {argv[1], argv[2], argv[3], argv[4], argv[5], nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        return 1;
    }
    PGresult* r = PQexec(c, "select * from emitent where emitent = 'KWR'");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    std::printf("ready\n");
    std::fflush(stdout);
    PQfinish(c);
    return ok ? 0 : 1;
}
