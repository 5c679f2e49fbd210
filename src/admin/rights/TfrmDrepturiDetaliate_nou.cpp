#include "TfrmDrepturiDetaliate_nou.h"

#include "TfrmCopiazaDrepturiAcces.h"
#include "core/RunTime.h"
#include "platform/Application.h"
#include "data/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kwr::admin {

TfrmDrepturiDetaliate_nou::TfrmDrepturiDetaliate_nou(QWidget* parent) : KwrWindow(parent, Qt::Window)
{
    setObjectName("frmDrepturiDetaliate_nou");
    setWindowTitle("Drepturi detaliate");
    rights = new MenuRights(this);
    pgMeniuAplicatie = rights->pgMeniuAplicatie;
    pgAppEmitent = rights->pgAppEmitent;
    pgEmitent = rights->pgEmitent;

    lcbEmitent = new QComboBox(this);
    lcbEmitent->installEventFilter(this);
    tvMeniu = new QTreeWidget(this);
    tvMeniu->setHeaderLabel("Menu KWR");
    tvEmitent = new QTreeWidget(this);
    tvEmitent->setHeaderLabel("Meniu utilizator");
    btnMutaAplicatia = new QPushButton("muta aplicatia", this);
    btnMutaRamura = new QPushButton("muta ramura", this);
    btnSterge_ma = new QPushButton("Sterge ramura", this);
    btnSaveMenu = new QPushButton("Salveaza meniu", this);
    cxButton1 = new QPushButton("Copiaza Drepturi Acces", this);
    lblAsteptati = new QLabel("Asteptati salvarea meniului ....", this);
    lblAsteptati->setStyleSheet("QLabel { background: #EDB712; font-weight: bold; padding: 8px; }");
    lblAsteptati->hide();
    for (QPushButton* b : {btnMutaAplicatia, btnMutaRamura, btnSterge_ma})
        b->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Utilizator :", this));
    top->addWidget(lcbEmitent, 1);
    top->addStretch();
    top->addWidget(cxButton1);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnMutaAplicatia);
    middle->addWidget(btnMutaRamura);
    middle->addSpacing(20);
    middle->addWidget(btnSterge_ma);
    middle->addSpacing(20);
    middle->addWidget(btnSaveMenu);
    middle->addStretch();
    auto* trees = new QHBoxLayout;
    trees->addWidget(tvMeniu, 1);
    trees->addLayout(middle);
    trees->addWidget(tvEmitent, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(trees, 1);
    all->addWidget(lblAsteptati);

    connect(lcbEmitent, &QComboBox::currentTextChanged, this, [this] {
        if (!loading_)
            guarded([this] { lcbEmitentPropertiesChange(); });
    });
    connect(tvMeniu, &QTreeWidget::itemClicked, this, [this] { guarded([this] { tvMeniuClick(); }); });
    connect(tvEmitent, &QTreeWidget::itemClicked, this, [this] { guarded([this] { tvEmitentClick(); }); });
    connect(btnMutaAplicatia, &QPushButton::clicked, this, [this] { guarded([this] { btnMutaAplicatiaClick(); }); });
    connect(btnMutaRamura, &QPushButton::clicked, this, [this] { guarded([this] { btnMutaRamuraClick(); }); });
    connect(btnSterge_ma, &QPushButton::clicked, this, [this] { guarded([this] { btnSterge_maClick(); }); });
    connect(btnSaveMenu, &QPushButton::clicked, this, [this] { guarded([this] { btnSaveMenuClick(); }); });
    connect(cxButton1, &QPushButton::clicked, this, [this] { guarded([this] { cxButton1Click(); }); });
    resize(820, 560);
}

bool TfrmDrepturiDetaliate_nou::eventFilter(QObject* o, QEvent* e)
{
    if (o == lcbEmitent && e->type() == QEvent::FocusIn) {
        btnMutaAplicatia->setEnabled(false);
        btnMutaRamura->setEnabled(false);
    }
    return QWidget::eventFilter(o, e);
}

QTreeWidgetItem* TfrmDrepturiDetaliate_nou::CopySubtree(const MenuNode& source, QTreeWidgetItem* parent,
                                                        QTreeWidget* target)
{
    auto* node = parent ? new QTreeWidgetItem(parent, {source.text}) : new QTreeWidgetItem(target, {source.text});
    for (const MenuNode& c : source.children)
        CopySubtree(c, node, target);
    return node;
}

void TfrmDrepturiDetaliate_nou::fillTree(QTreeWidget* tree, const MenuNodes& nodes)
{
    tree->clear();
    for (const MenuNode& n : nodes)
        CopySubtree(n, nullptr, tree);
}

QList<int> TfrmDrepturiDetaliate_nou::pathOf(const QTreeWidgetItem* item)
{
    QList<int> path;
    for (; item; item = item->parent())
        path.prepend(item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                                    : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
    return path;
}

void TfrmDrepturiDetaliate_nou::FormShow()
{
    rights->loadMenu();
    fillTree(tvMeniu, rights->menu);

    const QString chosen = rights->reopenUsers();
    const QString shown = rights->shownUser();
    loading_ = true;
    lcbEmitent->clear();
    lcbEmitent->addItems(rights->users());
    lcbEmitent->setCurrentIndex(lcbEmitent->findText(chosen));
    loading_ = false;
    // unsaved moves of the same user's tree are kept; otherwise the tree is
    // read anew (also when it is empty)
    if (rights->hasUnsavedMoves() && chosen == shown && pgAppEmitent->isOpen())
        return;
    lcbEmitentPropertiesChange();
}

void TfrmDrepturiDetaliate_nou::lcbEmitentPropertiesChange()
{
    rights->loadUser(lcbEmitent->currentText());
    LoadUserMenu();
}

void TfrmDrepturiDetaliate_nou::LoadUserMenu()
{
    fillTree(tvEmitent, rights->userMenu);
}

void TfrmDrepturiDetaliate_nou::tvMeniuClick()
{
    btnMutaAplicatia->setEnabled(false);
    btnMutaRamura->setEnabled(false);
    QTreeWidgetItem* s = tvMeniu->currentItem();
    if (!s)
        return;
    if (!s->parent())
        btnMutaAplicatia->setEnabled(true);
    else if (!s->parent()->parent())
        btnMutaRamura->setEnabled(true);
}

void TfrmDrepturiDetaliate_nou::tvEmitentClick()
{
    btnSterge_ma->setEnabled(true);
    btnMutaAplicatia->setEnabled(false);
    btnMutaRamura->setEnabled(false);
}

void TfrmDrepturiDetaliate_nou::btnMutaAplicatiaClick()
{
    QTreeWidgetItem* s = tvMeniu->currentItem();
    if (s && !s->parent()) {
        const auto m = rights->moveApplication(tvMeniu->indexOfTopLevelItem(s));
        if (m != MenuRights::Move::Done)
            showMessage(MenuRights::refusalText(m, s->text(0)));
        else
            CopySubtree(rights->userMenu.last(), nullptr, tvEmitent);
    }
    btnMutaAplicatia->setEnabled(false);
}

void TfrmDrepturiDetaliate_nou::btnMutaRamuraClick()
{
    QTreeWidgetItem* s = tvMeniu->currentItem();
    if (!s)
        return;
    const auto m = rights->moveBranch(pathOf(s));
    if (m != MenuRights::Move::Done) {
        showMessage(MenuRights::refusalText(m, s->text(0)));
        if (m == MenuRights::Move::BranchThere)
            btnMutaRamura->setEnabled(false);
        return;
    }
    // the branch went last under its application, which may be new
    const int app = MenuRights::FindTopLevelNode(s->parent()->text(0), rights->userMenu);
    tvEmitent->setUpdatesEnabled(false);
    QTreeWidgetItem* t = tvEmitent->topLevelItem(app);
    if (!t)
        t = new QTreeWidgetItem(tvEmitent, {rights->userMenu[app].text});
    CopySubtree(rights->userMenu[app].children.last(), t, tvEmitent);
    tvEmitent->setUpdatesEnabled(true);
    tvEmitent->setCurrentItem(t);
    t->setExpanded(true);
    tvEmitent->setFocus();
    btnMutaRamura->setEnabled(false);
}

void TfrmDrepturiDetaliate_nou::btnSterge_maClick()
{
    if (tvEmitent->topLevelItemCount() > 0) {
        if (QTreeWidgetItem* n = tvEmitent->currentItem()) {
            rights->removeNode(pathOf(n));
            delete n;
        }
    }
    tvEmitent->setFocus();
}

void TfrmDrepturiDetaliate_nou::btnSaveMenuClick()
{
    const QString u = lcbEmitent->currentText();
    if (u.isEmpty())
        throw Error(QStringLiteral("Alegeti utilizatorul."));
    lblAsteptati->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        rights->save(u);
    } catch (...) {
        lblAsteptati->hide();
        throw;
    }
    lblAsteptati->hide();
}

void TfrmDrepturiDetaliate_nou::cxButton1Click()
{
    if (!copyWindow_)
        copyWindow_ = new TfrmCopiazaDrepturiAcces(this);
    copyWindow_->exec();
}

}  // namespace kwr::admin
