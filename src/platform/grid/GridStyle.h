#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace kwr {

// A grid's look: the colours of its parts (an invalid colour keeps the
// widget's default). The data module's named sheets are built in.
struct GridStyleSheet {
    struct Part {
        QColor background;
        QColor text;
        bool bold = false;
    };
    QString name;
    QString fontFamily = QStringLiteral("Tahoma");
    int fontPoints = 8;
    Part gridBackground, content, evenRows, oddRows, filterBox, incSearch, footer, groupRows,
        groupByBox, header, inactiveSelection, preview, selection;
    QString selectionFont;  // empty: the grid's font

    // "StandardKWR", "GalbenFiltru", "GridTableViewStyleSheetDevExpress",
    // "StandardImplicit"; an unknown name gives StandardKWR.
    static GridStyleSheet named(const QString& name);
    static QStringList names();
};

}  // namespace kwr
