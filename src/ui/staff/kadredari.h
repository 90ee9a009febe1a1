#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The school staff dialog: the head's and the executive deputy's names for the signature boxes.
class Tkadredarifrm : public QDialog {
    Q_OBJECT
public:
    explicit Tkadredarifrm(QWidget* parent = nullptr);

    QLineEdit* modirname = nullptr;
    QLineEdit* mejraee = nullptr;
    QLabel* RzLabel10 = nullptr;
    QLabel* RzLabel4 = nullptr;
    QPushButton* form1btn = nullptr;
    QPushButton* Cancelbtn = nullptr;

public slots:
    void form1btnClick();
    void CancelbtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void wireHandlers();
    void FormShow();
};
