/*
 * Declares a dialog that takes an optional parent widget.
 */
#pragma once

#include <QDialog>

class Tstudentfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tstudentfrm(QWidget* parent = nullptr);
};
