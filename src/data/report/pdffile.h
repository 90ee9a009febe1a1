#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Finishing the PDF that QPdfWriter writes, by an update appended to it (the file Qt wrote stays
// as it is in front): what each page draws after its own content, document info, the catalogue's
// language, and subset names for the embedded fonts.
namespace report::pdffile {

struct Additions {
    QString title;
    QString creator;
    QString producer;
    QString language;                  // "fa-IR"
    QList<QByteArray> pages;           // per page, the stream drawn after the page's own, from afterPage()
    QList<QByteArray> annotations;     // per page, the text drawn in its annotation, from annotationText()
    QByteArray fontResources;          // /Font entries that content uses
    QList<QByteArray> pageForms;       // per page, the /XObject entries of the forms its addition draws
    QList<QByteArray> annotationForms; // and those its annotation draws
    QList<QByteArray> objects;         // bodies of new objects, numbered from firstNewObject(pdf) on
};

// The body of the stream object a page draws after its own content (uncompressed content in,
// compressed stream out): made apart from finish() so that it can be made while Qt still paints.
QByteArray afterPage(const QByteArray& content);

// The data of the appearance stream of the annotation that carries a page's text for poppler
// (placed) and, in the layer that is off, for MuPDF (stored): uncompressed content in, deflated
// data out.
QByteArray annotationText(const QByteArray& placed, const QByteArray& stored);

// The body of a form object that draws content (uncompressed) with the resources of that object.
QByteArray formObject(const QByteArray& content, int resources);

// PDFs that QPdfWriter wrote for consecutive runs of pages, as one: every part's objects renumbered
// after the one before, its pages added to the first part's page tree, the first part's catalogue
// and document info kept. Each part keeps its own font subsets. Throws AppError when a part is not
// laid out as Qt writes it.
QByteArray join(const QList<QByteArray>& parts);

// The number the first new object gets.
int firstNewObject(const QByteArray& pdf);

// The PDF with the additions. The page's own text is marked as having no text of its own (an
// empty ActualText, which poppler and PDFium keep to) and its fonts' character maps give spaces
// (for MuPDF and pdf.js), so that readers take a page's text from the additions alone. What is
// drawn after the page's own content stands in a layer that is off, which poppler leaves out and
// PDFium and pdf.js read (the content of afterPage() should be marked /OC /KTo); the annotation
// over the page, which only poppler and MuPDF read, draws with no ink poppler's text and, in the
// layer that is off, MuPDF's. Throws AppError when the file is not laid out as Qt writes it.
QByteArray finish(const QByteArray& pdf, const Additions& add);

} // namespace report::pdffile
