#pragma once

#include "data/overview/trend.h"

#include <QDialog>

class QChartView;
class QPushButton;
class QTableWidget;

// Each grade's levels over all its classes and courses in each turn: a table of the counts and the
// same as stacked bars, one a grade and turn. Reads the store when shown; writes nothing.
class SchoolTrendDialog : public QDialog {
    Q_OBJECT
public:
    explicit SchoolTrendDialog(QWidget* parent = nullptr);

    QTableWidget* table = nullptr; // a row per grade and turn
    QChartView* chartView = nullptr;
    QPushButton* closebtn = nullptr;

    static QStringList titles();
    void trendpro();
    const QList<overview::GradeTrend>& grades() const { return m_grades; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<overview::GradeTrend> m_grades;
};
