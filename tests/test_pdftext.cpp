// The PDF's text layer and file read back with poppler's own tools: the stored text of every
// object, pages that look as Qt paints them, subset names, title, producer and language.
#include "data/report/layout.h"
#include "data/report/paint.h"
#include "data/report/reportdata.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/tempstore.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// What a poppler tool prints, or why it did not run (so that a comparison shows it).
QByteArray tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "<" + program.toUtf8() + " failed: " + p.readAllStandardError() + ">";
    return p.readAllStandardOutput();
}

// pdftotext's text of a rectangle (points from the page's top-left corner) of one page, less the
// embedding marks poppler puts around every run and the direction marks of the text layer;
// whitespace runs as one space (poppler rebuilds spacing from positions).
QString readBack(const QString& pdf, int page, const QRectF& pt, bool layout)
{
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                        QString::number(page),  QStringLiteral("-l"),    QString::number(page)};
    if (layout)
        args << QStringLiteral("-layout");
    if (!pt.isNull())
        args << QStringLiteral("-r") << QStringLiteral("72") << QStringLiteral("-x")
             << QString::number(qFloor(pt.left())) << QStringLiteral("-y")
             << QString::number(qFloor(pt.top())) << QStringLiteral("-W")
             << QString::number(qCeil(pt.width())) << QStringLiteral("-H")
             << QString::number(qCeil(pt.height()));
    args << pdf << QStringLiteral("-");
    QString text = QString::fromUtf8(tool(QStringLiteral("pdftotext"), args));
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    return text.remove(marks).simplified();
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

Document classReport(int classCode, int grade)
{
    const DataSet data = openDataSet(QStringLiteral("Dataset"),
                                     reportStatement(QString::number(classCode), QString::number(grade), 1));
    const DataSet staff = openDataSet(QStringLiteral("Dataset1"), staffStatement());
    return layoutReport(makeTemplate(templateForGrade(grade)), data, staff);
}

// Sentences that meet every place where reading order breaks: digits before a colon and at a
// line's end, Persian digits, joiners, a Latin word in brackets, a dash between words.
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

// A one-page document with one text object across the page.
Document onePage(const QString& text, bool rtl)
{
    const Template form = makeTemplate(Report);
    ReportObject o;
    o.name = QStringLiteral("Probe");
    o.rect = QRectF(20, 20, 700, 40);
    o.fontPx = 13;
    o.rtl = rtl;
    o.hAlign = rtl ? HAlign::Right : HAlign::Left;
    o.text = text;
    Document doc;
    doc.pageSize = form.pageSizePx();
    doc.pages.append(Page());
    doc.pages.first().objects.append(placeForDesign(o, QPointF(0, 0)));
    return doc;
}

QImage render(const QString& pdf, const QString& prefix)
{
    tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-gray"), QStringLiteral("-png"),
          QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
          QStringLiteral("1"), pdf, prefix});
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
    void linesReadInLogicalOrder_data();
    void linesReadInLogicalOrder();
    void pagesLookAsQtPaintsThem();
    void fontsInfoAndLanguage();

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
    for (const auto& [classCode, grade] :
         {std::pair{fixture::ClassA, fixture::GradeA}, std::pair{fixture::ClassB, fixture::GradeB}}) {
        const Document doc = classReport(classCode, grade);
        const QString pdf =
            writeFile(m_dir.filePath(QStringLiteral("class%1.pdf").arg(classCode)), pdfBytes(doc));
        QVERIFY(!pdf.isEmpty());
        const double pt = 595.0 / doc.pageSize.width();
        for (int p = 0; p < doc.pages.size(); ++p)
            for (const PlacedObject& o : doc.pages[p].objects) {
                if (o.style.kind != ObjectKind::Text || o.text.trimmed().isEmpty())
                    continue;
                ++objects;
                // Exactly the stored text after NFC; only spacing is poppler's own.
                const QString stored = o.text.normalized(QString::NormalizationForm_C).simplified();
                const QRectF box(o.rect.left() * pt + 1, o.rect.top() * pt + 1, o.rect.width() * pt - 2,
                                 o.rect.height() * pt - 2);
                for (bool layout : {false, true}) {
                    const QString read = readBack(pdf, p + 1, box, layout);
                    if (read != stored)
                        wrong << QStringLiteral("%1 page %2 %3%4: «%5» read as «%6»")
                                     .arg(classCode)
                                     .arg(p + 1)
                                     .arg(o.style.name, layout ? QStringLiteral(" (layout)") : QString(),
                                          stored, read);
                }
            }
    }
    QVERIFY(objects > 100);
    QCOMPARE(wrong, QStringList());
}

void TestPdfText::linesReadInLogicalOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("digit and colon at the end") << u8("هدف شماره 1:") << true;
    QTest::newRow("dash between words") << u8("کیفی - توصیفی") << true;
    QTest::newRow("joiner") << u8("هدیه‌های آسمان") << true;
    QTest::newRow("persian digits and dash") << u8("سال تحصیلی ۱۳۹۶-۱۳۹۷") << true;
    QTest::newRow("begins with a number") << u8("12 درس و ۳ هدف") << true;
    QTest::newRow("decimal and full stop") << u8("نمره 18.5 از 20.") << true;
    QTest::newRow("latin word in brackets") << u8("کتاب (Math) را خواند") << true;
    QTest::newRow("begins latin, with dash") << u8("Kestrova - گزارش پیشرفت") << true;
    QTest::newRow("left-to-right object") << u8("نظر ولی دانش آموز و امضاء:") << false;
    QTest::newRow("latin page, persian inside") << u8("Report of class 41: گزارش کلاس, 12 pupils") << false;
    QTest::newRow("latin start, persian end") << u8("Teacher: مریم کاظمی!") << false;
}

void TestPdfText::linesReadInLogicalOrder()
{
    QFETCH(QString, text);
    QFETCH(bool, rtl);
    const QString pdf = writeFile(m_dir.filePath(QStringLiteral("line.pdf")), pdfBytes(onePage(text, rtl)));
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
    const QImage was = render(before, m_dir.filePath(QStringLiteral("before")));
    const QImage is = render(after, m_dir.filePath(QStringLiteral("after")));
    QVERIFY(!is.isNull());
    QVERIFY2(differing(was, is) < 0.0005, qPrintable(QString::number(differing(was, is))));

    // A rendering the program made and that was looked at, so that drift in the painting shows too.
    const QString reference =
        QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/fixtures/report_page.png");
    if (qEnvironmentVariableIsSet("KESTROVA_UPDATE_REFERENCE"))
        QVERIFY(was.save(reference));
    const QImage stored = QImage(reference).convertToFormat(QImage::Format_Grayscale8);
    QVERIFY2(!stored.isNull(), qPrintable(reference));
    QVERIFY2(differing(stored, is) < 0.0005, qPrintable(QString::number(differing(stored, is))));
}

void TestPdfText::fontsInfoAndLanguage()
{
    const Document doc = classReport(fixture::ClassA, fixture::GradeA);
    const QByteArray bytes = pdfBytes(doc);
    const QString pdf = writeFile(m_dir.filePath(QStringLiteral("class.pdf")), bytes);

    const QStringList fonts =
        QString::fromUtf8(tool(QStringLiteral("pdffonts"), {pdf})).split(QLatin1Char('\n'));
    int embedded = 0;
    for (const QString& line : fonts)
        if (line.contains(QLatin1String("TrueType"))) {
            ++embedded;
            QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+\\s.*\\byes\\s+yes\\s+yes\\b"))
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
        }
    QVERIFY2(embedded >= 2, qPrintable(fonts.join(QLatin1Char('\n')))); // regular and bold

    const QString info = QString::fromUtf8(tool(QStringLiteral("pdfinfo"), {pdf}));
    QVERIFY2(info.contains(QRegularExpression(u8("Title:\\s+کارنامه کلاس 1001 سوم الف - نوبت اول\\n"))),
             qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Kestrova"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));

    const QRegularExpressionMatch root =
        QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(QString::fromLatin1(bytes.right(300)));
    QVERIFY(root.hasMatch());
    QVERIFY2(lastObject(bytes, root.captured(1).toInt()).contains("/Lang (fa-IR)"),
             lastObject(bytes, root.captured(1).toInt()).constData());
}

QTEST_MAIN(TestPdfText)
#include "test_pdftext.moc"
