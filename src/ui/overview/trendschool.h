#pragma once

#include "data/overview/trend.h"

#include <QDialog>

class QChartView;
class QPushButton;
class QTableWidget;

// Each grade's levels over all its classes and courses in each turn: a table of the counts and the
// same as stacked bars, one a grade and turn. Reads the store before it is shown (off the window's
// thread, with a stop); writes nothing.
class SchoolTrendDialog : public QDialog {
    Q_OBJECT
public:
    explicit SchoolTrendDialog(QWidget* parent = nullptr);

    QTableWidget* table = nullptr; // a row per grade and turn
    QChartView* chartView = nullptr;
    QPushButton* closebtn = nullptr;

    static QStringList titles();
    // Reads the school's levels and shows the window; nothing when the reading was stopped.
    void showTrend();
    // Fills the window; false when stopped.
    bool trendpro();
    const QList<overview::GradeTrend>& grades() const { return m_grades; }

private:
    QList<overview::GradeTrend> m_grades;
};
