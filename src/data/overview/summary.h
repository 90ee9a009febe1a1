#pragma once

#include "data/overview/matrix.h"
#include "data/report/layout.h"

#include <QStringList>
#include <functional>

class QPainter;

// The one-page A4 summary of a class: the level matrix with its counts, then the chart, laid out
// as a report document so that it previews, prints and goes to PDF as the report does.
namespace overview {

// Paints the chart into a rectangle of the given size at the painter's origin (page pixels).
using ChartPainter = std::function<void(QPainter&, const QSizeF&)>;

// heading: the lines above the matrix. Every pupil fits: rows get shorter for a large class.
report::Document summaryDocument(const ClassMatrix& m, const QStringList& heading, const ChartPainter& chart);

// The names of the summary's text objects, where a test can find them: "cell:p:c" for a matrix cell,
// "pupilcount:p:level", "coursecount:c:level".
QString cellName(int pupil, int course);

// A text object of a summary page, its text laid out once: framed by default, centred on both axes.
report::PlacedObject placedText(const QString& name, const QRectF& rect, const QString& text, int px,
                                bool bold = false, bool frame = true, bool rotated = false,
                                report::HAlign align = report::HAlign::Center);

} // namespace overview
