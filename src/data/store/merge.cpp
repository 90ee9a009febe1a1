#include "data/store/merge.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QCollator>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>

namespace merge {

namespace {

QString keyJoin(const QString& a, const QString& b)
{
    QStringList parts;
    for (const QString& k : schema::scoreKeyFields())
        parts << QStringLiteral("%1.%3 = %2.%3").arg(a, b, k);
    return parts.join(QStringLiteral(" and "));
}

// A score row with no level ticked and no sentence.
QString blank(const QString& t)
{
    return QStringLiteral(
               "(not (coalesce(%1.Val1,0) or coalesce(%1.Val2,0) or coalesce(%1.Val3,0) or coalesce(%1.Val4,0)) and coalesce(%1.Tosifi1,'')='' and coalesce(%1.Tosifi2,'')='' and coalesce(%1.Tosifi3,'')='' and coalesce(%1.Tosifi4,'')='')")
        .arg(t);
}

QString same(const QString& a, const QString& b)
{
    QStringList parts;
    for (int i = 1; i <= 4; ++i)
        parts << QStringLiteral("coalesce(%1.Val%3,0) = coalesce(%2.Val%3,0)").arg(a, b).arg(i);
    for (int i = 1; i <= 4; ++i)
        parts << QStringLiteral("coalesce(%1.Tosifi%3,'') = coalesce(%2.Tosifi%3,'')").arg(a, b).arg(i);
    return QStringLiteral("(") + parts.join(QStringLiteral(" and ")) + QStringLiteral(")");
}

QSqlQuery run(const QString& statement)
{
    QSqlQuery q(store::db());
    q.setForwardOnly(true);
    if (!q.exec(statement))
        throw AppError(store::errorText(q.lastError()));
    return q;
}

// Attaches the other file as "other" for the life of the object.
class Attached {
public:
    explicit Attached(const QString& path)
    {
        QSqlQuery q(store::db());
        q.prepare(QStringLiteral("attach database ? as other"));
        q.addBindValue(path);
        if (!q.exec())
            throw AppError(
                QStringLiteral("فایل «%1» باز نشد: %2").arg(path, store::errorText(q.lastError())));
    }
    ~Attached()
    {
        QSqlQuery q(store::db());
        q.exec(QStringLiteral("detach database other"));
    }
};

bool otherHas(const QString& table)
{
    QSqlQuery q(store::db());
    q.prepare(
        QStringLiteral("select 1 from other.sqlite_master where type='table' and name = ? collate nocase"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

QStringList pairs(const QString& statement)
{
    QStringList out;
    QSqlQuery q = run(statement);
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    out.sort();
    return out;
}

QString refusalFor(const QString& otherPath)
{
    if (QFileInfo(otherPath).canonicalFilePath() == QFileInfo(store::path()).canonicalFilePath())
        return QStringLiteral("این فایل همان فایل اطلاعات همین برنامه است.");
    for (const char* t : {"Schools", "Times", "TosifiScore", "TosifiTbl"})
        if (!otherHas(QString::fromLatin1(t)))
            return QStringLiteral("فایل انتخاب شده اطلاعات استخراج شده Kestrova را ندارد.");
    if (pairs(QStringLiteral("select SchoolCode, SchoolName from main.Schools")) !=
        pairs(QStringLiteral("select SchoolCode, SchoolName from other.Schools")))
        return QStringLiteral("فایل انتخاب شده از مدرسه دیگری است و ادغام نمی شود.");
    if (pairs(QStringLiteral("select TimeYear, TimeDore from main.Times")) !=
        pairs(QStringLiteral("select TimeYear, TimeDore from other.Times")))
        return QStringLiteral("فایل انتخاب شده از سال تحصیلی دیگری است و ادغام نمی شود.");
    return QString();
}

Entry entryAt(const QSqlQuery& q, int first)
{
    Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = sql::isTrue(q.value(first + i));
    for (int i = 0; i < 4; ++i)
        e.sentences[i] = q.value(first + 4 + i).toString();
    return e;
}

void nameConflicts(QList<Conflict>& conflicts)
{
    QSqlQuery pupil(store::db());
    pupil.prepare(QStringLiteral("select FirstName, LastName from main.Students where StudentCode = ?"));
    QSqlQuery course(store::db());
    course.prepare(
        QStringLiteral("select CourseName from main.Courses where CourseCode = ? and GradeId = ?"));
    for (Conflict& c : conflicts) {
        pupil.addBindValue(c.key[6]);
        if (pupil.exec() && pupil.next()) {
            c.pupil = pupil.value(0).toString() + QLatin1Char(' ') + pupil.value(1).toString();
            c.sortName = pupil.value(1).toString() + QLatin1Char(' ') + pupil.value(0).toString();
        } else {
            c.pupil = QString::number(c.key[6]);
        }
        course.addBindValue(c.key[5]);
        course.addBindValue(c.key[3]);
        c.course = course.exec() && course.next() ? course.value(0).toString() : QString::number(c.key[5]);
    }
}

QString entryColumns(const QString& t)
{
    return QStringLiteral(
               "%1.Val1, %1.Val2, %1.Val3, %1.Val4, %1.Tosifi1, %1.Tosifi2, %1.Tosifi3, %1.Tosifi4")
        .arg(t);
}

} // namespace

QString Entry::describe() const
{
    static const char* const names[4] = {"نیاز به تلاش", "قابل قبول", "خوب", "خیلی خوب"};
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        if (levels[i])
            parts << QString::fromUtf8(names[i]);
    if (parts.isEmpty())
        parts << QStringLiteral("بدون سطح");
    for (const QString& s : sentences)
        if (!s.isEmpty())
            parts << s;
    return parts.join(QStringLiteral(" ؛ "));
}

QString Summary::text() const
{
    return QStringLiteral(
               "ادغام انجام شد.\n%1 ردیف از فایل دیگر برداشته شد.\n%2 ردیف یکسان یا خالی کنار گذاشته شد.\n%3 ردیف ناهمسان: %4 از فایل دیگر و %5 از همین فایل نگه داشته شد.\n%6 جمله توصیفی به فهرست افزوده شد.")
        .arg(persian::number(taken), persian::number(skipped), persian::number(resolvedTheirs + keptOurs),
             persian::number(resolvedTheirs), persian::number(keptOurs), persian::number(sentencesAdded));
}

Plan analyse(const QString& otherPath)
{
    Plan plan;
    plan.otherPath = otherPath;
    Attached attached(otherPath);
    plan.refusal = refusalFor(otherPath);
    if (!plan.refusal.isEmpty())
        return plan;

    // One pass over the pairs: only rows with something entered there can change anything here.
    QStringList keys;
    for (const QString& k : schema::scoreKeyFields())
        keys << QStringLiteral("t.") + k;
    const QString t = QStringLiteral("t"), o = QStringLiteral("o");
    QSqlQuery q = run(
        QStringLiteral(
            "select t.rowid, o.rowid, %1, %2, %3, %4 from main.TosifiScore t join other.TosifiScore o on %5 where not %6 and not %7")
            .arg(blank(t), keys.join(QStringLiteral(", ")), entryColumns(t), entryColumns(o), keyJoin(t, o),
                 blank(o), same(t, o)));
    while (q.next()) {
        if (q.value(2).toInt()) {
            plan.take.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
            continue;
        }
        Conflict c;
        c.hereRow = q.value(0).toLongLong();
        c.thereRow = q.value(1).toLongLong();
        for (int i = 0; i < 8; ++i)
            c.key[i] = q.value(3 + i).toLongLong();
        c.here = entryAt(q, 11);
        c.there = entryAt(q, 19);
        c.exam = int(c.key[7]);
        plan.conflicts << c;
    }
    plan.toTake = int(plan.take.size());
    {
        QSqlQuery n = run(QStringLiteral("select count(*) from other.TosifiScore"));
        plan.skipped = (n.next() ? n.value(0).toInt() : 0) - plan.toTake - int(plan.conflicts.size());
    }
    nameConflicts(plan.conflicts);
    QCollator collator(QLocale(QLocale::Persian, QLocale::Iran));
    std::sort(plan.conflicts.begin(), plan.conflicts.end(),
              [&collator](const Conflict& a, const Conflict& b) {
                  if (a.key[4] != b.key[4])
                      return a.key[4] < b.key[4];
                  if (const int c = collator.compare(a.sortName, b.sortName))
                      return c < 0;
                  return std::tie(a.key[6], a.key[5], a.key[7]) < std::tie(b.key[6], b.key[5], b.key[7]);
              });
    {
        QSqlQuery q = run(QStringLiteral(
            "select count(*) from (select distinct o.Gradeid, o.CourseCode, o.Tosifi from other.TosifiTbl o where not exists (select 1 from main.TosifiTbl m where m.Gradeid = o.Gradeid and m.CourseCode = o.CourseCode and m.Tosifi is o.Tosifi))"));
        plan.newSentences = q.next() ? q.value(0).toInt() : 0;
    }
    return plan;
}

Summary apply(const Plan& plan)
{
    if (!plan.refusal.isEmpty())
        throw AppError(plan.refusal);
    Attached attached(plan.otherPath);
    Summary sum;
    sum.skipped = plan.skipped;
    sum.taken = int(plan.take.size());
    {
        store::Transaction tx;
        run(QStringLiteral(
            "create temp table if not exists merge_take (here integer primary key, there integer)"));
        run(QStringLiteral("delete from temp.merge_take"));
        QSqlQuery add(store::db());
        add.prepare(QStringLiteral("insert into temp.merge_take values (?, ?)"));
        const auto addRow = [&add](qint64 here, qint64 there) {
            add.bindValue(0, here);
            add.bindValue(1, there);
            if (!add.exec())
                throw AppError(store::errorText(add.lastError()));
        };
        for (const auto& [here, there] : plan.take)
            addRow(here, there);
        for (const Conflict& c : plan.conflicts) {
            if (c.takeTheirs) {
                addRow(c.hereRow, c.thereRow);
                ++sum.resolvedTheirs;
            } else {
                ++sum.keptOurs;
            }
        }
        // Row ids find the pairs at once; the keys are compared again so that a row id can never
        // reach another score row.
        run(QStringLiteral(
                "update main.TosifiScore as t set Val1 = o.Val1, Val2 = o.Val2, Val3 = o.Val3, Val4 = o.Val4, Tosifi1 = o.Tosifi1, Tosifi2 = o.Tosifi2, Tosifi3 = o.Tosifi3, Tosifi4 = o.Tosifi4 from temp.merge_take k join other.TosifiScore o on o.rowid = k.there where t.rowid = k.here and ") +
            keyJoin(QStringLiteral("t"), QStringLiteral("o")));
        QSqlQuery added = run(QStringLiteral(
            "insert into main.TosifiTbl (Gradeid, CourseCode, Tosifi) select distinct o.Gradeid, o.CourseCode, o.Tosifi from other.TosifiTbl o where not exists (select 1 from main.TosifiTbl m where m.Gradeid = o.Gradeid and m.CourseCode = o.CourseCode and m.Tosifi is o.Tosifi)"));
        sum.sentencesAdded = added.numRowsAffected();
        run(QStringLiteral("drop table temp.merge_take"));
        tx.commit();
    }
    return sum;
}

} // namespace merge
