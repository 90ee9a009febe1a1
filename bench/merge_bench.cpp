// Merging a teacher's copy of a 54,000-row store (1,500 pupils, 12 courses, 3 turns) in which 10 %
// of the rows were entered, against the bare statements a developer would write by hand: ATTACH and
// one UPDATE ... FROM of the same rows. Prints both medians and their ratio.
#include "data/store/localdb.h"
#include "data/store/merge.h"
#include "data/store/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

void must(QSqlQuery& q, const QString& s)
{
    if (!q.exec(s)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(s), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

void buildStore(const QString& path)
{
    store::setPath(path);
    store::openOrCreate();
    QSqlQuery q(store::db());
    for (const schema::Table& t : schema::extractionTables())
        must(q, t.createStatement());
    must(q, QStringLiteral("insert into Schools values (1, 'school', 1)"));
    must(q, QStringLiteral("insert into Times values (96, 1, 'year')"));
    store::db().transaction();
    QSqlQuery ins(store::db());
    ins.prepare(QStringLiteral(
        "insert into TosifiScore values (96, 1, 1, 4, ?, ?, ?, ?, 0, 0, 0, 0, '', '', '', '')"));
    for (int pupil = 0; pupil < 1500; ++pupil)
        for (int course = 0; course < 12; ++course)
            for (int exam = 1; exam <= 3; ++exam) {
                ins.addBindValue(pupil / 40);
                ins.addBindValue(301 + course);
                ins.addBindValue(100000 + pupil);
                ins.addBindValue(exam);
                ins.exec();
            }
    store::db().commit();
    store::close();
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
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.abs"));
    const QString other = dir.filePath(QStringLiteral("other.abs"));
    buildStore(base);
    QFile::copy(base, other);
    {
        store::setPath(other);
        store::openOrCreate();
        QSqlQuery q(store::db());
        must(q,
             QStringLiteral("update TosifiScore set Val3 = 1, Tosifi1 = 'entered' where (StudentCode * 7 + "
                            "CourseCode * 3 + exammodel) % 10 = 0"));
        store::close();
    }
    const QString work = dir.filePath(QStringLiteral("Kestrova.abs"));
    std::vector<double> ours, bare;
    int taken = 0;
    for (int run = 0; run < 7; ++run) {
        QFile::remove(work);
        QFile::copy(base, work);
        store::setPath(work);
        store::openOrCreate();
        QElapsedTimer t;
        t.start();
        const merge::Plan plan = merge::analyse(other);
        taken = merge::apply(plan).taken;
        ours.push_back(t.nsecsElapsed() / 1e6);
        store::close();

        QFile::remove(work);
        QFile::copy(base, work);
        store::setPath(work);
        store::openOrCreate();
        t.restart();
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
    const double o = median(ours), b = median(bare);
    std::printf("merge: 54000 score rows, %d taken: kestrova %.1f ms, bare ATTACH + UPDATE ... FROM %.1f ms, "
                "ratio %.2f (goal <= 2)\n",
                taken, o, b, o / b);
    return 0;
}
