#pragma once

#include "data/overview/matrix.h"
#include "data/overview/school.h"

#include <QHash>
#include <QList>
#include <array>

// A class's levels across the three exam turns: pupils × courses, each cell the level of every turn.
namespace overview {

inline constexpr int Turns = 3;
// A turn for which the pupil has no score row in the course.
inline constexpr int NoRow = -1;

// +1 when the level rose from one turn to the next, -1 when it fell, 0 when it stayed or either
// turn has no level to compare.
int change(int from, int to);

struct ClassTrend {
    int grade = 0;
    int classCode = 0;
    QList<Pupil> pupils;
    QList<Course> courses;
    QList<std::array<int, Turns>> cells; // pupils × courses, row by row: level 0 to 4 or NoRow

    const std::array<int, Turns>& at(int pupil, int course) const
    {
        return cells.at(pupil * courses.size() + course);
    }
    // How many pupils have each level in a course in one turn (0-based).
    LevelCounts courseCounts(int course, int turn) const;
    // Whether the class has any level in the turn (0 to 2): its blank cells are gaps only then.
    bool begun(int turn) const;
    int pupilIndex(qint64 code) const;
};

// The three turns' matrices of one class as one: every pupil and course any of them has, pupils in
// Persian order, courses in report order.
ClassTrend trendOf(const std::array<ClassMatrix, Turns>& turns);
ClassTrend loadTrend(int grade, int classCode);

// Every turn's level of the score rows of a class (classCode 0: the whole school), looked up by class,
// pupil and course: read in one pass, without the sentences, for the spreadsheets' trend columns.
class TurnLevels {
public:
    static TurnLevels load(int grade = 0, int classCode = 0);
    // NoRow for a turn without the row.
    std::array<int, Turns> of(int grade, int classCode, qint64 pupil, int course) const;

    struct Key {
        int grade = 0;
        int classCode = 0;
        qint64 pupil = 0;
        int course = 0;
        bool operator==(const Key&) const = default;
    };

private:
    QHash<Key, std::array<int, Turns>> m_levels;
};
size_t qHash(const TurnLevels::Key& k, size_t seed = 0);

// A grade's levels over all its classes and courses, per turn.
struct GradeTrend {
    int grade = 0;
    std::array<LevelCounts, Turns> turns;
};
QList<GradeTrend> schoolTrend();

} // namespace overview
