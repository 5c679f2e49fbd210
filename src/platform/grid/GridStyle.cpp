#include "GridStyle.h"

#include <QStringList>

namespace kwr {

static QColor rgb(const char* hex) { return QColor(QString::fromLatin1(hex)); }

QStringList GridStyleSheet::names()
{
    return {QStringLiteral("StandardKWR"), QStringLiteral("GalbenFiltru"),
            QStringLiteral("GridTableViewStyleSheetDevExpress"), QStringLiteral("StandardImplicit")};
}

GridStyleSheet GridStyleSheet::named(const QString& name)
{
    GridStyleSheet s;
    if (name == QLatin1String("StandardImplicit")) {
        // only the group-by box: white, bold
        s.name = name;
        s.groupByBox = {Qt::white, {}, true};
        return s;
    }
    // StandardKWR, the default look
    s.name = QStringLiteral("StandardKWR");
    s.gridBackground = {rgb("#FFFFEA"), {}, false};
    s.content = {rgb("#D9EAF7"), Qt::red, false};
    s.evenRows = {rgb("#D7D6B3"), Qt::black, false};
    s.oddRows = {rgb("#E7E7D1"), Qt::black, false};
    s.filterBox = {rgb("#999A85"), Qt::black, false};
    s.incSearch = {rgb("#E0D9A7"), Qt::black, false};
    s.footer = {rgb("#D7D6B3"), QColor(0, 0, 128), false};
    s.groupRows = {rgb("#D7D6B3"), {}, true};
    s.groupByBox = {rgb("#E0D9A7"), Qt::black, true};
    s.header = {Qt::white, Qt::black, true};
    s.inactiveSelection = {rgb("#94B1AB"), {}, false};
    s.preview = {rgb("#FFFFE1"), QColor(0, 0, 128), false};
    s.selection = {QColor(192, 192, 192), Qt::black, false};
    s.selectionFont = QStringLiteral("Arial Unicode MS");
    if (name == QLatin1String("GalbenFiltru")) {
        s.name = name;
        s.content = {rgb("#FFFED9"), {}, false};
        s.evenRows = {rgb("#FFFED9"), Qt::black, false};
        s.oddRows = {rgb("#E7E7D1"), Qt::black, false};
        s.header = {rgb("#DED998"), Qt::black, true};
        s.selection = {rgb("#DAD08B"), Qt::black, false};
        s.filterBox = {rgb("#E3FED6"), Qt::black, false};
        s.inactiveSelection = {rgb("#FFF1BF"), {}, false};
        s.selectionFont.clear();
    } else if (name == QLatin1String("GridTableViewStyleSheetDevExpress")) {
        s.name = name;
        s.gridBackground = {rgb("#A4C4EB"), {}, false};
        s.inactiveSelection = {rgb("#A4C4EB"), {}, false};
        s.content = {rgb("#D9EAF7"), Qt::black, false};
        s.evenRows = {rgb("#D9EAF7"), Qt::black, false};
        s.oddRows = {rgb("#EDF5FC"), Qt::black, false};
        s.groupByBox = {rgb("#FED547"), Qt::black, true};
        s.footer = {rgb("#FFFFE1"), QColor(0, 0, 128), true};
        s.header = {Qt::white, Qt::black, true};
        s.selectionFont.clear();
    }
    return s;
}

}  // namespace kwr
