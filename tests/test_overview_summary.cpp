// What the class overview and the school view sum up: the printed one-page summary read back from
// its PDF, the school view's counts and chart, and the chart naming every course.
#include "data/common/wholefile.h"
#include "data/entry/completion.h"
#include "data/overview/summary.h"
#include "support/overview_helpers.h"
#include "support/pdfread.h"
#include "ui/overview/levelchart.h"
#include "ui/overview/matrixmodel.h"
#include "ui/overview/schooloverview.h"
#include "ui/report/preview.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHorizontalStackedBarSeries>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>

// Each test sets up its own data: the first follows one summary page from preview to file, the
// second steps through the school window, and the third lays out charts without any of the
// program's windows.
class TestOverviewSummary : public QObject {
    Q_OBJECT
private slots:
    void summaryIsOnePageThroughThePreview();
    void schoolViewCountsEveryClass();
    void chartNamesEveryCourseInTheHeightItAsks();
};

void TestOverviewSummary::summaryIsOnePageThroughThePreview()
{
    Windows w;
    // Levels 3, 4 and 1 in three different rows and columns; the other cells stay blank. The
    // colour check further down therefore meets blank cells as well as ticked ones.
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Val3 = 1, Tosifi1 = 'خوب'"));
    setRow(fixture::ClassA, 9002, 302, 1, QStringLiteral("Val4 = 1"));
    setRow(fixture::ClassA, 9003, 303, 1, QStringLiteral("Val1 = 1"));
    const QString pdf = QDir(w.store.dir()).filePath(QStringLiteral("summary.pdf"));
    const QString printed = QDir(w.store.dir()).filePath(QStringLiteral("printed.pdf"));
    // The document and the cell list are copied out of the preview, because the PDF is examined
    // after the preview and the overview have closed.
    report::Document doc;
    QList<std::tuple<int, int, int>> cells; // pupil, course, level
    QVERIFY(withOverview(0, true, [&](ClassOverviewDialog* o) {
        ModalDriver d;
        d.when(QStringLiteral("ReportPreview"), [&](QWidget* pw) {
            auto* p = static_cast<ReportPreview*>(pw);
            QCOMPARE(p->pageCount(), 1);
            doc = p->document();
            const report::Page& page = p->document().pages.first();
            // Every cell is on the page with its level's label.
            const overview::ClassMatrix& m = o->model->matrix();
            for (int r = 0; r < m.pupils.size(); ++r)
                for (int c = 0; c < m.courses.size(); ++c) {
                    // Cells are found by a name built from row and column, so the page is compared
                    // with the matrix position by position. A missing cell fails here instead of
                    // being passed over.
                    const report::PlacedObject* cell = page.find(overview::cellName(r, c));
                    QVERIFY(cell);
                    QCOMPARE(cell->text, overview::levelLabel(m.at(r, c).level));
                    cells.append({r, c, m.at(r, c).level});
                    QVERIFY(QRectF(QPointF(0, 0), p->document().pageSize).contains(cell->rect));
                }
            QVERIFY(page.find(QStringLiteral("chart")));
            // Row 2 is the last of the three pupils, so the chart must begin at or below the end
            // of the pupils' rows and not cover them.
            QVERIFY(page.find(QStringLiteral("chart"))->rect.top() >=
                    page.find(overview::cellName(2, 0))->rect.bottom());
            // The file choice is supplied before the export starts, since the export asks for the
            // name while it runs.
            w.recorder.fileNames = {pdf};
            p->exportPdf();
            // The print dialog's file choice, with a range of pages, writes the same PDF.
            d.when(QStringLiteral("QPrintDialog"), [&](QWidget* dw) {
                // This handler is added from inside the preview's own handler, because the print
                // dialog opens on top of the preview. The printer is set up before `done`, so that
                // the accepted dialog already carries the file name and the range.
                auto* pd = qobject_cast<QPrintDialog*>(dw);
                pd->printer()->setOutputFormat(QPrinter::PdfFormat);
                pd->printer()->setOutputFileName(printed);
                pd->printer()->setPrintRange(QPrinter::PageRange);
                pd->printer()->setFromTo(1, 1);
                pd->done(QDialog::Accepted);
            });
            p->printAction->trigger();
            // Closes the preview, so that the click on the print button can return and the checks
            // after it can run.
            p->reject();
        });
        o->printbtn->click();
        QVERIFY(d.finished());
        QVERIFY(w.recorder.lastSuggested.endsWith(QStringLiteral(".pdf")));
    }));
    QCOMPARE(w.recorder.errors, QStringList());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5) == "%PDF-");
    f.close();
    // Named like a report: the class and the turn as the document's title.
    QCOMPARE(pdfread::info(pdf, QStringLiteral("Title")),
             u8("خلاصه وضعیت کلاس سوم الف (۱۰۰۱) - پایه سوم - نوبت اول"));
    // Both ways of writing the file must agree: the same title, and text that reads back as the
    // document has it. The first pass compares the exported file's title with itself; the second
    // is the one that tells the two apart.
    for (const QString& file : {pdf, printed}) {
        QCOMPARE(pdfread::info(file, QStringLiteral("Title")), pdfread::info(pdf, QStringLiteral("Title")));
        QCOMPARE(pdfread::misreadByAnyReader(doc, file), QStringList());
    }

    // The file as printed: each cell's colour under the cell, and the chart drawn in its place.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils, installed by scripts/install-deps.sh)");
    // The page is rendered at one pixel per page unit, so the rectangles of the document can be
    // used as pixel positions without conversion.
    const QSize pixels = doc.pageSize.toSize();
    // A name without extension: with `-singlefile`, pdftoppm adds .png and no page number, which
    // gives the file name read back below.
    const QString png = QDir(w.store.dir()).filePath(QStringLiteral("summary"));
    QCOMPARE(QProcess::execute(pdftoppm,
                               {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                QStringLiteral("-scale-to-x"), QString::number(pixels.width()),
                                QStringLiteral("-scale-to-y"), QString::number(pixels.height()), pdf, png}),
             0);
    const QImage image(png + QStringLiteral(".png"));
    QCOMPARE(image.size(), pixels);
    // Allows a difference of up to 11 in each colour channel, so small deviations from rendering
    // pass: 200 against 211 is near, 200 against 212 is not.
    const auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 &&
               qAbs(a.blue() - b.blue()) < 12;
    };
    const report::Page& page = doc.pages.first();
    for (const auto& [r, c, level] : cells) {
        const QRectF box = page.find(overview::cellName(r, c))->rect;
        // Takes the pixel 3 to the right of the bottom left corner and 2 above it, as y grows
        // downwards. That is inside the box but at its edge, where the fill is more likely to be
        // met than the label's ink.
        const QColor seen = image.pixelColor((box.bottomLeft() + QPointF(3, -2)).toPoint());
        QVERIFY2(near(seen, overview::levelColour(level)),
                 qPrintable(QStringLiteral("cell %1:%2 shows %3").arg(r).arg(c).arg(seen.name())));
    }
    const QRect chart = page.find(QStringLiteral("chart"))->rect.toRect();
    // Every second pixel in both directions is looked at, about a quarter of the area, and more
    // than a twentieth of those must not be white. For a chart of 700 by 300 that is 52500 samples
    // and more than 2625 with ink.
    int inked = 0;
    for (int y = chart.top(); y < chart.bottom(); y += 2)
        for (int x = chart.left(); x < chart.right(); x += 2)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY2(inked > chart.width() * chart.height() / 4 / 20, qPrintable(QString::number(inked)));
    // No temporary file may remain beside the finished ones after the export and the printing.
    for (const QString& name : QDir(w.store.dir()).entryList(QDir::Files))
        QVERIFY2(!wholefile::isTemporaryName(name), qPrintable(name));
}

void TestOverviewSummary::schoolViewCountsEveryClass()
{
    Windows w;
    // Two pupils share level 3 in course 301, so one bar has a value of 2 and a chart that merely
    // marked the presence of a level would be caught.
    setRow(fixture::ClassA, 9001, 301, 1, QStringLiteral("Val3 = 1"));
    setRow(fixture::ClassA, 9002, 301, 1, QStringLiteral("Val3 = 1"));
    setRow(fixture::ClassA, 9003, 302, 1, QStringLiteral("Val1 = 1"));
    setRow(fixture::ClassB, 9004, 601, 1, QStringLiteral("Val4 = 1"));
    ModalDriver d;
    // Three steps in a fixed order: the class window opens the school view, the school view is
    // checked and closed, and the class window, in front again, is closed by the last handler.
    d.when(QStringLiteral("Tkelasfrm"),
           [](QWidget* wk) {
               auto* k = static_cast<Tkelasfrm*>(wk);
               QVERIFY(k->schoolbtn->isVisible());
               k->schoolbtn->click();
           })
        .when(
            QStringLiteral("SchoolOverviewDialog"),
            [](QWidget* ws) {
                auto* s = static_cast<SchoolOverviewDialog*>(ws);
                QCOMPARE(s->classtable->rowCount(), 2);
                // Class A: 3 pupils × 4 courses, 3 with a level; class B: 2 × 3, 1.
                QCOMPARE(s->classtable->item(0, 1)->text(),
                         completion::persianDigits(QStringLiteral("1001")));
                // Column 3 holds the number of pupil and course pairs and column 4 how many of
                // them have a level. The texts are in Persian digits, so the expected numbers are
                // converted before comparing.
                QCOMPARE(s->classtable->item(0, 3)->text(), completion::persianDigits(QStringLiteral("12")));
                QCOMPARE(s->classtable->item(0, 4)->text(), completion::persianDigits(QStringLiteral("3")));
                QCOMPARE(s->classtable->item(1, 3)->text(), completion::persianDigits(QStringLiteral("6")));
                QCOMPARE(s->classtable->item(1, 4)->text(), completion::persianDigits(QStringLiteral("1")));
                // The chart of the first grade: a bar per course in report order, sets per level.
                QCOMPARE(s->gradebox->currentData().toInt(), 4);
                auto* series =
                    qobject_cast<QHorizontalStackedBarSeries*>(s->chartView->chart()->series().value(0));
                QVERIFY(series);
                // `count()` is the number of bar sets, not of courses: one set for each of the
                // levels 1 to 4, at indexes 0 to 3. Index 2 is therefore level 3.
                QCOMPARE(series->count(), 4);
                QCOMPARE(series->barSets().at(2)->label(), u8("خوب"));
                // The first course in report order at the top, where the category axis ends.
                auto* axis =
                    qobject_cast<QBarCategoryAxis*>(s->chartView->chart()->axes(Qt::Vertical).value(0));
                QVERIFY(axis);
                // Listed in the reverse of report order, because a vertical category axis starts
                // at the bottom. The same index picks the course in each bar set, so index 3 is
                // the first course of the report.
                QCOMPARE(axis->categories(),
                         (QStringList{u8("هنر"), u8("علوم تجربی"), u8("بخوانیم"), u8("ریاضی")}));
                QCOMPARE(series->barSets().at(2)->at(2), 2.0); // course 301, second from the top
                QCOMPARE(series->barSets().at(0)->at(3), 1.0); // course 302 at the top: one "needs effort"
                s->gradebox->setCurrentIndex(s->gradebox->findData(32));
                // The series is fetched from the chart again after the grade changes; the earlier
                // pointer belongs to the previous grade's chart and may no longer be valid.
                series = qobject_cast<QHorizontalStackedBarSeries*>(s->chartView->chart()->series().value(0));
                // Three courses now, so the top one has index 2. Set 3 is level 4, the one level
                // entered for this class.
                QCOMPARE(series->barSets().at(3)->at(2), 1.0); // course 601 at the top of three
                s->closebtn->click();
            })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* wk) { static_cast<Tkelasfrm*>(wk)->RzBitBtn1->click(); });
    mainfrm->exportbtn->click();
    QVERIFY(d.finished());
    QCOMPARE(w.recorder.errors, QStringList());
}

void TestOverviewSummary::chartNamesEveryCourseInTheHeightItAsks()
{
    // The category axis silently leaves out names that would run into each other: laid out in the
    // height the chart asks for (the least the window and the summary page give it), every course
    // is named.
    const QStringList names = {
        u8("قرآن"),       u8("فارسی خوانداری"), u8("فارسی نوشتاری"),   u8("ریاضی"),
        u8("علوم تجربی"), u8("تربیت بدنی"),     u8("مطالعات اجتماعی"), u8("تفکر و پژوهش"),
        u8("هنر"),        u8("کار و فناوری"),   u8("آموزش سلامت"),     u8("هدیه های آسمان")};
    // One bar, a usual number and the whole list, since names are most easily dropped when many
    // share the axis.
    for (const int count : {1, 4, 12}) {
        QList<levelchart::Bar> bars;
        for (int i = 0; i < count; ++i) {
            levelchart::Bar b{names.at(i), {}};
            // The same five counts go into each bar; the check below looks at the names only.
            b.counts.counts = {1, 2, 3, 4, 30};
            bars << b;
        }
        // The height asked for depends on the number of bars alone, so it has to be enough at both
        // widths.
        for (const double width : {560.0, 718.0}) {
            QGraphicsScene scene;
            QChart* chart = levelchart::make(bars, QStringLiteral("chart"));
            // The scene takes ownership of the chart and deletes it when it goes out of scope at
            // the end of each pass.
            scene.addItem(chart);
            chart->setGeometry(QRectF(0, 0, width, levelchart::neededHeight(count)));
            // Forces the layout at once. There is no view and no event loop here to do it, and
            // without it the labels might not yet have been placed or hidden.
            chart->layout()->activate();
            QStringList shown;
            // Goes through the chart's nested items too, where the axis labels are text items.
            // Only visible ones with the exact name of a course count, which leaves out titles,
            // numbers and names cut short.
            for (QGraphicsItem* item : scene.items())
                if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
                    text && text->isVisible() && names.contains(text->toPlainText()))
                    shown << text->toPlainText();
            // The scene returns items in stacking order, not in the order of the axis, so both
            // lists are sorted before they are compared. A name missing or shown twice still makes
            // them differ.
            shown.sort();
            QStringList wanted = names.mid(0, count);
            wanted.sort();
            QVERIFY2(
                shown == wanted,
                qPrintable(
                    QStringLiteral("%1 bars, %2 wide: %3 named").arg(count).arg(width).arg(shown.size())));
        }
    }
}

QTEST_MAIN(TestOverviewSummary)
#include "test_overview_summary.moc"
