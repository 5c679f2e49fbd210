#include "TfrmExportBT.h"

#include "TfrmExportBT_Alege.h"
#include "TransferBT.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "core/proc/TfrmProc.h"
#include "data/AppPaths.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Messages.h"
#include "platform/DateEdit.h"
#include "platform/Seams.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmExportBT::TfrmExportBT(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmExportBT");
    setWindowTitle("frmExportBT");
    if (dmKWR)
        conn_ = dmKWR->pgConn->clone(QStringLiteral("ExportBT"));
    exporter_ = std::make_unique<ExportBT>(conn_.get());

    Label1 = new QLabel("Alege punctul de lucru:", this);
    cbpl = new QComboBox(this);
    cbpl->setObjectName("cbpl");
    cbpl->setEditable(false);  // only a work point of the list
    cbpl->setMinimumWidth(180);
    Label1->setBuddy(cbpl);

    GroupBox1 = new QGroupBox("Perioada", this);
    const QDate today = clock().now().date();
    DateTimePicker1 = new DateEdit(today, GroupBox1);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker2 = new DateEdit(today, GroupBox1);
    DateTimePicker2->setObjectName("DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    auto* period = new QHBoxLayout(GroupBox1);
    period->addWidget(DateTimePicker1);
    period->addWidget(DateTimePicker2);

    Button1 = new QPushButton("Export BT", this);
    Button1->setObjectName("Button1");
    connect(Button1, &QPushButton::clicked, this, &TfrmExportBT::Button1Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(cbpl);
    layout->addWidget(GroupBox1);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    layout->addStretch();
    resize(360, 200);

    frmProc();
    runChooser = [](TfrmExportBT_Alege& c) { return c.exec(); };
}

TfrmExportBT::~TfrmExportBT() = default;

void TfrmExportBT::FormShow()
{
    WaitCursor wait;
    const QString current = cbpl->currentText();
    cbpl->clear();
    guarded([this] { cbpl->addItems(exporter_->workPoints()); });
    const int i = cbpl->findText(current);
    if (i >= 0)
        cbpl->setCurrentIndex(i);
}

void TfrmExportBT::Button1Click()
{
    if (cbpl->currentText().isEmpty()) {
        showError(QStringLiteral("Alegeti punctul de lucru din lista."));
        return;
    }
    WaitCursor wait;
    guarded(this, [this] {
        if (!frmExportBT_Alege)
            frmExportBT_Alege = new TfrmExportBT_Alege(exporter_.get(), this);
        frmExportBT_Alege->setChoice(DateTimePicker1->date(), DateTimePicker2->date(), cbpl->currentText());
        frmExportBT_Alege->FormShow();
        int r;
        {
            WaitCursor arrow(Qt::ArrowCursor);  // the user works in the chooser
            r = runChooser(*frmExportBT_Alege);
        }
        if (r == QDialog::Accepted) {
            QCoreApplication::processEvents();
            if (ExportBTFiles())
                showMessage("Export terminat!\nFisierele au fost scrise in " + QDir::toNativeSeparators(lastFolder));
        }
    });
    exporter_->dropChoice();
}

bool TfrmExportBT::ExportBTFiles()
{
    return guarded([this] {
        lastFolder = exporter_->exportFiles(dataFolder(), cbpl->currentText(), clock().now(), vEmitent, vEuPunctLucru)
                         .folder;
    });
}

void TfrmExportBT::FormClose()
{
    exporter_->dropChoice();
    if (conn_)
        conn_->close();  // only the window's own session
}

}  // namespace kwr::admin
