// How the program grows with the school. Stores of 1x, 10x and 30x the sample school (1x: 36
// classes of 42 pupils) are built through the real extraction from the scaled sample source; on
// each: opening a class in the score window, registering it, one class's report (data and
// layout), the whole-school PDF per file (with its peak memory, in a process of its own) and a
// merge of a teacher's copy with the backup it makes. The class-level work is timed in five rounds
// in which the sizes take turns (medians of 15 samples), so that a burst of other work on the
// machine does not land on one size only. Printed per operation: the times and the
// ratio 30x/1x (goal at most 1.3 for the class-level work; school-wide work grows with the school
// by nature), the whole-school peak memory 30x/1x (goal at most 1.3), and the whole-school wall time
// with N workers against one (goal at least 0.6 x min(N, 8)).
//   bench_scale [factor...]                 (default 1 10 30)
//   bench_scale school STORE FOLDER WORKERS (the whole-school run alone, used by the above)
//   bench_scale store FACTOR PATH           (only builds a store, for looking at it by hand)
#include "commandmerge.h"
#include "data/entry/scoretable.h"
#include "data/export/xlsx.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/merge/merge.h"
#include "data/report/layout.h"
#include "data/report/reportdata.h"
#include "data/report/schoolpdf.h"
#include "data/report/template.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/common/offthread.h"
#include "ui/overview/schooloverview.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

double msOf(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double medianOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        times << msOf(work);
    }
    return median(times);
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

const QMap<QString, report::Template>& forms()
{
    static const QMap<QString, report::Template> all = [] {
        QMap<QString, report::Template> m;
        for (const char* name : {"Report", "Report1", "Report2"})
            m.insert(QLatin1String(name), report::makeTemplate(QLatin1String(name)));
        return m;
    }();
    return all;
}

// The child: one whole-school run, its wall time and the process's peak memory.
int schoolRun(const QString& storePath, const QString& folder, int workers)
{
    store::setPath(storePath);
    if (store::openOrCreate())
        return 1;
    QElapsedTimer t;
    t.start();
    const report::SchoolResult r = report::writeSchoolPdfs(
        folder, 1, [](const QString& name) -> const report::Template& { return *forms().constFind(name); },
        {}, workers);
    std::printf("files %lld wall_ms %.1f peak_kb %ld\n", static_cast<long long>(r.written.size()),
                double(t.nsecsElapsed()) / 1e6, peakKb());
    return 0;
}

// The child: one merge of a teacher's copy into a store, as the merge command runs it, and the
// process's peak memory.
int mergeRun(const QString& storePath, const QString& teacher)
{
    store::setPath(storePath);
    if (store::openOrCreate())
        return 1;
    QElapsedTimer t;
    t.start();
    const benchmerge::Merged merged = benchmerge::takingTheirs(teacher);
    std::printf("taken %d wall_ms %.1f peak_kb %ld\n", merged.toTake, double(t.nsecsElapsed()) / 1e6,
                peakKb());
    return 0;
}

long runMergeChild(const QString& storePath, const QString& teacher)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("merge"), storePath, teacher});
    p.waitForFinished(-1);
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (f.size() < 6) {
        std::fprintf(stderr, "merge run failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return f.at(5).toLong();
}

struct SchoolFigures {
    int files = 0;
    double wallMs = 0;
    long peakKb = 0;
};

SchoolFigures runSchoolChild(const QString& storePath, int workers)
{
    QTemporaryDir out(QDir::currentPath() + QStringLiteral("/scale-pdf-XXXXXX"));
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("school"), storePath, out.path(), QString::number(workers)});
    p.waitForFinished(-1);
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (f.size() < 6) {
        std::fprintf(stderr, "whole-school run failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return {f.at(1).toInt(), f.at(3).toDouble(), f.at(5).toLong()};
}

struct Figures {
    int factor = 1;
    QString storePath;
    qint64 pupils = 0, scoreRows = 0, classes = 0;
    double sourceMs = 0, extractMs = 0;
    QList<double> openClass, registerClass, classReport; // one sample a round
    double merge = 0;
    long mergePeakKb = 0;                  // one merge in a process of its own
    double schoolView = 0, schoolXlsx = 0; // through their progress windows, off the window's thread
    qint64 unanswered = 0;                 // the longest the window's event loop went unserved meanwhile
    SchoolFigures school;
    SchoolFigures schoolOne; // one worker (one size only)
};

qint64 count(const QString& statement)
{
    return store::scalar(statement).toLongLong();
}

// A class of grade four, its first course, the second turn: the same work at every size.
const QString Grade = QStringLiteral("8");

QString classOf()
{
    return QString::number(
        count(QStringLiteral("select min(ClassCode) from ClassGroups where GradeId = 8 and SchoolCode = %1")
                  .arg(sample::SchoolCode)));
}

// The store of one size, made through the real extraction from the scaled sample source.
Figures build(int factor, const QString& dir)
{
    Figures f;
    f.factor = factor;
    const QString source = QDir(dir).filePath(QStringLiteral("source-%1.db").arg(factor));
    f.sourceMs = msOf([&] { sample::buildSource(source, sample::scaled(factor)); });
    f.storePath = QDir(dir).filePath(QStringLiteral("Kestrova-%1.abs").arg(factor));
    QFile::remove(f.storePath);
    store::setPath(f.storePath);
    store::openOrCreate();
    f.extractMs = msOf([&] {
        extract::SampleSource s(source);
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    });
    QFile::remove(source);
    f.pupils = count(QStringLiteral("select count(*) from Students"));
    f.scoreRows = count(QStringLiteral("select count(*) from TosifiScore"));
    f.classes = count(QStringLiteral("select count(*) from ClassGroups"));
    // Some entries everywhere, so that the merge makes its backup as it does for a teacher.
    store::exec(
        QStringLiteral("update TosifiScore set Val2 = 1 where StudentCode % 5 = 0 and exammodel = 1"));
    store::close();
    // The extraction leaves tens of megabytes unwritten in the system's cache; a commit's sync
    // would wait for them and the class-level figures would measure the disk's backlog.
#ifdef Q_OS_UNIX
    ::sync();
#endif
    return f;
}

// One round of the class-level work on one store: `runs` samples of each. The sizes take turns
// round by round, so that the machine's other work falls on every size alike.
void classWork(Figures& f, int runs)
{
    store::setPath(f.storePath);
    createForms();
    const QString classCode = classOf();
    const QString course = QString::number(sample::coursesOf(8).first());
    mainfrm->selectedstr = {Grade, classCode, QStringLiteral("چهارم"), QStringLiteral("چهارم الف")};
    mainfrm->selectedstr2 = {course, QStringLiteral("course")};
    mainfrm->R2->setChecked(true);
    kelasfrm->R1->setChecked(true);
    // The first opening builds the window's controls: not what grows with the school.
    inputscorefrm->show();
    inputscorefrm->repaint();
    for (int i = 0; i < runs; ++i) {
        inputscorefrm->hide();
        f.openClass << msOf([] {
            inputscorefrm->show();
            inputscorefrm->repaint();
        });
    }
    static int flip = 0; // every registering writes values other than the last one's
    for (int i = 0; i < runs; ++i) {
        ++flip;
        inputscorefrm->show();
        store::exec(
            QStringLiteral("update TosifiScore2 set Val1 = %1, Tosifi1 = 'run %2'").arg(flip % 2).arg(flip));
        inputscorefrm->ABSTable->select();
        f.registerClass << msOf([] { inputscorefrm->chapbtnClick(); });
    }
    inputscorefrm->hide();
    destroyForms();

    store::setPath(f.storePath);
    store::openOrCreate();
    for (int i = 0; i < runs; ++i) {
        f.classReport << msOf([&] {
            const report::DataSet data =
                report::openDataSet(QStringLiteral("Dataset"), report::reportStatement(classCode, Grade, 2));
            const report::DataSet staff =
                report::openDataSet(QStringLiteral("Dataset1"), report::staffStatement());
            const report::Document doc =
                report::layoutReport(*forms().constFind(QStringLiteral("Report")), data, staff);
            if (doc.pages.isEmpty())
                std::exit(2);
        });
    }
    store::close();
}

// The school-wide work on one store: a merge with its backup and the whole-school PDF.
void schoolWork(Figures& f, const QString& dir, bool oneWorkerToo)
{
    const int factor = f.factor;
    const QString& storePath = f.storePath;
    // A teacher's copy with a tenth of its rows entered differently, merged with the backup first.
    const QString other = QDir(dir).filePath(QStringLiteral("teacher-%1.abs").arg(factor));
    const QString base = QDir(dir).filePath(QStringLiteral("base-%1.abs").arg(factor));
    store::close();
    QFile::remove(other);
    QFile::remove(base);
    QFile::copy(storePath, other);
    QFile::copy(storePath, base);
    store::setPath(other);
    store::openOrCreate();
    store::exec(QStringLiteral(
        "update TosifiScore set Val3 = 1, Tosifi1 = 'entered' where (StudentCode * 7 + CourseCode * 3 + exammodel) % 10 = 0"));
    store::close();
    const QString workDir = QDir(dir).filePath(QStringLiteral("merge-%1").arg(factor));
    QDir().mkpath(workDir);
    const QString work = QDir(workDir).filePath(QStringLiteral("Kestrova.abs"));
    f.merge = medianOf(
        3,
        [&] {
            store::close();
            for (const QString& file : QDir(workDir).entryList(QDir::Files))
                QFile::remove(QDir(workDir).filePath(file));
            QFile::copy(base, work);
            store::setPath(work);
            store::openOrCreate();
        },
        [&] { benchmerge::takingTheirs(other); });
    store::close();
    for (const QString& file : QDir(workDir).entryList(QDir::Files))
        QFile::remove(QDir(workDir).filePath(file));
    QFile::copy(base, work);
    f.mergePeakKb = runMergeChild(work, other);
    QDir(workDir).removeRecursively();
    QFile::remove(other);
    QFile::remove(base);

    // The school view and the whole-school spreadsheet as their windows run them, with a timer on
    // the window's thread that tells how long its events waited.
    store::setPath(storePath);
    createForms();
    mainfrm->R1->setChecked(true);
    {
        SchoolOverviewDialog view(mainfrm);
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout,
                         [&] { f.unanswered = qMax(f.unanswered, sinceTick.restart()); });
        tick.start(5);
        const QString sheet = QDir(dir).filePath(QStringLiteral("school-%1.xlsx").arg(factor));
        f.schoolView = medianOf(
            3, [&] { sinceTick.restart(); }, [&] { view.schoolpro(); });
        f.schoolXlsx = medianOf(
            3, [&] { sinceTick.restart(); },
            [&] {
                offthread::run(mainfrm, QString(), QString(),
                               [&](Progress& progress) { xlsx::writeSchool(sheet, 1, &progress); });
            });
        QFile::remove(sheet);
    }
    destroyForms();

    f.school = runSchoolChild(storePath, 0);
    if (oneWorkerToo)
        f.schoolOne = runSchoolChild(storePath, 1);
    QFile::remove(storePath);
}

void printRatio(const char* what, double one, double big, int bigFactor, const char* goal)
{
    std::printf("%-34s 1x %9.2f ms   %dx %9.2f ms   ratio %6.2f %s\n", what, one, bigFactor, big, big / one,
                goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && qstrcmp(argv[1], "school") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return schoolRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    }
    if (argc == 4 && qstrcmp(argv[1], "merge") == 0) {
        QCoreApplication app(argc, argv);
        return mergeRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 4 && qstrcmp(argv[1], "store") == 0) {
        QCoreApplication app(argc, argv);
        const QString path = QString::fromLocal8Bit(argv[3]);
        sample::buildSource(path + QStringLiteral(".source"), sample::scaled(atoi(argv[2])));
        QFile::remove(path);
        store::setPath(path);
        store::openOrCreate();
        extract::SampleSource s(path + QStringLiteral(".source"));
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
        QFile::remove(path + QStringLiteral(".source"));
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> factors;
    for (int i = 1; i < argc; ++i)
        factors << atoi(argv[i]);
    if (factors.isEmpty())
        factors = {1, 10, 30};
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/scale-XXXXXX"));
    // Workers against one on a school large enough that starting the workers is not what is measured.
    const int speedFactor = factors.contains(10) ? 10 : factors.first();
    QList<Figures> all;
    for (int factor : factors)
        all << build(factor, dir.path());
    // Fifteen samples of each class-level figure per size, in five rounds of three.
    for (int round = 0; round < 5; ++round)
        for (Figures& f : all)
            classWork(f, 3);
    for (Figures& f : all) {
        schoolWork(f, dir.path(), f.factor == speedFactor);
        std::printf(
            "%dx: %lld pupils, %lld score rows, %lld classes; source %.1f s, extraction %.1f s; open "
            "%.2f ms, register %.2f ms, class report %.2f ms, merge %.1f ms, school view %.1f ms, school "
            "spreadsheet %.1f ms (window unanswered at most %lld ms), whole school %d files in "
            "%.1f s (%.1f ms a file, peak %ld MB)\n",
            f.factor, static_cast<long long>(f.pupils), static_cast<long long>(f.scoreRows),
            static_cast<long long>(f.classes), f.sourceMs / 1000, f.extractMs / 1000, median(f.openClass),
            median(f.registerClass), median(f.classReport), f.merge, f.schoolView, f.schoolXlsx,
            static_cast<long long>(f.unanswered), f.school.files, f.school.wallMs / 1000,
            f.school.wallMs / qMax(1, f.school.files), f.school.peakKb / 1024);
        std::fflush(stdout);
    }
    const Figures& one = all.first();
    const Figures& big = all.last();
    const double openOne = median(one.openClass), openBig = median(big.openClass);
    const double registerOne = median(one.registerClass), registerBig = median(big.registerClass);
    const double reportOne = median(one.classReport), reportBig = median(big.classReport);
    const int workers = report::defaultWorkers();
    printRatio("open a class (score window)", openOne, openBig, big.factor, "(goal <= 1.3)");
    printRatio("register a class", registerOne, registerBig, big.factor, "(goal <= 1.3)");
    printRatio("class report (data + layout)", reportOne, reportBig, big.factor, "(goal <= 1.3)");
    printRatio("whole-school PDF, per file", one.school.wallMs / qMax(1, one.school.files),
               big.school.wallMs / qMax(1, big.school.files), big.factor, "(goal <= 1.3)");
    printRatio("merge (backup included)", one.merge, big.merge, big.factor, "(school-wide: grows with it)");
    printRatio("school view (with progress)", one.schoolView, big.schoolView, big.factor,
               "(school-wide: grows with it)");
    printRatio("school spreadsheet (with progress)", one.schoolXlsx, big.schoolXlsx, big.factor,
               "(school-wide: grows with it)");
    std::printf("window's event loop unanswered at most: 1x %lld ms, %dx %lld ms (goal < 200)\n",
                static_cast<long long>(one.unanswered), big.factor, static_cast<long long>(big.unanswered));
    const double memory = double(big.school.peakKb) / double(qMax(1L, one.school.peakKb));
    const Figures& speed = *std::find_if(all.cbegin(), all.cend(),
                                         [speedFactor](const Figures& f) { return f.factor == speedFactor; });
    const double speedup = speed.schoolOne.wallMs / qMax(1.0, speed.school.wallMs);
    const double speedGoal = 0.6 * qMin(workers, 8);
    std::printf("school-wide merge peak memory: 1x %ld MB, %dx %ld MB, ratio %.2f (goal <= 1.3)\n",
                one.mergePeakKb / 1024, big.factor, big.mergePeakKb / 1024,
                double(big.mergePeakKb) / double(qMax(1L, one.mergePeakKb)));
    std::printf("whole-school peak memory: 1x %ld MB, %dx %ld MB, ratio %.2f (goal <= 1.3)\n",
                one.school.peakKb / 1024, big.factor, big.school.peakKb / 1024, memory);
    std::printf(
        "whole-school wall time at %dx: 1 worker %.1f s, %d workers %.1f s, speed-up %.2f (goal >= %.1f)\n",
        speedFactor, speed.schoolOne.wallMs / 1000, workers, speed.school.wallMs / 1000, speedup, speedGoal);
    const auto pair = [&](double a, double b) {
        return QStringLiteral("%1 -> %2 ms (%3)").arg(a, 0, 'f', 2).arg(b, 0, 'f', 2).arg(b / a, 0, 'f', 2);
    };
    const double perFileOne = one.school.wallMs / qMax(1, one.school.files);
    const double perFileBig = big.school.wallMs / qMax(1, big.school.files);
    std::printf(
        "scale 1x -> %dx: open %s, register %s, report %s, pdf per file %s (goals <= 1.3), merge %s, "
        "school view %s, school spreadsheet %s; merge peak memory %ld -> %ld MB (%.2f, goal <= 1.3); "
        "peak memory %ld -> %ld MB (%.2f, goal <= 1.3); %d workers vs 1 at %dx: %.1f -> %.1f s (%.2f, "
        "goal >= %.1f)\n",
        big.factor, qPrintable(pair(openOne, openBig)), qPrintable(pair(registerOne, registerBig)),
        qPrintable(pair(reportOne, reportBig)), qPrintable(pair(perFileOne, perFileBig)),
        qPrintable(pair(one.merge, big.merge)), qPrintable(pair(one.schoolView, big.schoolView)),
        qPrintable(pair(one.schoolXlsx, big.schoolXlsx)), one.mergePeakKb / 1024, big.mergePeakKb / 1024,
        double(big.mergePeakKb) / double(qMax(1L, one.mergePeakKb)), one.school.peakKb / 1024,
        big.school.peakKb / 1024, memory, workers, speedFactor, speed.schoolOne.wallMs / 1000,
        speed.school.wallMs / 1000, speedup, speedGoal);
    return 0;
}
