// The class overview of 40 pupils × 12 courses, opened and painted, against a bare QTableView over
// the same score rows painted at the same size, each kept between runs (goal: at most 1.5 times).
#include "data/overview/matrix.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "overviewstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/overview/classoverview.h"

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
    createForms();
    // Class 1002 of grade code 4.
    ClassOverviewDialog overview;
    const QSize size = overview.size();
    // The same score rows with their pupil's and course's names, in the pupils' Persian order.
    const QString bare = QStringLiteral(
        "select T1.StudentCode, S2.FirstName, S2.LastName, T1.CourseCode, C2.CourseName, T1.Val1, T1.Val2, "
        "T1.Val3, T1.Val4, T1.Tosifi1, T1.Tosifi2, T1.Tosifi3, T1.Tosifi4 from TosifiScore T1 inner join "
        "Courses C2 on (T1.CourseCode = C2.CourseCode and T1.GradeId = C2.GradeId) inner join Students S2 on "
        "(T1.StudentCode = S2.StudentCode) where T1.exammodel = 1 and T1.GradeId = 4 and T1.ClassCode = 1002 "
        "order by S2.LastName COLLATE PERSIAN, S2.FirstName COLLATE PERSIAN, T1.StudentCode");

    // Kept between runs as the window is.
    QTableView view;
    QSqlQueryModel model;
    view.setModel(&model);
    view.resize(size);
    const QList<double> ms =
        medianMs({
                     [&] {
                         overview.setClass(QStringLiteral("4"), QStringLiteral("1002"), QStringLiteral("سوم"),
                                           QStringLiteral("کلاس 1002"));
                         overview.show();
                         overview.grab();
                         overview.hide();
                     },
                     [&] {
                         store::openModel(&model, bare);
                         view.show();
                         view.grab();
                         view.hide();
                     },
                 },
                 Runs);
    std::printf(
        "overview: %d pupils x %d courses: window opened and painted %.2f ms, bare QTableView over the "
        "same %d score rows %.2f ms\n",
        Pupils, Courses, ms[0], Pupils * Courses, ms[1]);
    std::printf("overview: window / bare QTableView = %.2f (goal <= 1.5)\n", ms[0] / ms[1]);
    destroyForms();
    return 0;
}
