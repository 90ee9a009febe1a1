// The class overview's trend tab for 40 pupils × 12 courses × 3 turns, read and painted, against a bare
// QTableView over the same score rows of the three turns painted at the same size (goal: at most 1.5 times).
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "overviewstore.h"
#include "ui/overview/trendtab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace overviewstore;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto dir = storeInNewFolder();
    // Class 1002 of grade code 4, at the size of the overview's tab.
    const QSize size(1016, 520);
    TrendTab tab;
    tab.resize(size);
    tab.show();
    // The same score rows of the three turns with their pupil's and course's names, in the pupils' Persian
    // order.
    const QString bare = QStringLiteral(
        "select T1.StudentCode, S2.FirstName, S2.LastName, T1.CourseCode, C2.CourseName, T1.exammodel, T1.Val1, "
        "T1.Val2, T1.Val3, T1.Val4 from TosifiScore T1 inner join Courses C2 on (T1.CourseCode = C2.CourseCode and "
        "T1.GradeId = C2.GradeId) inner join Students S2 on (T1.StudentCode = S2.StudentCode) where T1.GradeId = 4 "
        "and T1.ClassCode = 1002 order by S2.LastName COLLATE PERSIAN, S2.FirstName COLLATE PERSIAN, "
        "T1.StudentCode, T1.exammodel");

    const QList<double> ms = medianMs({
                                          [&] {
                                              tab.setClass(4, 1002, QStringLiteral("کلاس 1002"));
                                              tab.grab();
                                          },
                                          [&] {
                                              QTableView view;
                                              QSqlQueryModel model;
                                              store::openModel(&model, bare);
                                              view.setModel(&model);
                                              view.resize(size);
                                              view.show();
                                              view.grab();
                                          },
                                      },
                                      Runs);
    std::printf(
        "trend tab: %d pupils x %d courses x 3 turns: read and painted %.2f ms, bare QTableView over the "
        "same %d score rows %.2f ms\n",
        Pupils, Courses, ms[0], Pupils * Courses * 3, ms[1]);
    std::printf("trend tab: tab / bare QTableView = %.2f (goal <= 1.5)\n", ms[0] / ms[1]);
    return 0;
}
