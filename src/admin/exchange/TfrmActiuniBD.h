#pragma once

#include "core/window/KwrWindow.h"

#include <QDialog>

namespace kwr {
class Dataset;
class KwrGrid;
}

namespace kwr::admin {

class TfrmActiuniBD : public KwrWindow<QDialog> {
    Q_OBJECT
public:
    explicit TfrmActiuniBD(QWidget* parent = nullptr);
    Dataset* dsAct;
    KwrGrid* grid;

    void FormShow() override;
    void FormClose() override;
};

}  // namespace kwr::admin
