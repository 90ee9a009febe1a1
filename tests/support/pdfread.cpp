/*
 * Reads a PDF back through poppler, MuPDF, PDFium and pdf.js and compares the text found with the
 * text the report laid out. Each text object's rectangle is scaled from layout units to points, a
 * reader returns the text inside it, and differences are collected as readable lines, so an empty
 * list means agreement. A reader that fails yields an error text in angle brackets in place of the
 * page text, which then shows up as a mismatch. Other helpers lay out a class report from the
 * store, fill it with mixed sentences, and look at fonts, word positions and document properties.
 */
#include "support/pdfread.h"

#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtMath>

using namespace report;

namespace pdfread {

QByteArray tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot start, runs over 60 seconds, crashes or exits with a non-zero code
    // gives its error output in angle brackets instead of a result.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<" + program.toUtf8() + " failed: " + p.readAllStandardError() + ">";
    return p.readAllStandardOutput();
}

QString readBack(const QString& pdf, int page, const QRectF& pt, bool layout)
{
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                        QString::number(page),  QStringLiteral("-l"),    QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    // At 72 dpi one pixel is one point, so the box needs no scaling. The options take whole
    // numbers: a box starting at 10.6 and 20.2 wide is read from 10 to 31. A null box leaves the
    // crop out and reads the whole page.
    if (!pt.isNull())
        args << QStringLiteral("-r") << QStringLiteral("72") << QStringLiteral("-x")
             << QString::number(qFloor(pt.left())) << QStringLiteral("-y")
             << QString::number(qFloor(pt.top())) << QStringLiteral("-W")
             << QString::number(qCeil(pt.width())) << QStringLiteral("-H")
             << QString::number(qCeil(pt.height()));
    args << pdf << QStringLiteral("-");
    QString text = QString::fromUtf8(tool(QStringLiteral("pdftotext"), args));
    // Direction marks and embeddings are dropped, as they carry no visible text. The zero-width
    // non-joiner (U+200C) is not in this set, so it stays and must match.
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    return text.remove(marks).simplified();
}

namespace {

QString plain(QString text)
{
    // The same cleaning as in readBack(), for the readers that do not go through it.
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    return text.remove(marks).simplified();
}

// The boxes of a document's text objects, shrunk by a point so that neighbours stay out, and their
// stored text.
struct ObjectBox {
    // Counted from 1, as the readers count pages, while the document's own list starts at 0.
    int page;
    QRectF box;
    QString name;
    QString stored;
};

QList<ObjectBox> objectBoxes(const Document& doc)
{
    QList<ObjectBox> out;
    // Points per layout unit, taking the page as 595 points wide (A4). On a page 1190 units wide
    // the factor is 0.5, so an object at 100 with width 200 gives a box from 51 to 149, one point
    // in on each side.
    const double pt = 595.0 / doc.pageSize.width();
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const PlacedObject& o : doc.pages[p].objects) {
            if (o.style.kind != ObjectKind::Text || o.text.trimmed().isEmpty())
                continue;
            out.append({p + 1,
                        QRectF(o.rect.left() * pt + 1, o.rect.top() * pt + 1, o.rect.width() * pt - 2,
                               o.rect.height() * pt - 2),
                        o.style.name, o.text.normalized(QString::NormalizationForm_C).simplified()});
        }
    return out;
}

// mutool's structured text: each box takes the characters whose centre falls in it, in the order
// MuPDF gives them, a line end between its lines.
QStringList mupdfBoxes(const QString& pdf, const QList<std::pair<int, QRectF>>& boxes)
{
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("text.xml"));
    const QByteArray failed =
        tool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                        QStringLiteral("stext"), QStringLiteral("-o"), xml, pdf});
    QFile file(xml);
    // On success the text goes to the XML file, so a leading angle bracket here is the failure
    // text from tool(). It is handed to every box, so that each comparison shows the cause.
    if (failed.startsWith('<') || !file.open(QIODevice::ReadOnly))
        return QStringList(boxes.size(), QString::fromUtf8(failed));
    QStringList out(boxes.size());
    QXmlStreamReader r(&file);
    // Raised at each page element, so the first page is 1 and matches the page numbers in the
    // boxes.
    int page = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // A line end goes to every box, even one the line does not touch. It keeps the words of
        // two lines apart, and the surplus disappears when readBoxes() collapses the spacing.
        if (r.name() == QLatin1String("page"))
            ++page;
        else if (r.name() == QLatin1String("line"))
            for (QString& text : out)
                text += QLatin1Char('\n');
        else if (r.name() == QLatin1String("char")) {
            const QStringList quad =
                r.attributes().value(QLatin1String("quad")).toString().split(QLatin1Char(' '));
            if (quad.size() != 8)
                continue;
            // The quad holds four corners as x and y pairs, the first and the last lying
            // diagonally opposite. Their mean is the centre: (10, 20) and (16, 30) give (13, 25).
            const QPointF centre((quad[0].toDouble() + quad[6].toDouble()) / 2,
                                 (quad[1].toDouble() + quad[7].toDouble()) / 2);
            // A null box takes the whole page, and a character inside two overlapping boxes goes
            // to both.
            for (qsizetype i = 0; i < boxes.size(); ++i)
                if (boxes[i].first == page && (boxes[i].second.isNull() || boxes[i].second.contains(centre)))
                    out[i] += r.attributes().value(QLatin1String("c")).toString();
        }
    }
    // Text gathered before a parse error is thrown away, so a partly read page cannot pass for a
    // complete one.
    if (r.hasError())
        return QStringList(boxes.size(),
                           QStringLiteral("<mutool's text unreadable: %1>").arg(r.errorString()));
    return out;
}

// Runs the Node script once for all boxes: they go in as a JSON array on standard input, and a
// JSON array of texts in the same order is expected back.
QStringList nodeBoxes(const QString& reader, const QString& pdf, const QList<std::pair<int, QRectF>>& boxes)
{
    // Found from the path of this source file as compiled, so the source tree must still be there
    // when the tests run.
    const QString folder =
        QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../pdfreaders");
    if (!QFileInfo::exists(folder + QStringLiteral("/node_modules")))
        return QStringList(
            boxes.size(),
            QStringLiteral("<%1 not installed in %2: run scripts/install-deps.sh>").arg(reader, folder));
    QJsonArray in;
    for (const auto& [page, box] : boxes) {
        QJsonObject o{{QStringLiteral("page"), page}};
        if (!box.isNull()) {
            o.insert(QStringLiteral("left"), box.left());
            o.insert(QStringLiteral("top"), box.top());
            o.insert(QStringLiteral("right"), box.right());
            o.insert(QStringLiteral("bottom"), box.bottom());
        }
        in.append(o);
    }
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("node"), {QStringLiteral("read.mjs"), reader, QFileInfo(pdf).absoluteFilePath()});
    p.write(QJsonDocument(in).toJson(QJsonDocument::Compact));
    // Signals the end of the input; a script that reads up to the end would otherwise keep waiting
    // until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringList(boxes.size(),
                           QStringLiteral("<%1 failed: %2>").arg(reader, p.readAllStandardError()));
    const QJsonArray texts = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    // Texts are matched to boxes by position alone, so a different count makes all of them
    // unusable. Output that is not a JSON array parses as an empty one and is caught here too.
    if (texts.size() != boxes.size())
        return QStringList(boxes.size(),
                           QStringLiteral("<%1 answered %2 texts>").arg(reader).arg(texts.size()));
    QStringList out;
    for (const QJsonValue& t : texts)
        out << t.toString();
    return out;
}

} // namespace

QString readerName(Reader reader)
{
    switch (reader) {
    case Reader::MuPdf:
        return QStringLiteral("MuPDF");
    case Reader::Pdfium:
        return QStringLiteral("PDFium");
    case Reader::PdfJs:
        return QStringLiteral("pdf.js");
    }
    return QString();
}

// Gives one text for each box, in the order of the boxes, whichever reader is used. Failure
// messages come back in the same shape, so callers need no separate error path.
QStringList readBoxes(Reader reader, const QString& pdf, const QList<std::pair<int, QRectF>>& boxes)
{
    QStringList texts = reader == Reader::MuPdf    ? mupdfBoxes(pdf, boxes)
                        : reader == Reader::Pdfium ? nodeBoxes(QStringLiteral("pdfium"), pdf, boxes)
                                                   : nodeBoxes(QStringLiteral("pdfjs"), pdf, boxes);
    for (QString& t : texts)
        t = plain(t);
    return texts;
}

QStringList misreadObjects(Reader reader, const Document& doc, const QString& pdf)
{
    const QList<ObjectBox> objects = objectBoxes(doc);
    QList<std::pair<int, QRectF>> boxes;
    for (const ObjectBox& o : objects)
        boxes.append({o.page, o.box});
    // One run serves all objects, whereas the poppler overload starts a process for each object
    // and mode.
    const QStringList read = readBoxes(reader, pdf, boxes);
    QStringList wrong;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        QString stored = objects[i].stored;
        QString got = read.value(i);
        // For pdf.js the zero-width non-joiner is left out of the comparison on both sides; the
        // other readers have to return it. Spacing is collapsed again because removing one between
        // two spaces leaves a double space.
        if (reader == Reader::PdfJs) {
            stored = stored.remove(QChar(0x200C)).simplified();
            got = got.remove(QChar(0x200C)).simplified();
        }
        if (got != stored)
            wrong << QStringLiteral("%1: page %2 %3: «%4» read as «%5»")
                         .arg(readerName(reader))
                         .arg(objects[i].page)
                         .arg(objects[i].name, stored, got);
    }
    // Without this line a document with no text would give an empty list, which reads as full
    // agreement.
    if (objects.isEmpty())
        wrong << readerName(reader) + QStringLiteral(": no text object to compare");
    return wrong;
}

// Returns the top edge, in points, of the first matching word on the page, or -1 if there is none
// or the tool failed. The word must fill a whole word element, so part of a longer word does not
// match.
double wordTop(const QString& pdf, int page, const QString& word)
{
    const QString xhtml =
        QString::fromUtf8(tool(QStringLiteral("pdftotext"),
                               {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
    // Less the direction marks poppler puts around runs.
    const QRegularExpression found(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>"
                                                  "[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]*%1</word>")
                                       .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = found.match(xhtml);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

QStringList misreadObjects(const Document& doc, const QString& pdf, int* objects)
{
    QStringList wrong;
    int compared = 0;
    const double pt = 595.0 / doc.pageSize.width();
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const PlacedObject& o : doc.pages[p].objects) {
            if (o.style.kind != ObjectKind::Text || o.text.trimmed().isEmpty())
                continue;
            ++compared;
            // Exactly the stored text after NFC; only spacing is poppler's own.
            const QString stored = o.text.normalized(QString::NormalizationForm_C).simplified();
            const QRectF box(o.rect.left() * pt + 1, o.rect.top() * pt + 1, o.rect.width() * pt - 2,
                             o.rect.height() * pt - 2);
            // Poppler orders text differently with and without its layout mode, so both have to
            // give the stored text. One object can therefore add two lines.
            for (bool layout : {false, true}) {
                const QString read = readBack(pdf, p + 1, box, layout);
                if (read != stored)
                    wrong << QStringLiteral("page %1 %2%3: «%4» read as «%5»")
                                 .arg(p + 1)
                                 .arg(o.style.name, layout ? QStringLiteral(" (layout)") : QString(), stored,
                                      read);
            }
        }
    // Lets the caller tell a report that agrees from one that had nothing to compare; this
    // overload adds no line for an empty document.
    if (objects)
        *objects = compared;
    return wrong;
}

Document classReport(int classCode, int grade, const QString& form)
{
    const DataSet data = openDataSet(QStringLiteral("Dataset"),
                                     reportStatement(QString::number(classCode), QString::number(grade), 1));
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    // An empty form name picks the template that belongs to the grade.
    return layoutReport(makeTemplate(form.isEmpty() ? templateForGrade(grade) : form), data, staff);
}

// Changes existing score rows only, so the store must be filled first. With the fixture it reaches
// one course in each class at the first exam turn, 5 rows. The sentences mix Persian and Latin
// digits, a date, a decimal, brackets and a dash, where right-to-left and left-to-right runs meet
// and reading order is easily lost.
void writeSentences()
{
    store::exec(
        QStringLiteral(
            "update TosifiScore set Val3 = 1, Tosifi1 = %1, Tosifi2 = %2, Tosifi3 = %3, Tosifi4 = %4 "
            "where CourseCode in (302, 602) and exammodel = 1")
            .arg(
                sql::quote(u8(
                    "هدف شماره 1: جمع و تفریق اعداد تا ۱۰۰ را انجام می‌دهد.")),
                sql::quote(u8("در آزمون ۱۳۹۶/۰۲/۱۵ نمره 18.5 از 20 گرفت")),
                sql::quote(u8("کتاب (Math) را خوانده - و به پرسش‌ها پاسخ داد")),
                sql::quote(u8("۳ تمرین از 12 تمرین"))));
}

QString fontsWithoutSubsetNames(const QString& pdf)
{
    const QString out = QString::fromUtf8(tool(QStringLiteral("pdffonts"), {pdf}));
    // Matches a name with a subset prefix, such as ABCDEF+Name, followed by three yes columns of
    // pdffonts: embedded, subset and with a Unicode map.
    static const QRegularExpression subset(QStringLiteral("^[A-Z]{6}\\+\\S+\\s.*\\byes\\s+yes\\s+yes\\b"));
    QStringList bad;
    int embedded = 0;
    for (const QString& line : out.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("TrueType"))) {
            ++embedded;
            if (!subset.match(line).hasMatch())
                bad << line;
        }
    // Empty means every TrueType font passed. With fewer than two of them the whole listing is
    // returned, which also brings out the error text when pdffonts itself failed.
    return embedded < 2 ? out : bad.join(QLatin1Char('\n'));
}

QString info(const QString& pdf, const QString& field)
{
    const QString out = QString::fromUtf8(tool(QStringLiteral("pdfinfo"), {pdf}));
    // Only blanks and tabs are skipped after the colon. A general whitespace class would run over
    // the line end and return the next field's line for an empty one.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(field) +
                               QStringLiteral(":[ \\t]*(.*)$"),
                           QRegularExpression::MultilineOption)
            .match(out);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no %1 in: %2>").arg(field, out);
}

QStringList misreadByAnyReader(const report::Document& doc, const QString& pdf)
{
    QStringList wrong;
    // The poppler overload does not name its reader, so the name is added here; the lines of the
    // other readers already start with theirs.
    for (const QString& line : misreadObjects(doc, pdf))
        wrong << QStringLiteral("poppler: ") + line;
    for (Reader reader : {Reader::MuPdf, Reader::Pdfium, Reader::PdfJs})
        wrong << misreadObjects(reader, doc, pdf);
    return wrong;
}

} // namespace pdfread
