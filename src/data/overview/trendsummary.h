#pragma once

#include "data/overview/trend.h"
#include "data/report/layout.h"

#include <QStringList>
#include <functional>

class QPainter;

// One A4 page per pupil: the pupil's level in every course for each turn, with the change between
// turns and the pupil's counts per turn, laid out as a report document so that it previews, prints
// and goes to PDF as the report does.
namespace overview {

// Paints the pupil's chart into a rectangle of the given size at the painter's origin (page pixels).
using PupilChartPainter = std::function<void(QPainter&, const QSizeF&, int pupil)>;

// heading: the lines above each pupil's name (class and grade). The document's title is the first.
report::Document trendDocument(const ClassTrend& t, const QStringList& heading,
                               const PupilChartPainter& chart);

// The arrow shown between two turns: rose, fell, or nothing.
QString changeMark(int from, int to);

// Names of the text objects, where a test can find them: "trendname" (the pupil), "trend:c:turn"
// (a course's level in a turn, 0-based).
QString trendCellName(int course, int turn);

} // namespace overview
