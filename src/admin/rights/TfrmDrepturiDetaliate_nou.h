#pragma once

#include "core/window/KwrWindow.h"

#include "MenuRights.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kwr::admin {

class TfrmCopiazaDrepturiAcces;

// The menu rights editor over `MenuRights`: every application's menu on the
// left, the chosen user's menu on the right; the trees mirror the rights'
// trees, entry for entry.
class TfrmDrepturiDetaliate_nou : public KwrWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfrmDrepturiDetaliate_nou(QWidget* parent = nullptr);

    MenuRights* rights;
    // the datasets of `rights`
    Dataset* pgMeniuAplicatie;
    Dataset* pgAppEmitent;
    Dataset* pgEmitent;

    QComboBox* lcbEmitent;
    QTreeWidget* tvMeniu;      // "Menu KWR": the complete menu
    QTreeWidget* tvEmitent;    // the chosen user's menu
    QPushButton* btnMutaAplicatia;
    QPushButton* btnMutaRamura;
    QPushButton* btnSterge_ma;
    QPushButton* btnSaveMenu;
    QPushButton* cxButton1;    // "Copiaza Drepturi Acces"
    QLabel* lblAsteptati;

    void FormShow() override;
    void lcbEmitentPropertiesChange();
    void tvMeniuClick();
    void tvEmitentClick();
    void btnMutaAplicatiaClick();
    void btnMutaRamuraClick();
    void btnSterge_maClick();
    void btnSaveMenuClick();
    void cxButton1Click();

    void LoadUserMenu();
    // The right tree has moves or deletions not saved yet.
    bool hasUnsavedMoves() const { return rights->hasUnsavedMoves(); }
    // Adds the items of a node and its entries under `parent` (or at the top).
    static QTreeWidgetItem* CopySubtree(const MenuNode& source, QTreeWidgetItem* parent, QTreeWidget* target);
    static void fillTree(QTreeWidget* tree, const MenuNodes& nodes);
    // The index path of an item: top-level index first.
    static QList<int> pathOf(const QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TfrmCopiazaDrepturiAcces* copyWindow_ = nullptr;
    bool loading_ = false;
};

}  // namespace kwr::admin
