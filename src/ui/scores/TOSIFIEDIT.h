#pragma once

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
class TTOSIFIEDITfrm : public QDialog {
    Q_OBJECT
public:
    explicit TTOSIFIEDITfrm(QWidget* parent = nullptr);

    QGroupBox* RzGroupBox1 = nullptr;
    QLabel* RzLabel10 = nullptr;
    QComboBox* gradeid = nullptr; // items are grade names, item data the grade codes as text
    QLabel* RzLabel4 = nullptr;
    QLineEdit* coursecode = nullptr;
    QLineEdit* coursename = nullptr;
    QPushButton* coursebtn = nullptr;
    QLabel* RzLabel3 = nullptr;
    QPlainTextEdit* tosifimemo = nullptr;
    QGroupBox* RzGroupBox2 = nullptr;
    QPushButton* form1btn = nullptr;
    QPushButton* Cancelbtn = nullptr;
    // The sentences already stored for the grade and course shown, to correct or remove.
    QGroupBox* RzGroupBox3 = nullptr;
    QToolButton* storedbtn = nullptr; // opens and closes the stored sentences under the editor
    QLabel* RzLabel5 = nullptr;
    DBGrid* tosifilist = nullptr;
    QLabel* RzLabel6 = nullptr;
    QPlainTextEdit* editmemo = nullptr; // the chosen stored sentence, as it will be saved
    QPushButton* editbtn = nullptr;
    QPushButton* deletebtn = nullptr;
    QSqlQueryModel* tosifiQuery = nullptr;

    // The code of the selected grade ("1" … "32"), empty when none is selected.
    QString gradeValue() const;
    // The course the editor stores for, as the course picker sets it.
    void selectCourse(const QString& code, const QString& name);
    // What the editor says after storing a sentence.
    static QString storedText(const QString& course);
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
    void listpro();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildEditor();
    void buildStoredList();
    void wireHandlers();
    void showChosen();
    void afterCatalogueChange();
};
