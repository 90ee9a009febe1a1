/*
 * Declares a dialog whose parent defaults to none.
 */
#pragma once

#include <QDialog>

class Tkelasfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tkelasfrm(QWidget* parent = nullptr);
};
