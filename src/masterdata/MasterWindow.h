#pragma once

#include "MasterData.h"
#include "core/window/KwrWindow.h"
#include "core/window/Pickable.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace kwr {
class KwrGrid;
namespace report {
class GridButtons;
}
}  // namespace kwr

namespace kwr::masterdata {

// The one window of every master-data member: the member's definition makes
// it the county window, the currency picker and so on. Opened modally as a
// picker (pick) or modeless as an editor (showWith), through the registry.
class MasterWindow : public KwrWindow<QDialog>, public Pickable {
    Q_OBJECT
public:
    explicit MasterWindow(const Definition& definition, QWidget* parent = nullptr);
    ~MasterWindow() override;

    const Definition& definition() const { return data_->definition(); }
    MasterData* data() const { return data_.get(); }
    Dataset* dataset() const { return data_->dataset(); }
    // The values of the current showing.
    const PickRequest& request() const { return request_; }

    KwrGrid* cxGrid1;
    QPushButton* okButton = nullptr;        // "Ok", the default button
    QGroupBox* cxGroupBox1 = nullptr;       // the filter group
    QComboBox* cxComboBox1 = nullptr;       // its column names (combo filters)
    QLineEdit* cxTextEdit1 = nullptr;       // its text
    int fci1 = 0;                           // the text filter's condition, 0: none
    report::GridButtons* exportButtons = nullptr;  // "ExportGrid", "Deschide" and the last file

    // Where a member's own controls go: beside the filter above the grid,
    // and beside "Ok" below it.
    QHBoxLayout* topBar() const { return topBar_; }
    QHBoxLayout* buttonBar() const { return buttonBar_; }
    // Below the grid: a member's detail grid.
    QVBoxLayout* extraArea() const { return extraArea_; }

    std::optional<QSqlRecord> pick(const PickRequest& request) override;
    void showWith(const PickRequest& request) override;

    void FormShow() override;
    void cxComboBox1PropertiesChange();
    void cxTextEdit1PropertiesChange();
    // The inactive-row condition (discontinued = False), in place of the one
    // set before, or anew when the user removed it.
    void setInactiveFilter();
    // The ellipsis button of a lookup column.
    void lookupButtonClick(const QString& column);

    void done(int result) override;

protected:
    bool keepsShownState() const override;
    bool FormCloseQuery() override;

private:
    // Reads the list with the current showing's values.
    void readList();
    // Focus and the member's own rules, once the window shows.
    void afterShowing();
    QString filterColumn() const;
    // Whether the grid shows the dataset's current row.
    bool currentRowShown() const;

    std::unique_ptr<MasterData> data_;
    std::unique_ptr<Hooks> hooks_;
    PickRequest request_;
    QList<int> restrictionIds_;
    int inactiveId_ = 0;
    QHBoxLayout* topBar_;
    QHBoxLayout* buttonBar_;
    QVBoxLayout* extraArea_;
    bool listRead_ = false;  // read before this showing began
    bool picking_ = false;   // shown modally by pick()
};

}  // namespace kwr::masterdata
