#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One class's levels and sentences for one exam turn: pupils in Persian order down, the grade's
// courses in report order across, one cell per score row.
namespace overview {

// Levels 1 (needs effort) to 4 (very good); 0 is a row without a level.
inline constexpr int Levels = 4;

QString levelName(int level);  // as the printed form names them
QString levelLabel(int level); // short, for the matrix cells
// A colour that rises with the level, light enough for black text; level 0 has its own warm
// colour so that blanks stand out.
QColor levelColour(int level);

// The level of a row from its four ticks: the highest one ticked (rows written by the score
// window hold at most one).
int levelOf(bool val1, bool val2, bool val3, bool val4);

// What a class's matrix reads (classCode 0: the whole school), each without joins so that
// no plan needs a temporary index: the turn's score rows, the pupils, the grade's courses.
QString scoreStatement(int exam, int grade, int classCode);
QString pupilStatement(int exam, int grade, int classCode);
QString courseStatement(int grade, int classCode);

struct Pupil {
    qint64 code = 0;
    QString firstName;
    QString lastName;
    QString name() const; // first and last name
};

// The place of the pupil with that code in the list; -1 when none has it.
int indexOfPupil(const QList<Pupil>& pupils, qint64 code);

struct Course {
    int code = 0;
    QString name;
    int radif = -1; // place in the printed order; -1 when the course has no courseradif row
};

// Report order: by place in the printed order; a course the printed form leaves out comes last,
// by code.
bool inReportOrder(const Course& a, const Course& b);

// Keys of the score row a cell shows, for the statements that change it.
struct RowKey {
    int timeYear = 0;
    int timeDore = 0;
    qint64 schoolCode = 0;
};

struct Cell {
    bool present = false; // the pupil has a score row for the course
    int level = 0;
    std::array<QString, 4> sentences;
    RowKey key;
    bool hasSentences() const;
};

// How many rows have each level; counts[0] are the rows without one.
struct LevelCounts {
    std::array<int, Levels + 1> counts{};
    int rows() const;
    void add(int level) { ++counts[level]; }
};

struct ClassMatrix {
    int grade = 0;
    int classCode = 0;
    int exam = 0;
    QList<Pupil> pupils;
    QList<Course> courses;
    QList<Cell> cells; // pupils × courses, row by row

    const Cell& at(int pupil, int course) const { return cells.at(pupil * courses.size() + course); }
    Cell& at(int pupil, int course) { return cells[pupil * courses.size() + course]; }
    LevelCounts pupilCounts(int pupil) const;
    LevelCounts courseCounts(int course) const;
    int pupilIndex(qint64 code) const;
    int courseIndex(int code) const;
    // The same pupils and courses in the same order (a reload can then update cells in place).
    bool sameShape(const ClassMatrix& other) const;
};

// The score rows of the turn the score window can show (course of the grade in Courses, pupil in
// Students): pupils in Persian order of last and first names, courses in report order.
ClassMatrix loadMatrix(int grade, int classCode, int exam);
// Every class of the school that has such rows for the turn, by grade and class code.
QList<ClassMatrix> loadSchool(int exam);

} // namespace overview
