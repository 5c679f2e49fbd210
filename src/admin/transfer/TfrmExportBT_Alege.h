#pragma once

#include "core/window/KwrWindow.h"

#include "data/Dataset.h"

#include <QDate>
#include <QDialog>

class QPushButton;

namespace kwr {
class KwrGrid;
}

namespace kwr::admin {

class ExportBT;

// The chooser of the transfers to export: the work table with a tick per
// document; "Accepta" closes it with OK.
class TfrmExportBT_Alege : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmExportBT_Alege(ExportBT* exporter, QWidget* parent = nullptr);

    // The period and receiving work point the list is made for.
    void setChoice(const QDate& start, const QDate& end, const QString& workPoint);

    // Creates and fills the work table and opens dstempBt on it.
    void FormShow() override;
    void Button1Click();

    Dataset* dstempBt;
    KwrGrid* cxGrid1;
    QPushButton* Button1;

protected:
    void done(int result) override;
    // made by the caller before exec(), closed again by done()
    bool keepsShownState() const override { return dstempBt->isOpen(); }

private:
    ExportBT* exporter_;
    QDate start_, end_;
    QString workPoint_;
};

}  // namespace kwr::admin
