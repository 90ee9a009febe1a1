#pragma once

#include <QDialog>

class DBGrid;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class CountedList;
class ReportRunner;

// The class selection dialog: first step of score entry (formselected 3) and of printing (4).
class Tkelasfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tkelasfrm(QWidget* parent = nullptr);

    QFrame* RzPanel1 = nullptr;
    QGroupBox* RzGroupBox1 = nullptr;
    DBGrid* DBTable = nullptr;
    QGroupBox* RzGroupBox2 = nullptr;
    QGroupBox* ng = nullptr;
    QRadioButton* R1 = nullptr; // group entry
    QRadioButton* R2 = nullptr; // individual entry
    QCheckBox* tarahi = nullptr;
    QLabel* examlabel = nullptr; // the exam turn the list counts and prints
    QPushButton* Addbtn = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QPushButton* allbtn = nullptr; // print mode: every class of the turn as PDF files
    CountedList* Query = nullptr;  // the class list, with the completion of the turn at its end
    ReportRunner* report = nullptr;

    static QStringList classListTitles();

    void kelasspro();
    // The completion column anew, the list and its cursor kept (after scores were registered).
    void countpro();

public slots:
    void AddbtnClick();
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void wireHandlers();
    void FormShow();
};
