#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kwr {

class Dataset;

// Binds editors to the fields of the current row of a dataset: the editors
// show the row (again whenever the dataset moves, changes or reloads);
// typing puts the row into edit (a new row when the dataset is empty); the
// navigator's buttons act on it. A change that fails (a read-only row) is
// shown and the editors go back to the row's values.
class RowBinder : public QObject {
    Q_OBJECT
public:
    explicit RowBinder(Dataset* ds, QObject* parent = nullptr);

    void bind(QCheckBox* box, const QString& field);
    // Numbers as any number editor takes them (typedNumber: a decimal
    // point "," or ".", no group separators), taken when the editor is
    // left; an empty text is NULL, a refused one leaves the field as it was.
    // Whole numbers only:
    void bindInt(QLineEdit* edit, const QString& field);
    // Decimal numbers (whole only where the column is):
    void bindDouble(QLineEdit* edit, const QString& field);
    // Text as typed, up to the column's declared length.
    void bindText(QLineEdit* edit, const QString& field);
    void bindText(QPlainTextEdit* edit, const QString& field);
    // Dates as dd.MM.yyyy, taken when the editor is left; an empty text is NULL.
    void bindDate(QLineEdit* edit, const QString& field);

    // Post, cancel and refresh buttons of the navigator; with rows also
    // insert, delete and edit.
    QWidget* navigator(QWidget* parent, bool rows = false);

    // Asked before any change begins (typing, insert, edit, delete); throws
    // to refuse it with its own text.
    std::function<void()> beforeChange;

    // Reads the current row into the editors.
    void load();
    // False when a typed value is refused: the row stays as it is.
    bool post();
    void cancel();
    void refresh();
    void insert();
    void edit();
    // Asks first; true when the row was deleted.
    bool remove();

    QPushButton* btnInsert = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnPost = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRefresh = nullptr;

private:
    struct Binding {
        QWidget* widget;
        QString field;
        enum Kind { Check, Int, Text, Memo, Date, Double } kind;
    };
    void add(QWidget* widget, const QString& field, Binding::Kind kind);
    void bindNumber(QLineEdit* edit, const QString& field, Binding::Kind kind);
    // An editor whose text is taken when it is left (dates, numbers).
    void bindTaken(QLineEdit* edit, const QString& field, Binding::Kind kind);
    // The current row's value (none when there is no row).
    QVariant rowValue(const QString& field) const;
    QString shownText(const Binding& b) const;
    void keepToLength(QPlainTextEdit* edit, const QString& field);
    void beginEdit();
    // Runs a change of the row: refused or failed, it is shown and the
    // editors show the row again (false).
    bool change(QWidget* source, const std::function<void()>& work);
    void setValue(const QString& field, const QVariant& value);
    // false when the text was refused (said, and the editor shows the row's value)
    bool takeText(const Binding& b);
    void updateButtons();

    Dataset* ds_;
    QList<Binding> bindings_;
    bool loading_ = false;
    bool writing_ = false;
    QWidget* typing_ = nullptr;
};

}  // namespace kwr
