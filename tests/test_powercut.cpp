// Power cuts as a disk meets them: the writes of the program's commands are run under a VFS that
// keeps what was written since each sync apart, and at a chosen write or sync the power goes, the
// unsynced part kept whole, in part or not at all. After each cut the store must open, pass
// integrity_check and hold every write reported done (the last reported state, or the one being
// written), and every file under a backup's name must be a whole store.
//
// KESTROVA_POWERCUT_POINTS sets how many cut points each command is tried at (default 24; "all"
// tries every write and sync).
#include "data/common/apperror.h"
#include "data/entry/catalogue.h"
#include "data/entry/registration.h"
#include "data/entry/scoretable.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/merge/merge.h"
#include "data/overview/matrix.h"
#include "data/overview/proofread.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "support/fixture.h"
#include "support/powercutvfs.h"
#include "support/storerows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <random>
#include <sqlite3.h>

namespace {

// One command of the program, run as step n of a series; returning normally is its report of
// having been done.
using Step = std::function<void(int n)>;

struct Scenario {
    QString name;
    std::function<void(const QString& folder)> prepare; // the store (and any file beside it) before
    int steps = 1;
    Step step;
    bool reportsFirst = false; // as a build would that says "done" before the commit has returned
};

QString sqlite(const QString& file, const QString& pragma)
{
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, pragma.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) +
                       QLatin1Char('\n');
        else
            out = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
    } else {
        out = QStringLiteral("does not open");
    }
    sqlite3_close(db);
    return out.trimmed();
}

// Every table but the score window's working copy (rebuilt from TosifiScore, never reported); the
// indexes only through the rows they find (the score window adds its key index when missing).
QString dump()
{
    return wholeStore({QStringLiteral("TosifiScore2")}, false);
}

QString storeIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Kestrova.abs"));
}

void fixtureStore(const QString& folder, const QStringList& statements = {})
{
    store::setPath(storeIn(folder));
    if (store::openOrCreate())
        throw AppError(QStringLiteral("fixture store does not open"));
    fixture::build();
    for (const QString& s : statements)
        store::exec(s);
    store::close();
}

// Registration n of class A's course 302, first turn, as the score window writes it: each pupil a
// level and a first sentence that tell which registration the row holds.
void registerScores(int n)
{
    ScoreTable table;
    table.rebuild(QString::number(fixture::GradeA), QString::number(fixture::ClassA), 1, true,
                  QStringLiteral("302"));
    const int pupil = table.fieldIndex(QStringLiteral("StudentCode"));
    for (int r = 0; r < table.rowCount(); ++r) {
        const qint64 code = table.index(r, pupil).data().toLongLong();
        for (int l = 0; l < 4; ++l)
            table.setData(table.index(r, table.fieldIndex(ScoreTable::levelFields().at(l))),
                          (code + n) % 4 == l ? 1 : 0);
        table.setData(table.index(r, table.fieldIndex(QStringLiteral("Tosifi1"))),
                      QStringLiteral("registration %1 pupil %2").arg(n).arg(code));
    }
    const registration::Outcome out = registration::write(table.rowsToRegister());
    if (!out.clashes.isEmpty() || out.written == 0)
        throw AppError(QStringLiteral("registration %1 wrote nothing").arg(n));
}

QString teacherFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("teacher/Kestrova.abs"));
}

QList<Scenario> scenarios(bool reportBeforeCommit = false)
{
    QList<Scenario> out;
    Scenario reg{QStringLiteral("registration"), [](const QString& f) { fixtureStore(f); }, 3,
                 [](int n) { registerScores(n); }};
    if (reportBeforeCommit) {
        reg.reportsFirst = true;
        reg.name += QStringLiteral(" reported early");
        return {reg};
    }
    out << reg;

    out << Scenario{
        QStringLiteral("extraction"),
        [](const QString& f) {
            sample::buildSource(QDir(f).filePath(QStringLiteral("../source.db")), sample::Size{1, 4});
            store::setPath(storeIn(f));
            if (store::openOrCreate())
                throw AppError(QStringLiteral("store does not open"));
            store::close();
        },
        3,
        [](int n) {
            if (n == 1) { // what teachers enter between two runs
                store::exec(QStringLiteral("update TosifiScore set Tosifi1 = 'entered' where rowid % 3 = 0"));
                return;
            }
            const QString folder = QFileInfo(store::path()).absolutePath();
            extract::SampleSource s(QDir(folder).filePath(QStringLiteral("../source.db")));
            s.connect();
            // The run replaces the score sheet: the copy beside the store comes first.
            if (backup::storeHoldsEntries())
                backup::makeBackup();
            extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
        }};

    out << Scenario{
        QStringLiteral("merge with its backup"),
        [](const QString& f) {
            const QString entered =
                QStringLiteral("update TosifiScore set Val1 = 1, Tosifi1 = 'here' where rowid % 2 = 0");
            fixtureStore(f, {entered});
            QDir(f).mkpath(QStringLiteral("teacher"));
            QFile::copy(storeIn(f), teacherFile(f));
            store::setPath(teacherFile(f));
            if (store::openOrCreate())
                throw AppError(QStringLiteral("teacher's file does not open"));
            store::exec(
                QStringLiteral("update TosifiScore set Val2 = 1, Tosifi2 = 'there' where rowid % 2 = 1"));
            store::exec(
                QStringLiteral("insert into TosifiTbl values (%1, 302, 'جمله معلم')").arg(fixture::GradeA));
            store::close();
            store::setPath(storeIn(f));
        },
        2,
        [](int n) {
            if (n == 1) { // the next write after the merge
                entry::addCatalogueSentence(QString::number(fixture::GradeA), QStringLiteral("302"),
                                            QStringLiteral("پس از ادغام"));
                return;
            }
            const QString folder = QFileInfo(store::path()).absolutePath();
            merge::Plan plan = merge::analyse(teacherFile(folder));
            if (plan.refusal)
                throw AppError(*plan.refusal);
            backup::makeBackup();
            merge::apply(plan);
        }};

    out << Scenario{QStringLiteral("catalogue"), [](const QString& f) { fixtureStore(f); }, 3,
                    [](int n) {
                        const QString grade = QString::number(fixture::GradeA);
                        if (n < 2) {
                            entry::addCatalogueSentence(grade, QStringLiteral("302"),
                                                        QStringLiteral("جمله %1").arg(n));
                            return;
                        }
                        const QString rowid =
                            store::scalar(QStringLiteral("select max(rowid) from TosifiTbl")).toString();
                        entry::changeCatalogueSentence(rowid, QStringLiteral("جمله تازه"));
                    }};

    out << Scenario{
        QStringLiteral("proof-reading"),
        [](const QString& f) {
            fixtureStore(
                f,
                {QStringLiteral("update TosifiScore set Tosifi1 = 'کتاب خوب' where "
                                "ClassCode = %1 and exammodel = 1")
                     .arg(fixture::ClassA),
                 QStringLiteral("insert into TosifiTbl values (%1, 302, 'کتاب خوب')").arg(fixture::GradeA)});
        },
        2,
        [](int n) {
            const overview::ClassMatrix m = overview::loadMatrix(fixture::GradeA, fixture::ClassA, 1);
            const QString from = n == 0 ? QStringLiteral("خوب") : QStringLiteral("عالی");
            const QString to = n == 0 ? QStringLiteral("عالی") : QStringLiteral("بسیار خوب");
            const QList<overview::Change> changes = overview::planReplace(m, from, to);
            if (changes.isEmpty())
                throw AppError(QStringLiteral("nothing to replace"));
            overview::applyReplace(m, changes, true);
        }};
    return out;
}

int pointsWanted()
{
    const QByteArray v = qgetenv("KESTROVA_POWERCUT_POINTS");
    if (v == "all")
        return -1;
    return v.isEmpty() ? 24 : qMax(1, v.toInt());
}

// The cut points to try among `events`: all of them, or `wanted` spread over the run with a random
// offset each, so that writes and syncs alike are met.
QList<int> cutPoints(int events, int wanted, unsigned seed)
{
    QList<int> out;
    if (wanted < 0 || wanted >= events) {
        for (int e = 1; e <= events; ++e)
            out << e;
        return out;
    }
    std::mt19937 pick(seed);
    const double stride = double(events) / wanted;
    for (int i = 0; i < wanted; ++i)
        out << 1 + int(i * stride) + int(pick() % unsigned(qMax(1.0, stride)));
    return out;
}

// The first line where two dumps part, for the failure's message.
QString firstDifference(const QString& a, const QString& b)
{
    const QStringList la = a.split(QLatin1Char('\n')), lb = b.split(QLatin1Char('\n'));
    for (int i = 0; i < qMax(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QStringLiteral("«%1» where «%2» was expected")
                .arg(la.value(i).left(120), lb.value(i).left(120));
    return QString();
}

struct Figures {
    int points = 0;
    int reported = 0; // writes reported done before the cut, all found again
    int kept = 0;
    QStringList faults;
};

// Copies the prepared folder for a run.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& i : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (i.isDir())
            copyFolder(i.filePath(), QDir(to).filePath(i.fileName()));
        else
            QFile::copy(i.filePath(), QDir(to).filePath(i.fileName()));
    }
}

// Runs the scenario's steps until the power goes; how many were reported done.
int runUntilCut(const Scenario& s)
{
    int reported = 0;
    try {
        for (int n = 0; n < s.steps; ++n) {
            if (s.reportsFirst)
                reported = n + 1;
            s.step(n);
            reported = n + 1;
        }
    } catch (const AppError&) {
    }
    store::close();
    return reported;
}

QString openedDump(const QString& file, QString* fault)
{
    store::setPath(file);
    if (const std::optional<QString> failed = store::openOrCreate()) {
        *fault = QStringLiteral("does not open: ") + *failed;
        return QString();
    }
    const QString d = dump();
    store::close();
    return d;
}

// Every file under a backup's name beside the store.
QStringList brokenBackups(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral("^Kestrova-\\d{8}-\\d{6}(-\\d+)?\\.abs$"));
    QStringList broken;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (name.match(f).hasMatch()) {
            const QString file = QDir(folder).filePath(f);
            if (!backup::isWholeStore(file) || sqlite(file, QStringLiteral("pragma integrity_check")) != "ok")
                broken << f;
        }
    return broken;
}

Figures tryScenario(const Scenario& s, int wanted, unsigned seed)
{
    Figures fig;
    QTemporaryDir root;
    const QString pristine = root.filePath(QStringLiteral("pristine"));
    QDir().mkpath(pristine);
    s.prepare(pristine);
    store::close();

    // The states the steps leave, without a cut, and how many writes and syncs they take.
    QStringList states;
    const QString dry = root.filePath(QStringLiteral("dry"));
    copyFolder(pristine, dry);
    QString fault;
    states << openedDump(storeIn(dry), &fault);
    int events = 0;
    for (int n = 0; n < s.steps; ++n) {
        store::setPath(storeIn(dry));
        if (store::openOrCreate())
            return fig;
        powercut::arm(0, 0);
        s.step(n);
        events += powercut::events();
        store::close();
        powercut::reboot();
        states << openedDump(storeIn(dry), &fault);
    }
    if (!fault.isEmpty() || states.size() != s.steps + 1) {
        fig.faults << s.name + QStringLiteral(": the run without a cut failed: ") + fault;
        return fig;
    }

    int run = 0;
    for (const int cut : cutPoints(events, wanted, seed)) {
        const QString folder = root.filePath(QStringLiteral("cut%1").arg(run++));
        copyFolder(pristine, folder);
        store::setPath(storeIn(folder));
        if (store::openOrCreate())
            continue;
        const unsigned fate = seed ^ unsigned(cut * 2654435761u);
        powercut::arm(cut, fate);
        const int reported = runUntilCut(s);
        const bool cutCame = powercut::happened();
        powercut::reboot();
        if (!cutCame)
            continue;
        ++fig.points;
        fig.reported += reported;
        const QString where =
            QStringLiteral("%1, cut at %2 of %3 (seed %4)").arg(s.name).arg(cut).arg(events).arg(fate);
        QString openFault;
        const QString now = openedDump(storeIn(folder), &openFault);
        const QString checked = sqlite(storeIn(folder), QStringLiteral("pragma integrity_check"));
        if (!openFault.isEmpty())
            fig.faults << where + QStringLiteral(": ") + openFault;
        else if (checked != QLatin1String("ok"))
            fig.faults << where + QStringLiteral(": integrity_check says ") + checked.left(200);
        else if (now != states.at(reported) && (reported == s.steps || now != states.at(reported + 1)))
            fig.faults << where +
                              QStringLiteral(
                                  ": %1 reported done, the store holds neither that state nor the next: %2")
                                  .arg(reported)
                                  .arg(firstDifference(now, states.at(reported)));
        else
            fig.kept += reported;
        const QStringList broken = brokenBackups(folder);
        if (!broken.isEmpty())
            fig.faults << where + QStringLiteral(": broken file under a backup's name: ") + broken.join(' ');
        QDir(folder).removeRecursively();
    }
    store::setPath(QString());
    return fig;
}

} // namespace

class TestPowerCut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { powercut::install(); }
    void cleanup() { powercut::skipSync(0); }
    void reportedWritesSurvive_data();
    void reportedWritesSurvive();
    void aSkippedSyncIsSeen();
    void aRegistrationReportedBeforeItsCommitIsSeen();
};

void TestPowerCut::reportedWritesSurvive_data()
{
    QTest::addColumn<int>("index");
    const QList<Scenario> all = scenarios();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all.at(i).name)) << i;
}

void TestPowerCut::reportedWritesSurvive()
{
    QFETCH(int, index);
    const Scenario s = scenarios().at(index);
    const Figures f = tryScenario(s, pointsWanted(), 20261226u + unsigned(index));
    QVERIFY2(f.faults.isEmpty(), qPrintable(f.faults.mid(0, 5).join(QLatin1Char('\n'))));
    QVERIFY(f.points > 0);
    qInfo("power cut, %s: %d cut points, %d of %d writes reported done kept", qPrintable(s.name), f.points,
          f.kept, f.reported);
}

// The test's own proof of strength: with any one of a registration's syncs left out, some cut
// loses what was reported or leaves a broken store.
void TestPowerCut::aSkippedSyncIsSeen()
{
    const Scenario s = scenarios().first();
    int seen = 0, tried = 0;
    for (int skip = 1; skip <= 6; ++skip) {
        powercut::skipSync(skip);
        const Figures f = tryScenario(s, pointsWanted() < 0 ? -1 : 2 * pointsWanted(), 7u * unsigned(skip));
        ++tried;
        if (!f.faults.isEmpty())
            ++seen;
    }
    powercut::skipSync(0);
    qInfo("power cut: %d of the first %d syncs, each left out alone, seen lost", seen, tried);
    QVERIFY(seen > 0);
}

void TestPowerCut::aRegistrationReportedBeforeItsCommitIsSeen()
{
    const Figures f = tryScenario(scenarios(true).first(), pointsWanted(), 99u);
    QVERIFY(!f.faults.isEmpty());
}

QTEST_MAIN(TestPowerCut)
#include "test_powercut.moc"
