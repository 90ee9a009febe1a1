#pragma once

#include "data/overview/matrix.h"

#include <QList>
#include <QString>

class QChart;
class QPainter;
class QSizeF;

// The chart of the four levels per course, stacked, bars growing from the right as Persian reads.
namespace levelchart {

struct Bar {
    QString label; // the course
    overview::LevelCounts counts;
};

// The height a chart of that many bars needs for the course names not to run into each other.
double neededHeight(int bars);

// A new chart; the caller owns it.
QChart* make(const QList<Bar>& bars, const QString& title);

// The same chart painted at the painter's origin in a rectangle of size (for the printed summary).
void paint(QPainter& painter, const QSizeF& size, const QList<Bar>& bars, const QString& title);

// The bars of a class: one per course of the matrix, in report order.
QList<Bar> classBars(const overview::ClassMatrix& m);

} // namespace levelchart
