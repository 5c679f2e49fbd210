// Currencies and the exchange rates of one currency.

#include "CursBnr.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterWindow.h"
#include "masterdata/Members.h"
#include "data/Messages.h"
#include "platform/DateEdit.h"
#include "platform/Seams.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kwr::masterdata {

namespace {

// The currency window: the rate date, the bank's rates of that date and the
// rates window of the current currency.
class MonedaHooks : public Hooks {
public:
    void created(MasterWindow& w) override
    {
        w_ = &w;
        auto* label = new QLabel(QStringLiteral("Data Curs"), &w);
        cxDataCurs = new DateEdit(&w);
        cxDataCurs->setObjectName(QStringLiteral("cxDataCurs"));
        cxDataCurs->setCalendarPopup(true);
        cxDataCurs->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // the lowest date stands for an empty editor
        cxDataCurs->setMinimumDate(emptyDate());
        cxDataCurs->setSpecialValueText(QStringLiteral(" "));
        cxButton4 = new QPushButton(QStringLiteral("PreluareCursBNR"), &w);
        cxButton4->setObjectName(QStringLiteral("cxButton4"));
        cxButton1 = new QPushButton(QStringLiteral("PreluareCursBNR(old)"), &w);
        cxButton1->setObjectName(QStringLiteral("cxButton1"));
        cxButton1->setVisible(false);
        cxButton2 = new QPushButton(QStringLiteral("Curs"), &w);
        cxButton2->setObjectName(QStringLiteral("cxButton2"));
        w.topBar()->addWidget(label);
        w.topBar()->addWidget(cxDataCurs);
        w.topBar()->addWidget(cxButton4);
        w.topBar()->addWidget(cxButton1);
        w.topBar()->addStretch(1);
        w.buttonBar()->insertWidget(0, cxButton2);
        QObject::connect(cxButton4, &QPushButton::clicked, &w, [this] { guarded([this] { cxButton4Click(); }); });
        QObject::connect(cxButton2, &QPushButton::clicked, &w, [this] { guarded([this] { cxButton2Click(); }); });
        QObject::connect(cxButton1, &QPushButton::clicked, &w, [this] { guarded([this] { cxButton1Click(); }); });
    }

    void shown(MasterWindow&) override { cxDataCurs->setDate(kwr::clock().now().date()); }

    // "PreluareCursBNR": the rates the server holds for the chosen date.
    void cxButton4Click()
    {
        const QDate day = chosenDay();
        WaitCursor wait;
        postTypedRow(*w_->dataset());  // the currency being added is one of them
        const int inserted = CursBnr(*connectionFor(Db::Company)).preluare(day);
        showMessage(CursBnr::resultMessage(day, inserted));
    }

    // "PreluareCursBNR(old)": the bank's daily file fetched here.
    void cxButton1Click()
    {
        const QDate day = chosenDay();
        WaitCursor wait;
        Connection* c = connectionFor(Db::Company);
        const QDate serverToday = c->scalar(QStringLiteral("select current_date")).toDate();
        CursBnr(*c).preluareDinFisier(day, serverToday);
    }

    // "Curs": the rates of the current currency, modeless.
    void cxButton2Click()
    {
        Dataset* ds = w_->dataset();
        postTypedRow(*ds);
        WindowRegistry::instance().show(QStringLiteral("TfrmCurs"),
                                        PickRequest{.params = {{"moneda", ds->value("moneda")}}});
    }

    QDateEdit* cxDataCurs = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;

private:
    static QDate emptyDate() { return QDate(1900, 1, 1); }
    QDate chosenDay() const
    {
        const QDate day = cxDataCurs->date();
        if (!day.isValid() || day == emptyDate())
            throw Error(QStringLiteral("Data curs trebuie completata."));
        return day;
    }
    MasterWindow* w_ = nullptr;
};

}  // namespace

QList<Definition> currencyMembers()
{
    return {
        {
            .className = "TfrmMoneda",
            .caption = "Moneda",
            .dataset = "dsMoneda",
            .sql = "select * from moneda order by moneda",
            .table = "moneda",
            .columns = {{.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "den_moneda", .caption = "Denumire Moneda", .width = 30},
                        {.field = "lim_sup_reg_inc_pl", .caption = "Limita Reglare"},
                        kInactiv},
            .inactiveFilter = true,
            .okName = "cxButton3",
            .hooks = [] { return std::make_unique<MonedaHooks>(); },
        },
        {
            .className = "TfrmCurs",
            .caption = "Curs",
            .dataset = "dsCurs",
            .sql = "select * from curs where moneda = :moneda order by data_curs desc",
            .params = {{"moneda", QString()}},
            .columns = {{.field = "data_curs", .caption = "DataCurs"},
                        {.field = "moneda", .caption = "Moneda", .width = 3},
                        {.field = "curs_bnr", .caption = "CursBNR"},
                        {.field = "curs_contabil", .caption = "CursContabil"},
                        {.field = "curs_vinzare", .caption = "CursVinzare"}},
            .filter = FilterBox::Combo,
            .filterColumns = {"data_curs", "moneda"},
            .filterRow = true,
            .focusFilter = true,
            .sort = {{"data_curs", Qt::AscendingOrder}},
        },
    };
}

}  // namespace kwr::masterdata
