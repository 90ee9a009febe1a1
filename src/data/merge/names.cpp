/*
 * Turns the keys of a score row into text for the user, looking pupils and courses up in this
 * store's main tables. Two statements are prepared once and run again for each lookup. A name that
 * isn't found gives way to its raw key, cut to 20 characters.
 */
#include "data/merge/names.h"

#include "data/common/examturn.h"
#include "data/common/persiantext.h"

namespace merge {

Names::Names()
{
    pupil.prepare(QStringLiteral("select FirstName, LastName from main.Students where StudentCode = ?"));
    course.prepare(
        QStringLiteral("select CourseName from main.Courses where CourseCode = ? and GradeId = ?"));
}

std::pair<QString, QString> Names::of(const QVariant& code)
{
    pupil.addBindValue(code);
    if (pupil.exec() && pupil.next())
        return {pupil.value(0).toString(), pupil.value(1).toString()};
    return {};
}

QString Names::pupilName(const QVariant& code)
{
    const auto [first, last] = of(code);
    return first.isEmpty() && last.isEmpty() ? shown(code) : first + QLatin1Char(' ') + last;
}

QString Names::courseName(const QVariant& code, const QVariant& grade)
{
    course.addBindValue(code);
    course.addBindValue(grade);
    return course.exec() && course.next() ? course.value(0).toString() : shown(code);
}

QString Names::shown(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("(خالی)") : v.toString().left(20);
}

QString Names::row(const QVariant& pupilCode, const QVariant& courseCode, const QVariant& grade,
                   const QVariant& exam)
{
    // The several-argument arg() fills the places in one pass, so a "%2" inside a name stays as
    // text.
    return QStringLiteral("%1، %2، %3").arg(pupilName(pupilCode), courseName(courseCode, grade), turn(exam));
}

QString Names::turn(const QVariant& exam)
{
    // The text "01" converts to 1 but doesn't print back the same, so it is shown as it stands.
    bool whole = false;
    const qlonglong n = exam.toLongLong(&whole);
    if (!whole || exam.toString() != QString::number(n))
        return QStringLiteral("نوبت ") + shown(exam);
    return n >= 1 && n <= 3 ? examturn::name(int(n)) : QStringLiteral("نوبت ") + persian::number(n);
}

} // namespace merge
