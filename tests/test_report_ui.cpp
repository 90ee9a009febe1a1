// The report run as the class dialog uses it: preview, PDF export, designer.
#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/sqltext.h"
#include "support/basics.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/pdfread.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/report/designer.h"
#include "ui/report/preview.h"
#include "ui/report/reportrun.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// The runner takes class and grade ids as text, so the numeric fixture ids are converted once
// here. NameA relies on the fixture listing class A first; class B is read from position 1 further
// down.
const QString ClassA = QString::number(fixture::ClassA);
const QString GradeA = QString::number(fixture::GradeA);
const QString NameA = QString::fromUtf8(fixture::classes().first().name);

// Finds an object by name: the result is its position inside its band, and the band's own index
// goes out through the pointer. The first match in band order wins. When nothing matches the
// result is -1 and *band keeps its old value, so callers set it to -1 beforehand.
int indexOf(const Template& form, const QString& name, int* band)
{
    for (int b = 0; b < form.bands.size(); ++b)
        for (int o = 0; o < form.bands[b].objects.size(); ++o)
            if (form.bands[b].objects[o].name == name) {
                *band = b;
                return o;
            }
    return -1;
}

// The number a label shows in Persian digits, such as the zoom «٪۱۰۰».
int percent(const QString& shown)
{
    QString latin;
    // Only U+06F0 to U+06F9 are kept, each moved to the ASCII digit at the same offset, so the
    // percent sign falls away: «٪۱۰۰» gives "100" and then 100. Text without such digits leaves an
    // empty string, which converts to 0.
    for (const QChar c : shown)
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            latin += QChar(u'0' + (c.unicode() - 0x06F0));
    return latin.toInt();
}

} // namespace

// Qt Test calls init before each test slot and cleanup after it, so no test sees rows or widgets
// left by another. The tests share a pattern: they register what to do with each expected dialog,
// call run, which blocks while the dialogs are open, and check the captured values once it has
// returned.
class TestReportUi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previewNavigatesAndExportsPdf();
    void printingPaintsEveryPage();
    void designerEditsApplyToLaterPreviews();
    void designerPreviewsOverItself();
    void nothingToRun();
    void emptySentencesLeaveTheirLines();
    void designerShowsCodeAndUnits();

private:
    TempStore* m_store = nullptr;
    // Passed to each runner as the owner of its dialogs.
    QWidget* m_owner = nullptr;
};

void TestReportUi::init()
{
    m_store = new TempStore;
    m_store->openWithFixture();
    m_owner = new QWidget;
}

void TestReportUi::cleanup()
{
    // Taken down in the reverse order of init, so the store outlives the owner widget.
    delete m_owner;
    delete m_store;
}

void TestReportUi::previewNavigatesAndExportsPdf()
{
    Recorder rec;
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("class"));
    // Two answers for three exports. The first has no extension, the second cannot be written, and
    // the third export finds no name left, which stands for a cancelled file dialog.
    rec.fileNames << chosen << QStringLiteral("/no/such/folder/class.pdf");
    ReportRunner runner(m_owner);

    // The starting values are the opposite of what is expected, so a handler that never ran cannot
    // pass the checks below.
    int pages = -1, afterNext = -1, afterLast = -1, zoomBefore = -1, zoomAfter = -1;
    bool nextAtEnd = true, printable = false, printDialogShown = false;
    QString countText;
    ModalDriver driver;
    // Runs while the preview is open inside run. It has to end with reject, or run would not
    // return.
    driver.when(QStringLiteral("ReportPreview"), [&](QWidget* w) {
        auto* p = qobject_cast<ReportPreview*>(w);
        pages = p->pageCount();
        countText = p->pageCountLabel->text();
        p->nextAction->trigger();
        afterNext = p->currentPage();
        p->lastAction->trigger();
        afterLast = p->currentPage();
        nextAtEnd = p->nextAction->isEnabled();
        printable = p->printAction->isEnabled();
        zoomBefore = percent(p->zoomLabel->text());
        p->zoomInAction->trigger();
        zoomAfter = percent(p->zoomLabel->text());
        p->pdfAction->trigger();   // written to the chosen file, ".pdf" added
        p->pdfAction->trigger();   // a folder that does not exist
        p->pdfAction->trigger();   // cancelled: nothing happens
        p->printAction->trigger(); // the system's print dialog, cancelled below
        p->reject();
    });
    // The print dialog opens from within the preview's handler, during the print trigger. This
    // handler therefore runs nested in the other one, and closing the dialog lets the preview's
    // handler go on to its own reject.
    driver.when(QStringLiteral("QPrintDialog"), [&](QWidget* w) {
        printDialogShown = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    runner.run(ClassA, GradeA, NameA, 2, false);
    // On failure the message lists the dialogs that were still being waited for.
    QVERIFY2(driver.finished(), qPrintable(driver.pending().join(QLatin1Char(','))));
    QCOMPARE(pages, 3);
    QVERIFY(printDialogShown);
    QVERIFY(countText.contains(QChar(0x06F3))); // three, in Persian digits
    QCOMPARE(afterNext, 2);
    QCOMPARE(afterLast, 3);
    QVERIFY(!nextAtEnd);
    QVERIFY(printable);
    QCOMPARE(zoomBefore, 100);
    QVERIFY(zoomAfter > zoomBefore);
    QVERIFY(QFileInfo(chosen + QStringLiteral(".pdf")).size() > 0);
    // Only the missing folder may be reported: neither the good export nor the cancelled one
    // counts as an error.
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY(rec.errors.first().contains(QStringLiteral("/no/such/folder/class.pdf")));
    // The suggested name carries the class and the term; the 2 passed to run shows up as «نوبت
    // دوم». Only the end is compared, since a folder may stand before it.
    QVERIFY(rec.lastSuggested.endsWith(u8("کارنامه کلاس 1001 سوم الف - نوبت دوم.pdf")));
}

// The print module, loaded at the first print, paints every page on the printer the dialog set up
// (here a PDF file in the dialog's place of a printer).
void TestReportUi::printingPaintsEveryPage()
{
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ReportRunner runner(m_owner);
    ModalDriver driver;
    driver.when(QStringLiteral("ReportPreview"), [](QWidget* w) {
        auto* p = qobject_cast<ReportPreview*>(w);
        p->printAction->trigger();
        p->reject();
    });
    driver.when(QStringLiteral("QPrintDialog"), [&](QWidget* w) {
        auto* d = qobject_cast<QPrintDialog*>(w);
        // Format and file must be set before the dialog is accepted, because painting starts on
        // this printer once the dialog has closed.
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(printed);
        d->done(QDialog::Accepted);
    });
    runner.run(ClassA, GradeA, NameA, 2, false);
    QVERIFY2(driver.finished(), qPrintable(driver.pending().join(QLatin1Char(','))));
    // Counted in the written file itself; three is also what the preview shows for the same class
    // and term.
    QCOMPARE(pdfread::info(printed, QStringLiteral("Pages")), QStringLiteral("3"));
}

void TestReportUi::designerEditsApplyToLaterPreviews()
{
    Recorder rec;
    ReportRunner runner(m_owner);
    int band = -1;
    const int object = indexOf(runner.form(Report2), QStringLiteral("Memo16"), &band);
    // Copied before the designer opens, as the baseline that the edited rectangle is measured
    // against.
    const QRectF before = runner.form(Report2).object(QStringLiteral("Memo16"))->rect;

    int previews = 0;
    ModalDriver driver;
    driver.when(QStringLiteral("ReportDesigner"), [&](QWidget* w) {
        auto* d = qobject_cast<ReportDesigner*>(w);
        d->objectList->setCurrentIndex(d->objectList->findText(QStringLiteral("Memo16")));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to select the object.
        emit d->objectList->activated(d->objectList->currentIndex());
        d->fontSizeEdit->setValue(20);
        // Dragged 10 pixels to the left by mouse.
        const QPointF centre = d->canvas->bandOrigin(band) + before.center();
        QTest::mousePress(d->canvas, Qt::LeftButton, {}, centre.toPoint());
        QTest::mouseMove(d->canvas, (centre - QPointF(10, 0)).toPoint());
        QTest::mouseRelease(d->canvas, Qt::LeftButton, {}, (centre - QPointF(10, 0)).toPoint());
        // And one pixel down from the keyboard.
        QTest::keyClick(d->canvas, Qt::Key_Down);
        // Made 6 pixels wider and 4 taller by its resize handle.
        const QRectF now = d->canvas->selection()->rect.translated(d->canvas->bandOrigin(band));
        // Two pixels inside the bottom right corner, so that the press lands on the handle and not
        // beyond the object.
        const QPoint handle = (now.bottomRight() - QPointF(2, 2)).toPoint();
        QTest::mousePress(d->canvas, Qt::LeftButton, {}, handle);
        QTest::mouseMove(d->canvas, handle + QPoint(6, 4));
        QTest::mouseRelease(d->canvas, Qt::LeftButton, {}, handle + QPoint(6, 4));
        d->closeButton->click();
    });
    // The last argument picks the dialog: true opens the designer, false the preview.
    runner.run(ClassA, GradeA, NameA, 1, true);
    QVERIFY2(driver.finished(), qPrintable(driver.pending().join(QLatin1Char(','))));
    QCOMPARE(driver.pending().size(), 0);

    const ReportObject* edited = runner.form(Report2).object(QStringLiteral("Memo16"));
    QCOMPARE(edited->fontPx, 20);
    // The resize moves only the bottom right corner, so left and top show just the drag (-10) and
    // the key press (+1), while width and height show just the handle's +6 and +4.
    QCOMPARE(edited->rect.left(), before.left() - 10);
    QCOMPARE(edited->rect.top(), before.top() + 1);
    QCOMPARE(edited->rect.width(), before.width() + 6);
    QCOMPARE(edited->rect.height(), before.height() + 4);
    QCOMPARE(object >= 0, true);
    // Another form is untouched.
    QCOMPARE(runner.form(Report1).object(QStringLiteral("Memo16"))->fontPx, 8);

    int fontOnPage = 0;
    double leftOnPage = 0;
    driver.when(QStringLiteral("ReportPreview"), [&](QWidget* w) {
        auto* p = qobject_cast<ReportPreview*>(w);
        ++previews;
        const PlacedObject* o = p->document().pages.first().find(QStringLiteral("Memo16"));
        fontOnPage = o->style.fontPx;
        leftOnPage = o->rect.left();
        p->reject();
    });
    // The same runner must be used again, since it holds the edited form.
    runner.run(ClassA, GradeA, NameA, 1, false);
    QVERIFY(driver.finished());
    QCOMPARE(previews, 1);
    QCOMPARE(fontOnPage, 20);
    // On the page the object stands 5 mm further right than in the form, hence 5 * PxPerMm on top
    // of the dragged position.
    QCOMPARE(leftOnPage, before.left() - 10 + 5 * PxPerMm);
    QVERIFY(rec.errors.isEmpty());
}

void TestReportUi::designerPreviewsOverItself()
{
    Recorder rec;
    ReportRunner runner(m_owner);
    int pages = -1;
    QWidget* previewParent = nullptr;
    QWidget* designer = nullptr;
    ModalDriver driver;
    driver.when(QStringLiteral("ReportDesigner"), [&](QWidget* w) {
        designer = w;
        qobject_cast<ReportDesigner*>(w)->previewButton->click();
    });
    driver.when(QStringLiteral("ReportPreview"), [&](QWidget* w) {
        pages = qobject_cast<ReportPreview*>(w)->pageCount();
        previewParent = w->parentWidget();
        qobject_cast<QDialog*>(w)->reject();
    });
    // A second entry for the same designer: the first opens the preview over it, and this one
    // closes it after the preview has gone.
    driver.when(QStringLiteral("ReportDesigner"), [&](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
    runner.run(QString::number(fixture::ClassB), QString::number(fixture::GradeB),
               QString::fromUtf8(fixture::classes().at(1).name), 3, true);
    QVERIFY2(driver.finished(), qPrintable(driver.pending().join(QLatin1Char(','))));
    QCOMPARE(pages, 2);
    QCOMPARE(previewParent, designer);
    QVERIFY(rec.errors.isEmpty());
}

void TestReportUi::nothingToRun()
{
    Recorder rec;
    ReportRunner runner(m_owner);
    bool opened = false;
    // No dialog is expected, so there is nothing to register with a ModalDriver. Instead the timer
    // closes any modal window that does appear, which turns a run that would block for good into a
    // failed check.
    QTimer closer;
    closer.setInterval(50);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    closer.start();
    runner.run(QString(), QString(), QString(), 1, false);     // an empty class list
    runner.run(ClassA, QStringLiteral("64"), NameA, 1, false); // a grade code no form is for
    runner.run(ClassA, QStringLiteral("12"), NameA, 1, true);
    // Leaves time for about two more ticks of the 50 ms timer, to catch a dialog that opens only
    // after run has returned.
    QTest::qWait(120);
    QVERIFY(!opened);
    QVERIFY(rec.errors.isEmpty());
}

// An empty sentence leaves its line on the printed page: the first sentence of a course, exported
// from the preview, stands at the same height whether the other three are empty or set.
void TestReportUi::emptySentencesLeaveTheirLines()
{
    Recorder rec;
    QTemporaryDir dir;
    ReportRunner runner(m_owner);
    // Stores the four sentences, exports the first page's report through the preview and returns
    // the height of the marker word. The update must come before run so that the report reads the
    // new sentences. Each call needs its own name, which keeps the two PDF files apart.
    const auto topOfFirst = [&](const QStringList& sentences, const QString& name) {
        // All four values go into one arg call, which replaces the markers in a single pass; a
        // sentence holding "%2" would not be filled in again.
        store::exec(
            QStringLiteral("update TosifiScore set Tosifi1 = %1, Tosifi2 = %2, Tosifi3 = %3, Tosifi4 = %4 "
                           "where CourseCode = 302 and exammodel = 1")
                .arg(sql::quote(sentences[0]), sql::quote(sentences[1]), sql::quote(sentences[2]),
                     sql::quote(sentences[3])));
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        rec.fileNames << file;
        ModalDriver driver;
        driver.when(QStringLiteral("ReportPreview"), [](QWidget* w) {
            auto* p = qobject_cast<ReportPreview*>(w);
            p->pdfAction->trigger();
            p->reject();
        });
        runner.run(ClassA, GradeA, NameA, 1, false);
        return driver.finished() ? pdfread::wordTop(file, 1, QStringLiteral("5081")) : -1;
    };
    // The number 5081 is the word looked up in the PDF, so it has to stay in this sentence and out
    // of the other three.
    const QString first = u8("در حل مسئله 5081 دقت دارد");
    const double alone = topOfFirst({first, QString(), QString(), QString()}, QStringLiteral("alone"));
    const double among =
        topOfFirst({first, u8("جمع را می داند"), u8("به پرسش ها پاسخ می دهد"), u8("تمرین ها را انجام داد")},
                   QStringLiteral("among"));
    // Both heights are checked first, because two failed exports would each give -1 and their
    // difference of 0 would pass the comparison.
    QVERIFY(alone > 0);
    QVERIFY(among > 0);
    QVERIFY2(qAbs(alone - among) < 0.2, qPrintable(QStringLiteral("%1 against %2").arg(alone).arg(among)));
    QVERIFY(rec.errors.isEmpty());
}

// The designer shows field expressions as code: each reference left to right, a field's name never
// broken across lines (the rotated course name included), and the units of place and size named.
void TestReportUi::designerShowsCodeAndUnits()
{
    Template form = makeTemplate(Report2);
    ReportDesigner designer(form, nullptr);
    for (QDoubleSpinBox* box : {designer.leftEdit, designer.topEdit, designer.widthEdit, designer.heightEdit})
        QCOMPARE(box->suffix(), QStringLiteral(" px"));
    QCOMPARE(designer.fontSizeEdit->suffix(), QStringLiteral(" px"));

    static const QRegularExpression field(QStringLiteral("\"(\\w+)\""));
    // Counts the names checked, so that the loop cannot pass by finding nothing to check.
    int references = 0;
    for (int b = 0; b < form.bands.size(); ++b)
        for (const ReportObject& o : form.bands[b].objects) {
            if (o.kind != ObjectKind::Text || !o.text.contains(QLatin1Char('[')))
                continue;
            const PlacedObject shown = placeForDesign(o, designer.canvas->bandOrigin(b));
            QVERIFY(shown.block);
            QStringList lines;
            for (const LineBox& line : shown.block->lines)
                lines << shown.block->text.mid(line.start, line.length);
            // Joined without a separator, so a name split over two lines still reads whole here.
            const QString all = lines.join(QString());
            for (const QRegularExpressionMatch& m : field.globalMatch(o.text)) {
                ++references;
                const QString name = m.captured(1);
                const auto whole = [&](const QString& line) { return line.contains(name); };
                // A name passes if one line holds it whole, or if not even its first two letters
                // were laid out. "CourseName" split into "Cour" and "seName" fails: no line
                // contains it, yet the joined text contains "Co".
                QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), whole) ||
                             !all.contains(name.left(2)), // cut off below the box, not broken
                         qPrintable(o.name + QStringLiteral(": ") + lines.join(QStringLiteral(" | "))));
            }
            // Left to right: in every line, a reference's opening bracket stands left of its closing one.
            for (int i = 0; i < shown.block->lines.size(); ++i) {
                const LineBox& box = shown.block->lines[i];
                const QTextLine line = shown.block->layout.lineAt(i);
                const QString text = shown.block->text.mid(box.start, box.length);
                const qsizetype open = text.indexOf(QLatin1Char('['));
                const qsizetype close = text.indexOf(QLatin1Char(']'), open);
                // A reference that wraps has its brackets on different lines, and such a line has
                // no pair to compare.
                if (open < 0 || close < 0)
                    continue;
                // cursorToX counts from the start of the whole block, so box.start is added. With
                // start 10, "[" at 0 and "]" at 5, it compares position 11, just after the opening
                // bracket, with 15, just before the closing one. Laid out right to left, the first
                // would lie further right.
                QVERIFY2(line.cursorToX(int(box.start + open + 1)) < line.cursorToX(int(box.start + close)),
                         qPrintable(o.name + QStringLiteral(": ") + text));
            }
        }
    QVERIFY(references > 20);
    int band = -1;
    const int at = indexOf(form, QStringLiteral("Memo15"), &band);
    const PlacedObject rotated =
        placeForDesign(form.bands[band].objects[at], designer.canvas->bandOrigin(band));
    QStringList parts;
    // The laid out text carries direction isolates and zero width spaces (U+200B) that are not
    // visible. They are removed so that only the readable characters are compared.
    for (const LineBox& line : rotated.block->lines)
        parts << persian::withoutIsolates(rotated.block->text.mid(line.start, line.length))
                     .remove(QChar(0x200B));
    // The one break falls after the dot, leaving the quoted field name whole on the second line.
    QCOMPARE(parts, (QStringList{QStringLiteral("[Dataset."), QStringLiteral("\"CourseName\"]")}));
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestReportUi)
#include "test_report_ui.moc"
