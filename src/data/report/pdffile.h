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
    QString language;          // "fa-IR"
    QList<QByteArray> pages;   // per page, content drawn after the page's own (uncompressed)
    QByteArray fontResources;  // /Font entries that content uses
    QList<QByteArray> objects; // bodies of new objects, numbered from firstNewObject(pdf) on
};

// The number the first new object gets.
int firstNewObject(const QByteArray& pdf);

// The PDF with the additions. The page's own text is marked as having no text of its own (an
// empty ActualText), so that readers take a page's text from what the additions draw. Throws
// AppError when the file is not laid out as Qt writes it.
QByteArray finish(const QByteArray& pdf, const Additions& add);

} // namespace report::pdffile
