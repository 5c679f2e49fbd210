#include "TfrmMenuSystem.h"

#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "platform/Application.h"
#include "platform/Messages.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kwr {

TfrmMenuSystem::TfrmMenuSystem(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName("frmMenuSystem");
    setWindowTitle("frmMenuSystem");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    TreeView1->setStyleSheet("QTreeView { background: #FFFED9; }");
    Label1 = new QLabel(buildCaption(), this);
    Label1->setObjectName("Label1");
    Label1->setStyleSheet("QLabel { background: #EDB712; font-weight: bold; padding: 2px; }");
    layout->addWidget(TreeView1, 1);
    layout->addWidget(Label1);
    resize(231, 468);
    move(0, 0);
}

QString TfrmMenuSystem::buildCaption()
{
    return QStringLiteral("KWR System " __DATE__ " " __TIME__);
}

void TfrmMenuSystem::closeEvent(QCloseEvent* event)
{
    if (!closed_ && dmKWR) {
        closed_ = true;
        try {
            dmKWR->callVantorLogApl("out");
            dmKWR->logAdminAction("out");
        } catch (const std::exception& e) {
            // a lost connection must not keep the program open
            showError(QStringLiteral("Iesirea nu a putut fi inregistrata:\n") + exceptionText(e));
        }
        dmKWR->closeConnections();
    }
    event->accept();
}

}  // namespace kwr
