#pragma once

#include "data/report/layout.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <utility>

// Exported PDFs read back as a user's copy, search or screen reader would read them: with poppler's
// own tools, and with MuPDF (mutool), PDFium and pdf.js (through node, from tests/pdfreaders,
// which scripts/install-deps.sh fills).
namespace pdfread {

// What a poppler tool prints, or why it did not run (so that a comparison shows it).
QByteArray tool(const QString& program, const QStringList& args);

// pdftotext's text of a rectangle (points from the page's top-left corner; a null rectangle: the
// whole page) of one page, less the embedding marks poppler puts around every run and the text
// layer's direction marks; whitespace runs as one space (poppler rebuilds spacing from positions).
QString readBack(const QString& pdf, int page, const QRectF& pt, bool layout);

// The top (points from the page's top) of the first word on a page that reads exactly as word,
// as pdftotext -bbox places it; -1 when there is none.
double wordTop(const QString& pdf, int page, const QString& word);

// Every text object of the document whose box in the PDF does not read back (plain and -layout)
// as its stored text after NFC, one line each; objects counts those compared.
QStringList misreadObjects(const report::Document& doc, const QString& pdf, int* objects = nullptr);

// The readers misreadObjects() asks besides poppler.
enum class Reader { MuPdf, Pdfium, PdfJs };
QString readerName(Reader reader);

// The text each of these boxes (points from the top-left corner of the 1-based page; a null box:
// the whole page) reads as with the reader, in its order; whitespace runs as one space, direction
// marks left out. On failure every entry is the reason, in angle brackets.
QStringList readBoxes(Reader reader, const QString& pdf, const QList<std::pair<int, QRectF>>& boxes);

// As misreadObjects(), with one of the other readers. pdf.js leaves out zero-width non-joiners, so
// they are compared without them there.
QStringList misreadObjects(Reader reader, const report::Document& doc, const QString& pdf);

// misreadObjects() of poppler and of each of the other readers, every line naming its reader.
QStringList misreadByAnyReader(const report::Document& doc, const QString& pdf);

// A class's report for the first exam turn, laid out from the open store with the named template
// (none: the grade's own).
report::Document classReport(int classCode, int grade, const QString& form = QString());

// Sentences that meet every place where reading order breaks, entered for a course of each fixture
// class in the first turn: digits before a colon and at a line's end, Persian digits, joiners, a
// Latin word in brackets, a dash between words.
void writeSentences();

// The lines of pdffonts for embedded TrueType fonts that lack a subset name, or the whole output
// when it lists fewer than two such fonts (regular and bold); empty when all is well.
QString fontsWithoutSubsetNames(const QString& pdf);

// One field of pdfinfo ("Title", "Producer", "Pages").
QString info(const QString& pdf, const QString& field);

} // namespace pdfread
