// Kills a program at random moments while it writes the store, and checks after every kill that
// the file is sound, opens in the program, and holds either the whole old or the whole new content.
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/localdb.h"
#include "support/extract_support.h"
#include "support/fixture.h"
#include "support/tempstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <random>

#ifndef CRASH_HELPER
#error CRASH_HELPER must name the helper program
#endif

namespace {

// A second source whose extraction gives other content in every table it touches.
void makeVariant(const QString& from, const QString& to)
{
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("variant"));
        d.setDatabaseName(to);
        QVERIFY(d.open());
        QSqlQuery q(d);
        for (const char* s : {"update Students set FirstName = FirstName || ' دوم'",
                              "update Times set Description = Description || ' (نسخه دوم)'",
                              "update Schools set SchoolName = SchoolName || ' دوم'",
                              "update ClassGroups set ClassName = ClassName || ' دوم'",
                              "update Courses set CourseName = CourseName || ' دوم'"})
            QVERIFY2(q.exec(QString::fromUtf8(s)), s);
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("variant"));
}

QString integrity(const QString& file)
{
    QString result;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        d.setDatabaseName(file);
        if (d.open()) {
            QSqlQuery q(d);
            result = q.exec(QStringLiteral("pragma integrity_check")) && q.next()
                         ? q.value(0).toString()
                         : QStringLiteral("no answer");
        } else {
            result = QStringLiteral("does not open");
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

QString extractedDump(const QString& source)
{
    extract::SampleSource s(source);
    s.connect();
    extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    return extracttest::dumpStore();
}

// Every score row, every column, in key order.
QString scoreDump()
{
    QStringList out;
    QSqlQuery q =
        store::query(QStringLiteral("select * from TosifiScore order by TimeYear, TimeDore, SchoolCode, "
                                    "GradeId, ClassCode, CourseCode, StudentCode, exammodel"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// Runs the registering helper to its end (times registrations) and returns the scores it left.
QString registeredDump(const QString& file, int times)
{
    QProcess helper;
    helper.start(QStringLiteral(CRASH_HELPER), {QStringLiteral("register"), file, QString::number(times)});
    if (!helper.waitForFinished(60000) || helper.exitCode() != 0) {
        qWarning() << helper.readAllStandardError();
        return QString();
    }
    if (!store::openOrCreate().isEmpty())
        return QString();
    const QString dump = scoreDump();
    store::close();
    return dump;
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void extractionKilledAtRandom();
    void registeringKilledAtRandom();
};

void TestCrash::extractionKilledAtRandom()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.db")), b = dir.filePath(QStringLiteral("b.db"));
    sample::buildSource(a);
    makeVariant(a, b);
    TempStore t;
    QCOMPARE(t.open(), QString());
    const QString dumpB = extractedDump(b);
    QElapsedTimer oneRun;
    oneRun.start();
    const QString dumpA = extractedDump(a); // the store now holds A: the helper starts with B
    const qint64 runMs = oneRun.elapsed();
    QVERIFY(dumpA != dumpB);
    store::close();

    // Kill moments are fixed fractions of this machine's run time, so that a slow machine still
    // sees kills before, during and after whole runs.
    std::mt19937 random(20261222); // fixed: a failing kill can be replayed
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    const double span = qMax<double>(600, 3.0 * runMs);
    const auto delay = [&](std::mt19937& r) { return int(fraction(r) * span); };
    const int kills = 30;
    int sawA = 0, sawB = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess helper;
        helper.start(QStringLiteral(CRASH_HELPER), {QStringLiteral("extract"), t.file(), a, b});
        QVERIFY(helper.waitForStarted());
        QVERIFY2(helper.waitForReadyRead(10000), "helper never reported ready");
        QTest::qWait(delay(random));
        helper.kill(); // SIGKILL
        QVERIFY(helper.waitForFinished());

        QCOMPARE(integrity(t.file()), QStringLiteral("ok"));
        QCOMPARE(store::openOrCreate(), QString());
        const QString now = extracttest::dumpStore();
        store::close();
        QVERIFY2(now == dumpA || now == dumpB,
                 qPrintable(QStringLiteral("kill %1 left mixed content").arg(k)));
        (now == dumpA ? sawA : sawB)++;
    }
    qInfo("extraction: %d kills survived with nothing lost (old content %d times, new %d times)", kills, sawA,
          sawB);
    QVERIFY(sawB > 0); // some kills came after a run had finished
}

void TestCrash::registeringKilledAtRandom()
{
    TempStore t;
    t.openWithFixture();
    const QString initial = scoreDump();
    store::close();
    QTemporaryDir dir;
    const QString pristine = dir.filePath(QStringLiteral("pristine.abs"));
    QVERIFY(QFile::copy(t.file(), pristine));
    const auto restore = [&] {
        QFile::remove(t.file());
        return QFile::copy(pristine, t.file());
    };
    QElapsedTimer oneRun;
    oneRun.start();
    const QString first = registeredDump(t.file(), 1);
    const qint64 runMs = oneRun.elapsed(); // a whole helper process: start-up and one registration
    QVERIFY(restore());
    const QString second = registeredDump(t.file(), 2);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(first != initial && second != initial && first != second);
    QVERIFY(restore());

    std::mt19937 random(20261223); // fixed: a failing kill can be replayed
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    const double span = qMax<double>(400, 1.5 * runMs);
    const auto delay = [&](std::mt19937& r) { return int(fraction(r) * span); };
    const int kills = 30;
    int sawInitial = 0, sawFirst = 0, sawSecond = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess helper;
        helper.start(QStringLiteral(CRASH_HELPER), {QStringLiteral("register"), t.file()});
        QVERIFY(helper.waitForStarted());
        QVERIFY2(helper.waitForReadyRead(20000), "helper never reported ready");
        QTest::qWait(delay(random));
        QVERIFY2(helper.state() == QProcess::Running, helper.readAllStandardError().constData());
        helper.kill(); // SIGKILL
        QVERIFY(helper.waitForFinished());

        QCOMPARE(integrity(t.file()), QStringLiteral("ok"));
        QCOMPARE(store::openOrCreate(), QString());
        const QString now = scoreDump();
        store::close();
        QVERIFY2(now == initial || now == first || now == second,
                 qPrintable(QStringLiteral("kill %1 left mixed scores").arg(k)));
        (now == initial ? sawInitial : now == first ? sawFirst : sawSecond)++;
    }
    qInfo("registering: %d kills survived with nothing lost (initial %d times, first pattern %d, second %d)",
          kills, sawInitial, sawFirst, sawSecond);
    QVERIFY(sawFirst + sawSecond > 0); // some kills came after a registration had finished
}

QTEST_MAIN(TestCrash)
#include "test_crash.moc"
