#include "SheetImport.h"

#include "data/FieldLimits.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

namespace kwr::admin {

namespace {

using K = SheetImportColumn::Kind;

SheetImportColumn same(const QString& c, K kind = K::AsIs)
{
    return {c, c, kind};
}

}  // namespace

SheetImportDef articoleImportDef()
{
    SheetImportDef d;
    d.table = "articol";
    d.withEmitent = true;
    d.nameLengthRule = true;
    d.gataLine = true;
    d.columns = {
        same("articol", K::Trimmed), same("cod_art"), same("proc_tva"), {"da_nu_stocabil", "stocabil", K::AsIs},
        same("cod_bare"), same("pret_vanz_lei"), same("um"), same("producator", K::Trimmed),
        same("cod_la_producator"), same("grupa_articol"), same("conts_cump"), same("conta_cump"),
        same("conts_chelt"), same("conta_chelt"), same("conts_venit"), same("conta_venit"),
        same("da_nu_discount", K::FlagFalseWhenEmpty), same("da_nu_avans", K::FlagFalseWhenEmpty),
        same("da_nu_operatie", K::FlagFalseWhenEmpty), same("da_nu_produs_finit", K::FlagFalseWhenEmpty),
        same("da_nu_component", K::FlagFalseWhenEmpty), same("da_nu_semifabricat", K::FlagFalseWhenEmpty),
        same("magazie_implicita_lansare"), same("moneda"), same("pret_intrare_lei"), same("pret_fara_adaos_lei"),
        same("pret_intrare_mon"), same("pret_vanz_mon"), same("pret_fara_adaos_mon"),
    };
    for (const auto& c : d.columns)
        d.gridColumns << c.sheetColumn;
    return d;
}

SheetImportDef parteneriImportDef()
{
    SheetImportDef d;
    d.table = "partener";
    const QStringList cols{
        "partener", "cod_cci", "da_nu_client", "da_nu_furnizor", "reg_comert_jud", "reg_comert_nr",
        "reg_comert_data", "tara", "localit", "adresa", "telefon", "email_adr", "atribut_fiscal",
        "da_nu_asigurator", "da_nu_intermed_fin", "da_nu_bugetar", "da_nu_destinatar",
        "da_nu_persoana_juridica", "da_nu_deb_cred", "da_nu_producator", "da_nu_benef_taxe",
        "da_nu_nec_aprov_st", "da_nu_holding", "gr_partener", "web_adr", "discontinued",
        "nr_zile_scadenta_default", "moneda_default", "cod_eu_la_partener", "limita_creditare_la_client",
        "limita_creditare_de_la_furnizor"};
    for (const QString& c : cols) {
        d.columns << same(c);
        d.gridColumns << (c == "reg_comert_jud" ? QStringLiteral("reg_comert_judet") : c);
    }
    return d;
}

SheetImport::SheetImport(SheetImportDef def) : def_(std::move(def)) {}

void SheetImport::close()
{
    open_ = false;
    path_.clear();
    columns_.clear();
    rows_.clear();
}

void SheetImport::open(const QString& path)
{
    close();
    auto book = Workbook::open(path);
    SheetTable table(book->sheet(QString::fromLatin1(kSheet)));
    QVector<SheetRow> rows;
    SheetRow row;
    while (table.next(row))
        rows.append(row);
    columns_ = table.columns();
    for (QString& c : columns_)
        c = c.trimmed();
    rows_ = std::move(rows);
    path_ = path;
    open_ = true;
}

QVariant SheetImport::value(int row, const QString& name) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i < rows_[row].size() ? rows_[row][i] : QVariant();
    return {};
}

QString SheetImport::insertSql(const QSet<QString>& leftOut) const
{
    QStringList cols, vals;
    for (const auto& c : def_.columns) {
        if (leftOut.contains(c.column))
            continue;
        cols << c.column;
        vals << (c.kind == K::Trimmed ? QStringLiteral("trim(' ' from :p_%1)").arg(c.column)
                                      : QStringLiteral(":p_%1").arg(c.column));
    }
    if (def_.withEmitent) {
        cols << "emitent";
        vals << ":p_emitent";
    }
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(def_.table, cols.join(", "), vals.join(", "));
}

QStringList SheetImport::importRows(Connection& conn, const QString& emitent)
{
    QStringList log;
    if (!open_)
        return log;
    QStringList missing;
    for (const auto& c : def_.columns)
        if (!columns_.contains(c.sheetColumn, Qt::CaseInsensitive))
            missing << c.sheetColumn;
    if (!missing.isEmpty())
        throw Error(QStringLiteral("Foaia %1 nu are coloanele: %2").arg(QString::fromLatin1(kSheet), missing.join(", ")));

    // an empty yes/no cell is not sent: the table's default applies
    QSet<QString> yesNo;
    const QHash<QString, ColumnType> types = columnTypes(conn, def_.table);
    for (const auto& c : def_.columns)
        if (c.kind != K::FlagFalseWhenEmpty && types.value(c.column).type == QLatin1String("boolean"))
            yesNo.insert(c.column);

    for (int r = 0; r < rows_.size(); ++r) {
        const QString recNo = QString::number(r + 1);
        if (def_.nameLengthRule && cellText(value(r, "articol")).size() > 200) {
            log << QStringLiteral("Inreg.= %1, mesaj=articol mai lung de 200 caractere").arg(recNo);
            continue;
        }
        QVariantMap params;
        QSet<QString> leftOut;
        for (const auto& c : def_.columns) {
            const QVariant v = value(r, c.sheetColumn);
            if (v.isNull() && yesNo.contains(c.column)) {
                leftOut.insert(c.column);
                continue;
            }
            // values go as text: the server casts them to the column's type,
            // so numbers and dates never pass through locale text
            QVariant p = v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(cellText(v));
            if (c.kind == K::FlagFalseWhenEmpty && v.isNull())
                p = QStringLiteral("false");
            params.insert("p_" + c.column, p);
        }
        if (def_.withEmitent)
            params.insert("p_emitent", emitent);
        try {
            conn.exec(insertSql(leftOut), params);
        } catch (const DbError& e) {
            DbError named = e;
            if (e.sqlState().startsWith(QLatin1String("22"))) {
                // a cell the column does not take: say which column
                QList<std::pair<QString, QVariant>> values;
                for (const auto& c : def_.columns)
                    if (params.contains("p_" + c.column))
                        values.append({c.column, params.value("p_" + c.column)});
                named = withColumn(e, refusedColumn(conn, def_.table, values));
            }
            log << QStringLiteral("Inreg.= %1, mesaj=%2").arg(recNo, named.message());
        }
    }
    if (def_.gataLine)
        log << QStringLiteral("Gata");
    return log;
}

SheetImportModel::SheetImportModel(const SheetImport* import, QObject* parent)
    : QAbstractTableModel(parent), import_(import)
{
}

void SheetImportModel::reload()
{
    beginResetModel();
    endResetModel();
}

int SheetImportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !import_->isOpen() ? 0 : import_->rowCount();
}

int SheetImportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(import_->def().gridColumns.size());
}

QVariant SheetImportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const QVariant v = import_->value(index.row(), import_->def().gridColumns.value(index.column()));
    switch (v.typeId()) {
    case QMetaType::Double:
        return QLocale().toString(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime:
        return QLocale().toString(v.toDateTime(), QLocale::ShortFormat);
    default:
        return cellText(v);
    }
}

QVariant SheetImportModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal)
        return import_->def().gridColumns.value(section);
    return section + 1;
}

}  // namespace kwr::admin
