#pragma once

#include "data/overview/matrix.h"

#include <QList>
#include <QString>

// The head's view of the whole school for one exam turn.
namespace overview {

// The levels of one course over every class of its grade.
struct CourseLevels {
    int grade = 0;
    Course course;
    LevelCounts counts;
};

// Rows: GradeId, CourseCode, CourseName, Radif, then the rows of each level 0 to 4.
QString schoolLevelsStatement(int exam);
// By grade, then in report order.
QList<CourseLevels> schoolLevels(int exam);

struct ClassCompletion {
    int grade = 0;
    int classCode = 0;
    QString className;
    int rows = 0; // score rows of the turn the score window can show
    int done = 0; // of them, rows with a level
};

// Every class of ClassGroups, by grade and class code, with its rows of the turn.
QList<ClassCompletion> schoolCompletion(int exam);
// The same, counted from the school's matrices of the turn (as loadSchool gives them).
QList<ClassCompletion> schoolCompletion(const QList<ClassMatrix>& matrices);

} // namespace overview
