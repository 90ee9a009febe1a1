/*
 * Declares a dialog that can be created without a parent.
 */
#pragma once

#include <QDialog>

class Tminiselectformfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tminiselectformfrm(QWidget* parent = nullptr);
};
