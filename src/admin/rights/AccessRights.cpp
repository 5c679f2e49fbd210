#include "AccessRights.h"

namespace kwr::admin {

namespace {

// A copy needs two different users; copying a user without rights still
// empties the target.
void checkPair(const QString& source, const QString& target)
{
    if (source.trimmed().isEmpty() || target.trimmed().isEmpty())
        throw Error(QStringLiteral("Alegeti utilizatorul de la care se copiaza si utilizatorul "
                                   "caruia i se copiaza drepturile."));
    if (source == target)
        throw Error(QStringLiteral("Drepturile nu se pot copia pe acelasi utilizator (%1).").arg(source));
}

}  // namespace

void copyRightsWithWriteAccess(Connection& c, const QString& target, const QString& source)
{
    checkPair(source, target);
    Transaction t(c);
    c.exec("delete from drept_op where operator = :pOperator", {{"pOperator", target}});
    c.exec("delete from emitent_menukwr where emitent = :pOperator", {{"pOperator", target}});
    c.exec("insert into drept_op (select :pOperator,aplicatie,true from aplicatie where  aplicatie  in  "
           "(select aplicatie from drept_op where operator = :pOperator1))",
           {{"pOperator", target}, {"pOperator1", source}});
    c.exec("insert into emitent_menukwr (select :pOperator,aplicatie,menukwr from emitent_menukwr where  "
           "emitent = :pOperator1 )",
           {{"pOperator", target}, {"pOperator1", source}});
    t.commit();
}

void copyAccessRights(Connection& c, const QString& source, const QString& target)
{
    checkPair(source, target);
    Transaction t(c);
    c.exec("delete from emitent_menukwr where emitent=:pemitent2;", {{"pemitent2", target}});
    c.exec("delete from drept_op where operator = :pemitent2;", {{"pemitent2", target}});
    c.exec("insert into drept_op select :pemitent2,aplicatie,da_nu_scriere from drept_op where operator=:pemitent1;",
           {{"pemitent1", source}, {"pemitent2", target}});
    c.exec("insert into emitent_menukwr select :pemitent2,aplicatie,menukwr from emitent_menukwr where emitent=:pemitent1;",
           {{"pemitent1", source}, {"pemitent2", target}});
    t.commit();
}

}  // namespace kwr::admin
