#pragma once

#include "data/overview/matrix.h"
#include "data/overview/trend.h"

#include <array>

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QChart;
class QChartView;
class QPainter;
class QSizeF;
class QWidget;

// The chart of the four levels per course, stacked, bars growing from the right as Persian reads.
// Qt Charts is loaded with the module kestrova_charts (chartmodule.cpp) when a chart is first made,
// not at every start; AppError in Persian when the module is missing.
namespace levelchart {

struct Bar {
    QString label; // the course
    overview::LevelCounts counts;
};

// What the module is given: the bars and everything it would otherwise ask the program for.
struct Input {
    QList<Bar> bars;
    QString title;
    QFont labelFont;
    QString levelNames[overview::Levels + 1];
    QColor levelColours[overview::Levels + 1];
    double neededHeight = 0;
};

// The height a chart of that many bars needs for the course names not to run into each other.
double neededHeight(int bars);

// A new chart; the caller owns it.
QChart* make(const QList<Bar>& bars, const QString& title);

// A view for charts, and a chart put into it (the one it showed deleted). Without the chart module
// there is no view (nullptr): the window opens without its chart, and making a chart says the
// module is missing.
QChartView* makeView(QWidget* parent);
void show(QChartView* view, QChart* chart);

// The same chart painted at the painter's origin in a rectangle of size (for the printed summary).
void paint(QPainter& painter, const QSizeF& size, const QList<Bar>& bars, const QString& title);

// A pupil's levels per course, a bar for each exam turn: the trend's pupil view and its page.
struct TrendInput {
    QString title;
    QFont labelFont;
    QStringList courses;                            // in report order
    QList<std::array<int, overview::Turns>> levels; // per course and turn: 1 to 4, 0 or less none
    QString turnNames[overview::Turns];
    QColor turnColours[overview::Turns];
    QString levelLabels[overview::Levels + 1];
};
QChart* makeTrend(const TrendInput& in);
void paintTrend(QPainter& painter, const QSizeF& size, const TrendInput& in);

// The bars of a class: one per course of the matrix, in report order.
QList<Bar> classBars(const overview::ClassMatrix& m);

} // namespace levelchart
