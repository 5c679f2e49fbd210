#include "GridReport.h"

#include "core/export/Tfrm_Export_Grid.h"
#include "core/window/KwrWindow.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/export/ExportSource.h"
#include "platform/grid/KwrGrid.h"
#include "data/Messages.h"
#include "platform/DateEdit.h"
#include "platform/Seams.h"

#include <QAbstractTextDocumentLayout>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

namespace kwr::report {

QString openResultMessage(int result, OpenTexts texts)
{
    const bool stat = texts == OpenTexts::Statistics;
    switch (result) {
    case 0: return QStringLiteral("Insuficienta memorie sau resurse system!");
    case 2: return QStringLiteral("Fisier Inexistent!");
    case 3: return QStringLiteral("Director Inexistent!");
    case 5: return QStringLiteral("Nu aveti acces asupra fisierului!");
    case 8: return QStringLiteral("Insuficienta memorie!");
    case 26: return QStringLiteral("Sharing violation!");
    case 27:
        return stat ? QStringLiteral("Aplicatie asociatata in mod eronat!")
                    : QStringLiteral("Aplicatie asocitata in mod eronat!");
    case 31:
        return stat ? QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier!")
                    : QStringLiteral("Nu exista nici o alplicatie asociata acestui tip de fisier!");
    default: return {};
    }
}

void openExportedFile(const QString& path, OpenTexts texts)
{
    if (path.isEmpty())
        return;
    const QString msg = openResultMessage(opener().open(path), texts);
    if (!msg.isEmpty())
        throw Error(msg);
}

namespace {

constexpr double kMarginMm = 12.7;       // half an inch
constexpr double kHeaderFooterMm = 5.08; // 0.2 inch

double mmToDevice(double mm, const QPrinter& printer)
{
    return mm / 25.4 * printer.resolution();
}

QString cellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

void buildTable(QTextDocument& doc, ExportSource& source)
{
    // one HTML text: far faster to lay out than cell-by-cell cursor inserts
    const QList<ExportColumn> columns = source.columns();
    QString html;
    html += QStringLiteral("<table border=\"0.5\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                           "<thead><tr>");
    for (const ExportColumn& c : columns)
        html += QStringLiteral("<th>") + c.caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    source.forEachRow([&](const ExportRow& row) {
        html += QStringLiteral("<tr>");
        if (row.groupHeading) {
            html += QStringLiteral("<td colspan=\"%1\"><b>").arg(qMax<qsizetype>(1, columns.size()))
                + row.headingText.toHtmlEscaped() + QStringLiteral("</b></td>");
        } else {
            for (const QVariant& v : row.values)
                html += QStringLiteral("<td>") + cellText(v).toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
        return true;
    });
    html += QStringLiteral("</table>");
    doc.setHtml(html);
}

std::unique_ptr<ExportSource> sourceOf(KwrGrid& grid)
{
    std::unique_ptr<ExportSource> source = grid.exportSource(false);
    if (!source)
        throw Error(QStringLiteral("Grila nu are date de tiparit."));
    return source;
}

}  // namespace

void setUpReportPage(QPrinter& printer, int columnCount)
{
    const auto orientation = columnCount > 8 ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
}

void renderGrid(QPrinter& printer, ExportSource& source, const QString& title)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Nu pot porni imprimarea: %1").arg(printer.outputFileName()));

    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double band = mmToDevice(kHeaderFooterMm, printer);
    const QRectF body(0, band, page.width(), page.height() - 2 * band);

    QTextDocument doc;
    QFont font = doc.defaultFont();
    font.setPointSizeF(7);
    doc.setDefaultFont(font);
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setPageSize(body.size());
    doc.setDocumentMargin(0);
    buildTable(doc, source);
    const int pages = qMax(1, doc.pageCount());

    QFont bandFont = font;
    bandFont.setPointSizeF(8);
    const QString printed = kwr::clock().now().toString("dd.MM.yyyy HH:mm");
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.setFont(bandFont);
        painter.drawText(QRectF(0, 0, page.width(), band), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(QRectF(0, 0, page.width(), band), Qt::AlignRight | Qt::AlignVCenter, printed);
        painter.drawText(QRectF(0, page.height() - band, page.width(), band), Qt::AlignCenter,
                         QStringLiteral("Pagina %1 din %2").arg(p + 1).arg(pages));
        painter.save();
        painter.translate(body.left(), body.top() - p * body.height());
        const QRectF clip(0, p * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        painter.setClipRect(clip);
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    painter.end();
}

void printGridToPdf(KwrGrid& grid, const QString& title, const QString& path)
{
    std::unique_ptr<ExportSource> source = sourceOf(grid);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("KWR System"));
    setUpReportPage(printer, source->columns().size());
    renderGrid(printer, *source, title);
}

void previewGrid(QWidget* parent, KwrGrid& grid, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    setUpReportPage(printer, grid.visibleColumns().size());
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(title);
    QPointer<KwrGrid> g(&grid);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&, g](QPrinter* p) {
        guarded([&] {
            if (g)
                renderGrid(*p, *sourceOf(*g), title);
        });
    });
    dlg.exec();
}

void hideEditButtons(KwrGrid& grid)
{
    using B = KwrGrid::NavButton;
    for (B b : {B::Insert, B::Delete, B::Edit, B::Post, B::Cancel, B::Refresh})
        grid.setNavigatorButtonVisible(b, false);
}

void runLazy(KwrGrid& grid, const Connection& connection, const QString& sql, const QVariantMap& params,
             const QList<SortKey>& initialSort)
{
    const bool first = !grid.lazyModel();
    grid.setQuery(connection, sql, params);
    if (first && !initialSort.isEmpty())
        grid.setSort(initialSort);
}

void closeLazy(KwrGrid& grid)
{
    if (LazyGridModel* m = grid.lazyModel())
        m->close();
}

GridButtons::GridButtons(KwrGrid* grid, const QString& reportTitle, OpenTexts texts, bool withPrint,
                         const QString& lastFileCaption, QWidget* parent)
    : QWidget(parent), grid_(grid), title_(reportTitle), texts_(texts)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    btnExport = new QPushButton(QStringLiteral("E&xportGrid"), this);
    btnOpen = new QPushButton(QStringLiteral("&Deschide"), this);
    btnPrint = nullptr;
    lay->addWidget(btnExport);
    lay->addWidget(btnOpen);
    if (withPrint) {
        btnPrint = new QPushButton(QStringLiteral("Print"), this);
        lay->addWidget(btnPrint);
        connect(btnPrint, &QPushButton::clicked, this, [this] { PrintClick(); });
    }
    lay->addWidget(new QLabel(lastFileCaption, this));
    lblLastFile = new QLabel(QStringLiteral("----"), this);
    lblLastFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(lblLastFile, 1);
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportGridClick(); });
    if (grid_)
        connect(grid_, &KwrGrid::exportRequested, this, [this] { ExportGridClick(); });
    connect(btnOpen, &QPushButton::clicked, this, [this] { guarded([this] { DeschideClick(); }); });
}

QString GridButtons::lastExportedFile() const { return lblLastFile->text(); }

void GridButtons::setLastExportedFile(const QString& path) { lblLastFile->setText(path); }

void GridButtons::ExportGridClick()
{
    // a value refused in an open cell stops the export, its cell kept open
    if (!grid_ || !commitOpenCellEditors(window()))
        return;
    const QString written = Tfrm_Export_Grid::ExportGrid(window(), *grid_);
    if (!written.isEmpty())
        setLastExportedFile(written);
}

void GridButtons::DeschideClick() { openExportedFile(lblLastFile->text(), texts_); }

void GridButtons::PrintClick()
{
    if (grid_)
        previewGrid(window(), *grid_, title_);
}

PeriodBox makePeriodBox(QWidget* owner, QWidget* search)
{
    PeriodBox p;
    p.box = new QGroupBox(QStringLiteral(" Perioada"), owner);
    auto* row = new QHBoxLayout(p.box);
    p.start = new DateEdit(p.box);
    p.end = new DateEdit(p.box);
    for (QDateEdit* d : {p.start, p.end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
    }
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Data de inceput"), p.start);
    f->addRow(QStringLiteral("Data de sfirsit"), p.end);
    row->addLayout(f);
    search->setParent(p.box);
    row->addWidget(search);
    row->addStretch();
    return p;
}

QLabel* searchImage(QObject* filter)
{
    auto* image = new QLabel;
    image->setPixmap(image->style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    image->setToolTip(QStringLiteral("cauta"));
    image->setCursor(Qt::PointingHandCursor);
    // a click takes the focus first: a date still being typed is taken
    // before the search reads it
    image->setFocusPolicy(Qt::ClickFocus);
    image->installEventFilter(filter);
    return image;
}

}  // namespace kwr::report
