/*
 * Exercises the export that writes one PDF of report cards per class into a folder. The export is
 * reached through ReportRunner, through report::writeSchoolPdfs with a chosen number of workers,
 * and through the class dialog in print mode. The results are then read back from a temporary
 * folder by command line PDF tools and the pdfread helpers. A store has to be open and filled
 * before an export starts, since the classes, pupils and scores come from it.
 */
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/report/schoolpdf.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/pdfread.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/report/reportrun.h"
#include "ui/select/kelasunit.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>
#include <QtTest>
#include <numeric>
#include <tuple>

namespace {

// Gives -1 when no page line is found, which includes pdfinfo failing to start, so a broken run
// cannot pass for a page count.
int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The closing "-" sends the text to standard output instead of a file beside the PDF. Direction
// marks are removed so that a stored word is found as one unbroken run of letters.
QString toolOutput(const QString& program, const QString& file)
{
    QProcess p;
    p.start(program, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished();
    // Less poppler's embedding marks and the text layer's direction marks.
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    return QString::fromUtf8(p.readAllStandardOutput()).remove(marks);
}

// Sorted by name, so an expected list must be in name order too.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Unlike toolOutput this keeps the direction marks and asks for the page layout, so comparing two
// results also compares where the text stands.
QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every file of a folder: its name, page count and text.
QStringList folderContent(const QString& folder)
{
    QStringList out;
    for (const QString& name : filesIn(folder)) {
        const QString file = QDir(folder).filePath(name);
        out << name + QStringLiteral(" pages ") + QString::number(pdfPages(file)) + QLatin1Char('\n') +
                   pdfText(file);
    }
    return out;
}

} // namespace

class TestSchoolPdf : public QObject {
    Q_OBJECT
private slots:
    void everyClassGetsItsFile();
    void everyFileReadsBackAsStored();
    void stoppingKeepsWholeFilesOnly();
    void severalWorkersWriteWhatOneWrites();
    void namesCannotLeaveTheFolder();
    void fromTheClassDialogInPrintMode();
};

// Three runs into one folder: turn 2 with a class lacking scores, turn 1 with both classes, and
// turn 3 with no folder chosen.
void TestSchoolPdf::everyClassGetsItsFile()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    // Class B has nothing for the second turn: it is named, not written.
    store::exec(QStringLiteral("delete from TosifiScore where ClassCode = %1 and exammodel = 2")
                    .arg(fixture::ClassB));
    QTemporaryDir out;
    QWidget owner;
    ReportRunner runner(&owner);
    // The recorder answers the folder choice with this path. One is queued before each run that
    // should write; the last run has none, which stands for a cancelled choice.
    rec.fileNames << out.path();
    runner.writeSchool(2);
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(filesIn(out.path()),
             QStringList({QStringLiteral("پایه سوم - کلاس 1001 سوم الف - نوبت دوم.pdf")}));
    QCOMPARE(pdfPages(QDir(out.path()).filePath(filesIn(out.path()).first())), 3); // one page a pupil
    // The class without scores gives one message naming it, not an error.
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(rec.messages.first().contains(QStringLiteral("ششم ب")));

    rec.fileNames << out.path();
    runner.writeSchool(1);
    // One file from turn 2 and two from turn 1 make 3: the turn is part of the file name, so the
    // second run does not replace the first run's file.
    QCOMPARE(filesIn(out.path()).size(), 3);
    const QString six =
        QDir(out.path()).filePath(QStringLiteral("پایه ششم - کلاس 1002 ششم ب - نوبت اول.pdf"));
    QCOMPARE(pdfPages(six), 2);
    // The files carry the stored text: letters, not presentation forms; the joiner kept.
    const QString text = toolOutput(QStringLiteral("pdftotext"), six);
    // The last word holds a zero width non-joiner, U+200C, which is outside the ranges toolOutput
    // removes, so it has to come from the PDF itself.
    for (const char* stored : {"آرش", "یزدانی", "کیان", "چمران", "هدیه‌های آسمان"})
        QVERIFY2(text.contains(QString::fromUtf8(stored)), qPrintable(text));

    // Cancelling the folder choice writes nothing.
    runner.writeSchool(3);
    QCOMPARE(filesIn(out.path()).size(), 3);
}

void TestSchoolPdf::everyFileReadsBackAsStored()
{
    TempStore t;
    t.openWithFixture();
    pdfread::writeSentences();
    // Filled before the export starts and kept until it ends, because the callback hands out
    // references into this map.
    QMap<QString, report::Template> forms;
    for (const char* name : {"Report", "Report1", "Report2"})
        forms.insert(QLatin1String(name), report::makeTemplate(QLatin1String(name)));
    QTemporaryDir out;
    // Two workers: the text layer is written on threads other than the caller's.
    const report::SchoolResult r = report::writeSchoolPdfs(
        out.path(), 1, [&forms](const QString& name) -> const report::Template& { return forms[name]; }, {},
        2);
    QCOMPARE(r.written.size(), 2);
    QStringList wrong;
    int objects = 0;
    for (const auto& [classCode, grade, name] : {std::tuple{fixture::ClassA, fixture::GradeA, "سوم الف"},
                                                 std::tuple{fixture::ClassB, fixture::GradeB, "ششم ب"}}) {
        // Files are reported in class order: index 0 is class A and index 1 class B. The next
        // check confirms it by the class code in the path.
        const QString file = r.written.value(classCode == fixture::ClassA ? 0 : 1);
        QVERIFY2(file.contains(QString::number(classCode)), qPrintable(file));
        int compared = 0;
        const report::Document doc = pdfread::classReport(classCode, grade);
        // Misreadings are collected with their class code and compared once at the end, so a
        // failure shows the whole list, not just the first.
        for (const QString& line : pdfread::misreadObjects(doc, file, &compared))
            wrong << QString::number(classCode) + QLatin1Char(' ') + line;
        // The files written on the workers read as one reader reads them, for every reader.
        for (pdfread::Reader reader :
             {pdfread::Reader::MuPdf, pdfread::Reader::Pdfium, pdfread::Reader::PdfJs})
            for (const QString& line : pdfread::misreadObjects(reader, doc, file))
                wrong << QString::number(classCode) + QLatin1Char(' ') + line;
        objects += compared;
        QCOMPARE(pdfread::info(file, QStringLiteral("Title")),
                 QStringLiteral("کارنامه کلاس %1 %2 - نوبت اول").arg(classCode).arg(QString::fromUtf8(name)));
        QVERIFY(pdfread::info(file, QStringLiteral("Producer")).startsWith(QLatin1String("Kestrova")));
        QCOMPARE(pdfread::fontsWithoutSubsetNames(file), QString());
    }
    // An empty list of misreadings would also come from comparing nothing, so a minimum number of
    // compared objects is required.
    QVERIFY(objects > 100);
    QCOMPARE(wrong, QStringList());
}

void TestSchoolPdf::stoppingKeepsWholeFilesOnly()
{
    TempStore t;
    t.openWithFixture();
    QTemporaryDir out;
    const report::Template form = report::makeTemplate(QStringLiteral("Report2"));
    const report::Template six = report::makeTemplate(QStringLiteral("Report1"));
    // The progress callback returns whether to go on. With done < 1 it accepts 0 and refuses 1, so
    // exactly one class is written before the stop.
    const report::SchoolResult r = report::writeSchoolPdfs(
        out.path(), 1,
        [&](const QString& name) -> const report::Template& { return name == "Report1" ? six : form; },
        [](int done, int, const QString&) { return done < 1; });
    QVERIFY(r.aborted);
    QCOMPARE(r.written.size(), 1);
    // The folder holds just the file that was reported, so the stop leaves no partial file behind.
    QCOMPARE(filesIn(out.path()), QStringList({QFileInfo(r.written.first()).fileName()}));
    QVERIFY(r.text().contains(QStringLiteral("متوقف")));
}

// Exports the same data with one worker and with four, and expects the same files, order and
// skipped classes.
void TestSchoolPdf::severalWorkersWriteWhatOneWrites()
{
    // The sample school's twelve classes: more classes than workers, pupils ordered by the collation.
    TempStore t;
    QCOMPARE(t.open(), QString());
    const QString source = QDir(t.dir()).filePath(QStringLiteral("source.db"));
    sample::buildSource(source);
    {
        // The scope closes the source before the reports are made; from there on they read the
        // local store.
        extract::SampleSource s(source);
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    }
    QMap<QString, report::Template> forms;
    for (const char* name : {"Report", "Report1", "Report2"})
        forms.insert(QLatin1String(name), report::makeTemplate(QLatin1String(name)));
    // The return type is spelled out because a deduced one would return a copy of the template
    // instead of a reference into the map.
    const auto formFor = [&forms](const QString& name) -> const report::Template& { return forms[name]; };

    QTemporaryDir one, four;
    const report::SchoolResult r1 = report::writeSchoolPdfs(one.path(), 2, formFor, {}, 1);
    QList<int> started;
    const report::SchoolResult r4 = report::writeSchoolPdfs(
        four.path(), 2, formFor,
        [&started](int done, int, const QString& klass) {
            // Calls with an empty class name do not announce a class being handed out, so they are
            // left out of the record.
            if (!klass.isEmpty())
                started << done;
            return true;
        },
        4);
    QCOMPARE(r1.written.size(), sample::Classes);
    // Handed out in class order; the other school's class has no score row and is skipped.
    QList<int> inOrder(report::schoolClasses().size());
    // Gives 0, 1, 2 and so on, one number for each class in the store. The skipped class counts as
    // handed out too.
    std::iota(inOrder.begin(), inOrder.end(), 0);
    QCOMPARE(started, inOrder);
    QCOMPARE(r4.skipped, r1.skipped);
    // The paths differ only in their folder, so that part is exchanged in a copy of the list
    // before comparing.
    QCOMPARE(QStringList(r4.written).replaceInStrings(four.path(), one.path()), r1.written);
    const QStringList content = folderContent(one.path());
    // Checks a real page count first; otherwise two folders of unreadable files, both giving -1
    // and no text, would compare equal.
    QVERIFY(content.first().contains(QStringLiteral("pages %1").arg(sample::PupilsPerClass)));
    QCOMPARE(folderContent(four.path()), content);

    // Stopped after three classes were handed out: three whole files, nothing half written.
    QTemporaryDir stopped;
    // Hand-outs 0, 1 and 2 are accepted and 3 is refused. Calls without a class name must return
    // true, or they would stop the run themselves.
    const report::SchoolResult r3 = report::writeSchoolPdfs(
        stopped.path(), 2, formFor,
        [](int done, int, const QString& klass) { return klass.isEmpty() || done < 3; }, 4);
    QVERIFY(r3.aborted);
    QStringList names;
    for (const QString& file : r3.written)
        names << QFileInfo(file).fileName();
    // The written list follows class order while filesIn sorts by name.
    names.sort();
    QCOMPARE(filesIn(stopped.path()), names);
    // A class handed out ends up either written or skipped, so the two lists together make 3.
    QCOMPARE(r3.written.size() + r3.skipped.size(), 3);
}

void TestSchoolPdf::namesCannotLeaveTheFolder()
{
    // The class name carries path separators, a colon, quotes, a tab and a star; no store is
    // needed to build a file name.
    const report::SchoolClass c{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("چهارم"),
                                QStringLiteral("../../etc/passwd: \"ب\"\t*")};
    const QString name = report::classFileName(c, 3);
    // Without a separator the dots in the name cannot lead to a parent folder.
    QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
            !name.contains(QLatin1Char(':')));
    QVERIFY(!name.contains(QLatin1Char('\t')));
    QVERIFY(name.startsWith(QStringLiteral("پایه چهارم - کلاس 7 ")));
    QVERIFY(name.endsWith(QStringLiteral(" - شهریور.pdf")));
}

// Opens the same dialog twice: from the export button, where the button for all classes is
// offered, and from score entry, where it is hidden.
void TestSchoolPdf::fromTheClassDialogInPrintMode()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    // Creates the forms that mainfrm belongs to; destroyForms at the end is its counterpart.
    createForms();
    mainfrm->show();
    // R3 chooses the third turn, seen in the ending of the expected file names.
    mainfrm->R3->setChecked(true);
    QTemporaryDir out;
    rec.fileNames << out.path();
    // Starts as true so that the check below fails if the second dialog is never reached.
    bool shownInScoreMode = true;
    ModalDriver drive;
    // Set up before the click, because a modal dialog holds the click until it is closed. A
    // failing QVERIFY in here returns from the lambda only, not from the test.
    drive.when(QStringLiteral("Tkelasfrm"), [](QWidget* w) {
        auto* k = static_cast<Tkelasfrm*>(w);
        QVERIFY(k->allbtn->isVisible());
        k->allbtn->click();
        k->RzBitBtn1->click();
    });
    mainfrm->exportbtn->click();
    QVERIFY(drive.waitFinished());
    ModalDriver entry;
    entry.when(QStringLiteral("Tkelasfrm"), [&shownInScoreMode](QWidget* w) {
        auto* k = static_cast<Tkelasfrm*>(w);
        shownInScoreMode = k->allbtn->isVisible();
        k->RzBitBtn1->click();
    });
    mainfrm->inputscorebtn->click();
    QVERIFY(entry.waitFinished());
    QVERIFY(!shownInScoreMode);
    QCOMPARE(rec.errors, QStringList());
    // Both classes of the fixture are written, and the score entry dialog adds no file.
    QCOMPARE(filesIn(out.path()), QStringList({QStringLiteral("پایه سوم - کلاس 1001 سوم الف - شهریور.pdf"),
                                               QStringLiteral("پایه ششم - کلاس 1002 ششم ب - شهریور.pdf")}));
    destroyForms();
}

QTEST_MAIN(TestSchoolPdf)
#include "test_schoolpdf.moc"
