#pragma once

#include <QDialog>

class DBGrid;
class QFrame;
class QGroupBox;
class QPushButton;
class QSqlQueryModel;

// The course picker of the descriptive item editor: the courses of the editor's grade.
class Tminiselectformfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tminiselectformfrm(QWidget* parent = nullptr);

    QFrame* RzPanel4 = nullptr;
    QGroupBox* RzGroupBox1 = nullptr;
    DBGrid* DBTable = nullptr;
    QGroupBox* RzGroupBox2 = nullptr;
    QPushButton* Addbtn = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QSqlQueryModel* Query = nullptr;

    void darspro();

public slots:
    void AddbtnClick();
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
};
