#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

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

    static QString insertStatement(const QString& grade, const QString& course, const QString& sentence);

    // The code of the selected grade ("1" … "32"), empty when none is selected.
    QString gradeValue() const;
    // Selects the grade whose code is value; none when no grade has it.
    void selectGrade(const QString& value);

public slots:
    void coursebtnClick();
    void form1btnClick();
    void CancelbtnClick();

private:
    void limitSentence();
};
