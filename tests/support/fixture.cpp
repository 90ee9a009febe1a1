/*
 * Keeps a small school data set in static lists and writes it into the open store as SQL rows.
 * build() walks the same lists that callers can read, so expected values and stored rows come from
 * one place. Tables are created first, then the rows go in under one transaction, from province
 * and school down to pupils and their score rows.
 */
#include "support/fixture.h"

#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"
#include "support/basics.h"

#include <QCollator>
#include <algorithm>

namespace fixture {

namespace {
QString q(const char* s)
{
    return sql::quote(u8(s));
}
} // namespace

const QList<Class>& classes()
{
    static const QList<Class> c = {{ClassA, GradeA, "سوم الف", 501}, {ClassB, GradeB, "ششم ب", 502}};
    return c;
}

const QList<Pupil>& pupils()
{
    // Not in last-name order: class A is listed as 9003, 9001, 9002, and pupilsOf() turns that
    // into 9001, 9002, 9003.
    static const QList<Pupil> p = {
        {9003, "ژاله", "لطفی", ClassA},  {9001, "زهرا", "احمدی", ClassA}, {9002, "پویا", "گودرزی", ClassA},
        {9004, "آرش", "یزدانی", ClassB}, {9005, "کیان", "چمران", ClassB},
    };
    return p;
}

const QList<Course>& courses()
{
    // Keep the codes ascending within a grade: coursesOf() filters this list without sorting it.
    static const QList<Course> c = {
        {4, 301, "بخوانیم"},       {4, 302, "ریاضی"}, {4, 303, "علوم تجربی"},
        {4, 309, "هنر"},           {32, 601, "قرآن"}, {32, 602, "هدیه‌های آسمان"},
        {32, 606, "تفکر و پژوهش"},
    };
    return c;
}

QList<Pupil> pupilsOf(int classCode)
{
    QList<Pupil> out;
    for (const Pupil& p : pupils())
        if (p.classCode == classCode)
            out << p;
    // Plain code point order would put ل (U+0644) before گ (U+06AF). The Persian collator puts
    // گودرزی before لطفی, as a reader expects.
    QCollator coll(QLocale(QLocale::Persian, QLocale::Iran));
    std::sort(out.begin(), out.end(), [&coll](const Pupil& a, const Pupil& b) {
        return coll.compare(u8(a.lastName), u8(b.lastName)) < 0;
    });
    return out;
}

QList<Course> coursesOf(int grade)
{
    QList<Course> out;
    for (const Course& c : courses())
        if (c.grade == grade)
            out << c;
    return out;
}

QString sharh(int courseCode)
{
    // arg() fills both marks at once, so course 301 gets two lines that each name 301.
    return QStringLiteral("هدف اول درس %1\nهدف دوم درس %1\n").arg(courseCode);
}

void build()
{
    for (const schema::Table& t : schema::extractionTables())
        store::exec(t.createStatement());

    store::Transaction tx;
    const QString school = sql::code(SchoolCode);
    store::exec(QStringLiteral("insert into Ostans values (1, %1)").arg(q("مرکزی")));
    store::exec(QStringLiteral("insert into Regions values (11, %1, 1)").arg(q("ناحیه دو اراک")));
    store::exec(
        QStringLiteral("insert into Schools values (%1, %2, 11)").arg(school, q("دبستان شهید رجایی")));
    store::exec(QStringLiteral("insert into Times values (96, 1, %1)").arg(q("سال تحصیلی ۱۳۹۶-۱۳۹۷")));
    store::exec(QStringLiteral("insert into Teachers values (501, %1, %2)").arg(q("مریم"), q("کاظمی")));
    store::exec(QStringLiteral("insert into Teachers values (502, %1, %2)").arg(q("علی"), q("پاکزاد")));
    for (const Class& c : classes())
        store::exec(QStringLiteral("insert into ClassGroups values (96, 1, %1, %2, %3, %4, %5)")
                        .arg(school)
                        .arg(c.code)
                        .arg(sql::quote(u8(c.name)))
                        .arg(c.teacher)
                        .arg(c.grade));
    for (const Course& c : courses()) {
        store::exec(QStringLiteral("insert into Courses values (%1, %2, %3)")
                        .arg(c.grade)
                        .arg(c.code)
                        .arg(sql::quote(u8(c.name))));
        store::exec(QStringLiteral("insert into CourseTopics values (%1, %2, %3)")
                        .arg(c.grade)
                        .arg(c.code)
                        .arg(sql::quote(sharh(c.code))));
    }
    for (const Pupil& p : pupils()) {
        // The number with two zeros in front is quoted as text, which keeps the zeros: pupil 9001
        // gives 9001 * 7 = 63007, stored as 0063007.
        store::exec(QStringLiteral("insert into Students values (%1, %2, %3, %4, %5, %6, %7, %8)")
                        .arg(p.code)
                        .arg(sql::quote(u8(p.firstName)), sql::quote(u8(p.lastName)),
                             sql::quote(QStringLiteral("00%1").arg(p.code * 7)), q("محمد"), q("اراک"),
                             sql::quote(QStringLiteral("1388/02/15")), q("اراک")));
        // A pupil carries no grade, so it follows from the class; a class other than ClassA counts
        // as GradeB.
        const int grade = p.classCode == ClassA ? GradeA : GradeB;
        // One row for each course of the grade and each exam turn: 4 * 3 = 12 for a pupil of class
        // A and 3 * 3 = 9 in class B, 54 rows in all.
        for (const Course& c : coursesOf(grade))
            for (int exam = 1; exam <= 3; ++exam)
                store::exec(QStringLiteral("insert into TosifiScore values (96, 1, %1, %2, %3, %4, %5, %6, "
                                           "0, 0, 0, 0, '', '', '', '')")
                                .arg(school)
                                .arg(grade)
                                .arg(p.classCode)
                                .arg(c.code)
                                .arg(p.code)
                                .arg(exam));
    }
    tx.commit();
}

} // namespace fixture
