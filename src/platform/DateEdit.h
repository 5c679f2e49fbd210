#pragma once

#include <QDateEdit>

namespace kwr {

// The console's date box, dd.MM.yyyy. Besides editing a date part by part,
// it takes a whole date typed over a selection of its text, or into the box
// while it shows blank (its minimum date with a blank special text), as a
// user writes it: "05.01.2024" or "5.1.2024". The typed text is taken on
// Enter, on leaving the box, before a shortcut acts or when a cell editor
// commits; an impossible date
// is refused with a message and the box keeps the date it had.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);

    // Takes a date being typed, if any; false when it was refused.
    bool finishTyping();
    bool isTyping() const { return typing_; }
    // Focus selects the whole text (a cell editor: what is typed replaces it).
    void setSelectsAllOnFocus(bool on) { selectsAll_ = on; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    bool isBlank() const;
    bool wholeTextSelected() const;
    void showTyped();

    QString typed_;
    bool typing_ = false;
    bool selectsAll_ = false;
};

}  // namespace kwr
