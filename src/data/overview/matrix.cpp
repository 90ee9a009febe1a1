#include "data/overview/matrix.h"

#include "data/store/localdb.h"
#include "data/store/sqltext.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

namespace overview {

namespace {

// Column positions of matrixStatement().
enum Col {
    GradeId,
    ClassCode,
    StudentCode,
    FirstName,
    LastName,
    CourseCode,
    CourseName,
    Radif,
    TimeYear,
    TimeDore,
    SchoolCode,
    Val1,
    Tosifi1 = Val1 + 4,
};

// Gathers the rows of one class; the cells are placed once every course is known.
class Builder {
public:
    explicit Builder(int grade, int classCode, int exam)
    {
        m.grade = grade;
        m.classCode = classCode;
        m.exam = exam;
    }

    void add(const QSqlQuery& q)
    {
        const qint64 pupil = q.value(StudentCode).toLongLong();
        if (m.pupils.isEmpty() || m.pupils.last().code != pupil)
            m.pupils << Pupil{pupil, q.value(FirstName).toString(), q.value(LastName).toString()};
        const int course = q.value(CourseCode).toInt();
        if (!m_courses.contains(course))
            m_courses.insert(course, Course{course, q.value(CourseName).toString(),
                                            q.value(Radif).isNull() ? -1 : q.value(Radif).toInt()});
        Cell c;
        c.present = true;
        c.level = levelOf(sql::isTrue(q.value(Val1)), sql::isTrue(q.value(Val1 + 1)),
                          sql::isTrue(q.value(Val1 + 2)), sql::isTrue(q.value(Val1 + 3)));
        for (int i = 0; i < 4; ++i)
            c.sentences[i] = q.value(Tosifi1 + i).toString();
        c.key =
            RowKey{q.value(TimeYear).toInt(), q.value(TimeDore).toInt(), q.value(SchoolCode).toLongLong()};
        m_rows.append({int(m.pupils.size()) - 1, course, std::move(c)});
    }

    ClassMatrix finish()
    {
        m.courses = m_courses.values();
        // Report order; a course the printed form leaves out comes last, by code.
        std::sort(m.courses.begin(), m.courses.end(), [](const Course& a, const Course& b) {
            if ((a.radif < 0) != (b.radif < 0))
                return b.radif < 0;
            if (a.radif != b.radif)
                return a.radif < b.radif;
            return a.code < b.code;
        });
        QHash<int, int> column;
        for (int i = 0; i < m.courses.size(); ++i)
            column.insert(m.courses.at(i).code, i);
        m.cells = QList<Cell>(m.pupils.size() * m.courses.size());
        for (auto& r : m_rows) {
            Cell& target = m.at(r.pupil, column.value(r.course));
            if (!target.present) // a row listed twice (two courseradif rows) counts once
                target = std::move(r.cell);
        }
        return std::move(m);
    }

private:
    struct Row {
        int pupil;
        int course;
        Cell cell;
    };
    ClassMatrix m;
    QHash<int, Course> m_courses;
    QList<Row> m_rows;
};

} // namespace

QString levelName(int level)
{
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
    case 1:
        return QColor(0xed, 0xf8, 0xe9);
    case 2:
        return QColor(0xba, 0xe4, 0xb3);
    case 3:
        return QColor(0x74, 0xc4, 0x76);
    case 4:
        return QColor(0x31, 0xa3, 0x54);
    default:
        return QColor(0xff, 0xa8, 0x8c);
    }
}

int levelOf(bool val1, bool val2, bool val3, bool val4)
{
    return val4 ? 4 : val3 ? 3 : val2 ? 2 : val1 ? 1 : 0;
}

QString Pupil::name() const
{
    return (firstName.trimmed() + QLatin1Char(' ') + lastName.trimmed()).trimmed();
}

bool Cell::hasSentences() const
{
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

int ClassMatrix::pupilIndex(qint64 code) const
{
    for (int i = 0; i < pupils.size(); ++i)
        if (pupils.at(i).code == code)
            return i;
    return -1;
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

QString matrixStatement(int exam, int grade, int classCode)
{
    // The whole school when no class is named.
    const QString where =
        classCode == 0 ? QStringLiteral(" where T1.exammodel = %1").arg(sql::code(exam))
                       : QStringLiteral(" where T1.exammodel = %1 and T1.GradeId = %2 and T1.ClassCode = %3")
                             .arg(sql::code(exam), sql::code(grade), sql::code(classCode));
    return sql::lines({
        QStringLiteral(
            " select T1.GradeId, T1.ClassCode, T1.StudentCode, S2.FirstName, S2.LastName, T1.CourseCode, C2.CourseName, (select min(R3.Radif) from courseradif R3 where R3.GradeId = T1.GradeId and R3.CourseCode = T1.CourseCode), "),
        QStringLiteral(
            " T1.TimeYear, T1.TimeDore, T1.SchoolCode, T1.Val1, T1.Val2, T1.Val3, T1.Val4, T1.Tosifi1, T1.Tosifi2, T1.Tosifi3, T1.Tosifi4 "),
        QStringLiteral(
            " from TosifiScore T1  inner join Courses C2 on (T1.CourseCode = C2.CourseCode and T1.GradeId = C2.GradeId)  inner join Students S2 on (T1.StudentCode = S2.StudentCode) "),
        where,
        QStringLiteral(
            " order by T1.GradeId, T1.ClassCode, S2.LastName COLLATE PERSIAN, S2.FirstName COLLATE PERSIAN, T1.StudentCode "),
    });
}

ClassMatrix loadMatrix(int grade, int classCode, int exam)
{
    Builder b(grade, classCode, exam);
    QSqlQuery q = store::query(matrixStatement(exam, grade, classCode));
    while (q.next())
        b.add(q);
    return b.finish();
}

QList<ClassMatrix> loadSchool(int exam)
{
    QList<ClassMatrix> out;
    std::unique_ptr<Builder> b;
    int grade = 0, klass = 0;
    QSqlQuery q = store::query(matrixStatement(exam));
    while (q.next()) {
        const int g = q.value(GradeId).toInt(), c = q.value(ClassCode).toInt();
        if (!b || g != grade || c != klass) {
            if (b)
                out << b->finish();
            b = std::make_unique<Builder>(g, c, exam);
            grade = g;
            klass = c;
        }
        b->add(q);
    }
    if (b)
        out << b->finish();
    return out;
}

} // namespace overview
