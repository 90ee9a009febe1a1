#pragma once

// The store the overview's benchmarks read: 12 classes of 40 pupils in six grades, 12 courses a
// grade, every pupil's row in all three turns with a level for four in five of them; and the median
// of each case's time over the runs, the cases run in turns.
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "median.h"

#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>

namespace overviewstore {

constexpr int Classes = 12;
constexpr int Pupils = 40;
constexpr int Courses = 12;
constexpr int Runs = 31;
const int Grades[] = {1, 2, 4, 8, 16, 32};

inline void buildStore()
{
    for (const schema::Table& t : schema::extractionTables())
        store::exec(t.createStatement());
    store::Transaction tx;
    QSqlQuery score(store::db());
    score.prepare(QStringLiteral(
        "insert into TosifiScore values (96, 1, 12345678, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '')"));
    for (int g = 0; g < 6; ++g)
        for (int c = 1; c <= Courses; ++c)
            store::exec(QStringLiteral("insert into Courses values (%1, %2, 'درس شماره %3')")
                            .arg(Grades[g])
                            .arg((g + 1) * 100 + c)
                            .arg(c));
    qint64 pupil = 100000;
    for (int k = 0; k < Classes; ++k) {
        const int grade = Grades[k % 6];
        const int classCode = 1000 + k;
        store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 12345678, %1, 'کلاس %1', 1, %2)")
                        .arg(classCode)
                        .arg(grade));
        for (int p = 0; p < Pupils; ++p, ++pupil) {
            store::exec(
                QStringLiteral("insert into Students values (%1, 'نام', 'خانواده %2', '', '', '', '', '')")
                    .arg(pupil)
                    .arg((p * 7919) % 1000));
            for (int c = 1; c <= Courses; ++c)
                for (int exam = 1; exam <= 3; ++exam) {
                    const int level = int((pupil + c) % 5); // 0: none yet
                    for (const QVariant& v :
                         {QVariant(grade), QVariant(classCode), QVariant((k % 6 + 1) * 100 + c),
                          QVariant(pupil), QVariant(exam), QVariant(level == 1), QVariant(level == 2),
                          QVariant(level == 3), QVariant(level == 4),
                          QVariant(level ? QStringLiteral("توصیف کوتاه") : QString())})
                        score.addBindValue(v);
                    if (!score.exec())
                        qFatal("insert failed");
                }
        }
    }
    tx.commit();
}

// The store made in a new folder under the working one, opened and filled; the folder goes with
// the returned object.
inline std::unique_ptr<QTemporaryDir> storeInNewFolder()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::currentPath() + QStringLiteral("/bench-XXXXXX"));
    store::setPath(QDir(dir->path()).filePath(QStringLiteral("Kestrova.abs")));
    store::openOrCreate();
    buildStore();
    return dir;
}

} // namespace overviewstore
