#pragma once

#include "data/report/template.h"

#include <QTextLayout>
#include <memory>

// Shaped, wrapped text of one object, laid out once and drawn as often as needed. Measuring and
// drawing use the same QTextLayout, so what the layout pass measured is what the page shows.
namespace report {

// Inner padding of a text object, template pixels.
inline constexpr double GapX = 2;
inline constexpr double GapY = 1;

struct TextBlock {
    QTextLayout layout;
    double width = 0;        // the line width it was wrapped at
    double height = 0;       // of all lines, with the object's line spacing
    double naturalWidth = 0; // widest line
};

// The object's font: the form's face (B Nazanin or its stand-in) at its pixel height.
const QFont& objectFont(int pixelSize, bool bold);

// The text wrapped at width in the object's font, alignment and direction. Blank trailing lines are
// dropped: they would only push the row taller without showing anything. Cached by all inputs.
std::shared_ptr<const TextBlock> prepareText(const QString& text, const ReportObject& style, double width);

// Forgets the calling thread's cached layouts (fonts stay). Caches are per thread.
void clearTextCache();

} // namespace report
