/*
 * Declares a plain dialog whose parent is optional and defaults to none.
 */
#pragma once

#include <QDialog>

class Tcreatedbfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tcreatedbfrm(QWidget* parent = nullptr);
};
