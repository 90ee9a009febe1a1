// The sentences of a course ranked by the row's level on a school 30 times the sample school's size
// (1x: 36 classes of 42 pupils), every score row of every turn with a level and sentences, against a
// bare reading of the same course's score rows through SQLite. Goal: under 5 ms waited at the first
// letter typed in a course. The score window counts its courses on a thread of its own from the
// moment it opens; the first letter is taken to come FirstLetterMs later (the grid painted, the
// teacher's hand on the box), and what is waited then is the course's counts taken and a row's order.
//   bench_sentence_rank [factor]   (default 30)
#include "data/entry/catalogue.h"
#include "data/entry/sentencefilter.h"
#include "data/entry/sentencerank.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

constexpr int Runs = 21;
constexpr int Sentences = 24;
constexpr int FirstLetterMs = 250;

double medianMs(const std::function<void()>& work)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times << t.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(Runs / 2);
}

QString sentence(int i)
{
    return QStringLiteral("توصیف شماره %1 که کار دانش آموز را در این درس می گوید").arg(i);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int factor = argc > 1 ? atoi(argv[1]) : 30;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    const QString source = QDir(dir.path()).filePath(QStringLiteral("source.db"));
    sample::buildSource(source, sample::scaled(factor));
    store::setPath(QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    store::openOrCreate();
    {
        extract::SampleSource s(source);
        s.connect();
        extract::run(s, QStringLiteral("96"), QString::number(sample::SchoolCode));
    }
    QFile::remove(source);
    const int grade = 4;
    const int course = sample::coursesOf(grade).first();
    // The end of a year: every row of every turn with a level and two to four catalogue sentences.
    QString sentenceCase = QStringLiteral("case %1");
    QStringList whens;
    for (int i = 0; i < Sentences; ++i)
        whens << QStringLiteral("when %1 then '%2'").arg(i).arg(sentence(i));
    const QString pick = QStringLiteral("case (%1) % ") + QString::number(Sentences) + QLatin1Char(' ') +
                         whens.join(QLatin1Char(' ')) + QStringLiteral(" end");
    store::exec(QStringLiteral(
                    "update TosifiScore set Val1 = (StudentCode + CourseCode + exammodel) % 4 = 0, "
                    "Val2 = (StudentCode + CourseCode + exammodel) % 4 = 1, Val3 = (StudentCode + "
                    "CourseCode + exammodel) % 4 = 2, Val4 = (StudentCode + CourseCode + exammodel) % 4 = 3, "
                    "Tosifi1 = %1, Tosifi2 = %2, Tosifi3 = case when StudentCode % 2 then %3 else '' end, "
                    "Tosifi4 = case when StudentCode % 3 = 0 then %4 else '' end")
                    .arg(pick.arg(QStringLiteral("StudentCode * 7 + exammodel")),
                         pick.arg(QStringLiteral("StudentCode * 13 + CourseCode")),
                         pick.arg(QStringLiteral("StudentCode * 3 + exammodel * 5")),
                         pick.arg(QStringLiteral("StudentCode + CourseCode * 11"))));
    for (int i = 0; i < Sentences; ++i)
        entry::addCatalogueSentence(QString::number(grade), QString::number(course), sentence(i));
    const QStringList catalogue = entry::catalogueSentences(QString::number(grade), QString::number(course));
    QSqlQuery counted = store::query(QStringLiteral("select count(*) from TosifiScore where GradeId = %1 and "
                                                    "CourseCode = %2")
                                         .arg(grade)
                                         .arg(course));
    const qint64 rows = counted.next() ? counted.value(0).toLongLong() : 0;

    // What the score window does: the course's counts once, then the order for a row's level.
    entry::SentenceRanking ranking;
    QStringListModel list(catalogue);
    SentenceMatches matches;
    matches.setSourceModel(&list);
    matches.setTyped(QStringLiteral("توصیف")); // a word every sentence holds: all of them are ordered
    int level = 0;
    // The proxy orders when it is read, as the pop-up reads it.
    const auto offered = [&] {
        QStringList out;
        for (int r = 0; r < matches.rowCount(); ++r)
            out << matches.index(r, 0).data().toString();
        return out;
    };
    const double rankMs = medianMs([&] {
        ranking.load(grade, course);
        matches.setRanking(ranking.usesOf(++level % 4 + 1));
        offered();
    });
    // The window opened after ms with its courses given to the thread, then the first letter: the
    // counts taken and the row ordered, timed.
    const auto waitedMs = [&](const QList<entry::SentenceRankingsAhead::Course>& shown, int typedIn,
                              int after) {
        QList<double> times;
        for (int i = 0; i < Runs; ++i) {
            auto ahead = std::make_unique<entry::SentenceRankingsAhead>(shown);
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            QElapsedTimer t;
            t.start();
            const entry::SentenceRanking counted = ahead->take(grade, typedIn);
            matches.setRanking(counted.usesOf(++level % 4 + 1));
            offered();
            times << t.nsecsElapsed() / 1e6;
        }
        std::sort(times.begin(), times.end());
        return times.at(Runs / 2);
    };
    // Group entry: the window shows the one course. Individual entry: a pupil's row of every course
    // of the grade, the first letter typed in the course counted last.
    QList<entry::SentenceRankingsAhead::Course> pupilsCourses;
    for (int c : sample::coursesOf(grade))
        pupilsCourses << entry::SentenceRankingsAhead::Course{grade, c};
    const double groupMs = waitedMs({{grade, course}}, course, FirstLetterMs);
    const double individualMs = waitedMs(pupilsCourses, pupilsCourses.last().second, FirstLetterMs);
    const double atOnceMs = waitedMs({{grade, course}}, course, 0);
    const double rowMs = medianMs([&] {
        matches.setRanking(ranking.usesOf(++level % 4 + 1));
        offered();
    });
    // Bare: the same rows of the course stepped through SQLite with their ticks and sentences, nothing
    // counted.
    qint64 bytes = 0;
    const double bareMs = medianMs([&] {
        store::SqliteStatement q(store::sqliteHandle(store::db()), entry::SentenceRanking::statement());
        q.bind(1, grade);
        q.bind(2, course);
        while (q.next())
            bytes += q.integer(0) + q.text(4).size();
    });
    std::printf("sentence ranking: %dx school, course %d of grade %d: %lld score rows over three turns, %d "
                "catalogue sentences\n",
                factor, course, grade, rows, int(catalogue.size()));
    std::printf(
        "sentence ranking: a row's order from the course's counts %.4f ms; the course's counts read "
        "and ordered (the thread's work, waited at the first letter before) %.2f ms (the bare reading "
        "of its rows %.2f ms)\n",
        rowMs, rankMs, bareMs);
    std::printf("sentence ranking: waited at the first letter typed %d ms after the window opened, counted "
                "meanwhile on the window's own reader: individual entry, the last of %d courses, %.3f ms; "
                "typed at the very opening %.2f ms\n",
                FirstLetterMs, int(pupilsCourses.size()), individualMs, atOnceMs);
    std::printf(
        "sentence ranking: waited at the first letter in the course %.3f ms (goal < 5) / bare reading "
        "of the same rows %.2f ms = %.3f (%s)\n",
        groupMs, bareMs, groupMs / bareMs, bytes ? "rows read" : "no rows");
    store::close();
    return 0;
}
