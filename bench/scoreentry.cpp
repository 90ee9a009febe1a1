// The score entry window on a store made by the extraction from the sample school at its 1x size
// (1,500 pupils): one class of 42 pupils and one course.
//   registering: the window's rows written back as its register command writes them, to the
//                commit / a bare prepared UPDATE of the same rows in one transaction (goal: at most
//                1.5); the whole command, the window closing after the commit included; and the
//                same rows as 42 separate commits / that one transaction (what a transaction saves)
//   opening:     the window shown and painted / a bare QTableView over the same SELECT, after the
//                same statements, shown and painted                  (goal: at most 1.5)
#include "data/entry/registration.h"
#include "data/entry/scoretable.h"
#include "data/entry/statements.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Case {
    std::function<void()> prepare;
    std::function<void()> work;
};

// Median times of the cases, run in turn so that a busy moment of the disk or the machine falls on
// all of them alike. Each commit's sync swings several times over on a shared disk: many runs.
QList<double> medianMs(const QList<Case>& cases, int Runs = 61)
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

QString Grade = QStringLiteral("8");
QString ClassCode;
QString Course;

// What a developer would write by hand for the same screen: the same statements in one
// transaction, a query model over the working table and a plain table view, painted.
void openBare(QTableView& view, QSqlQueryModel& model)
{
    {
        store::Transaction tx;
        store::exec(schema::scoreKeyIndexStatement());
        store::exec(entry::clearStatement());
        store::exec(entry::rebuildStatement(Grade, ClassCode, 2, true, Course));
        tx.commit();
    }
    store::openModel(&model, QStringLiteral("select * from TosifiScore2"));
    QSqlQuery sentences = store::query(entry::sentenceStatement(Grade, Course));
    while (sentences.next()) {
    }
    view.show();
    view.repaint();
}

QStringList updates()
{
    QStringList out;
    QSqlQuery q = store::query(QStringLiteral("select * from TosifiScore2"));
    while (q.next())
        out << entry::updateStatement(q.record());
    return out;
}

// The working rows' levels and sentences with their keys, held in memory as the window holds them.
QList<QVariantList> heldRows;

void holdWorkingRows()
{
    heldRows.clear();
    QSqlQuery q = store::query(QStringLiteral(
        "select Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4, TimeYear, TimeDore, SchoolCode, "
        "GradeId, ClassCode, CourseCode, StudentCode, exammodel from TosifiScore2"));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < 16; ++i)
            row << q.value(i);
        heldRows << row;
    }
}

// What a developer would write by hand: one prepared UPDATE bound row by row, one transaction.
void registerBare()
{
    store::Transaction tx;
    QSqlQuery update(store::db());
    update.prepare(QStringLiteral(
        "update TosifiScore set Val1 = ?, Val2 = ?, Val3 = ?, Val4 = ?, Tosifi1 = ?, Tosifi2 = ?, "
        "Tosifi3 = ?, Tosifi4 = ? where TimeYear = ? and TimeDore = ? and SchoolCode = ? and GradeId = ? "
        "and ClassCode = ? and CourseCode = ? and StudentCode = ? and exammodel = ?"));
    for (const QVariantList& row : heldRows) {
        for (int i = 0; i < row.size(); ++i)
            update.bindValue(i, row.at(i));
        if (!update.exec())
            qFatal("update failed");
    }
    tx.commit();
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
    const QString source = QDir(dir.path()).filePath(QStringLiteral("source.db"));
    sample::buildSource(source, sample::scaled(1));
    store::setPath(QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    store::openOrCreate();
    {
        extract::SampleSource s(source);
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    }
    ClassCode =
        store::scalar(QStringLiteral("select min(ClassCode) from ClassGroups where GradeId = 8")).toString();
    Course = QString::number(sample::coursesOf(8).first());
    createForms();
    mainfrm->selectedstr = {Grade, ClassCode, QStringLiteral("چهارم"), QStringLiteral("چهارم الف")};
    mainfrm->selectedstr2 = {Course, QStringLiteral("course")};
    mainfrm->R2->setChecked(true);
    kelasfrm->R1->setChecked(true);
    inputscorefrm->show();
    const int rows = inputscorefrm->ABSTable->rowCount();
    inputscorefrm->hide();
    std::printf("score rows: %d, working rows: %d\n",
                store::scalar(QStringLiteral("select count(*) from TosifiScore")).toInt(), rows);

    // The window as a teacher leaves it to register: shown, the rows changed, and the sentence
    // counting that its opening starts on a reader thread done (its read lock would hold up the
    // commit; a teacher takes seconds before registering). Both sides then start after the same
    // pause, an idle processor being slower to start than a busy one.
    const auto pause = [] { QThread::msleep(30); };
    const auto openWithChanges = [pause] {
        inputscorefrm->hide(); // opened anew: the rows read again, as after the last registering
        inputscorefrm->show();
        changeWorkingRows();
        inputscorefrm->ABSTable->select();
        pause();
    };
    const auto bare = [pause] {
        changeWorkingRows();
        holdWorkingRows();
        pause();
    };
    const QList<double> registering = medianMs({
        {openWithChanges,
         [rows] {
             if (registration::write(inputscorefrm->ABSTable->rowsToRegister()).written != rows)
                 qFatal("not every row registered");
         }},
        {bare, registerBare},
        {openWithChanges, [] { inputscorefrm->chapbtnClick(); }},
    });
    inputscorefrm->hide();
    std::printf(
        "registering: the window's rows to the commit %.2f ms, bare prepared UPDATE in one transaction "
        "%.2f ms, ratio %.2f (goal <= 1.5)\n",
        registering[0], registering[1], registering[0] / registering[1]);
    std::printf("registering: the whole command, the window closing included, %.2f ms, ratio %.2f\n",
                registering[2], registering[2] / registering[1]);
    const QList<double> commits = medianMs({{[pause] {
                                                 changeWorkingRows();
                                                 pause();
                                             },
                                             [] {
                                                 for (const QString& s : updates())
                                                     store::exec(s);
                                             }},
                                            {bare, registerBare}},
                                           15);
    std::printf("registering: %d separate commits %.2f ms / bare one transaction %.2f ms = %.1f (what the "
                "transaction saves)\n",
                rows, commits[0], commits[1], commits[0] / commits[1]);

    QTableView view;
    view.resize(inputscorefrm->size());
    QSqlQueryModel model;
    view.setModel(&model);
    const QList<double> opening = medianMs({
        {[&view] { view.hide(); }, [&view, &model] { openBare(view, model); }},
        {[] { inputscorefrm->hide(); },
         [] {
             inputscorefrm->show();
             inputscorefrm->repaint();
         }},
    });
    inputscorefrm->hide();
    std::printf("score window opened and painted: window %.2f ms, bare QTableView %.2f ms, ratio %.2f (goal "
                "<= 1.5)\n",
                opening[1], opening[0], opening[1] / opening[0]);
    std::printf(
        "scoreentry: opened and painted %.2f ms vs bare QTableView %.2f ms, ratio %.2f (goal <= 1.5); "
        "registered %.2f ms vs bare prepared UPDATE %.2f ms, ratio %.2f (goal <= 1.5)\n",
        opening[1], opening[0], opening[1] / opening[0], registering[0], registering[1],
        registering[0] / registering[1]);
    destroyForms();
    return 0;
}
