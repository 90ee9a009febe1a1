#pragma once

#include "data/report/layout.h"

#include <QTransform>

class QPainter;
class QPagedPaintDevice;

// The paint pass: placed objects onto any paged device (printer, PDF), in the form's pixels.
namespace report {

// Where a text object's lines go on the page: the block's first `lines` lines are drawn at origin
// in the frame (the object's corner, turned for rotated objects); whole blocks need no clip. Text
// whose glyphs would reach past the object's sides is fitted to them, narrowed when it must be,
// as the form's own face would have fitted (the stand-in faces run wider). Painting and the PDF's
// text layer both follow it.
struct TextPlacement {
    QTransform frame; // the block's coordinates, less origin, to the page's
    QPointF origin;   // of the block, in the frame
    bool whole = true;
    int lines = 0;
    double visibleLeft = 0; // what the object's rectangle shows along the lines, in the block's x
    double visibleRight = 0;
};
TextPlacement placeText(const PlacedObject& object); // text objects with a block

void paintObject(QPainter& painter, const PlacedObject& object);
void paintPage(QPainter& painter, const Page& page);

// Every page onto the device, A4 portrait without margins, the painter scaled from the form's
// pixels; first and last (1-based, last 0 for the end) choose a range. Throws AppError when the
// device cannot be painted on.
void paintDocument(const Document& doc, QPagedPaintDevice* device, int first = 1, int last = 0);

// The pages as a PDF: Qt's painting with a text layer of the stored text, subset font names, the
// document's title and language. parts 1 does all the work on the calling thread (callers that
// already run one document per core); otherwise the text layer is made on a thread of its own
// while runs of pages are painted by writers on several threads, parts of them (0: chosen by the
// number of pages and cores).
QByteArray pdfBytes(const Document& doc, int parts = 0);

// Writes the pages as a PDF file, whole or not at all; throws AppError when it cannot be written.
void writePdf(const Document& doc, const QString& fileName, int parts = 0);

} // namespace report
