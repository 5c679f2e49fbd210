#include "PartnerList.h"

#include "data/Error.h"

namespace kwr::masterdata {

namespace {

// The list's fields, in the order of the table.
const QString kFields = QStringLiteral(
    "partener, cod_cci, adr_localitate, adr_judet, adr_cod_iso_judet, gr_partener, cod_eu_la_partener, "
    "email_adr, telefon, partener_id_ext, da_nu_furnizor, da_nu_client, da_nu_persoana_juridica, "
    "da_nu_deb_cred, da_nu_asigurator, da_nu_intermed_fin, da_nu_bugetar, da_nu_destinatar, "
    "da_nu_benef_taxe, da_nu_indexare_inflatie, tara, adr_cod_iso_tara, data_ins, "
    "nr_zile_scadenta_default, cod_partener, delegat_nume_default, delegat_ci_serie_default, "
    "delegat_ci_nr_default, delegat_ci_elib_default, transport_mijloc_default, transport_nr_default");

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool checked(Dataset* ds, const QString& code, const QString& field)
{
    ds->close();
    ds->setParam(QStringLiteral("p_cui"), code);
    ds->open();
    const bool ok = ds->value(field).toBool();
    ds->close();
    return ok;
}

}  // namespace

PartnerList::PartnerList(Connection* connection, QObject* parent)
    : QObject(parent),
      dsPartener(new Dataset(connection, QStringLiteral("select %1 from partener order by partener").arg(kFields), this)),
      dsIs_valid_cui(new Dataset(connection, QStringLiteral("select * from o_gen_is_valid_cui(:p_cui) as cui_corect"), this)),
      dsIs_valid_cnp(new Dataset(connection, QStringLiteral("select * from s_este_cnp(:p_cui) as cnp_corect"), this)),
      conn_(connection)
{
    dsPartener->setObjectName(QStringLiteral("dsPartener"));
    dsPartener->setUpdateTable(QStringLiteral("partener"));
    dsPartener->setKeyFields({QStringLiteral("partener")});
    dsIs_valid_cui->setObjectName(QStringLiteral("dsIs_valid_cui"));
    dsIs_valid_cui->setReadOnly(true);
    dsIs_valid_cnp->setObjectName(QStringLiteral("dsIs_valid_cnp"));
    dsIs_valid_cnp->setReadOnly(true);
}

const QStringList& PartnerList::searchFields()
{
    static const QStringList fields{QStringLiteral("partener"), QStringLiteral("cod_cci")};
    return fields;
}

QString PartnerList::pattern(int position, const QString& text)
{
    switch (position) {
    case 0: return text + QLatin1Char('%');
    case 1: return QLatin1Char('%') + text + QLatin1Char('%');
    case 2: return QLatin1Char('%') + text;
    default: return QStringLiteral("");  // empty, not null: it still matches ''
    }
}

void PartnerList::search(const QString& field, int position, bool discontinued, const QString& text)
{
    if (!searchFields().contains(field))
        throw Error(QStringLiteral("Cautarea se face doar dupa %1, nu dupa \"%2\".")
                        .arg(searchFields().join(QStringLiteral(" sau ")), field));
    postPending();
    // the column from the fixed list, the text bound and without an escape
    // character: an apostrophe or a backslash is text, "%" and "_" stay
    // wildcards, and lower() on both sides folds every letter (Ș too)
    const QString sql =
        QStringLiteral("select %1 from partener where lower(%2) like lower(:pattern) escape '' and %3discontinued "
                       "order by partener")
            .arg(kFields, quoteIdent(field), discontinued ? QString() : QStringLiteral("not "));
    dsPartener->close();
    dsPartener->setSql(sql);
    dsPartener->setParam(QStringLiteral("pattern"), pattern(position, text));
    dsPartener->open();
}

void PartnerList::query()
{
    postPending();
    dsPartener->requery();
}

void PartnerList::postPending()
{
    if (dsPartener->isEditing())
        dsPartener->post();
}

std::optional<QSqlRecord> PartnerList::chosen()
{
    postPending();
    if (!dsPartener->isOpen() || dsPartener->recNo() < 0)
        return std::nullopt;
    return partnerRecord(dsPartener->value(QStringLiteral("partener")).toString());
}

std::optional<QSqlRecord> PartnerList::partnerRecord(const QString& partener)
{
    Dataset ds(conn_, QStringLiteral("select * from partener where partener = :ppartener"));
    ds.setReadOnly(true);
    ds.setParam(QStringLiteral("ppartener"), partener);
    ds.open();
    if (ds.isEmpty())
        return std::nullopt;
    return ds.record();
}

bool PartnerList::isValidCui(const QString& code)
{
    return checked(dsIs_valid_cui, code, QStringLiteral("cui_corect"));
}

bool PartnerList::isValidCnp(const QString& code)
{
    return checked(dsIs_valid_cnp, code, QStringLiteral("cnp_corect"));
}

}  // namespace kwr::masterdata
