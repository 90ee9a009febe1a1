#pragma once

#include "data/overview/matrix.h"
#include "data/overview/proofread.h"
#include "data/report/layout.h"

#include <QDialog>

class MatrixModel;
class QChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class SchoolOverviewDialog;

// The class overview: the levels of a class for the main window's exam turn as a matrix with
// counts, a chart of the levels per course, proof-reading of the sentences with find and replace,
// a one-page summary to print and the class as a spreadsheet. Opened from the class dialog.
class ClassOverviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit ClassOverviewDialog(QWidget* parent = nullptr);

    // The class the next showing presents, as the class list's current row gives it.
    void setClass(const QString& grade, const QString& classCode, const QString& gradeName,
                  const QString& className);

    QLabel* toplabel = nullptr;
    QTabWidget* tabs = nullptr;
    QTableView* matrix = nullptr;
    MatrixModel* model = nullptr;
    QScrollArea* chartPage = nullptr; // the chart's tab
    QChartView* chartView = nullptr;
    QTreeWidget* sentences = nullptr;
    QLineEdit* findedit = nullptr;
    QLineEdit* replaceedit = nullptr;
    QCheckBox* cataloguebox = nullptr; // correct the catalogue's sentence too
    QPushButton* previewbtn = nullptr;
    QPushButton* replacebtn = nullptr;
    QTableWidget* changes = nullptr;
    QLabel* changeslabel = nullptr;
    QPushButton* printbtn = nullptr;
    QPushButton* xlsxbtn = nullptr;
    QPushButton* schoolbtn = nullptr;
    QPushButton* closebtn = nullptr;
    SchoolOverviewDialog* schoolfrm = nullptr;

    int exam() const { return m_exam; }
    // Reads the class anew; the matrix keeps its cursor when the pupils and courses are the same.
    void overviewpro();
    // The score window for the course of column course (group entry) on the pupil of row pupil.
    void openScore(int pupil, int course);
    // The changes find and replace would make, shown for checking.
    void previewpro();
    void replacepro();
    void printSummary();
    void exportClassXlsx();
    report::Document summary() const;
    const QList<overview::Change>& plannedChanges() const { return m_plan; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void showSentences();
    void showChart();
    QString title() const;
    void buildControls();
    QWidget* buildMatrix();
    QWidget* buildChartPage();
    QWidget* buildSentencePage();
    void buildLayout();
    void wireHandlers();
    QString m_grade, m_classCode, m_gradeName, m_className;
    int m_exam = 0;
    bool m_chartStale = true;
    QList<overview::Change> m_plan;
};
