#include "GridReport.h"

#include "platform/Error.h"
#include "platform/Messages.h"
#include "platform/Seams.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>

namespace kwr::audit {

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

QList<int> allColumns(const QAbstractItemModel& model, const QList<int>& columns)
{
    if (!columns.isEmpty())
        return columns;
    QList<int> out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << c;
    return out;
}

void buildTable(QTextDocument& doc, const QAbstractItemModel& model, const QList<int>& columns)
{
    // one HTML text: far faster to lay out than cell-by-cell cursor inserts
    const int cols = columns.size();
    const int rows = model.rowCount();
    QString html;
    html.reserve(64 * (rows + 1) * qMax(cols, 1));
    html += QStringLiteral("<table border=\"0.5\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"
                           "<thead><tr>");
    for (int c : columns)
        html += QStringLiteral("<th>") + model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped()
            + QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c : columns)
            html += QStringLiteral("<td>") + model.data(model.index(r, c), Qt::DisplayRole).toString().toHtmlEscaped()
                + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    doc.setHtml(html);
}

}  // namespace

void setUpReportPage(QPrinter& printer, int columnCount)
{
    const auto orientation = columnCount > 8 ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                      QPageLayout::Millimeter));
}

QList<int> shownColumns(const QTableView& grid)
{
    QList<int> out;
    const QHeaderView* h = grid.horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

void renderGrid(QPrinter& printer, const QAbstractItemModel& model, const QString& title,
                const QList<int>& columns)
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
    buildTable(doc, model, allColumns(model, columns));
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

void printGridToPdf(const QAbstractItemModel& model, const QString& title, const QString& path,
                    const QList<int>& columns)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("KWR System"));
    setUpReportPage(printer, allColumns(model, columns).size());
    renderGrid(printer, model, title, columns);
}

void previewGrid(QWidget* parent, const QAbstractItemModel& model, const QString& title,
                 const QList<int>& columns)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    setUpReportPage(printer, allColumns(model, columns).size());
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&](QPrinter* p) {
                         try {
                             renderGrid(*p, model, title, columns);
                         } catch (const Error& e) {
                             showError(e.message());
                         }
                     });
    dlg.exec();
}

GridButtons::GridButtons(QTableView* grid, const QString& reportTitle, OpenTexts texts, bool withPrint,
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
    connect(btnOpen, &QPushButton::clicked, this, [this] {
        try {
            DeschideClick();
        } catch (const Error& e) {
            showError(e.message());
        }
    });
}

QString GridButtons::lastExportedFile() const { return lblLastFile->text(); }

void GridButtons::setLastExportedFile(const QString& path) { lblLastFile->setText(path); }

void GridButtons::ExportGridClick() { emit exportRequested(grid_); }

void GridButtons::DeschideClick() { openExportedFile(lblLastFile->text(), texts_); }

void GridButtons::PrintClick()
{
    if (grid_ && grid_->model())
        previewGrid(window(), *grid_->model(), title_, shownColumns(*grid_));
}

}  // namespace kwr::audit
