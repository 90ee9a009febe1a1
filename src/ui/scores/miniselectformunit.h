#pragma once

#include "ui/common/lazydialog.h"

#include <QDialog>

class DBGrid;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;

// The course picker of the descriptive item editor: the courses of the editor's grade.
class Tminiselectformfrm : public LazyDialog {
    Q_OBJECT
public:
    explicit Tminiselectformfrm(QWidget* parent = nullptr);

    Built<QFrame> RzPanel4{this};
    Built<QGroupBox> RzGroupBox1{this};
    Built<QLineEdit> filteredt{this}; // typing narrows the list, as in the pupil/course dialog
    Built<DBGrid> DBTable{this};
    Built<QGroupBox> RzGroupBox2{this};
    Built<QGroupBox> operations{this}; // «عملیات»: the two buttons, at the foot of RzGroupBox2
    Built<QPushButton> Addbtn{this};
    Built<QPushButton> RzBitBtn1{this};
    QSqlQueryModel* Query = nullptr;

    void darspro();

public slots:
    void AddbtnClick();
    void RzBitBtn1Click();

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void FormShow();
};
