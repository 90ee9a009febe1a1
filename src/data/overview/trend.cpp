/*
 * Puts a class's three exam turns side by side, so that a level can be compared with the one
 * before it. Three matrices are merged in two steps: first the pupils and courses of all turns are
 * gathered and sorted, then the levels are copied to their new rows and columns. A second path
 * skips the matrices and reads the score rows straight into a hash by class, pupil and course. A
 * third adds up the school's level counts by grade. Turns are 0-based in these results but 1-based
 * in the database and in the calls that load them.
 */
#include "data/overview/trend.h"

#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <map>

namespace overview {

int change(int from, int to)
{
    // Level 0 and NoRow both mean there is nothing to compare, so 0 to 3 gives 0, not a rise; 2 to
    // 4 gives 1 and 4 to 2 gives -1.
    if (from <= 0 || to <= 0 || from == to)
        return 0;
    return to > from ? 1 : -1;
}

LevelCounts ClassTrend::courseCounts(int course, int turn) const
{
    LevelCounts out;
    for (int p = 0; p < pupils.size(); ++p) {
        const int level = at(p, course)[turn];
        // Only a missing row is left out. A row of level 0 is still counted, under level 0.
        if (level != NoRow)
            out.add(level);
    }
    return out;
}

bool ClassTrend::begun(int turn) const
{
    // A row of level 0 does not begin a turn; one cell of level 1 or more does.
    for (const std::array<int, Turns>& cell : cells)
        if (cell[turn] > 0)
            return true;
    return false;
}

int ClassTrend::pupilIndex(qint64 code) const
{
    return indexOfPupil(pupils, code);
}

ClassTrend trendOf(const std::array<ClassMatrix, Turns>& turns)
{
    ClassTrend t;
    t.grade = turns[0].grade;
    t.classCode = turns[0].classCode;
    QHash<qint64, int> pupilAt;
    QHash<int, int> courseAt;
    for (const ClassMatrix& m : turns) {
        // The first turn that has a pupil supplies the record kept, so a name that differs in a
        // later turn is not taken over.
        for (const Pupil& p : m.pupils)
            if (!pupilAt.contains(p.code)) {
                pupilAt.insert(p.code, int(t.pupils.size()));
                t.pupils << p;
            }
        for (const Course& c : m.courses)
            if (!courseAt.contains(c.code)) {
                courseAt.insert(c.code, int(t.courses.size()));
                t.courses << c;
            }
    }
    // Each turn's matrix is in order already; a pupil or course only a later turn has is put in its place.
    const QCollator collator = store::persianCollator();
    std::stable_sort(t.pupils.begin(), t.pupils.end(), [&collator](const Pupil& a, const Pupil& b) {
        if (const int c = collator.compare(a.lastName, b.lastName))
            return c < 0;
        if (const int c = collator.compare(a.firstName, b.firstName))
            return c < 0;
        // The code settles equal names, so two pupils of the same name keep one order whichever
        // turn they were first met in.
        return a.code < b.code;
    });
    std::stable_sort(t.courses.begin(), t.courses.end(), inReportOrder);
    // Sorting has moved the pupils and courses, so the positions noted while gathering no longer
    // hold and are looked up afresh.
    QHash<qint64, int> row;
    for (int i = 0; i < t.pupils.size(); ++i)
        row.insert(t.pupils.at(i).code, i);
    QHash<int, int> column;
    for (int i = 0; i < t.courses.size(); ++i)
        column.insert(t.courses.at(i).code, i);
    std::array<int, Turns> none;
    none.fill(NoRow);
    // Row by row, as at() reads it: with 10 courses, pupil 2 and course 3 are at 2 * 10 + 3 = 23.
    // A cell that no turn fills stays NoRow.
    t.cells = QList<std::array<int, Turns>>(t.pupils.size() * t.courses.size(), none);
    for (int turn = 0; turn < Turns; ++turn) {
        const ClassMatrix& m = turns[turn];
        for (int p = 0; p < m.pupils.size(); ++p)
            for (int c = 0; c < m.courses.size(); ++c) {
                const Cell& cell = m.at(p, c);
                if (cell.present)
                    t.cells[row.value(m.pupils.at(p).code) * t.courses.size() +
                            column.value(m.courses.at(c).code)][turn] = cell.level;
            }
    }
    return t;
}

ClassTrend loadTrend(int grade, int classCode)
{
    std::array<ClassMatrix, Turns> turns;
    for (int turn = 0; turn < Turns; ++turn)
        turns[turn] = loadMatrix(grade, classCode, turn + 1);
    return trendOf(turns);
}

size_t qHash(const TurnLevels::Key& k, size_t seed)
{
    return qHashMulti(seed, k.grade, k.classCode, k.pupil, k.course);
}

TurnLevels TurnLevels::load(int grade, int classCode)
{
    TurnLevels out;
    // The column order matters: the reads below go by position, 0 to 3 for the key, 4 for the turn
    // and 5 to 8 for the ticks.
    QString statement = QStringLiteral(
        "select GradeId, ClassCode, StudentCode, CourseCode, exammodel, Val1, Val2, Val3, Val4 from TosifiScore");
    // With classCode 0 there is no condition and nothing is bound, so the grade is ignored too.
    if (classCode != 0)
        statement += QStringLiteral(" where GradeId = ?1 and ClassCode = ?2");
    store::SqliteStatement q(store::sqliteHandle(store::db()), statement);
    if (classCode != 0) {
        q.bind(1, grade);
        q.bind(2, classCode);
    }
    std::array<int, Turns> none;
    none.fill(NoRow);
    while (q.next()) {
        const int turn = int(q.integer(4)) - 1;
        // The turn is an index into the array below, so an exammodel other than 1, 2 or 3 is
        // passed over.
        if (turn < 0 || turn >= Turns)
            continue;
        const Key key{int(q.integer(0)), int(q.integer(1)), q.integer(2), int(q.integer(3))};
        auto it = out.m_levels.find(key);
        if (it == out.m_levels.end())
            it = out.m_levels.insert(key, none);
        if ((*it)[turn] == NoRow) // a row held twice counts once, as in the matrix
            (*it)[turn] = levelOf(q.ticked(5), q.ticked(6), q.ticked(7), q.ticked(8));
    }
    return out;
}

std::array<int, Turns> TurnLevels::of(int grade, int classCode, qint64 pupil, int course) const
{
    std::array<int, Turns> none;
    none.fill(NoRow);
    return m_levels.value(Key{grade, classCode, pupil, course}, none);
}

QList<GradeTrend> schoolTrend()
{
    // The ordered map makes the grades come out by ascending code. A grade is entered at its first
    // course in any turn.
    std::map<int, GradeTrend> grades;
    for (int turn = 0; turn < Turns; ++turn)
        for (const CourseLevels& c : schoolLevels(turn + 1)) {
            GradeTrend& g = grades[c.grade];
            g.grade = c.grade;
            // Up to and including Levels, since level 0 has a count of its own.
            for (int l = 0; l <= Levels; ++l)
                g.turns[turn].counts[l] += c.counts.counts[l];
        }
    QList<GradeTrend> out;
    for (const auto& [code, g] : grades)
        out << g;
    return out;
}

} // namespace overview
