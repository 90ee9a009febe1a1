#pragma once

#include "data/overview/school.h"

#include <QDialog>

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableWidget;
class SchoolTrendDialog;

// The head's view of the school for the main window's exam turn: the levels of every course of a
// grade over all its classes, the completion of every class, and the school as a spreadsheet.
class SchoolOverviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit SchoolOverviewDialog(QWidget* parent = nullptr);

    QLabel* toplabel = nullptr;
    QComboBox* gradebox = nullptr; // item data: the grade code
    QChartView* chartView = nullptr;
    QTableWidget* classtable = nullptr;
    QPushButton* xlsxbtn = nullptr;
    QPushButton* trendbtn = nullptr; // each grade's levels per turn
    SchoolTrendDialog* trendfrm = nullptr;
    QPushButton* closebtn = nullptr;

    static QStringList classTitles();
    // Reads the school for the main window's exam turn off the window's thread (a progress window
    // with a stop when it lasts), then opens the view; a stopped reading opens nothing.
    void showSchool();
    // The reading and filling alone; false when stopped.
    bool schoolpro();
    void showGrade();
    void exportSchoolXlsx();
    const QList<overview::CourseLevels>& levels() const { return m_levels; }

private:
    void buildControls();
    void buildChartSide();
    void buildLayout();
    void wireHandlers();
    QSplitter* m_split = nullptr;
    int m_exam = 0;
    QList<overview::CourseLevels> m_levels;
};
