#include "ConfigRows.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"

namespace kwr::admin {

bool mayCloseConfig(const Dataset* ds)
{
    if (!ds->isEditing())
        return true;
    showMessage(QStringLiteral("Apasati Commit sau RollBack.."));
    return false;
}

ConfigKwr::ConfigKwr(QObject* parent) : QObject(parent)
{
    dsConfigKwr = new Dataset(dmKWR->pgConn, "select * from config_kwr ;", this);
    dsConfigKwr->setObjectName("dsConfigKwr");
}

void ConfigKwr::open()
{
    if (!dsConfigKwr->isOpen())
        dsConfigKwr->open();
}

void ConfigKwr::close()
{
    dsConfigKwr->cancel();
    dsConfigKwr->close();
}

bool ConfigKwr::vantorOn() const
{
    return dsConfigKwr->isOpen() && !dsConfigKwr->isEmpty() && dsConfigKwr->state() == Dataset::State::Browse
        && dsConfigKwr->value("da_nu_vantor").toBool();
}

ConfigVantor::ConfigVantor(QObject* parent) : QObject(parent)
{
    dsConfigVantor = new Dataset(dmKWR->pgConn, "select * from config_vantor ;", this);
    dsConfigVantor->setObjectName("dsConfigVantor");
}

void ConfigVantor::open()
{
    if (!dsConfigVantor->isOpen())
        dsConfigVantor->open();
}

void ConfigVantor::close()
{
    dsConfigVantor->cancel();
    dsConfigVantor->close();
}

SchemaNames::SchemaNames(QObject* parent) : QObject(parent)
{
    dsFirme = new Dataset(dmKWR->pgConnMgm, "select * from schema_name", this);
    dsFirme->setObjectName("dsFirme");
    dsFirme->setReadOnly(true);
}

void SchemaNames::open()
{
    dsFirme->requery();
}

}  // namespace kwr::admin
