#include "MultiSelect.h"

#include "TfrmMultiSelect.h"
#include "data/SqlText.h"

#include <QDialog>
#include <QSqlQuery>

namespace kwr::masterdata {

namespace {

QList<PickerSetup> makeSetups()
{
    return {
        {.kind = PickerKind::Partner,
         .className = "TfrmPartener_select",
         .caption = "frmPartener_select",
         .table = "temp_partener_listare",
         .key = "partener",
         .shared = true,
         .source = "select partener.partener as partener , cast(false as  bool) as da_nu_listare, "
                   "partener.gr_partener, partener.cod_cci, partener.localit from partener "
                   "where not discontinued order by partener",
         .list = "select * from  temp_partener_listare order by partener",
         .searchItems = {"Partener"},
         .searchColumns = {"partener"},
         .multipleButton = true,
         .acceptDefault = false,
         .translated = true,
         .size = {644, 261}},
        {.kind = PickerKind::PartnerGroup,
         .className = "TfrmGrupe_partener_select",
         .caption = "frmGrupe_partener_select",
         .table = "temp_grupe_partener_listare",
         .key = "gr_partener",
         .shared = true,
         .source = "select gr_partener, gr_partener_den as grupa_partener , cast(false as  bool) as da_nu_listare "
                   "from gr_partener order by gr_partener_den",
         .list = "select * from temp_grupe_partener_listare",
         .translated = true,
         .size = {568, 265},
         .style = "StandardImplicit"},
        {.kind = PickerKind::Location,
         .className = "TfrmLoc_select",
         .caption = "frmLoc_select",
         .table = "temp_loc_listare",
         .key = "loc",
         .source = "select loc , cast(false as  bool) as da_nu_listare from loc order by loc",
         .list = "select * from temp_loc_listare",
         .translated = true,
         .size = {424, 246}},
        {.kind = PickerKind::Article,
         .className = "TfrmArticol_Select",
         .caption = "frmArticol_Select",
         .table = "temp_articol_listare",
         .key = "articol",
         .source = "select articol.articol as articol , cast(false as  bool) as da_nu_listare, "
                   "articol.grupa_articol, articol.cod_art from articol order by articol",
         .list = "select * from  temp_articol_listare",
         .searchItems = {"Articol", "CodArticol"},
         .searchColumns = {"articol", "cod_art"},
         .size = {552, 236}},
        {.kind = PickerKind::ArticleGroup,
         .className = "TfrmGrupe_articol_select",
         .caption = "frmGrupe_articol_select",
         .table = "temp_grupe_articol_listare",
         .key = "grupa_articol",
         .source = "select grupa_articol, grupa_articol_sup , cast(false as  bool) as da_nu_listare "
                   "from grupa_articol order by grupa_articol",
         .list = "select * from temp_grupe_articol_listare",
         .size = {336, 242}},
        {.kind = PickerKind::Agent,
         .className = "TfrmComisionar_Select",
         .caption = "frmComisionar_Select",
         .table = "temp_comisionar_listare",
         .key = "comisionar",
         .source = "select emitent.emitent as comisionar , cast(false as  bool) as da_nu_listare "
                   "from emitent where este_comisionar order by emitent",
         .list = "select * from  temp_comisionar_listare",
         .searchItems = {"Comisionar"},
         .searchColumns = {"comisionar"},
         .size = {486, 243}},
    };
}

// Indexes a filled list's key: each tick writes its row by key and
// "Accepta" reads the ticks in key order, both over the whole list without
// it. A primary key where the statement guarantees unique keys (the lists'
// own read a primary key); a plain index where they may repeat, or where the
// primary key is refused after all.
void indexKey(Connection& conn, const QString& table, const QString& key, bool unique)
{
    const QString column = quoteIdentifier(key);
    if (unique && !conn.inTransaction()) {  // a failed statement would end the transaction
        try {
            conn.exec(QStringLiteral("alter table %1 add primary key (%2)").arg(table, column));
            return;
        } catch (const Error&) {
        }
    }
    conn.exec(QStringLiteral("create index on %1 (%2)").arg(table, column));
}

PickerShow& pickerShow()
{
    static PickerShow show;
    return show;
}

}  // namespace

const PickerSetup& pickerSetup(PickerKind kind)
{
    static const QList<PickerSetup> setups = makeSetups();
    for (const PickerSetup& s : setups)
        if (s.kind == kind)
            return s;
    return setups.first();
}

MultiSelectList::MultiSelectList(PickerKind kind, Connection* connection, QObject* parent)
    : QObject(parent), setup_(pickerSetup(kind)), conn_(connection), list_(new Dataset(connection, {}, this))
{
    list_->setObjectName(QStringLiteral("dsListare"));
    // CREATE TABLE AS makes no primary key
    list_->setKeyFields({setup_.key});
    // a caller's source may repeat a key: ticking it ticks that choice
    list_->setKeyNamesAChoice(true);
}

MultiSelectList::~MultiSelectList()
{
    drop();
    delete window_;
}

QString MultiSelectList::qualifiedTable() const
{
    // a TEMP list never reaches a plain table of the same name
    return setup_.shared ? setup_.table : QStringLiteral("pg_temp.") + setup_.table;
}

void MultiSelectList::prepare(const PickerShowing& showing)
{
    if (list_->isOpen())
        list_->close();
    keys_.clear();
    names_.clear();
    vPartener.clear();
    vGrPartener.clear();
    vGrupaPartener.clear();
    if (setup_.shared && !lock_) {
        lock_ = AdvisoryLock::tryTake(*conn_, AdvisoryKey::named(setup_.table));
        if (!lock_)
            throw Error(QStringLiteral("Lista %1 este folosita acum de alt utilizator pentru un raport. "
                                       "Incercati din nou dupa ce acesta termina.")
                            .arg(setup_.table));
    }
    try {
        conn_->exec(QStringLiteral("drop table if exists ") + qualifiedTable());
        prepared_ = false;
        const QString source = showing.source.isEmpty() ? setup_.source : showing.source;
        // half-full pages: ticking a row (or every row) rewrites it on its own
        // page, and the key's index is left alone
        conn_->exec(QStringLiteral("create %1table %2 with (fillfactor = 50) as %3")
                        .arg(setup_.shared ? QString() : QStringLiteral("temp "), setup_.table, source));
        prepared_ = true;
        indexKey(*conn_, qualifiedTable(), setup_.key, showing.source.isEmpty() || showing.uniqueKeys);
        list_->setUpdateTable(setup_.table);
        list_->setSql(showing.list.isEmpty() ? setup_.list : showing.list);
        list_->open();
    } catch (...) {
        drop();
        throw;
    }
}

bool MultiSelectList::setTicked(const QString& key, bool on)
{
    if (list_->isEditing())
        list_->post();
    if (!list_->locate(setup_.key, key))
        return false;
    list_->edit();
    list_->setValue(QStringLiteral("da_nu_listare"), on);
    list_->post();
    return true;
}

void MultiSelectList::selectMultiple(const QString& text)
{
    if (list_->isEditing())
        list_->post();
    conn_->exec(QStringLiteral("update  %1 set da_nu_listare=true where %2 ilike :partener_select")
                    .arg(setup_.table, setup_.key),
                {{QStringLiteral("partener_select"), text + QLatin1Char('%')}});
    list_->close();
    list_->setSql(QStringLiteral("select * from  %1 where da_nu_listare").arg(setup_.table));
    list_->open();
}

QString MultiSelectList::aggregate(const QString& column) const
{
    const QVariant v = conn_->scalar(
        QStringLiteral("select string_agg(quote_literal(%1), ',') from (select %1 from %2 where da_nu_listare "
                       "order by %1) as %2")
            .arg(column, setup_.table));
    return v.isNull() ? QString() : v.toString();
}

void MultiSelectList::accept()
{
    if (list_->isEditing())
        list_->post();
    keys_.clear();
    names_.clear();
    vPartener.clear();
    vGrPartener.clear();
    vGrupaPartener.clear();
    // the result is the ticks, whatever row is current
    QSqlQuery q = conn_->exec(QStringLiteral("select %1 from %2 where da_nu_listare order by %1")
                                  .arg(setup_.key, setup_.table));
    while (q.next())
        keys_ << q.value(0).toString();
    if (setup_.kind == PickerKind::Partner) {
        vPartener = aggregate(QStringLiteral("partener"));
    } else if (setup_.kind == PickerKind::PartnerGroup) {
        vGrPartener = aggregate(QStringLiteral("gr_partener"));
        vGrupaPartener = aggregate(QStringLiteral("grupa_partener"));
        QSqlQuery n = conn_->exec(QStringLiteral(
            "select grupa_partener from temp_grupe_partener_listare where da_nu_listare order by grupa_partener"));
        while (n.next())
            names_ << n.value(0).toString();
    }
}

void MultiSelectList::drop()
{
    try {
        if (list_->isEditing())
            list_->cancel();
        list_->close();
    } catch (...) {
    }
    try {
        if (conn_ && prepared_ && (!setup_.shared || lock_))
            conn_->exec(QStringLiteral("drop table if exists ") + qualifiedTable());
    } catch (...) {
        // a session that is gone took its TEMP table with it
    }
    prepared_ = false;
    std::optional<AdvisoryLock> held = std::move(lock_);
    lock_.reset();
    if (held && conn_) {
        try {
            held->release();
        } catch (...) {
        }
    }
}

TfrmMultiSelect* MultiSelectList::window()
{
    if (!window_)
        window_ = new TfrmMultiSelect(this);
    return window_;
}

void setPickerShow(PickerShow show)
{
    pickerShow() = std::move(show);
}

bool showPicker(MultiSelectList& list)
{
    if (pickerShow())
        return pickerShow()(list);
    return list.window()->exec() == QDialog::Accepted;
}

}  // namespace kwr::masterdata
