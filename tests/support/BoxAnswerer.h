#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace kwr::test {

// Answers each modal message box while it lives, keeping every box's text
// and owner; `once` stops after the first box.
class BoxAnswerer {
public:
    using Answer = std::function<void(QMessageBox*)>;

    explicit BoxAnswerer(Answer answer, bool once = false) : answer_(std::move(answer))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, qApp, [this, once] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (once)
                timer_.stop();
            texts << box->text();
            owners << box->parentWidget();
            answer_(box);
        });
        timer_.start();
    }
    // the button of that name
    static Answer press(QMessageBox::StandardButton b)
    {
        return [b](QMessageBox* box) { box->button(b)->click(); };
    }
    void stop() { timer_.stop(); }
    // box i's owner, named for a failure's text
    std::string ownerName(int i = 0) const
    {
        return i < owners.size() && owners[i] ? owners[i]->objectName().toStdString() : "none";
    }

    QStringList texts;
    QList<QPointer<QWidget>> owners;

private:
    Answer answer_;
    QTimer timer_;
};

}  // namespace kwr::test
