#include "TTraducere.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "platform/grid/DatasetModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <functional>

namespace kwr {

TTraducere* vTraducere = nullptr;

namespace {

const char* const kOriginal = "kwrCaptionOriginal";
const char* const kShown = "kwrCaptionShown";

enum class InsertRule { Always, Label };

class Pass {
public:
    Pass(Dataset& ds, const QString& lang) : ds_(ds), lang_(lang)
    {
        const int l = ds_.fieldIndex("lang"), d = ds_.fieldIndex("den"), t = ds_.fieldIndex("den_lang");
        for (int r = 0; r < ds_.recordCount(); ++r)
            if (ds_.value(r, l).toString() == lang_)
                table_.insert(ds_.value(r, d).toString(), ds_.value(r, t).toString());
    }

    // One caption slot: its text now, where it keeps its original, how to set it.
    void caption(QObject* keeper, const QString& slot, const QString& current,
                 const std::function<void(const QString&)>& set, InsertRule rule = InsertRule::Always)
    {
        QVariantMap originals = keeper->property(kOriginal).toMap();
        QVariantMap shown = keeper->property(kShown).toMap();
        const bool untouched = originals.contains(slot) && shown.value(slot).toString() == current;
        const QString source = untouched ? originals.value(slot).toString() : current;
        const QString trimmed = source.trimmed();
        const QString key = trimmed.toLower();
        QString now = source;
        auto it = table_.constFind(key);
        if (it != table_.constEnd()) {
            now = *it;
        } else if (vSaveTranslations) {
            // an empty caption is an empty text, not NULL
            QString den = key.isNull() ? QStringLiteral("") : key;
            QString text = trimmed.isNull() ? QStringLiteral("") : trimmed;
            if (rule == InsertRule::Label) {
                den = den.left(200);
                text = text.left(200);
            }
            if (rule != InsertRule::Label || !trimmed.isEmpty()) {
                // den is computed in the query, so the row goes in by its own statement
                ds_.connection()->exec(
                    "insert into den_frm_lang (lang, den, den_lang) values (:lang, :den, :den_lang)",
                    {{"lang", lang_}, {"den", den}, {"den_lang", text}});
                table_.insert(den, text);
            }
        }
        if (now != current)
            set(now);
        originals.insert(slot, source);
        shown.insert(slot, now);
        keeper->setProperty(kOriginal, originals);
        keeper->setProperty(kShown, shown);
    }

    void headers(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        while (auto* proxy = qobject_cast<QAbstractProxyModel*>(model))
            model = proxy->sourceModel();
        if (!model || models_.contains(model))
            return;
        models_.insert(model);
        const int n = model->columnCount();
        auto* dm = qobject_cast<DatasetModel*>(model);
        for (int s = 0; s < n; ++s) {
            const QString current = model->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
            caption(model, QString::number(s), current, [&](const QString& text) {
                if (dm && dm->dataset()) {
                    dm->setCaption(dm->dataset()->fieldDefs().fieldName(s), text);
                    emit dm->headerDataChanged(Qt::Horizontal, s, s);
                } else {
                    model->setHeaderData(s, Qt::Horizontal, text, Qt::DisplayRole);
                }
            });
        }
    }

private:
    Dataset& ds_;
    QString lang_;
    QHash<QString, QString> table_;
    QSet<QAbstractItemModel*> models_;
};

// Closes the translation query whatever happens.
struct CloseAfter {
    Dataset& ds;
    ~CloseAfter() { ds.close(); }
};

bool inOwnWindow(QWidget* w, QWidget* form)
{
    for (QWidget* p = w; p && p != form; p = p->parentWidget())
        if (p->isWindow())
            return true;
    return false;
}

}  // namespace

void TTraducere::Traducere(QWidget* lclForma)
{
    const QString lang = vGlobalSettings.userLang;
    if (!lclForma || lang.isEmpty() || !dmKWR)
        return;
    Dataset& ds = *dmKWR->dsTraducerePg;
    if (ds.isOpen())
        ds.close();
    ds.open();
    CloseAfter closer{ds};
    Pass pass(ds, lang);

    const QList<QWidget*> widgets = lclForma->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (inOwnWindow(w, lclForma))
            continue;  // a window of its own inside this one translates itself
        const QVariant flag = w->property("kwrTranslate");
        if (flag.isValid() && !flag.toBool())
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (qobject_cast<QRadioButton*>(w))
                continue;
            pass.caption(b, "text", b->text(), [b](const QString& t) { b->setText(t); });
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            if (qobject_cast<QTableView*>(w) || qobject_cast<QTreeView*>(w))
                pass.headers(v);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->pixmap().isNull())
                pass.caption(l, "text", l->text(), [l](const QString& t) { l->setText(t); }, InsertRule::Label);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            pass.caption(g, "title", g->title(), [g](const QString& t) { g->setTitle(t); });
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                pass.caption(page, "tab", tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            }
        }
    }
}

void translateWindow(QWidget* window)
{
    if (!vTraducere)
        vTraducere = new TTraducere;
    if (!vGlobalSettings.userLang.isEmpty())
        vTraducere->Traducere(window);
}

}  // namespace kwr
