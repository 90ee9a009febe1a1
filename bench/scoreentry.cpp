// Opening the score entry window for a class of 40 pupils on a store of 54,000 score rows, and
// registering it, each against the same statements run bare on the same file.
//   opening:     window / bare statements              (goal: at most 1.3)
//   registering: 40 separate commits / window (one transaction)   (goal: at least 10)
#include "data/entry/scoretable.h"
#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Classes = 50;
constexpr int PupilsPerClass = 40;
constexpr int CoursesPerGrade = 9;
constexpr int Runs = 31;
const int Grades[] = {1, 2, 4, 8, 16, 32};

void buildStore()
{
    for (const schema::Table& t : schema::extractionTables())
        store::exec(t.createStatement());
    store::Transaction tx;
    QSqlQuery score(store::db());
    score.prepare(QStringLiteral(
        "insert into TosifiScore values (96, 1, 12345678, ?, ?, ?, ?, ?, 0, 0, 0, 0, '', '', '', '')"));
    for (int g = 0; g < 6; ++g)
        for (int c = 1; c <= CoursesPerGrade; ++c)
            store::exec(QStringLiteral("insert into Courses values (%1, %2, 'course %2')")
                            .arg(Grades[g])
                            .arg((g + 1) * 100 + c));
    qint64 pupil = 100000;
    for (int k = 0; k < Classes; ++k) {
        const int grade = Grades[k % 6];
        const int gradeNumber = k % 6 + 1;
        const int classCode = 1000 + k;
        store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 12345678, %1, 'class %1', 1, %2)")
                        .arg(classCode)
                        .arg(grade));
        for (int p = 0; p < PupilsPerClass; ++p, ++pupil) {
            store::exec(
                QStringLiteral("insert into Students values (%1, 'first', 'last %2', '', '', '', '', '')")
                    .arg(pupil)
                    .arg((p * 7919) % 1000));
            for (int c = 1; c <= CoursesPerGrade; ++c)
                for (int exam = 1; exam <= 3; ++exam) {
                    for (const QVariant& v :
                         {QVariant(grade), QVariant(classCode), QVariant(gradeNumber * 100 + c),
                          QVariant(pupil), QVariant(exam)})
                        score.addBindValue(v);
                    if (!score.exec())
                        qFatal("insert failed");
                }
        }
    }
    tx.commit();
}

struct Case {
    std::function<void()> prepare;
    std::function<void()> work;
};

// Median times of the cases, run in turn so that a busy moment of the disk or the machine falls on
// all of them alike.
QList<double> medianMs(const QList<Case>& cases)
{
    QList<QList<double>> times(cases.size());
    for (int i = 0; i < Runs; ++i)
        for (int c = 0; c < cases.size(); ++c) {
            cases[c].prepare();
            QElapsedTimer t;
            t.start();
            cases[c].work();
            times[c] << t.nsecsElapsed() / 1e6;
        }
    QList<double> out;
    for (QList<double>& t : times) {
        std::sort(t.begin(), t.end());
        out << t.at(Runs / 2);
    }
    return out;
}

// The class's grade code 4, class 1002, course 301: 40 working rows.
const QString Grade = QStringLiteral("4");
const QString ClassCode = QStringLiteral("1002");
const QString Course = QStringLiteral("301");

void openBare()
{
    store::exec(schema::scoreKeyIndexStatement());
    store::exec(entry::clearStatement());
    store::exec(entry::rebuildStatement(Grade, ClassCode, 1, true, Course));
    QSqlQuery all = store::query(QStringLiteral("select * from TosifiScore2"));
    while (all.next()) {
    }
    QSqlQuery sentences = store::query(entry::sentenceStatement(Grade, Course));
    while (sentences.next()) {
    }
}

QStringList updates()
{
    QStringList out;
    QSqlQuery q = store::query(QStringLiteral("select * from TosifiScore2"));
    while (q.next())
        out << entry::updateStatement(q.record());
    return out;
}

int flip = 0;
// Changes every working row so that each write-back has something to write.
void changeWorkingRows()
{
    ++flip;
    store::exec(
        QStringLiteral("update TosifiScore2 set Val1 = %1, Tosifi1 = 'run %2'").arg(flip % 2).arg(flip));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On the disk beside the build, not in memory: commits must reach the disk as they do for a teacher.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    store::setPath(QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    store::openOrCreate();
    buildStore();
    createForms();
    std::printf("score rows: %d, working rows: %d\n",
                store::scalar(QStringLiteral("select count(*) from TosifiScore")).toInt(), PupilsPerClass);

    mainfrm->selectedstr = {Grade, ClassCode, QStringLiteral("سوم"), QStringLiteral("class 1002")};
    mainfrm->selectedstr2 = {Course, QStringLiteral("course 301")};
    kelasfrm->R1->setChecked(true);

    const auto none = [] {};
    const QList<double> opening =
        medianMs({{none, openBare}, {[] { inputscorefrm->hide(); }, [] { inputscorefrm->show(); }}});
    inputscorefrm->hide();
    std::printf("opening: window %.2f ms, bare statements %.2f ms, window / bare = %.2f (goal <= 1.3)\n",
                opening[1], opening[0], opening[1] / opening[0]);

    const QList<double> registering = medianMs({
        {changeWorkingRows,
         [] {
             for (const QString& s : updates())
                 store::exec(s);
         }},
        {changeWorkingRows,
         [] {
             const QStringList statements = updates();
             store::Transaction tx;
             for (const QString& s : statements)
                 store::exec(s);
             tx.commit();
         }},
        {[] {
             inputscorefrm->show();
             changeWorkingRows();
             inputscorefrm->ABSTable->select();
         },
         [] { inputscorefrm->chapbtnClick(); }},
    });
    std::printf("registering: window %.2f ms, bare in one transaction %.2f ms (window / bare = %.2f), "
                "bare with 40 commits %.2f ms\n",
                registering[2], registering[1], registering[2] / registering[1], registering[0]);
    std::printf("registering: 40 separate commits / window = %.1f (goal >= 10)\n",
                registering[0] / registering[2]);
    destroyForms();
    return 0;
}
