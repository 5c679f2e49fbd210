#pragma once

#include <QDateEdit>
#include <QDateTimeEdit>

namespace kwr {

// What the console's date boxes share: besides editing its value part by
// part, a box takes a value typed as a user writes it ("05.01.2024" or
// "5.1.2024"), read whole when it is finished. Typed over the whole text, or
// into the box while it shows blank (its minimum with a blank special text),
// the text is the value; a whole date (both dots) is the value whatever part
// was selected; anything else typed replaces the selected part and the parts
// after it ("15" into the day is that day). With no part selected the keys
// edit the text shown at the cursor, as in any text box. The typed text is
// taken on Enter, Tab, leaving the box, before a shortcut acts or when a cell
// editor commits; an impossible value is refused with a message, the box
// shows the value it had and what asked for it (the shortcut, the click that
// took the focus) does not go on. A blank box's calendar opens on the current
// month.
template <class Box>
class TypedBox : public Box {
public:
    explicit TypedBox(QWidget* parent);

    // Takes a value being typed, if any; false when it was refused. The
    // refusal's message box runs an event loop that may delete this box (a
    // cell's editor): a caller touches it afterwards only through a QPointer.
    bool finishTyping();
    bool isTyping() const { return typing_; }
    // Throws away what is being typed: the box shows its value again.
    void dropTyping();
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
    bool blankable() const;  // shows blank at its minimum
    bool wholeTextSelected() const;
    bool isValueChar(const QKeyEvent* e) const;
    // The text the typed keys make of the box's text, and where the cursor goes.
    QString typedText(int* cursor = nullptr) const;
    bool typedWhole() const;
    void showTyped();
    void showValue();
    bool takeTyped(const QString& text);
    void showMonthIfBlank();

    QString typed_;
    QString base_;  // the box's text when typing began
    int section_ = 0;  // the part typing began in
    int cursor_ = -1;  // where the text is edited, when no part was selected
    bool whole_ = false;
    bool typing_ = false;
    bool selectsAll_ = false;
    int swallowKey_ = 0;  // the key of a shortcut refused, not to act as a key either
};

// The date box, dd.MM.yyyy.
class DateEdit : public TypedBox<QDateEdit> {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    explicit DateEdit(const QDate& date, QWidget* parent = nullptr);
};

// The date-and-time box, dd.MM.yyyy HH:mm:ss; it also takes dd.MM.yyyy HH:mm
// and a bare date (its midnight). It holds the wall-clock time as UTC, so the
// machine's time zone never moves what was typed.
class DateTimeEdit : public TypedBox<QDateTimeEdit> {
    Q_OBJECT
public:
    explicit DateTimeEdit(QWidget* parent = nullptr);
    // Shows a stored wall-clock time as it is written.
    void setWallTime(const QDateTime& value);
};

// The mouse click whose press is taking the focus away does not reach what
// it was pressed on: its press and release are eaten (a key, or a later
// press, ends the stop). At most while owner lives. Nothing when no button
// is down: the focus went another way (the wheel), no click is coming.
void stopClickInProgress(QObject* owner);

}  // namespace kwr
