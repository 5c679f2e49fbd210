#pragma once

#include "admin/AdminWindows.h"
#include "core/menu/WindowRegistry.h"
#include "masterdata/MasterDataWindows.h"
#include "masterdata/MasterWindow.h"
#include "data/Dataset.h"
#include "support/ConsoleSuite.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kwr::test {

// A console suite whose windows open one another through the registry, as
// in the program: the master-data and administration windows registered.
template <class Suite>
class PickerSuite : public ConsoleSuite<Suite> {
protected:
    static void SetUpTestSuite()
    {
        ConsoleSuite<Suite>::SetUpTestSuite();
        masterdata::registerWindows();
        admin::registerWindows();
    }
    static void TearDownTestSuite()
    {
        WindowRegistry::instance().clearInstances();
        ConsoleSuite<Suite>::TearDownTestSuite();
    }
};

// Runs `inside` once a modal picker is up, with the picker and its list
// (found by the dataset's name when the picker is not of the master-data
// pattern); a picker still open afterwards is cancelled.
inline void whenPickerShows(const QString& dataset, std::function<void(QDialog&, Dataset&)> inside)
{
    QTimer::singleShot(0, qApp, [dataset, inside] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no modal picker";
            return;
        }
        auto* m = qobject_cast<masterdata::MasterWindow*>(w);
        Dataset* ds = m ? m->dataset() : w->findChild<Dataset*>(dataset);
        if (!ds) {
            ADD_FAILURE() << "no list " << qPrintable(dataset) << " in " << qPrintable(w->objectName());
            w->reject();
            return;
        }
        // a list that stays empty until searched is searched first, as a user would
        if (!ds->isOpen())
            if (auto* search = w->findChild<QPushButton*>(QStringLiteral("btnCauta")))
                search->click();
        inside(*w, *ds);
        if (w->isVisible()) {
            if (ds->isEditing())
                ds->cancel();
            w->reject();
        }
    });
}

// The next picker closes with Ok on the row whose field holds value.
inline void pickRow(const QString& dataset, const QString& field, const QVariant& value)
{
    whenPickerShows(dataset, [field, value](QDialog& w, Dataset& ds) {
        if (!ds.isOpen() || !ds.locate(field, value)) {
            ADD_FAILURE() << "no row " << qPrintable(field) << " = " << qPrintable(value.toString());
            w.reject();
            return;
        }
        w.accept();
    });
}

// The next picker is closed without Ok.
inline void cancelPick()
{
    whenPickerShows({}, [](QDialog& w, Dataset&) { w.reject(); });
}

}  // namespace kwr::test
