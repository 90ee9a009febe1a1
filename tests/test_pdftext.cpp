// The PDF's text layer and file read back with poppler's own tools: the stored text of every
// object, pages that look as Qt paints them, subset names, title, producer and language.
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/pdftext.h"
#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/pdfread.h"
#include "support/tempstore.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <tuple>

using namespace report;
using pdfread::classReport;
using pdfread::readBack;
using pdfread::tool;
using pdfread::writeSentences;

Q_DECLARE_METATYPE(pdfread::Reader)

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Lines that break reading order: Persian lines, and Latin ones with Persian inside, with numbers,
// Persian digits, punctuation and brackets at their ends and between the words.
struct MixedLine {
    const char* name;
    const char* text;
    bool rtl;
};
const MixedLine mixedLines[] = {
    {"digit and colon at the end", "هدف شماره 1:", true},
    {"dash between words", "کیفی - توصیفی", true},
    {"joiner", "هدیه‌های آسمان", true},
    {"persian digits and dash", "سال تحصیلی ۱۳۹۶-۱۳۹۷", true},
    {"begins with a number", "12 درس و ۳ هدف", true},
    {"decimal and full stop", "نمره 18.5 از 20.", true},
    {"latin word in brackets", "کتاب (Math) را خواند", true},
    {"latin word in brackets, dash and joiner",
     "کتاب (Math) را خوانده - و به پرسش‌ها پاسخ داد", true},
    {"begins latin, with dash", "Kestrova - گزارش پیشرفت", true},
    {"latin word and number in brackets", "هدف 3 (Math 12)", true},
    {"begins with a number in brackets", "(12) هدف شماره", true},
    {"persian digits and bracket at the start", "۱۲) درس ریاضی", true},
    {"quoted word and a number", "«گزارش» 12 درس", true},
    {"signed numbers", "-5 تا +5 درجه", true},
    {"left-to-right object", "نظر ولی دانش آموز و امضاء:", false},
    {"latin page, persian inside", "Report of class 41: گزارش کلاس, 12 pupils", false},
    {"latin start, persian end", "Teacher: مریم کاظمی!", false},
    {"latin, persian and a number at the end", "Class 3: درس ریاضی 12", false},
    {"latin, persian and persian digits", "Total: نمره ۱۸ of 20", false},
    {"latin, numbers at both ends", "12 pupils: گزارش 3", false},
    {"latin, persian and a decimal in brackets", "Grade 5 (ریاضی 18.5) done", false},
    {"latin, begins with persian in brackets", "(گزارش 12) Report", false},
    {"latin, persian and a list of numbers", "Scores گزارش 12, 13 and 14.", false},
    {"latin, persian digits between dashes", "Page 2 - گزارش ۱۲ - end", false},
    {"latin, a fraction after a persian name", "Name: زهرا 15/20", false},
};

// A page with one text object across it, named name.
Page onePage(const QString& name, const QString& text, bool rtl)
{
    ReportObject o;
    o.name = name;
    o.rect = QRectF(20, 20, 700, 40);
    o.fontPx = 13;
    o.rtl = rtl;
    o.hAlign = rtl ? HAlign::Right : HAlign::Left;
    o.text = text;
    Page page;
    page.objects.append(placeForDesign(o, QPointF(0, 0)));
    return page;
}

// Each of lines alone on a page of its own (a page reads in the direction of most of its letters).
Document linePages(const QList<MixedLine>& lines)
{
    Document doc;
    doc.pageSize = makeTemplate(Report).pageSizePx();
    for (const MixedLine& line : lines)
        doc.pages.append(onePage(QString::fromUtf8(line.name), u8(line.text), line.rtl));
    return doc;
}

// One page at 60 dots per inch, in grey.
QImage render(const QString& pdf, int page, const QString& prefix)
{
    tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"), QStringLiteral("-png"),
          QStringLiteral("-singlefile"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
          QString::number(page), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// Share of pixels whose grey differs by more than anti-aliasing would move it.
double differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            off += qAbs(pa[x] - pb[x]) > 64;
    }
    return double(off) / (qint64(a.width()) * a.height());
}

// The last definition of object n in a file written with appended updates.
QByteArray lastObject(const QByteArray& pdf, int n)
{
    const qsizetype at = pdf.lastIndexOf("\n" + QByteArray::number(n) + " 0 obj");
    return at < 0 ? QByteArray() : pdf.mid(at, pdf.indexOf("endobj", at) - at);
}

} // namespace

class TestPdfText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); } // as the program runs
    void init();
    void cleanup();

    void everyObjectReadsBackAsStored();
    void everyReaderReadsEachObjectOnce_data();
    void everyReaderReadsEachObjectOnce();
    void linesReadInLogicalOrder_data();
    void linesReadInLogicalOrder();
    void pagesLookAsQtPaintsThem();
    void fontsInfoAndLanguage();
    void partsReadAndLookAsOne_data();
    void partsReadAndLookAsOne();
    void repeatedObjectsDrawnOnce();

private:
    TempStore* m_store = nullptr;
    QTemporaryDir m_dir;
};

void TestPdfText::init()
{
    m_store = new TempStore;
    m_store->openWithFixture();
}

void TestPdfText::cleanup()
{
    delete m_store;
    m_store = nullptr;
}

void TestPdfText::everyObjectReadsBackAsStored()
{
    writeSentences();
    QStringList wrong;
    int objects = 0;
    // Each of the three templates; the fixture has no class of the grades "Report" is for, so class
    // A is laid out with it as well as with its own.
    for (const auto& [classCode, grade, form] : {std::tuple{fixture::ClassA, fixture::GradeA, Report2},
                                                 std::tuple{fixture::ClassA, fixture::GradeA, Report},
                                                 std::tuple{fixture::ClassB, fixture::GradeB, Report1}}) {
        const Document doc = classReport(classCode, grade, form);
        const QString pdf = writeFile(m_dir.filePath(form + QStringLiteral(".pdf")), pdfBytes(doc));
        QVERIFY(!pdf.isEmpty());
        int compared = 0;
        for (const QString& line : pdfread::misreadObjects(doc, pdf, &compared))
            wrong << QStringLiteral("%1 %2 ").arg(classCode).arg(form) + line;
        objects += compared;
    }
    QVERIFY(objects > 100);
    QCOMPARE(wrong, QStringList());
}

void TestPdfText::everyReaderReadsEachObjectOnce_data()
{
    QTest::addColumn<pdfread::Reader>("reader");
    for (pdfread::Reader r : {pdfread::Reader::MuPdf, pdfread::Reader::Pdfium, pdfread::Reader::PdfJs})
        QTest::newRow(qPrintable(pdfread::readerName(r))) << r;
}

// MuPDF, PDFium and pdf.js, as poppler above: each object's stored text once, and nothing of the
// glyphs' own text (presentation forms) beside it: the class reports, and the lines that break
// reading order (on pages whose text runs left to right too).
void TestPdfText::everyReaderReadsEachObjectOnce()
{
    QFETCH(pdfread::Reader, reader);
    writeSentences();
    QStringList wrong;
    for (const auto& [classCode, grade, form] : {std::tuple{fixture::ClassA, fixture::GradeA, Report2},
                                                 std::tuple{fixture::ClassB, fixture::GradeB, Report1}}) {
        const Document doc = classReport(classCode, grade, form);
        const QString pdf = writeFile(m_dir.filePath(form + QStringLiteral(".pdf")), pdfBytes(doc));
        QVERIFY(!pdf.isEmpty());
        for (const QString& line : pdfread::misreadObjects(reader, doc, pdf))
            wrong << QStringLiteral("%1 %2 ").arg(classCode).arg(form) + line;
    }
    const Document lines = linePages(QList<MixedLine>(std::begin(mixedLines), std::end(mixedLines)));
    const QString pdf = writeFile(m_dir.filePath(QStringLiteral("lines.pdf")), pdfBytes(lines));
    QVERIFY(!pdf.isEmpty());
    wrong << pdfread::misreadObjects(reader, lines, pdf);
    // Every object that differs, not only as much of the list as a failure message holds.
    for (const QString& line : std::as_const(wrong))
        qWarning().noquote() << line;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

void TestPdfText::linesReadInLogicalOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtl");
    for (const MixedLine& line : mixedLines)
        QTest::newRow(line.name) << u8(line.text) << line.rtl;
}

void TestPdfText::linesReadInLogicalOrder()
{
    QFETCH(QString, text);
    QFETCH(bool, rtl);
    Document doc = linePages({});
    doc.pages.append(onePage(QStringLiteral("Probe"), text, rtl));
    const QString pdf = writeFile(m_dir.filePath(QStringLiteral("line.pdf")), pdfBytes(doc));
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(readBack(pdf, 1, QRectF(), false), text);
    QCOMPARE(readBack(pdf, 1, QRectF(), true), text);
}

void TestPdfText::pagesLookAsQtPaintsThem()
{
    writeSentences();
    const Document doc = classReport(fixture::ClassB, fixture::GradeB);
    const QString after = writeFile(m_dir.filePath(QStringLiteral("after.pdf")), pdfBytes(doc));
    // What the page looked like before the text layer: Qt's writer alone.
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&plain);
        writer.setResolution(600);
        paintDocument(doc, &writer);
    }
    const QString before = writeFile(m_dir.filePath(QStringLiteral("before.pdf")), plain.data());
    // Page 1 also against a rendering the program made and that was looked at, so that drift in
    // the painting shows too.
    const QString reference =
        QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/fixtures/report_page.png");
    QCOMPARE(doc.pages.size(), 2);
    for (int page = 1; page <= doc.pages.size(); ++page) {
        const QImage was = render(before, page, m_dir.filePath(QStringLiteral("before")));
        const QImage is = render(after, page, m_dir.filePath(QStringLiteral("after")));
        QVERIFY(!is.isNull());
        QVERIFY2(differing(was, is) < 0.0005,
                 qPrintable(QStringLiteral("page %1: %2").arg(page).arg(differing(was, is))));
        if (page > 1)
            continue;
        if (qEnvironmentVariableIsSet("KESTROVA_UPDATE_REFERENCE"))
            QVERIFY(was.save(reference));
        const QImage stored = QImage(reference).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY2(!stored.isNull(), qPrintable(reference));
        QVERIFY2(differing(stored, is) < 0.0005, qPrintable(QString::number(differing(stored, is))));
    }
}

void TestPdfText::fontsInfoAndLanguage()
{
    const Document doc = classReport(fixture::ClassA, fixture::GradeA);
    const QByteArray bytes = pdfBytes(doc);
    const QString pdf = writeFile(m_dir.filePath(QStringLiteral("class.pdf")), bytes);

    QCOMPARE(pdfread::fontsWithoutSubsetNames(pdf), QString());
    QCOMPARE(pdfread::info(pdf, QStringLiteral("Title")), u8("کارنامه کلاس 1001 سوم الف - نوبت اول"));
    QVERIFY2(pdfread::info(pdf, QStringLiteral("Producer")).startsWith(QLatin1String("Kestrova")),
             qPrintable(pdfread::info(pdf, QStringLiteral("Producer"))));
    QCOMPARE(pdfread::info(pdf, QStringLiteral("Pages")), QStringLiteral("3"));

    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(QString::fromLatin1(bytes.right(300)));
    QVERIFY(root.hasMatch());
    QVERIFY2(lastObject(bytes, root.captured(1).toInt()).contains("/Lang (fa-IR)"),
             lastObject(bytes, root.captured(1).toInt()).constData());
}

void TestPdfText::partsReadAndLookAsOne_data()
{
    QTest::addColumn<int>("parts");
    QTest::newRow("layer on its own thread, one writer") << 0;
    QTest::newRow("two writers") << 2;
    QTest::newRow("a writer per page") << 3;
}

// Pages painted by several writers at once and joined: the same text, the same pages, and still
// one document with subset names, title and language.
void TestPdfText::partsReadAndLookAsOne()
{
    QFETCH(int, parts);
    writeSentences();
    const Document doc = classReport(fixture::ClassA, fixture::GradeA);
    QCOMPARE(doc.pages.size(), 3);
    const QString one = writeFile(m_dir.filePath(QStringLiteral("one.pdf")), pdfBytes(doc, 1));
    const QByteArray bytes = pdfBytes(doc, parts);
    const QString joined = writeFile(m_dir.filePath(QStringLiteral("joined.pdf")), bytes);
    QVERIFY(!one.isEmpty() && !joined.isEmpty());

    QCOMPARE(pdfread::info(joined, QStringLiteral("Pages")), QStringLiteral("3"));
    QCOMPARE(pdfread::misreadObjects(doc, joined), QStringList());
    for (int page = 1; page <= 3; ++page) {
        QCOMPARE(readBack(joined, page, QRectF(), false), readBack(one, page, QRectF(), false));
        QCOMPARE(readBack(joined, page, QRectF(), true), readBack(one, page, QRectF(), true));
        const QImage was = render(one, page, m_dir.filePath(QStringLiteral("one")));
        const QImage is = render(joined, page, m_dir.filePath(QStringLiteral("joined")));
        QVERIFY(!is.isNull());
        QVERIFY2(differing(was, is) < 0.0005,
                 qPrintable(QStringLiteral("page %1: %2").arg(page).arg(differing(was, is))));
    }
    QCOMPARE(pdfread::fontsWithoutSubsetNames(joined), QString());
    QCOMPARE(pdfread::info(joined, QStringLiteral("Title")), u8("کارنامه کلاس 1001 سوم الف - نوبت اول"));
    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(QString::fromLatin1(bytes.right(300)));
    QVERIFY(root.hasMatch());
    QVERIFY(lastObject(bytes, root.captured(1).toInt()).contains("/Lang (fa-IR)"));
    // Poppler finds no damage to mend: every object where the cross-reference table says.
    QProcess check;
    check.start(QStringLiteral("pdftotext"), {joined, QStringLiteral("-")});
    QVERIFY(check.waitForFinished(60000));
    QCOMPARE(check.exitCode(), 0);
    QCOMPARE(check.readAllStandardError(), QByteArray());
}

// Objects whose lines recur in the document are drawn once, in forms each page draws; an
// object with a line of its own stays whole in its page, the lines it shares with others too.
void TestPdfText::repeatedObjectsDrawnOnce()
{
    const auto line = [](const char* text, int object, double y) {
        pdftext::Line l;
        l.text = u8(text);
        l.toPage = QTransform::fromTranslate(100, y);
        l.left = 0;
        l.right = 300;
        l.fontPx = 40;
        l.object = object;
        return l;
    };
    const pdftext::Line course = line("ریاضی - نوبت اول", 0, 100);
    const pdftext::Line second = line("عدد ۱۲ را می‌خواند", 0, 160);
    const QList<QList<pdftext::Line>> pages{
        {course, second, line("نام: زهرا", 1, 300)},
        {course, second, line("نام: پویا", 1, 300)},
        {course, line("عدد ۱۳ را می‌خواند", 0, 160), line("نام: ژاله", 1, 300)},
    };
    pdftext::Layer layer(0.1, 842);
    const std::vector<pdftext::Layer::PageText> text = layer.pagesText(pages);
    QCOMPARE(int(text.size()), 3);
    QVERIFY(!text[0].pageForms.isEmpty() && !text[0].annotationForms.isEmpty());
    QCOMPARE(text[1].pageForms, text[0].pageForms);
    QCOMPARE(text[1].annotationForms, text[0].annotationForms);
    QCOMPARE(layer.formContents().size(), text[0].pageForms.size() + text[0].annotationForms.size());
    for (int p : {0, 1}) {
        QVERIFY(text[p].page.contains(" Do\n") && text[p].page.contains("BT 7 Tr\n"));
        QVERIFY(text[p].mupdf.contains(" Do\n") && text[p].mupdf.contains("BT 3 Tr\n"));
    }
    QVERIFY(text[2].pageForms.isEmpty() && text[2].annotationForms.isEmpty());
    QVERIFY(!(text[2].page + text[2].poppler + text[2].mupdf).contains(" Do\n"));
}

QTEST_MAIN(TestPdfText)
#include "test_pdftext.moc"
