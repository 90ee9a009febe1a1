// Kills a program at random moments while it writes the store, and checks after every kill that
// the file is sound, opens in the program, and holds either the whole old or the whole new content;
// where the program copies the store first, that every file named as a copy is a whole store.
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "support/extract_support.h"
#include "support/fixture.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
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

QString sqlName(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Empty when the file at `file` holds the same tables, definitions and rows, under the same row
// ids (a copy keeps them), as the one at `reference`; otherwise the first difference. Neither is
// written: a journal beside either is not rolled back.
QString difference(const QString& file, const QString& reference)
{
    QString found;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("compare"));
        d.setDatabaseName(file);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY")); // the attached file too
        if (!d.open())
            found = QStringLiteral("does not open: ") + d.lastError().text();
        QSqlQuery q(d);
        // The first column of the statement's first row ("" when none); a failure is the difference.
        const auto first = [&](const QString& statement) {
            if (!found.isEmpty())
                return QString();
            if (!q.exec(statement)) {
                found = q.lastError().text();
                return QString();
            }
            return q.next() ? q.value(0).toString() : QString();
        };
        first(QStringLiteral("attach database '%1' as ref")
                  .arg(QString(reference).replace(QLatin1Char('\''), QStringLiteral("''"))));
        const QString schema =
            QStringLiteral("select type || ' ' || name || ': ' || coalesce(sql, '') from %1.sqlite_master");
        for (const auto& [a, b] : {std::pair{"main", "ref"}, std::pair{"ref", "main"}}) {
            const QString extra = first(schema.arg(QLatin1String(a)) + QStringLiteral(" except ") +
                                        schema.arg(QLatin1String(b)));
            if (found.isEmpty() && !extra.isEmpty())
                found = QStringLiteral("only in %1: %2").arg(QLatin1String(a), extra);
        }
        QStringList tables;
        if (found.isEmpty() &&
            q.exec(QStringLiteral("select name from main.sqlite_master where type = 'table'")))
            while (q.next())
                tables << q.value(0).toString();
        for (const QString& t : std::as_const(tables)) {
            QStringList alike;
            if (found.isEmpty() &&
                q.exec(QStringLiteral("select name from pragma_table_info(%1, 'main')")
                           .arg(QLatin1Char('\'') +
                                QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                QLatin1Char('\''))))
                while (q.next())
                    alike << QStringLiteral("a.%1 is b.%1").arg(sqlName(q.value(0).toString()));
            const QString here = first(QStringLiteral("select count(*) from main.") + sqlName(t));
            const QString there = first(QStringLiteral("select count(*) from ref.") + sqlName(t));
            const QString same = first(
                QStringLiteral("select count(*) from main.%1 a join ref.%1 b on a.rowid = b.rowid where %2")
                    .arg(sqlName(t), alike.join(QStringLiteral(" and "))));
            if (found.isEmpty() && (here != there || same != here))
                found = QStringLiteral("%1: %2 rows, %3 in the other, %4 alike").arg(t, here, there, same);
        }
        q.finish();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("compare"));
    return found;
}

// A level and four full-width sentences in every score row that `where` selects, tagged so that
// the two copies of a merge differ; and a catalogue sentence per course.
QStringList entries(const QString& where, const QString& tag)
{
    QStringList out;
    QString sentences;
    const char* fills[] = {"ب", "پ", "ت", "ث"};
    for (int i = 0; i < 4; ++i)
        sentences +=
            QStringLiteral(
                ", Tosifi%1 = substr('%2 %1 ' || rowid || ' ' || replace(hex(zeroblob(50)), '0', '%3'), 1, 100)")
                .arg(i + 1)
                .arg(tag, QString::fromUtf8(fills[i]));
    out << QStringLiteral(
               "update TosifiScore set Val1 = (rowid % 4 = 0), Val2 = (rowid % 4 = 1), Val3 = (rowid % 4 = 2), Val4 = (rowid % 4 = 3)%1 where %2")
               .arg(sentences, where);
    out << QStringLiteral(
               "insert into TosifiTbl (Gradeid, CourseCode, Tosifi) select GradeId, CourseCode, '%1 ' || CourseName from Courses")
               .arg(tag);
    return out;
}

// The school of `source` extracted into the store at `file`, opened by the program first so that
// its start-up finds nothing more to add.
void extractedSchool(const QString& file, const QString& source)
{
    store::setPath(file);
    QCOMPARE(store::openOrCreate(), QString());
    extract::SampleSource s(source);
    s.connect();
    extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    store::close();
}

const QRegularExpression& copyName()
{
    static const QRegularExpression re(QStringLiteral("^Kestrova-\\d{8}-\\d{6}(-\\d+)?\\.abs$"));
    return re;
}

// The names in folder of the files named as copies of the store.
QStringList copiesIn(const QString& folder)
{
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        if (copyName().match(name).hasMatch())
            out << name;
    return out;
}

// The temporary files of copies being made, or left by copies killed half-way.
QStringList partsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("Kestrova-*.part")}, QDir::Files | QDir::Hidden);
}

// Empty when every file named as a copy of the store holds the whole content of `old` with no
// journal beside it; otherwise what is wrong with the first that does not. A copy is read again
// only when it is new or has changed since it was last found whole (checked, when given).
QString copiesAreWhole(const QString& folder, const QString& old, QSet<QString>* checked = nullptr)
{
    for (const QString& name : copiesIn(folder)) {
        const QString path = QDir(folder).filePath(name);
        const QFileInfo info(path);
        const QString seen = QStringLiteral("%1|%2|%3")
                                 .arg(name)
                                 .arg(info.size())
                                 .arg(info.lastModified().toMSecsSinceEpoch());
        if (checked && checked->contains(seen))
            continue;
        for (const char* suffix : {"-journal", "-wal"})
            if (QFileInfo(path + QLatin1String(suffix)).size() > 0)
                return name + QStringLiteral(" has a journal beside it");
        const QString differs = difference(path, old);
        if (!differs.isEmpty())
            return name + QStringLiteral(" is not the whole store: ") + differs;
        if (checked)
            checked->insert(seen);
    }
    return QString();
}

// A "-once" run of the helper to its end: the time from its "ready" to its "done", or -1 when it
// did not end well; its output goes to `output`.
qint64 onceToTheEnd(const QStringList& args, QByteArray* output)
{
    QProcess helper;
    helper.start(QStringLiteral(CRASH_HELPER), args);
    QElapsedTimer sinceReady;
    qint64 ms = -1;
    while (helper.waitForReadyRead(120000)) {
        *output += helper.readAllStandardOutput();
        if (!sinceReady.isValid() && output->contains("ready\n"))
            sinceReady.start();
        if (output->contains("done\n")) {
            ms = sinceReady.elapsed();
            break;
        }
    }
    if (!helper.waitForFinished(120000) || helper.exitCode() != 0 || ms < 0) {
        qWarning() << helper.readAllStandardError();
        return -1;
    }
    return ms;
}

// How long the program takes to copy the store at `file` on this machine (the copy is removed).
qint64 copyTime(const QString& file)
{
    store::setPath(file);
    if (!store::openOrCreate().isEmpty())
        return -1;
    QElapsedTimer copy;
    copy.start();
    const QString made = backup::makeBackup();
    const qint64 ms = copy.elapsed();
    store::close();
    QFile::remove(made);
    return ms;
}

// Where a kill found a run that copies the store and then writes it.
struct Moments {
    int beforeCopy = 0; // neither a temporary copy nor a new copy: the copy had not begun
    int duringCopy = 0; // a temporary copy left behind
    int afterCopy = 0;  // a new whole copy, the store still old
    int afterRun = 0;   // the store new
};

// Kills the helper (mode, store, other file) 30 times, each time on a fresh copy of old, and
// checks after each kill that the store holds the content of old or of whole, and that every file
// named as a copy holds that of old. Half the kills come at a seeded random moment of the run
// (runMs from its "ready"), the other half at one of the copy (copyMs from its first file's
// appearance).
void killRuns(const char* mode, const QString& store, const QString& old, const QString& other,
              const QString& whole, qint64 runMs, qint64 copyMs, unsigned seed, Moments& seen)
{
    const QString folder = QFileInfo(store).absolutePath();
    const auto restore = [&] {
        QFile::remove(store + QStringLiteral("-journal"));
        QFile::remove(store);
        return QFile::copy(old, store);
    };
    std::mt19937 random(seed); // fixed: a failing kill can be replayed
    std::uniform_real_distribution<double> fraction(0.0, 1.2);
    const int kills = 30;
    QSet<QString> checked;
    for (int k = 0; k < kills; ++k) {
        QVERIFY(restore());
        const QStringList copiesBefore = copiesIn(folder), partsBefore = partsIn(folder);
        const auto newParts = [&] {
            QStringList parts = partsIn(folder);
            for (const QString& p : partsBefore)
                parts.removeAll(p);
            return parts;
        };
        QProcess helper;
        helper.start(QStringLiteral(CRASH_HELPER), {QString::fromLatin1(mode), store, other});
        QVERIFY(helper.waitForStarted());
        QByteArray output;
        while (!output.contains("ready\n") && helper.waitForReadyRead(30000))
            output += helper.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), "helper never reported ready");
        const bool inCopy = k % 2 == 1;
        if (inCopy) {
            QElapsedTimer waited;
            waited.start();
            // The copy has begun once a new file appears, temporary or (as a careless copy would
            // make it) under a copy's name.
            while (newParts().isEmpty() && copiesIn(folder) == copiesBefore && waited.elapsed() < 30000)
                if (helper.waitForFinished(1)) // no copy made
                    break;
        }
        QTest::qWait(int(fraction(random) * double(inCopy ? copyMs : runMs)));
        if (helper.state() == QProcess::Running) {
            helper.kill(); // SIGKILL
            QVERIFY(helper.waitForFinished());
        } else { // the run ended first: it must have ended well
            QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                     helper.readAllStandardError().constData());
        }

        const QString problem = copiesAreWhole(folder, old, &checked);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(k).arg(problem)));
        QCOMPARE(integrity(store), QStringLiteral("ok"));
        const bool isOld = difference(store, old).isEmpty();
        const bool isWhole = !isOld && difference(store, whole).isEmpty();
        QVERIFY2(
            isOld || isWhole,
            qPrintable(QStringLiteral("kill %1 left mixed content: %2").arg(k).arg(difference(store, old))));
        store::setPath(store);
        QCOMPARE(store::openOrCreate(), QString());
        store::close();

        if (isWhole)
            ++seen.afterRun;
        else if (copiesIn(folder) != copiesBefore)
            ++seen.afterCopy;
        else if (!newParts().isEmpty())
            ++seen.duringCopy;
        else
            ++seen.beforeCopy;
    }
}

} // namespace

class TestCrash : public QObject {
    Q_OBJECT
private slots:
    void extractionKilledAtRandom();
    void registeringKilledAtRandom();
    void backupBeforeExtractionKilledAtRandom();
    void mergeKilledAtRandom();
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

void TestCrash::backupBeforeExtractionKilledAtRandom()
{
    QTemporaryDir work, dir;
    const QString source = work.filePath(QStringLiteral("source.db"));
    const QString old = work.filePath(QStringLiteral("old.abs"));
    const QString whole = work.filePath(QStringLiteral("new.abs"));
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    // A school of about 1,500 pupils, every score row entered: the copy takes a while.
    sample::buildSource(source, sample::scaled(1));
    extractedSchool(old, source);
    onFile(old, entries(QStringLiteral("1"), QStringLiteral("entered")));

    QVERIFY(QFile::copy(old, file));
    const qint64 copyMs = copyTime(file);
    QVERIFY(copyMs >= 0);
    QByteArray output;
    const qint64 runMs = onceToTheEnd({QStringLiteral("extract-once"), file, source}, &output);
    QVERIFY2(runMs >= 0 && output.contains("نسخه پشتیبان"), output.constData());
    QCOMPARE(copiesAreWhole(dir.path(), old), QString());
    QVERIFY(QFile::copy(file, whole));
    QVERIFY(!difference(whole, old).isEmpty());
    for (const QString& name : copiesIn(dir.path()))
        QVERIFY(QFile::remove(dir.filePath(name)));

    Moments seen;
    killRuns("extract-once", file, old, source, whole, runMs, qMax<qint64>(copyMs, 10), 20261224, seen);
    if (QTest::currentTestFailed())
        return;
    qInfo("backup before an extraction (store of %lld bytes, copy %lld ms, run %lld ms): 30 kills, nothing "
          "lost, every copy whole (killed before the copy %d times, during it %d, after it %d, after the "
          "extraction %d)",
          QFileInfo(old).size(), copyMs, runMs, seen.beforeCopy, seen.duringCopy, seen.afterCopy,
          seen.afterRun);
    QVERIFY(seen.duringCopy > 0);
}

void TestCrash::mergeKilledAtRandom()
{
    QTemporaryDir work, dir;
    const QString source = work.filePath(QStringLiteral("source.db"));
    const QString old = work.filePath(QStringLiteral("old.abs"));
    const QString whole = work.filePath(QStringLiteral("new.abs"));
    const QString teacher = work.filePath(QStringLiteral("teacher.abs"));
    const QString file = dir.filePath(QStringLiteral("Kestrova.abs"));
    sample::buildSource(source, sample::scaled(1));
    extractedSchool(old, source);
    QVERIFY(QFile::copy(old, teacher));
    // Here every even score row is entered, there every odd one: the merge takes half the rows
    // and the teacher's catalogue sentences, with nothing to settle by hand.
    onFile(old, entries(QStringLiteral("rowid % 2 = 0"), QStringLiteral("here")));
    onFile(teacher, entries(QStringLiteral("rowid % 2 = 1"), QStringLiteral("there")));
    QFile teacherFile(teacher);
    QVERIFY(teacherFile.open(QIODevice::ReadOnly));
    const QByteArray teacherBytes = teacherFile.readAll();
    teacherFile.close();

    QVERIFY(QFile::copy(old, file));
    const qint64 copyMs = copyTime(file);
    QVERIFY(copyMs >= 0);
    QByteArray output;
    const qint64 runMs = onceToTheEnd({QStringLiteral("merge-once"), file, teacher}, &output);
    QVERIFY2(runMs >= 0 && output.contains("نسخه پشتیبان"), output.constData());
    QCOMPARE(copiesAreWhole(dir.path(), old), QString());
    QVERIFY(QFile::copy(file, whole));
    QVERIFY(!difference(whole, old).isEmpty());
    for (const QString& name : copiesIn(dir.path()))
        QVERIFY(QFile::remove(dir.filePath(name)));

    Moments seen;
    killRuns("merge-once", file, old, teacher, whole, runMs, qMax<qint64>(copyMs, 10), 20261225, seen);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(teacherFile.open(QIODevice::ReadOnly));
    QVERIFY(teacherFile.readAll() == teacherBytes); // the teacher's file is only read
    qInfo("merge (store of %lld bytes, copy %lld ms, run %lld ms): 30 kills, nothing lost, every copy whole "
          "(killed before the copy %d times, during it %d, after it %d, after the merge %d)",
          QFileInfo(old).size(), copyMs, runMs, seen.beforeCopy, seen.duringCopy, seen.afterCopy,
          seen.afterRun);
    QVERIFY(seen.duringCopy > 0);
}

QTEST_MAIN(TestCrash)
#include "test_crash.moc"
