#include "TfrmConfigVantor.h"

#include "core/window/RowBinder.h"
#include "core/RunTime.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmConfigVantor::TfrmConfigVantor(QWidget* parent) : KwrWindow(parent, Qt::Window)
{
    setObjectName("frmConfigVantor");
    setWindowTitle(QStringLiteral("Configurare Vantor Gate"));
    config = new ConfigVantor(this);
    dsConfigVantor = config->dsConfigVantor;
    binder = new RowBinder(dsConfigVantor, this);

    struct Row {
        QLineEdit** edit;
        const char* caption;
        const char* field;
        const char* note;
    };
    const Row rows[] = {
        {&edParolaLungimeMinima, "Parola Lungime Minima", "parola_lungime_minima", nullptr},
        {&edParolaNrZileValabilitate, "Parola Nr Zile Valabilitate", "parola_nr_zile_valabilitate",
         "Dupa \"nr zile valabilitate\" parola trebuie schimbata."},
        {&edParolaNrMinimCaractereCiudate, "Parola Nr Minim Caractere Ciudate",
         "parola_nr_minim_caractere_ciudate", "Criteriu de complexitate"},
        {&edNrParoleDeMemorat, "Nr Parole de Memorat", "nr_parole_de_memorat",
         "Nu se accepta o parola folosita printre ultimele \"nr parole de memorat\"."},
        {&edNrMinutePentruLogin, "Nr Minute pentru Login", "nr_minute_pentru_login", nullptr},
        {&edNrMaxLoginEsuat, "Nr Max Login Esuat", "nr_max_login_esuat",
         "Dupa \"nr max login esuat\" incercari esuate in \"nr minute pentru login\" minute, accesul "
         "este blocat \"nr minute blocare login esuat\" minute."},
        {&edNrMinuteBlocareLoginEsuat, "Nr Minute Blocare Login Esuat", "nr_minute_blocare_login_esuat",
         nullptr},
    };
    auto* grid = new QGridLayout;
    int r = 0;
    QWidget* prev = nullptr;
    for (const Row& row : rows) {
        *row.edit = new QLineEdit(this);
        binder->bindInt(*row.edit, row.field);
        grid->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
        grid->addWidget(*row.edit, r, 1);
        if (row.note) {
            auto* note = new QLabel(QString::fromUtf8(row.note), this);
            note->setWordWrap(true);
            grid->addWidget(note, r, 2);
        }
        if (prev)
            setTabOrder(prev, *row.edit);
        prev = *row.edit;
        ++r;
    }
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(binder->navigator(this));
    lay->addLayout(grid);
    lay->addStretch();
    resize(700, 320);
}

void TfrmConfigVantor::FormShow()
{
    config->open();
    binder->load();
}

bool TfrmConfigVantor::FormCloseQuery()
{
    return mayCloseConfig(dsConfigVantor);
}

void TfrmConfigVantor::FormClose()
{
    config->close();
}

}  // namespace kwr::admin
