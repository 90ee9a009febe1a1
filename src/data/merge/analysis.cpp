#include "data/merge/merge.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/merge/names.h"
#include "data/merge/schemarules.h"
#include "data/merge/scoresql.h"
#include "data/merge/teachercopy.h"
#include "data/merge/valuechecks.h"
#include "data/merge/watch.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QCollator>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <sqlite3.h>
#include <thread>
#include <tuple>
#include <vector>

// Reading the teacher's copy: the refusals of a file that cannot be merged, the value checks of
// every row, and the rows to take, the conflicts and the catalogue lines to add.
namespace merge {

namespace {

using Key = score::Key;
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

void nameConflicts(QList<Conflict>& conflicts)
{
    Names names;
    for (Conflict& c : conflicts) {
        const auto [first, last] = names.of(c.key[6]);
        if (!first.isEmpty() || !last.isEmpty()) {
            c.pupil = first + QLatin1Char(' ') + last;
            c.sortName = last + QLatin1Char(' ') + first;
        } else {
            c.pupil = QString::number(c.key[6]);
        }
        c.course = names.courseName(c.key[5], c.key[3]);
    }
}

score::Entry entryAt(const Statement& r, int first)
{
    score::Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = sql::isTrue(r.value(first + i));
    for (int i = 0; i < 4; ++i)
        e.sentences[i] = r.value(first + 4 + i).toString();
    return e;
}

// The pairs of rows with the same keys here and there in which the teacher's row has something
// entered and differs from this one: taken at once when nothing is entered here, conflicts
// otherwise. The teacher's unsound rows are among them until they are known.
struct Pairs {
    QList<std::pair<qint64, qint64>> take;
    QList<Conflict> conflicts;
};

// The pairs whose teacher's row has a row id from `first` to `last`, on a connection to the store
// with the copy attached as "other".
Pairs readPairs(sqlite3* db, qint64 first, qint64 last)
{
    QStringList keys;
    for (const QString& k : schema::scoreKeyFields())
        keys << QStringLiteral("t.") + k;
    const QString t = QStringLiteral("t"), o = QStringLiteral("o");
    Statement r(
        db,
        QStringLiteral(
            "select t.rowid, o.rowid, %1, %2, %3, %4 from main.TosifiScore t join other.TosifiScore o on %5 where not %6 and not %7 and o.rowid between ? and ?")
            .arg(blank(t), keys.join(QStringLiteral(", ")), entryColumns(t), entryColumns(o), keyJoin(t, o),
                 blank(o), same(t, o)),
        false);
    r.bind(1, first);
    r.bind(2, last);
    Pairs out;
    while (r.next()) {
        if (r.integer(2) != 0) {
            out.take.append({r.integer(0), r.integer(1)});
            continue;
        }
        Conflict c;
        c.hereRow = r.integer(0);
        c.thereRow = r.integer(1);
        for (int i = 0; i < 8; ++i)
            c.key[i] = r.value(3 + i).toLongLong();
        c.here = entryAt(r, 11);
        c.there = entryAt(r, 19);
        c.exam = int(c.key[7]);
        out.conflicts << c;
    }
    return out;
}

// One run of the teacher's score rows, by row id: checked, then paired.
struct Run {
    qint64 rows = 0;
    std::vector<Key> keys;                 // of the rows with whole-number keys
    QList<std::pair<qint64, int>> refused; // row id and fault of the rows that fail, in row id order
    Pairs pairs;
    std::optional<QString> failure;        // why the rows could not be checked
    std::optional<QString> pairingFailure; // why they could not be paired
};

// The checks of one row of a run (SQLite's aggregate step, the run its user data).
void checkRow(sqlite3_context* context, int, sqlite3_value** values)
{
    Run& out = *static_cast<Run*>(sqlite3_user_data(context));
    try {
        const Values r(values);
        ++out.rows;
        const int fault = faultOf(r);
        if (fault != 1) {
            Key k;
            for (int i = 0; i < 8; ++i)
                k[i] = r.integer(KeyAt + i);
            out.keys.push_back(k);
        }
        if (fault != 0)
            out.refused.append({r.integer(0), fault});
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

void checkRowsEnd(sqlite3_context* context)
{
    sqlite3_result_null(context);
}

// Reads the score rows from `first` to `last` (row ids) on a connection of its own to the store,
// with the private copy attached, so that runs are read side by side. `stop` ends the reading
// early, when the merge ends for another reason.
Run readRun(const QString& storePath, const QString& copyPath, qint64 first, qint64 last,
            std::atomic<bool>& stop)
{
    Run out;
    std::optional<store::SqliteFile> f;
    try {
        f.emplace(storePath, store::SqliteFile::ReadOnly);
        f->interruptWhen(stop);
        Statement attach(f->handle(), QStringLiteral("attach database ? as other"), false);
        attach.bind(1, copyPath);
        attach.run();
        // Each row goes to checkRow() as SQLite reads it, with no reading of its values one by one.
        if (sqlite3_create_function_v2(f->handle(), "kestrova_check_row", SentenceAt + 4,
                                       SQLITE_UTF8 | SQLITE_DIRECTONLY, &out, nullptr, checkRow, checkRowsEnd,
                                       nullptr) != SQLITE_OK)
            throw AppError(store::errorText(QString::fromUtf8(sqlite3_errmsg(f->handle()))));
        Statement r(
            f->handle(),
            QStringLiteral(
                "select kestrova_check_row(o.rowid, o.%1, %2) from other.TosifiScore o where o.rowid between ? and ?")
                .arg(schema::scoreKeyFields().join(QStringLiteral(", o.")),
                     entryColumns(QStringLiteral("o"))),
            false);
        r.bind(1, first);
        r.bind(2, last);
        while (r.next()) {
        }
    } catch (const AppError& e) {
        out.failure = e.text();
        return out;
    } catch (const std::exception& e) {
        out.failure = QString::fromLocal8Bit(e.what());
        return out;
    }
    try {
        out.pairs = readPairs(f->handle(), first, last);
    } catch (const AppError& e) {
        out.pairingFailure = e.text();
    } catch (const std::exception& e) {
        out.pairingFailure = QString::fromLocal8Bit(e.what());
    }
    return out;
}

// The teacher's score rows read in runs, on threads of their own, for as long as the object lives;
// results() waits for them, asking the stop meanwhile.
class Runs {
public:
    explicit Runs(const QString& copyPath)
    {
        // Each end in a statement of its own: SQLite then reads only that end of the table.
        Statement span(QStringLiteral(
            "select (select min(rowid) from other.TosifiScore), (select max(rowid) from other.TosifiScore)"));
        if (!span.next() || span.type(0) == SQLITE_NULL)
            return; // no rows
        const qint64 low = span.integer(0), high = span.integer(1);
        const quint64 ids = quint64(high) - quint64(low); // one less than the ids from low to high
        int runs = qBound(1, int(std::thread::hardware_concurrency()), 6);
        if (ids < quint64(runs))
            runs = 1;
        const quint64 width = ids / quint64(runs);
        for (int i = 0; i < runs; ++i) {
            const qint64 first = qint64(quint64(low) + width * quint64(i));
            const qint64 last = i + 1 == runs ? high : qint64(quint64(low) + width * quint64(i + 1) - 1);
            m_runs.push_back(std::async(std::launch::async, readRun, store::path(), copyPath, first, last,
                                        std::ref(m_stop)));
        }
    }
    ~Runs()
    {
        m_stop = true;
        for (auto& r : m_runs)
            if (r.valid())
                r.wait();
    }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    // All runs as one, in row id order.
    Run results()
    {
        Run all;
        for (auto& r : m_runs) {
            while (r.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                Watch::check();
            Run one = r.get();
            if (one.failure)
                throw AppError(*one.failure);
            all.rows += one.rows;
            all.keys.insert(all.keys.end(), one.keys.begin(), one.keys.end());
            all.refused += one.refused;
            all.pairs.take += one.pairs.take;
            all.pairs.conflicts += one.pairs.conflicts;
            if (!all.pairingFailure)
                all.pairingFailure = one.pairingFailure;
        }
        Watch::check();
        return all;
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::future<Run>> m_runs;
};

// Score rows of the teacher's file with the same eight keys (whole numbers all, whatever their
// values): refused by name, as the merge cannot know which of them the teacher meant. keys: those
// of every row with whole-number keys; the groups are named in the order of the keys.
Refusal duplicateRefusal(std::vector<Key>& keys)
{
    std::sort(keys.begin(), keys.end());
    Names names;
    QStringList shown;
    int groups = 0;
    for (size_t i = 0; i < keys.size();) {
        size_t end = i + 1;
        while (end < keys.size() && keys[end] == keys[i])
            ++end;
        if (end - i > 1 && ++groups <= SampleCount) {
            const Key& k = keys[i];
            shown << QStringLiteral("- %1 (%2 ردیف)")
                         .arg(names.row(QVariant(k[6]), QVariant(k[5]), QVariant(k[3]), QVariant(k[7])))
                         .arg(persian::number(qint64(end - i)));
        }
        i = end;
    }
    if (groups == 0)
        return std::nullopt;
    return QStringLiteral(
               "در فایل انتخاب شده برای %1 دانش آموز، درس و نوبت بیش از یک ردیف هست و ادغام نمی شود:\n%2")
        .arg(groups)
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
    plan.copy = std::make_shared<TeacherCopy>();
    if (!plan.copy->dir.isValid())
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
    Run rows = Runs(plan.copy->path()).results();
    plan.refusal = duplicateRefusal(rows.keys);
    if (plan.refusal)
        return plan;
    if (rows.pairingFailure)
        throw AppError(*rows.pairingFailure);
    countRefused(plan, rows.refused);
    QSet<qint64> refused;
    for (const auto& [id, fault] : std::as_const(rows.refused))
        refused.insert(id);
    for (const auto& pair : std::as_const(rows.pairs.take))
        if (!refused.contains(pair.second))
            plan.take.append(pair);
    for (const Conflict& c : std::as_const(rows.pairs.conflicts))
        if (!refused.contains(c.thereRow))
            plan.conflicts << c;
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
