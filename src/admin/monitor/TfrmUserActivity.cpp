#include "TfrmUserActivity.h"

#include "RefreshInterval.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "core/report/GridReport.h"
#include "core/export/Tfrm_Export_Grid.h"

#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

namespace kwr::admin {

// pg_stat_activity is readable by every role (other roles' statements show
// as "<insufficient privilege>"); the columns keep their old names.
const char* const TfrmUserActivity::kSql =
    "SELECT datid, datname, pid AS procpid, usesysid, usename, query AS current_query, query_start, "
    "to_char(current_timestamp - query_start, 'dd HH24:MI:SS') AS idletime, backend_start, "
    "host(client_addr) AS client_addr, client_port FROM pg_stat_activity WHERE datid IS NOT NULL "
    "ORDER BY backend_start;";

QString TfrmUserActivity::notFoundText()
{
    return QStringLiteral("Imposibil de aflat! Nu sunteti in aceiasi retea sau firewall activ pe statie!");
}

TfrmUserActivity::TfrmUserActivity(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmUserActivity");
    setWindowTitle(QStringLiteral("Activitate Useri"));
    dsUserActiv = new Dataset(dmKWR->pgConn, kSql, this);
    dsUserActiv->setObjectName("dsUserActiv");
    dsUserActiv->setReadOnly(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Refresh Interval (S):"), this));
    edRefresh = new QLineEdit(QStringLiteral("10"), this);
    edRefresh->setMaximumWidth(80);
    top->addWidget(edRefresh);
    lblStatie = new QLabel(QStringLiteral("DubIu Click pentru a afla numele statiei:"), this);
    top->addWidget(lblStatie, 1);

    cxGrid1 = new KwrGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setDataset(dsUserActiv);
    // the user name, not in the list of columns, comes last
    cxGrid1->setColumnOrder({"client_addr", "datname", "backend_start", "idletime", "current_query",
                             "query_start", "datid", "procpid", "usesysid", "client_port"});
    report::hideEditButtons(*cxGrid1);
    connect(cxGrid1, &KwrGrid::exportRequested, this, [this] { Tfrm_Export_Grid::ExportGrid(this, *cxGrid1); });
    connect(cxGrid1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (ClientGridModel* m = cxGrid1->clientModel())
            resolveRow(m->sourceRow(i));
    });

    lblError = new QLabel(this);
    lblError->setStyleSheet(QStringLiteral("color: #b00020"));
    lblError->setWordWrap(true);
    lblError->hide();

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(cxGrid1, 1);
    lay->addWidget(lblError);
    resize(1100, 500);

    Timer1 = new QTimer(this);
    Timer1->setInterval(30000);
    connect(Timer1, &QTimer::timeout, this, [this] { RefreshActivity(); });
    Timer1->start();
}

TfrmUserActivity::~TfrmUserActivity()
{
    if (lookupId_ >= 0)
        QHostInfo::abortHostLookup(lookupId_);
}

void TfrmUserActivity::FormShow() { RefreshActivity(); }

void TfrmUserActivity::RefreshActivity()
{
    const bool visible = isVisible();
    std::optional<WaitCursor> wait;
    if (visible) {
        wait.emplace();
        repaint();
    }
    try {
        dsUserActiv->close();
        dsUserActiv->open();
        lastError_.clear();
        lblError->hide();
    } catch (const Error& e) {
        // shown in the window, and once in a box: the timer would repeat it
        lblError->setText(e.message());
        lblError->show();
        if (e.message() != lastError_ && visible)
            showError(e.message());
        lastError_ = e.message();
    }
    // a text that is not a number keeps the interval, without a message
    if (const auto r = refreshInterval(edRefresh->text())) {
        if (edRefresh->text() != r->boxText)
            edRefresh->setText(r->boxText);
        Timer1->start(r->seconds * 1000);
    }
}

void TfrmUserActivity::ResolveHostName(const QString& address, std::function<void(const QString&)> done)
{
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    QHostAddress addr;
    if (address.trimmed().isEmpty() || !addr.setAddress(address.trimmed())) {
        done(notFoundText());
        return;
    }
    lookupId_ = QHostInfo::lookupHost(addr.toString(), this, [this, addr, done](const QHostInfo& info) {
        lookupId_ = -1;
        // without a name the lookup gives back the address itself
        const QString name = info.hostName();
        if (info.error() != QHostInfo::NoError || name.isEmpty() || QHostAddress(name) == addr)
            done(notFoundText());
        else
            done(name);
    });
}

void TfrmUserActivity::resolveRow(int row)
{
    if (!dsUserActiv->isOpen() || row < 0 || row >= dsUserActiv->recordCount())
        return;
    const QString address = dsUserActiv->value(row, dsUserActiv->fieldIndex("client_addr")).toString();
    lblStatie->setText(QStringLiteral("Va rugam asteptati! Se rezolva numele clientului!"));
    ResolveHostName(address, [this, address](const QString& result) {
        const QString text = QStringLiteral("IP:") + address + QStringLiteral(" Name:") + result;
        lblStatie->setText(text);
        emit lookupFinished(text);
    });
}

}  // namespace kwr::admin
