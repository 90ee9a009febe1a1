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

// Where one laid-out line lies, kept apart from the QTextLayout: the PDF's text layer reads these
// on another thread while the page is painted from the layout.
struct LineBox {
    int start = 0; // in TextBlock::text
    int length = 0;
    double left = 0; // the line's glyphs along the baseline, by their advances
    double right = 0;
    double inkLeft = 0; // what its glyphs paint, overhanging swashes included
    double inkRight = 0;
    double baseline = 0; // from the block's top
};

struct TextBlock {
    QTextLayout layout;
    QString text;            // what the layout holds
    QList<LineBox> lines;    // the layout's lines
    double width = 0;        // the line width it was wrapped at
    double height = 0;       // of all lines, with the object's line spacing
    double naturalWidth = 0; // widest line
    // What it was made from, so that another thread can lay out the same text for itself.
    QString source;
    int fontPx = 0;
    double lineSpacing = 0;
    int keptLines = 0;
    HAlign hAlign = HAlign::Right;
    bool bold = false;
    bool rtl = true;
    bool wholeWords = false;
};

// The object's font: the form's face (B Nazanin or its stand-in) at its pixel height.
const QFont& objectFont(int pixelSize, bool bold);

// The text wrapped at width in the object's font, alignment and direction. Its first keptLines lines
// stand even when blank (the lines a form gives an object, so that an empty one leaves its line);
// blank lines after them are dropped: they would only push the row taller without showing
// anything. A word wider than the line is broken, as the form prints, unless wholeWords asks that
// lines break between words only (the designer's expressions, shown as code). Cached by all inputs.
std::shared_ptr<const TextBlock> prepareText(const QString& text, const ReportObject& style, double width,
                                             int keptLines = 0, bool wholeWords = false);

// The same block laid out again in the calling thread's own cache and fonts: a QTextLayout is
// drawn by one thread only.
std::shared_ptr<const TextBlock> sameText(const TextBlock& block);

// Forgets the calling thread's cached layouts (fonts stay). Caches are per thread.
void clearTextCache();

} // namespace report
