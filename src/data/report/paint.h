#pragma once

#include "data/report/layout.h"

class QPainter;
class QPagedPaintDevice;

// The paint pass: placed objects onto any paged device (printer, PDF), in the form's pixels.
namespace report {

void paintObject(QPainter& painter, const PlacedObject& object);
void paintPage(QPainter& painter, const Page& page);

// Every page onto the device, A4 portrait without margins, the painter scaled from the form's
// pixels; first and last (1-based, last 0 for the end) choose a range. Throws AppError when the
// device cannot be painted on.
void paintDocument(const Document& doc, QPagedPaintDevice* device, int first = 1, int last = 0);

// Writes the pages as a PDF file; throws AppError when the file cannot be written.
void writePdf(const Document& doc, const QString& fileName);

} // namespace report
