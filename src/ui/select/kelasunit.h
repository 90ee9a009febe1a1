#pragma once

#include "ui/common/lazydialog.h"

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
class ClassOverviewDialog;

// The class selection dialog: first step of score entry (Command::ScoreEntry) and of printing
// (Command::ReportOutput).
class Tkelasfrm : public LazyDialog {
    Q_OBJECT
public:
    explicit Tkelasfrm(QWidget* parent = nullptr);

    Built<QFrame> RzPanel1{this};
    Built<QGroupBox> RzGroupBox1{this};
    Built<DBGrid> DBTable{this};
    Built<QGroupBox> RzGroupBox2{this};
    Built<QGroupBox> ng{this};
    Built<QRadioButton> R1{this}; // group entry
    Built<QRadioButton> R2{this}; // individual entry
    Built<QCheckBox> tarahi{this};
    Built<QLabel> examlabel{this}; // the exam turn the list counts and prints
    Built<QPushButton> Addbtn{this};
    Built<QPushButton> RzBitBtn1{this};
    Built<QPushButton> allbtn{this};         // print mode: every class of the turn as PDF files
    Built<QPushButton> overviewbtn{this};    // the class overview of the current row, in both modes
    Built<QPushButton> schoolbtn{this};      // print mode: the head's view of the whole school
    CountedList* Query = nullptr;            // the class list, with the completion of the turn at its end
    ClassOverviewDialog* overview = nullptr; // built with the controls
    ReportRunner* report = nullptr;

    static QStringList classListTitles();

    void kelasspro();
    // The completion column anew, the list and its cursor kept (after scores were registered).
    void countpro();

public slots:
    void AddbtnClick();
    void RzBitBtn1Click();
    void overviewbtnClick();

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void wireHandlers();
    void FormShow();
};
