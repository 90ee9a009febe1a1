/*
 * Reads the score rows of one exam and lays them out as grids of pupils by courses, one for each
 * class. load() serves both entries: it reads pupils and courses into hashes, streams the score
 * rows into groups by class, then sorts each class's pupils and courses and puts the cells in
 * their places. loadMatrix() asks it for one class and loadSchool() for all, a class code of 0
 * meaning the whole school. The remaining functions name and colour the levels, and count or look
 * things up in a finished grid.
 */
#include "data/overview/matrix.h"

#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace overview {

namespace {

// Column positions of scoreStatement().
enum Col {
    // The order must follow the select list of scoreStatement(), since load() reads by position; a
    // column added there shifts these.
    GradeId,
    ClassCode,
    StudentCode,
    CourseCode,
    TimeYear,
    TimeDore,
    SchoolCode,
    Val1,
    // Val1 is 7 and the four levels take 7 to 10, so the sentences start at 11.
    Tosifi1 = Val1 + 4,
};

} // namespace

QString scoreStatement(int exam, int grade, int classCode)
{
    QString where = QStringLiteral(" where exammodel = ") + sql::code(exam);
    // With class code 0 the grade is left out as well, so the value passed for it has no effect.
    if (classCode != 0)
        where += QStringLiteral(" and GradeId = ") + sql::code(grade) + QStringLiteral(" and ClassCode = ") +
                 sql::code(classCode);
    return sql::lines({
        QStringLiteral(
            " select GradeId, ClassCode, StudentCode, CourseCode, TimeYear, TimeDore, SchoolCode, Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 from TosifiScore "),
        where,
    });
}

QString pupilStatement(int exam, int grade, int classCode)
{
    // The whole school takes every pupil, and those without a score row simply stay unused in
    // load(). For one class only the pupils with a row in it for this exam are read.
    if (classCode == 0)
        return QStringLiteral(" select StudentCode, FirstName, LastName from Students ");
    return sql::lines({
        QStringLiteral(
            " select S2.StudentCode, S2.FirstName, S2.LastName from Students S2 where S2.StudentCode in ( "),
        QStringLiteral(" select T1.StudentCode from TosifiScore T1 where T1.GradeId = ") + sql::code(grade) +
            QStringLiteral(" and T1.ClassCode = ") + sql::code(classCode) +
            QStringLiteral(" and T1.exammodel = ") + sql::code(exam) + QStringLiteral(" ) "),
    });
}

QString courseStatement(int grade, int classCode)
{
    // The subselect yields one value per course: the lowest Radif if courseradif holds several,
    // null if it holds none. A join would repeat the course instead.
    return QStringLiteral(
               " select C2.GradeId, C2.CourseCode, C2.CourseName, (select min(R3.Radif) from courseradif R3 where R3.GradeId = C2.GradeId and R3.CourseCode = C2.CourseCode) from Courses C2 ") +
           (classCode == 0 ? QString() : QStringLiteral(" where C2.GradeId = ") + sql::code(grade));
}

namespace {

// A pupil with the sort keys of both names, so that sorting compares ready keys and does not run
// the collator on the names at each comparison.
struct Named {
    Pupil pupil;
    QCollatorSortKey last, first;
};

// The rows of the turn as the score window can show them (course of the grade in Courses, pupil
// in Students), one matrix per class by grade and class code. Read without joins or ordering in
// the engine, which would sort every row of the school by the Persian collation; the pupils of a
// class are ordered here with the same comparison, once per pupil.
QList<ClassMatrix> load(int exam, int grade, int classCode)
{
    const QCollator collator = store::persianCollator();
    QHash<qint64, Named> pupils;
    {
        QSqlQuery q = store::query(pupilStatement(exam, grade, classCode));
        while (q.next()) {
            Pupil p{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
            // The keys are made before p is moved from, which may empty its names; the code is a
            // plain number and survives the move.
            const QCollatorSortKey last = collator.sortKey(p.lastName), first = collator.sortKey(p.firstName);
            pupils.insert(p.code, Named{std::move(p), last, first});
        }
    }
    QHash<QPair<int, int>, Course> courses;
    {
        QSqlQuery q = store::query(courseStatement(grade, classCode));
        // Keyed by grade and code together, as the score rows are looked up by both. A null Radif
        // becomes -1, which inReportOrder() puts last.
        while (q.next())
            courses.insert({q.value(0).toInt(), q.value(1).toInt()},
                           Course{q.value(1).toInt(), q.value(2).toString(),
                                  q.value(3).isNull() ? -1 : q.value(3).toInt()});
    }

    struct Row {
        // A score row waiting for its place, which is known only when the pupils and courses of
        // its class have been sorted.
        qint64 pupil;
        int course;
        Cell cell;
    };
    // The map's order, by grade and then class code, is the order of the list returned.
    std::map<std::pair<int, int>, QList<Row>> classes;
    // Through SQLite's own interface: QtSql would make a variant of every value of every row of
    // the school first.
    store::SqliteStatement q(store::sqliteHandle(store::db()), scoreStatement(exam, grade, classCode));
    while (q.next()) {
        const int g = q.integer(GradeId);
        const qint64 pupil = q.integer(StudentCode);
        const int course = q.integer(CourseCode);
        // This does the work of an inner join. A class whose rows are all dropped here gets no
        // matrix, since its entry is first made by the append below.
        if (!pupils.contains(pupil) || !courses.contains({g, course}))
            continue;
        Cell c;
        // Set even when no level is ticked: it tells such a row from a place in the grid that has
        // no row.
        c.present = true;
        c.level = levelOf(q.ticked(Val1), q.ticked(Val1 + 1), q.ticked(Val1 + 2), q.ticked(Val1 + 3));
        for (int i = 0; i < 4; ++i)
            c.sentences[i] = q.text(Tosifi1 + i);
        // These three are not part of a cell's place, so rows that differ only in them meet in the
        // same cell, where the first one read stays.
        c.key = RowKey{int(q.integer(TimeYear)), int(q.integer(TimeDore)), q.integer(SchoolCode)};
        classes[{g, int(q.integer(ClassCode))}].append(Row{pupil, course, std::move(c)});
    }

    QList<ClassMatrix> out;
    for (auto& [key, rows] : classes) {
        ClassMatrix m;
        m.grade = key.first;
        m.classCode = key.second;
        m.exam = exam;
        // Pointers into the pupils hash, good only because nothing is inserted into it after the
        // reading above.
        QList<const Named*> named;
        QSet<qint64> seenPupils;
        QSet<int> seenCourses;
        for (const Row& r : rows) {
            // A pupil comes once for each course and a course once for each pupil; the sets let
            // each into the lists a single time.
            if (!seenPupils.contains(r.pupil)) {
                seenPupils.insert(r.pupil);
                // The find cannot miss, as rows of unknown pupils were dropped while reading.
                named << &*pupils.constFind(r.pupil);
            }
            if (!seenCourses.contains(r.course)) {
                seenCourses.insert(r.course);
                m.courses << courses.value({m.grade, r.course});
            }
        }
        // Persian order of last names, then first names, then the pupil's code.
        std::sort(named.begin(), named.end(), [](const Named* a, const Named* b) {
            if (const int c = a->last.compare(b->last))
                return c < 0;
            if (const int c = a->first.compare(b->first))
                return c < 0;
            // The code settles equal names, so that two such pupils keep the same order from one
            // load to the next.
            return a->pupil.code < b->pupil.code;
        });
        std::sort(m.courses.begin(), m.courses.end(), inReportOrder);
        // From code to position in the sorted list, so that the cells are placed without searching
        // the list for every row.
        QHash<qint64, int> row;
        for (const Named* n : named) {
            row.insert(n->pupil.code, int(m.pupils.size()));
            m.pupils << n->pupil;
        }
        QHash<int, int> column;
        for (int i = 0; i < m.courses.size(); ++i)
            column.insert(m.courses.at(i).code, i);
        // Made at full size before any cell is placed: 3 pupils and 4 courses give 12 cells, and
        // those no row reaches stay as constructed.
        m.cells = QList<Cell>(m.pupils.size() * m.courses.size());
        for (Row& r : rows) {
            Cell& target = m.at(row.value(r.pupil), column.value(r.course));
            if (!target.present) // a row held twice counts once
                target = std::move(r.cell);
        }
        out << std::move(m);
    }
    return out;
}

} // namespace

QString levelName(int level)
{
    // The levels go up from 1 to 4; 0, which levelOf() gives when nothing is ticked, falls to the
    // default with any other number.
    switch (level) {
    case 1:
        return QStringLiteral("نیاز به تلاش");
    case 2:
        return QStringLiteral("قابل قبول");
    case 3:
        return QStringLiteral("خوب");
    case 4:
        return QStringLiteral("خیلی خوب");
    default:
        return QStringLiteral("بدون سطح");
    }
}

QString levelLabel(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("تلاش");
    case 2:
        return QStringLiteral("قبول");
    case 3:
        return QStringLiteral("خوب");
    case 4:
        return QStringLiteral("خیلی خوب");
    default:
        return QStringLiteral("—");
    }
}

QColor levelColour(int level)
{
    // One hue from pale to deep, so that a higher level reads darker in colour and in grey print.
    switch (level) {
    case 1: // pale, yet still to be seen on white paper and in the chart
        return QColor(0xc7, 0xe9, 0xc0);
    case 2:
        return QColor(0xa1, 0xd9, 0x9b);
    case 3:
        return QColor(0x74, 0xc4, 0x76);
    case 4:
        return QColor(0x31, 0xa3, 0x54);
    // Outside the green scale, so that a missing level is not taken for a low one.
    default:
        return QColor(0xff, 0xa8, 0x8c);
    }
}

int levelOf(bool val1, bool val2, bool val3, bool val4)
{
    // The highest ticked level wins: with the second and third ticked the result is 3.
    return val4 ? 4 : val3 ? 3 : val2 ? 2 : val1 ? 1 : 0;
}

QString Pupil::name() const
{
    // The outer trim takes away the blank in the middle when one of the two names is empty.
    return (firstName.trimmed() + QLatin1Char(' ') + lastName.trimmed()).trimmed();
}

bool Cell::hasSentences() const
{
    // A sentence of white space only counts as none.
    return std::any_of(sentences.begin(), sentences.end(),
                       [](const QString& s) { return !s.trimmed().isEmpty(); });
}

int LevelCounts::rows() const
{
    int n = 0;
    for (int c : counts)
        n += c;
    return n;
}

LevelCounts ClassMatrix::pupilCounts(int pupil) const
{
    LevelCounts out;
    // Courses in which the pupil has no row are passed over, not counted as level 0.
    for (int c = 0; c < courses.size(); ++c)
        if (at(pupil, c).present)
            out.add(at(pupil, c).level);
    return out;
}

LevelCounts ClassMatrix::courseCounts(int course) const
{
    LevelCounts out;
    for (int p = 0; p < pupils.size(); ++p)
        if (at(p, course).present)
            out.add(at(p, course).level);
    return out;
}

bool inReportOrder(const Course& a, const Course& b)
{
    // A course without a radif goes after all that have one: radifs 2, -1 and 1 come out as 1, 2,
    // -1. Equal radifs fall back to the course code.
    if ((a.radif < 0) != (b.radif < 0))
        return b.radif < 0;
    if (a.radif != b.radif)
        return a.radif < b.radif;
    return a.code < b.code;
}

int indexOfPupil(const QList<Pupil>& pupils, qint64 code)
{
    for (int i = 0; i < pupils.size(); ++i)
        if (pupils.at(i).code == code)
            return i;
    return -1;
}

int ClassMatrix::pupilIndex(qint64 code) const
{
    return indexOfPupil(pupils, code);
}

int ClassMatrix::courseIndex(int code) const
{
    for (int i = 0; i < courses.size(); ++i)
        if (courses.at(i).code == code)
            return i;
    return -1;
}

bool ClassMatrix::sameShape(const ClassMatrix& other) const
{
    // The sizes are compared first, so that the loops below can index both lists. Order counts
    // too: the same pupils in another order are another shape, while names and cells are not
    // looked at.
    if (pupils.size() != other.pupils.size() || courses.size() != other.courses.size())
        return false;
    for (int i = 0; i < pupils.size(); ++i)
        if (pupils.at(i).code != other.pupils.at(i).code)
            return false;
    for (int i = 0; i < courses.size(); ++i)
        if (courses.at(i).code != other.courses.at(i).code)
            return false;
    return true;
}

ClassMatrix loadMatrix(int grade, int classCode, int exam)
{
    QList<ClassMatrix> found = load(exam, grade, classCode);
    // For a class code other than 0 there is at most one matrix, since the statement is bound to
    // one grade and class.
    if (!found.isEmpty())
        return std::move(found.first());
    // A class without usable rows gives an empty matrix that still says which class and exam were
    // asked for.
    ClassMatrix m;
    m.grade = grade;
    m.classCode = classCode;
    m.exam = exam;
    return m;
}

QList<ClassMatrix> loadSchool(int exam)
{
    return load(exam, 0, 0);
}

} // namespace overview
