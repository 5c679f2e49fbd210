#pragma once

// The benchmarks' own libpq connections to the benchmark cluster (its port,
// database and password from the environment, as scripts/bench.sh sets them).

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline std::string env(const char* name, const char* def)
{
    const char* v = std::getenv(name);
    return v && *v ? v : def;
}

inline std::string pgPort() { return env("KWR_PG_PORT", "54321"); }
inline std::string pgPassword() { return env("KWR_DATABASE_PASSWORD", "pelqir"); }
// The company database the benchmarks read or copy.
inline std::string benchDatabase() { return env("KWR_BENCH_DATABASE", "kwr1"); }

// A connection as role kwr; the program ends with the server's message when
// none can be made.
inline PGconn* pgConnect(const std::string& db, const char* application = "kwr-bench")
{
    const std::string port = pgPort(), password = pgPassword();
    const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "application_name", nullptr};
    const char* vals[] = {"127.0.0.1", port.c_str(), db.c_str(), "kwr", password.c_str(), "disable", application, nullptr};
    PGconn* c = PQconnectdbParams(keys, vals, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(c));
        std::exit(1);
    }
    return c;
}

}  // namespace bench
