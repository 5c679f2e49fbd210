#include "TfrmImportArticoleDinExcel.h"

#include "core/help/HelpLinks.h"
#include "core/RunTime.h"
#include "core/TdmKWR.h"
#include "data/Messages.h"
#include "data/RunningWork.h"
#include "platform/Seams.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kwr::admin {

namespace {

QLabel* linkLabel(const QString& text, const char* name, QObject* filter)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(filter);
    return l;
}

}  // namespace

TfrmImportArticoleDinExcel::TfrmImportArticoleDinExcel(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frmImportArticoleDinExcel");
    setWindowTitle("frmImportArticoleDinExcel");
    resize(1000, 650);

    dxSpreadSheet1 = new QTableWidget(50, 26);
    dxSpreadSheet1->setObjectName("dxSpreadSheet1");
    dxSpreadSheet1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxSpreadSheet1->verticalHeader()->setDefaultSectionSize(20);
    cxButton1 = new QPushButton(QStringLiteral("Importa Fisier Excel"));
    cxButton1->setObjectName("cxButton1");
    OK = new QPushButton(QStringLiteral("Importa Articole"));
    OK->setObjectName("OK");
    btnRenunta = new QPushButton(QStringLiteral("Renunta"));
    btnRenunta->setObjectName("btnRenunta");
    btnRenunta->setEnabled(false);
    progress = new QProgressBar;
    progress->setVisible(false);
    lblStare = new QLabel;
    labelKWRhelp = linkLabel(QStringLiteral("Model Fisier"), "labelKWRhelp", this);
    Label1 = linkLabel(QStringLiteral("help"), "Label1", this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cxButton1);
    bar->addWidget(OK);
    bar->addWidget(btnRenunta);
    bar->addWidget(progress, 1);
    bar->addWidget(lblStare);
    bar->addStretch();
    bar->addWidget(labelKWRhelp);
    bar->addWidget(Label1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(dxSpreadSheet1, 1);
    lay->addLayout(bar);

    // the load lets the user work elsewhere: what it says belongs here
    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded(this, [this] { cxButton1Click(); }); });
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(btnRenunta, &QPushButton::clicked, this, [this] { cancelLoad(); });
}

TfrmImportArticoleDinExcel::~TfrmImportArticoleDinExcel() = default;

ImportArticoleDinExcel& TfrmImportArticoleDinExcel::import()
{
    if (!import_)
        import_ = std::make_unique<ImportArticoleDinExcel>(*dmKWR->pgConn);
    return *import_;
}

void TfrmImportArticoleDinExcel::cxButton1Click()
{
    if (busy_)
        return;
    const QString path = fileDialogs().openFile(this, QString(), QString(),
                                                QStringLiteral("Excel (*.xlsx *.xls);;CSV (*.csv);;Toate (*)"));
    if (path.isEmpty())
        throw Error(QStringLiteral("Nu s-a ales niciun fisier..."));

    WaitCursor wait;
    busy_ = true;
    cancel_ = false;
    // an end of the console stops the load as "Renunta" does
    const RunningWork::Registration stopOnEnd = RunningWork::add([this] { cancelLoad(); });
    cxButton1->setEnabled(false);
    OK->setEnabled(false);
    btnRenunta->setEnabled(true);
    progress->setVisible(true);
    progress->setRange(0, 0);
    lblStare->clear();
    struct Done {
        TfrmImportArticoleDinExcel* w;
        ~Done()
        {
            w->busy_ = false;
            w->cxButton1->setEnabled(true);
            w->OK->setEnabled(true);
            w->btnRenunta->setEnabled(false);
            w->progress->setVisible(false);
        }
    } done{this};

    const qint64 rows = import().load(path, [this](qint64 n, qint64 total) {
        if (total > 0) {
            progress->setRange(0, int(qMin<qint64>(total, INT_MAX)));
            progress->setValue(int(qMin<qint64>(n, INT_MAX)));
        }
        lblStare->setText(total > 0 ? QStringLiteral("Rand %1 din %2").arg(n).arg(total)
                                    : QStringLiteral("Rand %1").arg(n));
        if (onProgress)
            onProgress(n);
        // the window repaints and "Renunta" can be pressed every 1000 rows
        QApplication::processEvents();
        return !cancel_;
    });
    nrCol = import().nrCol();
    showPreview();
    lblStare->setText(QStringLiteral("%1 randuri").arg(rows));
    showMessage(QStringLiteral("Fisierul Excel a fost importat!"));
}

void TfrmImportArticoleDinExcel::showPreview()
{
    const auto& cols = import().columns();
    const auto& rows = import().preview();
    dxSpreadSheet1->clear();
    dxSpreadSheet1->setColumnCount(int(cols.size()));
    dxSpreadSheet1->setRowCount(int(rows.size()));
    dxSpreadSheet1->setHorizontalHeaderLabels(cols);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isNull())
                dxSpreadSheet1->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    if (!rows.isEmpty())
        dxSpreadSheet1->setCurrentCell(int(rows.size()) - 1, 0);
}

void TfrmImportArticoleDinExcel::OKClick()
{
    if (busy_)
        return;
    try {
        WaitCursor wait;
        import().importArticole(vEmitent);
    } catch (const std::exception& e) {
        const QString text = dynamic_cast<const Error*>(&e) ? static_cast<const Error&>(e).message()
                                                             : QString::fromUtf8(e.what());
        showError(QStringLiteral("Nu s-a importat niciun articol") + text);
        return;
    }
    showMessage(QStringLiteral("Articolele au fost importate!"));
}

void TfrmImportArticoleDinExcel::labelKWRhelpClick()
{
    openHelp(QStringLiteral("ModelImpArtExcelNou.xls"));
}

void TfrmImportArticoleDinExcel::Label1Click()
{
    openHelp(QStringLiteral("frmImportArticoleExcel.htm"));
}

bool TfrmImportArticoleDinExcel::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (o == labelKWRhelp) {
            labelKWRhelpClick();
            return true;
        }
        if (o == Label1) {
            Label1Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

bool TfrmImportArticoleDinExcel::FormCloseQuery()
{
    if (busy_) {
        // a load is running: stop it first; the window closes on the next try
        cancel_ = true;
        return false;
    }
    return true;
}

void TfrmImportArticoleDinExcel::FormClose()
{
    if (import_)
        import_->close();
}

}  // namespace kwr::admin
