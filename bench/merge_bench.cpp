// Merging a teacher's copy of a store made by the extraction (1,500 pupils, about 41,000 score rows,
// with entries) in which 10 % of the rows were entered, backup included, against what a developer
// would write by hand: a bare online backup, ATTACH and one UPDATE ... FROM of the same rows. The
// folder holds ten earlier backups, as it does once a teacher has merged ten times.
// The same merge of a copy made by the head's command (compared three ways with what it was handed
// out with) is timed too. Prints the medians and their ratios.
#include "commandmerge.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/merge/handout.h"
#include "data/merge/merge.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

void must(QSqlQuery& q, const QString& s)
{
    if (!q.exec(s)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(s), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// A store made by the extraction from the sample school at its 1x size, with some entries, so that
// the merge makes its backup as it does on a teacher's machine.
void buildStore(const QString& path)
{
    const QString source = path + QStringLiteral(".source");
    sample::buildSource(source, sample::scaled(1));
    store::setPath(path);
    store::openOrCreate();
    {
        extract::SampleSource s(source);
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    }
    QSqlQuery q(store::db());
    must(q, QStringLiteral("update TosifiScore set Val2 = 1 where StudentCode % 5 = 0 and exammodel = 1"));
    store::close();
    QFile::remove(source);
}

// What a developer would write by hand: a copy with SQLite's online backup into a file with the
// store's settings.
void bareBackup(const QString& target)
{
    sqlite3* dest = nullptr;
    sqlite3* source = store::sqliteHandle(store::db());
    if (sqlite3_open(target.toUtf8().constData(), &dest) != SQLITE_OK ||
        sqlite3_exec(dest, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "backup: %s\n", sqlite3_errmsg(dest));
        std::exit(1);
    }
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) {
        std::fprintf(stderr, "backup: %s\n", sqlite3_errmsg(dest));
        std::exit(1);
    }
    sqlite3_backup_finish(b);
    sqlite3_close(dest);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // On the disk beside the build: the backup and the commit must reach the disk as they do for a teacher.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    const QString base = dir.filePath(QStringLiteral("base.abs"));
    const QString other = dir.filePath(QStringLiteral("other.abs"));
    const QString known = dir.filePath(QStringLiteral("known.abs"));
    buildStore(base);
    QFile::copy(base, other);
    // The store records what the copy held: base holds the record from here on.
    store::setPath(base);
    store::openOrCreate();
    merge::makeTeacherCopy(known);
    store::close();
    int rows = 0;
    for (const QString& teacher : {other, known}) {
        store::setPath(teacher);
        store::openOrCreate();
        rows = int(store::scalar(QStringLiteral("select count(*) from TosifiScore")).toLongLong());
        QSqlQuery q(store::db());
        must(q,
             QStringLiteral("update TosifiScore set Val3 = 1, Tosifi1 = 'entered' where (StudentCode * 7 + "
                            "CourseCode * 3 + exammodel) % 10 = 0"));
        store::close();
    }
    const QString work = dir.filePath(QStringLiteral("Kestrova.abs"));
    // The folder holds the ten copies a teacher's holds after ten merges: each backup checks them
    // and removes the oldest.
    QFile::copy(base, work);
    store::setPath(work);
    store::openOrCreate();
    for (int i = 0; i < 10; ++i)
        backup::makeBackup(QDateTime::currentDateTime().addSecs(-3600 + 60 * i));
    store::close();
    std::vector<double> ours, threeWays, bare;
    int taken = 0, takenKnown = 0;
    // As the merge command runs it: the copy made while the teacher's file is read.
    const auto mergeOnce = [&](const QString& teacher, std::vector<double>& times) {
        QFile::remove(work);
        QFile::copy(base, work);
        store::setPath(work);
        store::openOrCreate();
        QElapsedTimer t;
        t.start();
        const int n = benchmerge::takingTheirs(teacher).taken;
        times.push_back(t.nsecsElapsed() / 1e6);
        store::close();
        return n;
    };
    for (int run = 0; run < 7; ++run) {
        taken = mergeOnce(other, ours);
        takenKnown = mergeOnce(known, threeWays);
        QElapsedTimer t;

        QFile::remove(work);
        QFile::copy(base, work);
        store::setPath(work);
        store::openOrCreate();
        QFile::remove(dir.filePath(QStringLiteral("bare-copy.abs")));
        t.start();
        bareBackup(dir.filePath(QStringLiteral("bare-copy.abs")));
        QSqlQuery q(store::db());
        q.prepare(QStringLiteral("attach database ? as other"));
        q.addBindValue(other);
        q.exec();
        store::db().transaction();
        must(
            q,
            QStringLiteral(
                "update main.TosifiScore as t set Val1 = o.Val1, Val2 = o.Val2, Val3 = o.Val3, Val4 = "
                "o.Val4, "
                "Tosifi1 = o.Tosifi1, Tosifi2 = o.Tosifi2, Tosifi3 = o.Tosifi3, Tosifi4 = o.Tosifi4 from "
                "other.TosifiScore o where t.TimeYear = o.TimeYear and t.TimeDore = o.TimeDore and "
                "t.SchoolCode = "
                "o.SchoolCode and t.GradeId = o.GradeId and t.ClassCode = o.ClassCode and t.CourseCode = "
                "o.CourseCode and t.StudentCode = o.StudentCode and t.exammodel = o.exammodel and (o.Val1 or "
                "o.Val2 or o.Val3 or o.Val4 or o.Tosifi1 <> '' or o.Tosifi2 <> '' or o.Tosifi3 <> '' or "
                "o.Tosifi4 <> '')"));
        store::db().commit();
        must(q, QStringLiteral("detach database other"));
        bare.push_back(t.nsecsElapsed() / 1e6);
        store::close();
    }
    const double o = median(ours), k = median(threeWays), b = median(bare);
    std::printf("merge: %d score rows, %d taken, backup included: kestrova %.1f ms, bare backup + ATTACH + "
                "UPDATE ... FROM %.1f ms, ratio %.2f (goal <= 2)\n",
                rows, taken, o, b, o / b);
    std::printf(
        "merge of a copy made by the command, three ways: %d taken, kestrova %.1f ms, ratio %.2f against "
        "the same bare merge\n",
        takenKnown, k, k / b);
    return 0;
}
