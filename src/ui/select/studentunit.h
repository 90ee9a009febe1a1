#pragma once

#include "ui/common/lazydialog.h"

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
class Tstudentfrm : public LazyDialog {
    Q_OBJECT
public:
    explicit Tstudentfrm(QWidget* parent = nullptr);

    Built<QFrame> RzPanel1{this};
    Built<QGroupBox> RzGroupBox1{this};
    Built<QFrame> RzToolbar1{this};
    Built<QLineEdit> filteredt{this};
    Built<DBGrid> DBTable{this};
    Built<QGroupBox> RzGroupBox2{this};
    Built<QLabel> examlabel{this};     // the exam turn of the list
    Built<QGroupBox> operations{this}; // «عملیات»: the buttons below, at the foot of RzGroupBox2
    Built<QPushButton> Addbtn{this};
    Built<QPushButton> RzBitBtn1{this};
    Built<QPushButton> trendbtn{this}; // individual entry: the current pupil's levels in the three turns
    CountedList* Query = nullptr;      // the list, with the rows still missing a level at its end

    void coursepro();
    void studentpro();
    // The missing counts anew, the list and its cursor kept (after scores were registered).
    void countpro();
    void trendpro();

public slots:
    void AddbtnClick();
    void RzBitBtn1Click();

protected:
    void build() override;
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
