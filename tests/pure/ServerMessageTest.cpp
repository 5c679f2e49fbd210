#include "data/Connection.h"
#include "data/PasswordColumns.h"

#include <gtest/gtest.h>

using namespace kwr;

// What libpq and the driver wrap around the server's message is dropped; the
// message, its detail and hint stay.
TEST(ServerMessage, KeepsTheMessageAndItsDetailOnly)
{
    const struct {
        const char* raw;
        const char* shown;
    } cases[] = {
        {"ERROR:  null value in column \"da_nu_stoc_scad_anul\" of relation \"emitent\" violates not-null constraint\n"
         "DETAIL:  Failing row contains (NOU, null, x, null, f, f, f).\n(23502)",
         "null value in column \"da_nu_stoc_scad_anul\" of relation \"emitent\" violates not-null constraint"},
        {"ERROR:  invalid input syntax for type numeric: \"doi lei\"\n"
         "LINE 1: EXECUTE qpsqlpstmt_23 ('Caiet', NULL, 'doi lei', NULL)\n"
         "                                              ^\n(22P02)",
         "invalid input syntax for type numeric: \"doi lei\""},
        {"ERROR:  duplicate key value violates unique constraint \"articol_pkey\"\n"
         "DETAIL:  Key (articol)=(Pix) already exists.\n(23505)",
         "duplicate key value violates unique constraint \"articol_pkey\"\nDETAIL: Key (articol)=(Pix) already exists."},
        {"ERROR:  update or delete on table \"rol\" violates foreign key constraint \"f\" on table \"emitent\"\n"
         "DETAIL:  Key (rol)=(R1) is still referenced\nfrom table \"emitent\".\nHINT:  Drop it first.",
         "update or delete on table \"rol\" violates foreign key constraint \"f\" on table \"emitent\"\n"
         "DETAIL: Key (rol)=(R1) is still referenced\nfrom table \"emitent\".\nHINT: Drop it first."},
        {"ERROR:  Documentul BT 91 a fost deja preluat\n"
         "CONTEXT:  PL/pgSQL function o_gen_import_bt(text) line 12 at RAISE",
         "Documentul BT 91 a fost deja preluat"},
        {"ERROR:  invalid input syntax for type numeric: \"x\"\n"
         "CONTEXT:  COPY temp_import_articole_excel, line 3, column pret: \"x\"",
         "invalid input syntax for type numeric: \"x\"\n"
         "CONTEXT: COPY temp_import_articole_excel, line 3, column pret: \"x\""},
        {"ERROR:  prepared statement \"qpsqlpstmt_7\" does not exist\n(26000)",
         "prepared statement does not exist"},
        {"ERROR: canceling statement due to statement timeout;\nError while executing the query (57014)",
         "canceling statement due to statement timeout"},
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
         "\tIs the server running on that host and accepting TCP/IP connections?",
         "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
         "Is the server running on that host and accepting TCP/IP connections?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverMessageText(QString::fromUtf8(c.raw)).toStdString(), std::string(c.shown)) << c.raw;
}

// The one rule for password columns.
TEST(PasswordColumns, ByName)
{
    const struct {
        const char* name;
        bool password;
    } cases[] = {
        {"operator_parola", true}, {"parola", true}, {"em_outgoing_email_psw", true}, {"user_pass", true},
        {"pass", true}, {"pass2", true}, {"UserPass", true}, {"db_password", true}, {"PASSWD", true},
        {"SmtpPsw", true}, {"passport", false}, {"compass", false}, {"bypass_lim", false},
        {"emitent", false}, {"user_name", false}, {"passaj", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPasswordColumn(c.name), c.password) << c.name;
    EXPECT_EQ(passwordColumns({"cod", "user_pass", "passport", "parola"}), QStringList({"user_pass", "parola"}));
}
