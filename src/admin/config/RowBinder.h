#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kwr {
class Dataset;
}

namespace kwr::admin {

// Binds editors to the fields of a single-row dataset: the editors show the
// current row; typing puts the row into edit (a new row when the table is
// empty); the navigator's post, cancel and refresh buttons act on it.
class RowBinder : public QObject {
    Q_OBJECT
public:
    explicit RowBinder(Dataset* ds, QObject* parent = nullptr);

    void bind(QCheckBox* box, const QString& field);
    // Integers: an empty text is NULL.
    void bindInt(QLineEdit* edit, const QString& field);
    void bindText(QPlainTextEdit* edit, const QString& field);
    // Post, cancel and refresh buttons of the navigator.
    QWidget* navigator(QWidget* parent);

    // Reads the current row into the editors.
    void load();
    void post();
    void cancel();
    void refresh();

    QPushButton* btnPost = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRefresh = nullptr;

private:
    void beginEdit();
    void updateButtons();

    struct Binding {
        QWidget* widget;
        QString field;
        enum Kind { Check, Int, Text } kind;
    };
    Dataset* ds_;
    QList<Binding> bindings_;
    bool loading_ = false;
};

}  // namespace kwr::admin
