/*
 * Declares a dialog that passes its optional parent to QDialog.
 */
#pragma once

#include <QDialog>

class Tinputscorefrm : public QDialog {
    Q_OBJECT
public:
    explicit Tinputscorefrm(QWidget* parent = nullptr);
};
