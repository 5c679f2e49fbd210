#include "TfrmConfigKWR.h"

#include "core/help/HelpLinks.h"

#include "core/window/RowBinder.h"
#include "TfrmConfigVantor.h"
#include "core/RunTime.h"
#include "platform/Seams.h"
#include "data/Settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmConfigKWR::TfrmConfigKWR(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmConfigKWR");
    setWindowTitle(QStringLiteral("Configurare KWR"));
    config = new ConfigKwr(this);
    dsConfigKwr = config->dsConfigKwr;
    dsConfigKwr->afterPost = [this](Dataset& ds) { dsConfigKwrAfterPost(ds); };

    chkSSL = new QCheckBox(QStringLiteral("SSL"), this);
    memoIpKwrGen = new QPlainTextEdit(this);
    memoPortKwrGen = new QPlainTextEdit(this);
    memoVersiuneKwr = new QPlainTextEdit(this);
    chkVantor = new QCheckBox(QStringLiteral("Vantor Gate"), this);
    for (QWidget* w : {static_cast<QWidget*>(chkSSL), static_cast<QWidget*>(memoIpKwrGen),
                       static_cast<QWidget*>(memoPortKwrGen), static_cast<QWidget*>(memoVersiuneKwr)})
        w->setEnabled(false);
    for (QPlainTextEdit* m : {memoIpKwrGen, memoPortKwrGen, memoVersiuneKwr})
        m->setMaximumHeight(48);

    binder = new RowBinder(dsConfigKwr, this);
    binder->bind(chkSSL, "da_nu_ssl");
    binder->bindText(memoIpKwrGen, "ip_kwr_gen");
    binder->bindText(memoPortKwrGen, "port_kwr_gen");
    binder->bindText(memoVersiuneKwr, "versiune_kwr");
    binder->bind(chkVantor, "da_nu_vantor");

    ConfigurareVantor = new QPushButton(QStringLiteral("ConfigurareVantor"), this);
    ConfigurareVantor->setVisible(false);
    connect(ConfigurareVantor, &QPushButton::clicked, this, [this] { ConfigurareVantorClick(); });
    lblHelp = new QLabel(QStringLiteral("<a href=\"#\">help</a>"), this);
    connect(lblHelp, &QLabel::linkActivated, this, [this] { HelpClick(); });

    auto* form = new QFormLayout;
    form->addRow(chkSSL);
    form->addRow(QStringLiteral("IP KWR gen"), memoIpKwrGen);
    form->addRow(QStringLiteral("Port KWR gen"), memoPortKwrGen);
    form->addRow(QStringLiteral("Versiune KWR"), memoVersiuneKwr);
    form->addRow(chkVantor);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(binder->navigator(this));
    lay->addLayout(form);
    lay->addWidget(ConfigurareVantor);
    lay->addWidget(lblHelp);
    lay->addStretch();
}

QString TfrmConfigKWR::helpUrl()
{
    return kwr::helpUrl(QStringLiteral("frmTavoraConfigKWR.htm"));
}

void TfrmConfigKWR::FormShow()
{
    config->open();
    binder->load();
    VerifDaNuVantor();
}

bool TfrmConfigKWR::FormCloseQuery()
{
    // the policy window goes with this one: its pending change too must be settled
    if (frmConfigVantor && frmConfigVantor->isVisible() && !mayCloseConfig(frmConfigVantor->dsConfigVantor))
        return false;
    return mayCloseConfig(dsConfigKwr);
}

void TfrmConfigKWR::FormClose()
{
    config->close();
}

void TfrmConfigKWR::dsConfigKwrAfterPost(Dataset&) { VerifDaNuVantor(); }

void TfrmConfigKWR::VerifDaNuVantor()
{
    ConfigurareVantor->setVisible(config->vantorOn());
}

void TfrmConfigKWR::ConfigurareVantorClick()
{
    if (ConfigurareVantor->isHidden())
        return;
    if (!frmConfigVantor)
        frmConfigVantor = new TfrmConfigVantor(this);
    frmConfigVantor->show();
    frmConfigVantor->raise();
    frmConfigVantor->activateWindow();
}

void TfrmConfigKWR::HelpClick()
{
    kwr::openHelp(QStringLiteral("frmTavoraConfigKWR.htm"));
}

}  // namespace kwr::admin
