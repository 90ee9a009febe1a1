#pragma once

// Shared by the class overview tests: the windows on the fixture, a score row set by hand, and the
// road from the class dialog to the overview and back.
#include "support/entry_helpers.h"
#include "ui/overview/classoverview.h"

#include <QList>
#include <functional>

// Class A's courses in report order: 309 has no courseradif row, so it comes last.
inline const QList<int> ReportOrderA = {302, 301, 303, 309};

// Sets assignments ("Val1 = 1, Tosifi1 = 'x'") on one score row of a class.
inline void setRow(int klass, qint64 pupil, int course, int exam, const QString& assignments)
{
    store::exec(QStringLiteral("update TosifiScore set %1 where ClassCode = %2 and StudentCode = %3 and "
                               "CourseCode = %4 and exammodel = %5")
                    .arg(assignments)
                    .arg(klass)
                    .arg(pupil)
                    .arg(course)
                    .arg(exam));
}

// Opens the class dialog (entry or print mode), the overview of the class at classRow, runs act on
// the overview, then closes both.
inline bool withOverview(int classRow, bool print, const std::function<void(ClassOverviewDialog*)>& act)
{
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"),
           [classRow](QWidget* w) {
               auto* k = static_cast<Tkelasfrm*>(w);
               QVERIFY(k->overviewbtn->isVisible());
               k->DBTable->setCurrentRow(classRow);
               k->overviewbtn->click();
           })
        .when(QStringLiteral("ClassOverviewDialog"),
              [act](QWidget* w) {
                  auto* o = static_cast<ClassOverviewDialog*>(w);
                  act(o);
                  o->closebtn->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* w) { static_cast<Tkelasfrm*>(w)->RzBitBtn1->click(); });
    (print ? mainfrm->exportbtn : mainfrm->inputscorebtn)->click();
    if (!d.finished())
        qWarning() << "steps never reached:" << d.pending();
    return d.finished();
}
