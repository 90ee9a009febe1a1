#pragma once

#include <QDialog>

class DBGrid;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CountedList;

// The pupil and course selection dialog: the courses (group entry) or the pupils (individual
// entry) that have score rows for the chosen class and exam turn.
class Tstudentfrm : public QDialog {
    Q_OBJECT
public:
    explicit Tstudentfrm(QWidget* parent = nullptr);

    QFrame* RzPanel1 = nullptr;
    QGroupBox* RzGroupBox1 = nullptr;
    QFrame* RzToolbar1 = nullptr;
    QLineEdit* filteredt = nullptr;
    DBGrid* DBTable = nullptr;
    QGroupBox* RzGroupBox2 = nullptr;
    QLabel* examlabel = nullptr; // the exam turn of the list
    QPushButton* Addbtn = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    CountedList* Query = nullptr; // the list, with the rows still missing a level at its end

    void coursepro();
    void studentpro();
    // The missing counts anew, the list and its cursor kept (after scores were registered).
    void countpro();

public slots:
    void AddbtnClick();
    void RzBitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void wireHandlers();
    void FormShow();
    using Statement = QString (*)(const QString&, const QString&, int);
    void fillList(Statement statement, const QStringList& titles, const QString& keyField,
                  const QStringList& filterFields);
    Statement m_counts = nullptr; // of the list shown
};
