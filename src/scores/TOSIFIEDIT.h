#pragma once

#include <QDialog>

class TTOSIFIEDITfrm : public QDialog {
    Q_OBJECT
public:
    explicit TTOSIFIEDITfrm(QWidget* parent = nullptr);
};
