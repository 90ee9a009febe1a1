#pragma once

#include "ui/common/lazydialog.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The school staff dialog: the head's and the executive deputy's names for the signature boxes.
class Tkadredarifrm : public LazyDialog {
    Q_OBJECT
public:
    explicit Tkadredarifrm(QWidget* parent = nullptr);

    Built<QLineEdit> modirname{this};
    Built<QLineEdit> mejraee{this};
    Built<QLabel> RzLabel10{this};
    Built<QLabel> RzLabel4{this};
    Built<QPushButton> form1btn{this};
    Built<QPushButton> Cancelbtn{this};

public slots:
    void form1btnClick();
    void CancelbtnClick();

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void wireHandlers();
    void FormShow();
};
