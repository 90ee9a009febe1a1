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
#include <QSqlError>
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
QString scoreDump(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from TosifiScore order by TimeYear, TimeDore, SchoolCode, "
                               "GradeId, ClassCode, CourseCode, StudentCode, exammodel")))
        return q.lastError().text();
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

QString scoreDump()
{
    return scoreDump(store::db());
}

// The scores registration n of the helper leaves on the pristine store (n = -1: none yet),
// worked out on a scratch copy: each pupil of class A in course 302, first turn, has the level
// (pupil + n) mod 4 and the first sentence "registration n pupil <code>".
QString expectedAfter(const QString& pristine, const QString& scratch, long n)
{
    QFile::remove(scratch);
    if (!QFile::copy(pristine, scratch))
        return QStringLiteral("no scratch copy");
    QString dump;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("expected"));
        d.setDatabaseName(scratch);
        if (d.open()) {
            QSqlQuery q(d);
            if (n >= 0 &&
                !q.exec(
                    QStringLiteral(
                        "update TosifiScore set Val1 = ((StudentCode + %1) % 4 = 0), Val2 = ((StudentCode + %1) % 4 = 1), Val3 = ((StudentCode + %1) % 4 = 2), Val4 = ((StudentCode + %1) % 4 = 3), Tosifi1 = 'registration %1 pupil ' || StudentCode where GradeId = %2 and ClassCode = %3 and CourseCode = 302 and exammodel = 1 and StudentCode in (select StudentCode from Students)")
                        .arg(n)
                        .arg(fixture::GradeA)
                        .arg(fixture::ClassA)
                        .replace(QStringLiteral("%%"), QStringLiteral("%"))))
                dump = q.lastError().text();
            else
                dump = scoreDump(d);
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("expected"));
    return dump;
}

// The last registration a helper reported in its output; -1 when none.
long lastReported(const QByteArray& output)
{
    long last = -1;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("registered "))
            last = line.mid(11).toLong();
    return last;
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
    store::close();
    QTemporaryDir dir;
    const QString pristine = dir.filePath(QStringLiteral("pristine.abs"));
    const QString scratch = dir.filePath(QStringLiteral("scratch.abs"));
    QVERIFY(QFile::copy(t.file(), pristine));
    const auto restore = [&] {
        QFile::remove(t.file());
        return QFile::copy(pristine, t.file());
    };
    const auto expected = [&](long n) { return expectedAfter(pristine, scratch, n); };
    // The helper's first two registrations leave what the test expects of them.
    QElapsedTimer run;
    run.start();
    QCOMPARE(registeredDump(t.file(), 1), expected(0));
    const qint64 oneMs = run.restart();
    QVERIFY(restore());
    QCOMPARE(registeredDump(t.file(), 2), expected(1));
    const qint64 perRegistrationMs = qMax<qint64>(20, run.elapsed() - oneMs);
    QVERIFY(expected(-1) != expected(0) && expected(0) != expected(1));
    QVERIFY(restore());

    // Each kill comes after the helper has reported a random number of registrations (none to
    // six), at a random moment of the next one. Afterwards the store holds the last registration
    // reported as done, or the one being written: never an older one, never a mix.
    std::mt19937 random(20261223); // fixed: a failing kill can be replayed
    std::uniform_int_distribution<int> reports(-1, 5);
    std::uniform_real_distribution<double> fraction(0.0, 1.5);
    const int kills = 30;
    int sawReported = 0, sawWriting = 0;
    for (int k = 0; k < kills; ++k) {
        QProcess helper;
        helper.start(QStringLiteral(CRASH_HELPER), {QStringLiteral("register"), t.file()});
        QVERIFY(helper.waitForStarted());
        const int target = reports(random);
        const int delayMs = int(fraction(random) * perRegistrationMs);
        QByteArray output;
        while ((!output.contains("ready\n") || lastReported(output) < target) &&
               helper.waitForReadyRead(20000))
            output += helper.readAllStandardOutput();
        QVERIFY2(lastReported(output) >= target, "helper never reported that far");
        QTest::qWait(delayMs);
        QVERIFY2(helper.state() == QProcess::Running, helper.readAllStandardError().constData());
        helper.kill(); // SIGKILL
        QVERIFY(helper.waitForFinished());
        output += helper.readAllStandardOutput();
        const long reported = lastReported(output);

        QCOMPARE(integrity(t.file()), QStringLiteral("ok"));
        QCOMPARE(store::openOrCreate(), QString());
        const QString now = scoreDump();
        store::close();
        const bool isReported = now == expected(reported);
        QVERIFY2(isReported || now == expected(reported + 1),
                 qPrintable(
                     QStringLiteral("kill %1: the store holds neither registration %2 (reported done) nor %3")
                         .arg(k)
                         .arg(reported)
                         .arg(reported + 1)));
        (isReported ? sawReported : sawWriting)++;
        QVERIFY(restore());
    }
    qInfo(
        "registering: %d kills survived with nothing lost (the last registration reported done %d times, the "
        "one being written %d times)",
        kills, sawReported, sawWriting);
}

QTEST_MAIN(TestCrash)
#include "test_crash.moc"
