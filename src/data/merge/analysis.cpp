#include "data/merge/merge.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/merge/names.h"
#include "data/merge/runs.h"
#include "data/merge/schemarules.h"
#include "data/merge/teachercopy.h"
#include "data/merge/valuechecks.h"
#include "data/merge/watch.h"
#include "data/store/localdb.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

// Reading the teacher's copy: the refusals of a file that cannot be merged, the value checks of
// every row, and the rows to take, the conflicts and the catalogue lines to add.
namespace merge {

namespace {

using Refusal = std::optional<QString>;

const int SampleCount = 5;

QStringList pairs(const QString& statement)
{
    QStringList out;
    QSqlQuery q = run(statement);
    while (step(q))
        out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    out.sort();
    return out;
}

// The teacher's file is of this school and this school year: the same schools and the same times.
Refusal sameSchoolRule()
{
    if (pairs(QStringLiteral("select SchoolCode, SchoolName from main.Schools")) !=
        pairs(QStringLiteral("select SchoolCode, SchoolName from other.Schools")))
        return QStringLiteral("فایل انتخاب شده از مدرسه دیگری است و ادغام نمی شود.");
    return std::nullopt;
}

Refusal sameYearRule()
{
    if (pairs(QStringLiteral("select TimeYear, TimeDore from main.Times")) !=
        pairs(QStringLiteral("select TimeYear, TimeDore from other.Times")))
        return QStringLiteral("فایل انتخاب شده از سال تحصیلی دیگری است و ادغام نمی شود.");
    return std::nullopt;
}

// Each name is looked up once and shared by the pupil's, the course's and the class's conflicts.
void nameConflicts(QList<Conflict>& conflicts)
{
    Names names;
    QHash<qint64, std::pair<QString, QString>> pupils; // shown, sorted by
    QHash<std::pair<qint64, qint64>, QString> courses, classes;
    for (Conflict& c : conflicts) {
        auto pupil = pupils.constFind(c.key[6]);
        if (pupil == pupils.cend()) {
            const auto [first, last] = names.of(c.key[6]);
            pupil = pupils.insert(
                c.key[6], !first.isEmpty() || !last.isEmpty()
                              ? std::pair(first + QLatin1Char(' ') + last, last + QLatin1Char(' ') + first)
                              : std::pair(QString::number(c.key[6]), QString()));
        }
        c.pupil = pupil->first;
        c.sortName = pupil->second;
        const std::pair course(c.key[5], c.key[3]), klass(c.key[4], c.key[3]);
        auto courseName = courses.constFind(course);
        if (courseName == courses.cend())
            courseName = courses.insert(course, names.courseName(c.key[5], c.key[3]));
        c.course = *courseName;
        auto className = classes.constFind(klass);
        if (className == classes.cend())
            className = classes.insert(klass, names.className(c.key[4], c.key[3]));
        c.klass = *className;
    }
}

// Score rows of the teacher's file with the same eight keys (whole numbers all, whatever their
// values): refused by name, as the merge cannot know which of them the teacher meant. The groups
// are named in the order of the keys.
Refusal duplicateRefusal(const Duplicates& duplicates)
{
    if (duplicates.groups == 0)
        return std::nullopt;
    Names names;
    QStringList shown;
    for (const auto& [k, rows] : duplicates.first)
        shown << QStringLiteral("- %1 (%2 ردیف)")
                     .arg(names.row(QVariant(k[6]), QVariant(k[5]), QVariant(k[3]), QVariant(k[7])))
                     .arg(persian::number(rows));
    return QStringLiteral(
               "در فایل انتخاب شده برای %1 دانش آموز، درس و نوبت بیش از یک ردیف هست و ادغام نمی شود:\n%2")
        .arg(duplicates.groups)
        .arg(shown.join(QLatin1Char('\n')));
}

// Counts the rows that fail the value checks and describes the first few.
void countRefused(Plan& plan, const QList<std::pair<qint64, int>>& refused)
{
    QSqlQuery row(store::db());
    row.setForwardOnly(true);
    row.prepare(QStringLiteral(
        "select StudentCode, CourseCode, GradeId, exammodel from other.TosifiScore where rowid = ?"));
    Names names;
    for (const auto& [id, fault] : refused) {
        ++plan.refusedRows;
        if (plan.refusedSamples.size() >= SampleCount)
            continue;
        row.addBindValue(id);
        if (!row.exec())
            Watch::failed(row.lastError());
        if (!step(row))
            throw AppError(QStringLiteral("ردیف نمره فایل معلم دوباره خوانده نشد."));
        plan.refusedSamples << QStringLiteral("- %1: %2")
                                   .arg(names.row(row.value(0), row.value(1), row.value(2), row.value(3)),
                                        faultText(fault));
    }
}

// The teacher's catalogue lines that are complete, sound and missing here.
void collectSentences(Plan& plan)
{
    QSet<QString> here;
    const auto keyOf = [](qint64 grade, qint64 course, const QString& text) {
        return QStringLiteral("%1|%2|%3").arg(grade).arg(course).arg(text);
    };
    {
        QSqlQuery q = run(QStringLiteral("select Gradeid, CourseCode, Tosifi from main.TosifiTbl"));
        while (step(q))
            here.insert(keyOf(q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString()));
    }
    QSqlQuery q = run(QStringLiteral(
        "select typeof(Gradeid)='integer' and typeof(CourseCode)='integer' and typeof(Tosifi)='text' and length(Tosifi) between 1 and 100, Gradeid, CourseCode, cast(Tosifi as blob) from other.TosifiTbl"));
    int n = 0;
    while (step(q)) {
        if (++n % 500 == 0)
            Watch::check();
        const QByteArray bytes = q.value(0).toBool() ? q.value(3).toByteArray() : QByteArray();
        const QString text = QString::fromUtf8(bytes);
        if (!q.value(0).toBool() || !typeable(bytes) || text.trimmed().isEmpty()) {
            ++plan.refusedSentences;
            if (plan.refusedSamples.size() < SampleCount)
                plan.refusedSamples << QStringLiteral("- جمله فهرست (پایه %1، درس %2): ناقص یا نادرست")
                                           .arg(Names::shown(q.value(1)), Names::shown(q.value(2)));
            continue;
        }
        const Sentence s{q.value(1).toLongLong(), q.value(2).toLongLong(), text};
        const QString key = keyOf(s.grade, s.course, s.text);
        if (here.contains(key))
            continue;
        here.insert(key);
        plan.sentences << s;
    }
    plan.newSentences = int(plan.sentences.size());
}

} // namespace

Plan analyse(const QString& otherPath, const KeepGoing& keepGoing)
{
    Plan plan;
    plan.otherPath = otherPath;
    if (QFileInfo(otherPath).canonicalFilePath() == QFileInfo(store::path()).canonicalFilePath()) {
        plan.refusal = QStringLiteral("این فایل همان فایل اطلاعات همین برنامه است.");
        return plan;
    }
    Watch watch(keepGoing);
    removeLeftoverCopies();
    plan.copy = std::make_shared<TeacherCopy>();
    if (!plan.copy->isValid())
        throw AppError(QStringLiteral("پوشه موقت برای خواندن فایل معلم ساخته نشد."));
    plan.refusal = copyTeacherFile(otherPath, *plan.copy);
    if (!plan.refusal)
        plan.refusal = schemaRefusal(plan.copy->path());
    if (plan.refusal)
        return plan;
    Watch::check();
    Attached attached(plan.copy->path(), plan.otherPath);
    plan.refusal = sameSchoolRule();
    if (!plan.refusal)
        plan.refusal = sameYearRule();
    if (plan.refusal)
        return plan;
    // Every row is checked before its pairs count: the checks' refusals come first, and the pairs
    // of unsound rows are dropped.
    if (const std::optional<QString> token = tokenOfAttached()) {
        plan.origin = originOf(*token);
        plan.tokenUnknown = !plan.origin;
    }
    Run rows = Runs(plan.copy->path(), plan.origin, SampleCount).results();
    plan.refusal = duplicateRefusal(rows.duplicates);
    if (plan.refusal)
        return plan;
    if (rows.pairingFailure)
        throw AppError(*rows.pairingFailure);
    countRefused(plan, rows.refused);
    QSet<qint64> refused;
    for (const auto& [id, fault] : std::as_const(rows.refused)) {
        refused.insert(id);
        plan.refusedIds << id;
    }
    plan.keptHere = rows.pairs.keptHere;
    // Filtered in place: a large school's pairs are not held twice.
    rows.pairs.take.removeIf([&refused](const auto& pair) { return refused.contains(pair.second); });
    plan.take = std::move(rows.pairs.take);
    rows.pairs.conflicts.removeIf([&refused](const auto& pair) { return refused.contains(pair.second); });
    plan.conflicts = conflictsOf(rows.pairs.conflicts);
    rows.pairs.conflicts = {};
    plan.toTake = int(plan.take.size());
    plan.skipped = int(rows.rows) - plan.toTake - int(plan.conflicts.size()) - plan.refusedRows;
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
    collectSentences(plan);
    Watch::check(); // a stop met in a name's lookup
    return plan;
}

} // namespace merge
