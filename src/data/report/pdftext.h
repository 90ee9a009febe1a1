#pragma once

#include "data/report/layout.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTransform>
#include <vector>

// The PDF's text layer: the stored text of every visible line of every text object, written as
// text that paints nothing over the glyphs Qt paints (whose own text is presentation forms without
// joiners). Readers take a line's characters in four ways, so it comes in up to four orders:
// poppler orders them by position and reorders with its own simple rule, pdf.js takes them as
// drawn and reorders each of its text items by a simplified bidirectional algorithm, PDFium takes a
// span's ActualText and reorders by a simpler rule of its own, MuPDF keeps them as drawn. pdffile puts each
// where only its readers take it; each then reads the stored letters, digits and joiners in logical order.
namespace report::pdftext {

// The characters of one line in the order they are placed from left to right along the line, so
// that a reader which orders a line by position and then applies poppler's simple bidirectional
// reordering gets text back in logical order. Where that reordering cannot give the logical order
// (neutrals between a number and a right-to-left word, or at a line's end), a mark of the page's
// direction (U+200F, U+200E) is placed: invisible, and what a bidirectional text would hold there.
QList<char32_t> placementOrder(const QString& line, bool rightToLeftPage);

// The characters of one line as pdf.js is to be given them: drawn in this order, and cut into
// text items of their own before each of cuts (it reorders each item by its own rules), it reads
// back the line's characters in logical order, less the format characters it leaves out.
struct PdfJsOrder {
    QList<char32_t> drawn;
    QList<qsizetype> cuts;
};
PdfJsOrder pdfjsOrder(const QString& line);

// The characters of one line as PDFium is to be given them (it takes a span's ActualText in place
// of what is drawn, and reorders that by its own simpler rule) to read the line back.
QList<char32_t> pdfiumOrder(const QString& line);

// Whether a reader takes the page as right to left: more right-to-left than left-to-right letters.
bool readsRightToLeft(const QStringList& lines);

// One line of text in the layer.
struct Line {
    QString text;      // as stored (NFC), whitespace runs as one space, trimmed
    QTransform toPage; // line coordinates (x along the baseline, y down) to the page's pixels
    double left = 0;   // where the glyphs start and end along the baseline
    double right = 0;  //
    double fontPx = 0; // the object's character height
    int object = 0;    // which of the page's objects it belongs to
};

// The visible lines of a page's text objects, in drawing order.
QList<Line> pageLines(const Page& page);

// The layer of a whole document: per page the content that draws its lines invisibly, in Type 3
// fonts without outlines whose character maps give the stored characters. pxToPt scales the
// form's pixels, pageHeightPt flips to PDF's upward y.
class Layer {
public:
    Layer(double pxToPt, double pageHeightPt);

    // Content stream text of every page (uncompressed), using the fonts named /KTn, the forms
    // named /KXn and the layer /KTo (off). Each line is written in the order each reader needs: in
    // the page's content, for pdf.js in its order and for PDFium as ActualText (in the layer
    // that is off where poppler needs another order); for the page's annotation, for poppler in
    // placement order and for MuPDF in stored order (pdffile puts that in the layer that is off).
    // A class's pages repeat most of their lines at the same places: runs of lines met more than
    // once are drawn once in a form (formContents()) that each page draws by name.
    struct PageText {
        QByteArray page;
        QByteArray poppler;
        QByteArray mupdf;
        QList<int> pageForms;       // the forms the page's content draws
        QList<int> annotationForms; // and its annotation
    };
    std::vector<PageText> pagesText(const QList<QList<Line>>& pages);

    // The content of each form (uncompressed, in its own text object), by number.
    const QList<QByteArray>& formContents() const { return m_forms; }

    // After the last page: the objects of the fonts, numbered from first on, as bodies (what goes
    // between "n 0 obj" and "endobj"), and the /Font entries that name them ("/KT0 12 0 R ...").
    QList<QByteArray> fontObjects(int first) const;
    QByteArray fontResources(int first) const;

private:
    struct Code {
        int font = 0;
        int code = 0;
    };
    Code codeFor(char32_t c);
    // Lines with the characters to draw, the ActualText (none when empty) of each and where
    // pdf.js's text items are cut.
    struct OrderedLine {
        const Line* line;
        QList<char32_t> drawn;
        QList<char32_t> actualText;
        QList<qsizetype> cuts;
    };
    using Lines = QList<OrderedLine>;
    QByteArray text(const Lines& lines);
    // One reader's lines of a page cut into runs, each run written on its own: those repeated in
    // the document go into forms, the others stay in the page's content.
    struct Run {
        QByteArray text; // a text object of its own
        bool repeated = false;
    };
    QList<Run> runs(const Lines& lines, const QList<bool>& repeated, const char* mode);
    QByteArray drawn(const QList<Run>& runs, const QHash<QByteArray, int>& uses, QList<int>& forms);
    // A line's orders, which depend only on its text and the page's direction: the lines of a
    // class's report repeat from pupil to pupil, and ordering is most of the layer's time.
    struct Orders {
        QList<char32_t> placed;
        QList<char32_t> visual;
        QList<qsizetype> cuts;  // of visual into pdf.js's items
        QList<char32_t> pdfium; // empty where what is drawn gives it
        QList<char32_t> stored;
        bool shared = false; // poppler and PDFium take the line in the same order
    };
    const Orders& ordersFor(const QString& text, bool rightToLeftPage);

    double m_scale;
    double m_pageHeight;
    QHash<char32_t, Code> m_codes;
    QHash<QString, Orders> m_orders[2]; // by the page's direction: left to right, right to left
    // The same for the first 0x800 code points (Latin and Arabic letters), looked up every
    // character of every copy: code 0 is unassigned.
    std::vector<Code> m_nearCodes = std::vector<Code>(0x800);
    QList<QList<char32_t>> m_fonts; // the characters of each font, code 1 first
    QList<QByteArray> m_forms;
    QHash<QByteArray, int> m_formNumbers; // by content
};

} // namespace report::pdftext
