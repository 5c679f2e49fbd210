#pragma once

#include "data/Dataset.h"

#include <QList>
#include <QObject>
#include <QString>

namespace kwr::admin {

// One entry of a menu tree: applications at the top, their entries below.
struct MenuNode {
    QString text;
    QList<MenuNode> children;
};
using MenuNodes = QList<MenuNode>;

// The menu rights of a user: every application's menu and the chosen user's
// menu as trees; whole applications or first-level branches are copied
// across, entries removed, and the user's menu saved at once.
class MenuRights : public QObject {
    Q_OBJECT
public:
    explicit MenuRights(QObject* parent = nullptr);

    Dataset* pgMeniuAplicatie;
    Dataset* pgAppEmitent;
    Dataset* pgEmitent;

    MenuNodes menu;      // the complete menu
    MenuNodes userMenu;  // the chosen user's menu, as edited

    // Reads the complete menu.
    void loadMenu();
    // Reads the list of users again and says whom it points at: the user of
    // its current row (the first one when it has just been opened).
    QString reopenUsers();
    QStringList users() const;
    // The user whose menu was read last.
    QString shownUser() const;
    // Reads the user's stored menu; the list of users follows, so the next
    // opening starts from this user.
    void loadUser(const QString& emitent);

    // Each copies from `menu` into `userMenu` (at the end) or says why not.
    enum class Move { Done, Unnamed, NotABranch, AppThere, BranchThere };
    Move moveApplication(int app);
    Move moveBranch(const QList<int>& path);
    // What the user is told of a refused move of the entry `text`.
    static QString refusalText(Move m, const QString& text);
    // Removes the entry at `path` of `userMenu`, with its entries.
    void removeNode(const QList<int>& path);
    // Writes `userMenu` as the user's menu: the whole menu or nothing.
    void save(const QString& emitent);
    // `userMenu` has moves or deletions not saved yet.
    bool hasUnsavedMoves() const { return unsaved_; }

    // A tree from a menu query: each entry under its parent entry (found by
    // the parent columns, never by position).
    static MenuNodes buildTree(Dataset& rows);
    // The top-level entry of that text (case aside), or -1.
    static int FindTopLevelNode(const QString& text, const MenuNodes& nodes);
    static const MenuNode* nodeAt(const MenuNodes& nodes, const QList<int>& path);

private:
    bool unsaved_ = false;
};

}  // namespace kwr::admin
