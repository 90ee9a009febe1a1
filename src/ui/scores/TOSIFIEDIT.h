#pragma once

#include "ui/common/lazydialog.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSqlQueryModel;
class QToolButton;

// The descriptive item editor: stores one catalogue sentence for one grade and course. Its
// fields keep their content from one use to the next.
class TTOSIFIEDITfrm : public LazyDialog {
    Q_OBJECT
public:
    explicit TTOSIFIEDITfrm(QWidget* parent = nullptr);

    Built<QGroupBox> RzGroupBox1{this};
    Built<QLabel> RzLabel10{this};
    Built<QComboBox> gradeid{this}; // items are grade names, item data the grade codes as text
    Built<QLabel> RzLabel4{this};
    Built<QLineEdit> coursecode{this};
    Built<QLineEdit> coursename{this};
    Built<QPushButton> coursebtn{this};
    Built<QLabel> RzLabel3{this};
    Built<QPlainTextEdit> tosifimemo{this};
    Built<QLabel> tosifileft{this}; // characters the sentence may still take
    Built<QGroupBox> RzGroupBox2{this};
    Built<QPushButton> form1btn{this};
    Built<QPushButton> Cancelbtn{this};
    // The sentences already stored for the grade and course shown, to correct or remove.
    Built<QGroupBox> RzGroupBox3{this};
    Built<QToolButton> storedbtn{this}; // opens and closes the stored sentences under the editor
    Built<QLabel> RzLabel5{this};
    Built<DBGrid> tosifilist{this};
    Built<QLabel> RzLabel6{this};
    Built<QPlainTextEdit> editmemo{this}; // the chosen stored sentence, as it will be saved
    Built<QLabel> editleft{this};
    Built<QPushButton> editbtn{this};
    Built<QPushButton> deletebtn{this};
    QSqlQueryModel* tosifiQuery = nullptr;

    // The code of the selected grade ("1" … "32"), empty when none is selected.
    QString gradeValue() const;
    // The course the editor stores for, as the course picker sets it.
    void selectCourse(const QString& code, const QString& name);
    // What the editor says after storing a sentence.
    static QString storedText(const QString& course);
    // What it says when the grade shown has no course of that code.
    static QString courseNotInGradeText(const QString& course, const QString& code, const QString& grade);
    // Shows (and grows the editor for) or hides the stored sentences.
    void showStored(bool on);
    // Selects the grade whose code is value; none when no grade has it.
    void selectGrade(const QString& value);

public slots:
    void coursebtnClick();
    void form1btnClick();
    void CancelbtnClick();
    void editbtnClick();
    void deletebtnClick();
    // Lists the stored sentences of the grade and course shown.
    void listStoredSentences();

protected:
    void build() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildEditor();
    void buildStoredList();
    void wireHandlers();
    void showChosen();
    void afterCatalogueChange();
};
