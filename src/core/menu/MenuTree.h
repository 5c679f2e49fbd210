#pragma once

#include "core/MenuPath.h"
#include "data/Dataset.h"

#include <QList>
#include <QObject>
#include <QString>

namespace kwr {

// The user's menu of this module as a tree of (caption, code) entries.
class MenuTree : public QObject {
    Q_OBJECT
public:
    struct Node {
        QString caption;
        QString code;  // the untranslated menu code that selects the window
        QList<Node> children;
    };

    explicit MenuTree(QObject* parent = nullptr);

    Dataset* dsMeniu;
    QList<Node> nodes;

    // The user's menu rows, read on a session of the caller's choosing
    // (start-up reads them on the main session while the ODBC one opens).
    static QList<MenuPath> fetchMenu(Connection& c, const QString& emitent);

    // Each level is found by its code under the current parent (else
    // added), so equal captions never merge branches.
    static QList<Node> build(const QList<MenuPath>& rows);

    // Takes the user's language and reads the user's menu (the rows start-up
    // read ahead serve once); false when the user has no entry here.
    bool load(const QString& emitent);

private:
    QList<MenuPath> readMenu(const QString& emitent);
};

}  // namespace kwr
