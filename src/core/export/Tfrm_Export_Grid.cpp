#include "Tfrm_Export_Grid.h"

#include "core/translation/TTraducere.h"
#include "core/window/WindowOwner.h"
#include "core/window/WindowPlacement.h"
#include "data/Messages.h"
#include "data/RunningWork.h"
#include "platform/Seams.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace kwr {

// --- the bar ---

TAnimationPanel::TAnimationPanel(QWidget* parent) : QWidget(parent)
{
    setFixedSize(134, 17);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (bar_.width != width() - 2)
            bar_ = Bar(width() - 2);
        bar_.advance();
        update();
    });
}

void TAnimationPanel::Bar::advance()
{
    switch (phase) {
    case 0:  // grow to the right
        right += step;
        if (right > width) {
            right = width;
            phase = 1;
        }
        break;
    case 1:  // empty from the left
        left += step;
        if (left >= right) {
            left = right;
            phase = 2;
        }
        break;
    case 2:  // grow back to the left
        left -= step;
        if (left < 1) {
            left = 0;
            phase = 3;
        }
        break;
    default:  // empty from the right
        right -= step;
        if (right < 1) {
            right = 0;
            phase = 0;
        }
    }
}

void TAnimationPanel::start(const QColor& bkColor, const QColor& barColor, int intervalMs)
{
    bk_ = bkColor;
    fg_ = barColor;
    bar_ = Bar(width() - 2);  // inside the bevel of 1 pixel
    timer_.start(intervalMs);
}

void TAnimationPanel::stop()
{
    timer_.stop();
    update();
}

void TAnimationPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!timer_.isActive())
        return;
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, bk_);
    p.fillRect(QRect(inner.left() + bar_.left, inner.top(), bar_.right - bar_.left, inner.height()), fg_);
}

// --- the dialog ---

Tfrm_Export_Grid::Tfrm_Export_Grid(QWidget* parent) : KwrWindow(parent)
{
    setObjectName("frm_Export_Grid");
    setCentredOnScreen(this);
    setWindowTitle("frm_Export_Grid");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    cxGroupBox1 = new QGroupBox(" Export ", this);
    rgTipFisier = new QGroupBox(" Tip Fisier ", cxGroupBox1);
    rgTipFisier->setProperty("kwrTranslate", false);  // a radio group: not translated
    auto* grid = new QGridLayout(rgTipFisier);
    const char* items[5] = {"Excel", "Html", "Text", "Xml", "Csv"};
    for (int i = 0; i < 5; ++i) {
        rbTip[i] = new QRadioButton(items[i], rgTipFisier);
        grid->addWidget(rbTip[i], i % 3, i / 3);  // two columns, filled top to bottom
    }
    rbTip[Excel]->setChecked(true);
    cxCheckBox1 = new QCheckBox("Expandat", cxGroupBox1);
    cxCheckBox1->setChecked(true);
    cxButton1 = new QPushButton("E&xporta", cxGroupBox1);
    connect(cxButton1, &QPushButton::clicked, this, &Tfrm_Export_Grid::cxButton1Click);

    auto* box = new QVBoxLayout(cxGroupBox1);
    box->addWidget(rgTipFisier);
    box->addWidget(cxCheckBox1);
    box->addWidget(cxButton1);

    Panel1 = new TAnimationPanel(this);
    lblRanduri = new QLabel(this);
    btnRenunta = new QPushButton("Renunta", this);
    btnRenunta->setEnabled(false);
    connect(btnRenunta, &QPushButton::clicked, this, [this] { cancel_ = true; });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Panel1);
    bottom->addWidget(btnRenunta);
    auto* main = new QVBoxLayout(this);
    main->addWidget(cxGroupBox1);
    main->addLayout(bottom);
    main->addWidget(lblRanduri);
    resize(197, 174);

    // translated once, at creation
    translateWindow(this);
}

QString Tfrm_Export_Grid::extension(int tip)
{
    return formatExtension(format(tip));
}

ExportFormat Tfrm_Export_Grid::format(int tip)
{
    switch (tip) {
    case Html: return ExportFormat::Html;
    case Text: return ExportFormat::Text;
    case Xml: return ExportFormat::Xml;
    case Csv: return ExportFormat::Csv;
    default: return ExportFormat::Xlsx;
    }
}

QString Tfrm_Export_Grid::exportFileName(const QString& chosen, int tip)
{
    if (tip == Text)
        return chosen + ".txt";
    return replaceExtension(chosen, extension(tip));
}

int Tfrm_Export_Grid::tip() const
{
    for (int i = 0; i < 5; ++i)
        if (rbTip[i]->isChecked())
            return i;
    return Excel;
}

void Tfrm_Export_Grid::setTip(int tip)
{
    rbTip[qBound(0, tip, 4)]->setChecked(true);
}

namespace {

const char* const kErrorPrefix[5] = {" Eroare la export in Excel ", " Eroare la export in Html ",
                                     " Eroare la export in Txt ", " Eroare la export in Xml ",
                                     " Eroare la export in Csv "};

struct Outcome {
    ExportResult result;
    bool failed = false;
    QString className, message;
};

}  // namespace

void Tfrm_Export_Grid::cxButton1Click()
{
    if (busy_)
        return;
    const bool expand = cxCheckBox1->isChecked();
    const int t = tip();
    Panel1->start(palette().color(QPalette::Window), QColor(0, 0, 255), 25);
    cxButton1->setEnabled(false);
    busy_ = true;
    QPointer<Tfrm_Export_Grid> self(this);
    auto finally = qScopeGuard([&] {
        if (!self)
            return;
        busy_ = false;
        btnRenunta->setEnabled(false);
        cxButton1->setEnabled(true);
        Panel1->stop();
    });

    const QString ext = extension(t);
    sFileName.clear();
    const QString suggested = QDir::tempPath() + "/" + (sDefaultName.isEmpty() ? QString("ExportGrid") : sDefaultName);
    const QString chosen = fileDialogs().saveFile(this, QString(), suggested, "*." + ext);
    if (chosen.isEmpty())
        return;
    sFileName = chosen;
    const QString target = exportFileName(chosen, t);
    // the save dialog confirms the name it was given; the name written may differ
    if (target != chosen && QFileInfo::exists(target)
        && !messages().ask(QStringLiteral("Fisierul %1 exista deja. Il inlocuiti?").arg(QDir::toNativeSeparators(target)))) {
        sFileName.clear();
        return;
    }
    if (!ExpGrid) {
        showError(kErrorPrefix[t] + QStringLiteral("Error cu mesajul:  Nu este nicio grila de exportat."));
        return;
    }

    Outcome out;
    try {
        std::shared_ptr<ExportSource> source(ExpGrid->exportSource(expand));
        if (!source)
            throw Error(QStringLiteral("Nu este nicio grila de exportat."));
        cancel_ = false;
        // an end of the console stops the export as "Renunta" does
        const RunningWork::Registration stopOnEnd = RunningWork::add([this] { cancel_ = true; });
        rows_ = 0;
        lblRanduri->clear();
        btnRenunta->setEnabled(true);
        QTimer rowsShown;
        connect(&rowsShown, &QTimer::timeout, this,
                [this] { lblRanduri->setText(QStringLiteral("%1 randuri").arg(rows_.load())); });
        rowsShown.start(100);

        ExportOptions options;
        options.cancel = &cancel_;
        options.progress = [this](qint64 n) { rows_ = n; };
        options.progressEvery = 500;
        const ExportFormat f = format(t);
        QFutureWatcher<Outcome> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcher<Outcome>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([source, f, target, options] {
            Outcome o;
            try {
                o.result = exportTo(f, *source, target, options);
            } catch (const Error& e) {
                o.failed = true;
                o.className = exceptionClassName(e);
                o.message = e.message();
            } catch (const std::exception& e) {
                o.failed = true;
                o.className = exceptionClassName(e);
                o.message = QString::fromLocal8Bit(e.what());
            }
            return o;
        }));
        // user input reaches only this dialog meanwhile (it is modal)
        if (!watcher.isFinished())
            loop.exec();
        out = watcher.result();
        lblRanduri->setText(QStringLiteral("%1 randuri").arg(out.result.rows));
    } catch (const Error& e) {
        out.failed = true;
        out.className = exceptionClassName(e);
        out.message = e.message();
    }
    if (!self)
        return;
    if (out.failed) {
        showError(kErrorPrefix[t] + out.className + " cu mesajul:  " + out.message);
        return;
    }
    if (out.result.cancelled) {
        sFileName.clear();
        return;
    }
    sFileName = target;
    hide();
    done(QDialog::Accepted);
    showMessage(" Export reusit in " + sFileName);
}

void Tfrm_Export_Grid::reject()
{
    if (busy_) {
        // closing while writing stops the export first
        cancel_ = true;
        return;
    }
    QDialog::reject();
}

bool Tfrm_Export_Grid::FormCloseQuery()
{
    // closing while writing stops the export first
    if (busy_) {
        cancel_ = true;
        return false;
    }
    return true;
}

QString Tfrm_Export_Grid::ExportGrid(QWidget* parent, ExportProvider& provider, const QString& defaultName)
{
    Tfrm_Export_Grid* d = frm_Export_Grid();
    // kept for the whole run, it belongs each time to the window of the grid
    // it exports (above it, its child); it stays centred on the desktop
    QWidget* owner = parent ? parent->window() : nullptr;
    setOwner(d, owner && owner != d && owner->isVisible() ? owner : nullptr, false);
    d->ExpGrid = &provider;
    d->sDefaultName = defaultName;
    // what it reports once it has closed ("Export reusit in ...") is the
    // work of the grid's window, modal or not
    const MessagesFrom reporting(owner);
    const int r = d->exec();
    d->ExpGrid = nullptr;
    return r == QDialog::Accepted ? d->sFileName : QString();
}

Tfrm_Export_Grid* frm_Export_Grid()
{
    static QPointer<Tfrm_Export_Grid> instance;
    if (!instance)
        instance = new Tfrm_Export_Grid;
    return instance;
}

}  // namespace kwr
