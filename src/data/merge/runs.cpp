#include "data/merge/runs.h"

#include "data/common/apperror.h"
#include "data/merge/scoresql.h"
#include "data/merge/valuechecks.h"
#include "data/merge/watch.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QSet>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace merge {

namespace {

// Sentences come from the catalogue and repeat from row to row: each text is held once, shared by
// the conflicts that show it.
score::Entry entryAt(const Statement& r, int first, QSet<QString>& texts)
{
    score::Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = sql::isTrue(r.value(first + i));
    for (int i = 0; i < 4; ++i) {
        const QString text = r.value(first + 4 + i).toString();
        if (text.isEmpty())
            continue;
        auto at = texts.constFind(text);
        if (at == texts.cend())
            at = texts.insert(text);
        e.sentences[i] = *at;
    }
    return e;
}

// The pairs whose teacher's row has a row id from `first` to `last`, on a connection to the store
// with the copy attached as "other". With an origin, a row is taken when this store's row is still
// what the copy was compared with, and left when the teacher's is; without one, that is a blank row.
Pairs readPairs(sqlite3* db, qint64 first, qint64 last, const std::optional<Origin>& origin)
{
    const QString t = QStringLiteral("t"), o = QStringLiteral("o");
    const QString threeWay = QStringLiteral(
        "select t.rowid, o.rowid, %1, %2 from main.TosifiScore t join other.TosifiScore o on %3 %4 where not %5 and o.rowid between ?1 and ?2");
    const QString rowByRow = QStringLiteral(
        "select t.rowid, o.rowid, %1, 0 from main.TosifiScore t join other.TosifiScore o on %2 where not %3 and not %4 and o.rowid between ?1 and ?2");
    Statement r(db,
                origin ? threeWay.arg(sameAsBase(t), sameAsBase(o), keyJoin(t, o), baseJoins(o), same(t, o))
                       : rowByRow.arg(blank(t), keyJoin(t, o), blank(o), same(t, o)),
                false);
    r.bind(1, first);
    r.bind(2, last);
    if (origin) {
        r.bind(3, origin->state);
        r.bind(4, origin->token);
    }
    Pairs out;
    while (r.next()) {
        if (r.integer(3) != 0) {
            ++out.keptHere;
            continue;
        }
        if (r.integer(2) != 0)
            out.take.append({r.integer(0), r.integer(1)});
        else
            out.conflicts.append({r.integer(0), r.integer(1)});
    }
    return out;
}

// The checks of one row of a run (SQLite's aggregate step, the run its user data).
void checkRow(sqlite3_context* context, int, sqlite3_value** values)
{
    Run& out = *static_cast<Run*>(sqlite3_user_data(context));
    try {
        const Values r(values);
        ++out.rows;
        const int fault = faultOf(r);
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

// The runs read their rows once, in row id order: a page cache of the engine's default size on each
// of their connections, for each of the two files, would only grow the merge's memory with the
// school. The pages read again come from the system's file cache.
void smallCaches(sqlite3* db)
{
    Statement(db, QStringLiteral("pragma main.cache_size = -64"), false).run();
    Statement(db, QStringLiteral("pragma other.cache_size = -64"), false).run();
}

// The groups of the teacher's score rows whose eight keys are whole numbers and the same.
// Of the classes from lowClass to highClass, on a connection with the copy attached as "other".
Duplicates readDuplicates(sqlite3* db, qint64 lowClass, qint64 highClass, int samples)
{
    Duplicates out;
    try {
        const QStringList keys = schema::scoreKeyFields();
        QStringList whole;
        for (const QString& k : keys)
            whole << QStringLiteral("typeof(%1) = 'integer'").arg(k);
        // In the order of the key index the program gives every store: rows with the same keys come
        // one after the other, read from the index without a sort, and only the rows of one class,
        // pupil, course and turn are held at a time.
        Statement r(
            db,
            QStringLiteral("select %1 from other.TosifiScore where ClassCode between ? and ? and %2 order by "
                           "ClassCode, StudentCode, CourseCode, exammodel")
                .arg(keys.join(QStringLiteral(", ")), whole.join(QStringLiteral(" and "))),
            false);
        r.bind(1, lowClass);
        r.bind(2, highClass);
        std::vector<score::Key> group;
        const auto endGroup = [&] {
            std::sort(group.begin(), group.end());
            for (size_t i = 0; i < group.size();) {
                size_t end = i + 1;
                while (end < group.size() && group[end] == group[i])
                    ++end;
                if (end - i > 1) {
                    ++out.groups;
                    // The first `samples` groups in the order of the keys.
                    const auto at = std::lower_bound(out.first.begin(), out.first.end(), group[i],
                                                     [](const std::pair<score::Key, qint64>& a,
                                                        const score::Key& b) { return a.first < b; });
                    if (at - out.first.begin() < samples) {
                        out.first.insert(at, {group[i], qint64(end - i)});
                        if (out.first.size() > samples)
                            out.first.removeLast();
                    }
                }
                i = end;
            }
            group.clear();
        };
        // Key positions of the class, pupil, course and turn.
        const int prefix[] = {4, 6, 5, 7};
        while (r.next()) {
            score::Key k;
            for (int i = 0; i < 8; ++i)
                k[i] = r.integer(i);
            if (!group.empty())
                for (const int i : prefix)
                    if (group.front()[i] != k[i]) {
                        endGroup();
                        break;
                    }
            group.push_back(k);
        }
        endGroup();
    } catch (const AppError& e) {
        out.failure = e.text();
    } catch (const std::exception& e) {
        out.failure = QString::fromLocal8Bit(e.what());
    }
    return out;
}

// Reads the score rows from `first` to `last` (row ids) on a connection of its own to the store,
// with the private copy attached, so that runs are read side by side. `stop` ends the reading
// early, when the merge ends for another reason.
Run readRun(const QString& storePath, const QString& copyPath, qint64 first, qint64 last,
            std::optional<Origin> origin, std::optional<std::pair<qint64, qint64>> classes, int samples,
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
        smallCaches(f->handle());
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
        out.pairs = readPairs(f->handle(), first, last, origin);
    } catch (const AppError& e) {
        out.pairingFailure = e.text();
    } catch (const std::exception& e) {
        out.pairingFailure = QString::fromLocal8Bit(e.what());
    }
    if (classes)
        out.duplicates = readDuplicates(f->handle(), classes->first, classes->second, samples);
    return out;
}

} // namespace

QList<Conflict> conflictsOf(const QList<std::pair<qint64, qint64>>& rows)
{
    QStringList keys;
    for (const QString& k : schema::scoreKeyFields())
        keys << QStringLiteral("t.") + k;
    Statement r(
        QStringLiteral("select %1, %2, %3 from main.TosifiScore t, other.TosifiScore o where t.rowid = ? "
                       "and o.rowid = ?")
            .arg(keys.join(QStringLiteral(", ")), entryColumns(QStringLiteral("t")),
                 entryColumns(QStringLiteral("o"))));
    QList<Conflict> out;
    out.reserve(rows.size());
    QSet<QString> texts;
    for (const auto& [here, there] : rows) {
        r.bind(1, here);
        r.bind(2, there);
        if (!r.next())
            throw AppError(QStringLiteral("ردیف نمره فایل معلم دوباره خوانده نشد."));
        Conflict c;
        c.hereRow = here;
        c.thereRow = there;
        for (int i = 0; i < 8; ++i)
            c.key[i] = r.value(i).toLongLong();
        c.here = entryAt(r, 8, texts);
        c.there = entryAt(r, 16, texts);
        c.exam = int(c.key[7]);
        out.append(std::move(c));
        r.reset();
        if (out.size() % 500 == 0)
            Watch::check();
    }
    return out;
}

Runs::Runs(const QString& copyPath, const std::optional<Origin>& origin, int samples) : m_samples(samples)
{
    // Each end in a statement of its own: SQLite then reads only that end of the table.
    Statement span(QStringLiteral(
        "select (select min(rowid) from other.TosifiScore), (select max(rowid) from other.TosifiScore)"));
    if (!span.next() || span.type(0) == SQLITE_NULL)
        return; // no rows
    const qint64 low = span.integer(0), high = span.integer(1);
    const quint64 ids = quint64(high) - quint64(low); // one less than the ids from low to high
    // The cores this process may use (a program started on some cores only counts those).
    int runs = qBound(1, QThread::idealThreadCount(), 6);
    if (ids < quint64(runs))
        runs = 1;
    // The copy is read once here too (its classes): with the runs' small cache.
    Statement(QStringLiteral("pragma other.cache_size = -256")).run();
    // Each run also searches some classes for rows with the same keys (they are rows of one class).
    std::vector<qint64> classes;
    {
        Statement c(
            QStringLiteral("select distinct ClassCode from other.TosifiScore where typeof(ClassCode) = "
                           "'integer' order by ClassCode"));
        while (c.next())
            classes.push_back(c.integer(0));
    }
    const size_t searches = std::min<size_t>(size_t(runs), classes.size());
    const quint64 width = ids / quint64(runs);
    for (int i = 0; i < runs; ++i) {
        const qint64 first = qint64(quint64(low) + width * quint64(i));
        const qint64 last = i + 1 == runs ? high : qint64(quint64(low) + width * quint64(i + 1) - 1);
        std::optional<std::pair<qint64, qint64>> someClasses;
        if (size_t(i) < searches)
            someClasses = std::pair(classes[classes.size() * size_t(i) / searches],
                                    classes[classes.size() * size_t(i + 1) / searches - 1]);
        m_runs.push_back(std::async(std::launch::async, readRun, store::path(), copyPath, first, last, origin,
                                    someClasses, samples, std::ref(m_stop)));
    }
}

Runs::~Runs()
{
    m_stop = true;
    for (auto& r : m_runs)
        if (r.valid())
            r.wait();
}

Run Runs::results()
{
    std::vector<Run> done;
    done.reserve(m_runs.size());
    qsizetype takes = 0, conflicts = 0, refused = 0;
    for (auto& r : m_runs) {
        while (r.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            Watch::check();
        done.push_back(r.get());
        const Run& one = done.back();
        if (one.failure)
            throw AppError(*one.failure);
        if (one.duplicates.failure)
            throw AppError(*one.duplicates.failure);
        takes += one.pairs.take.size();
        conflicts += one.pairs.conflicts.size();
        refused += one.refused.size();
    }
    // Each run's lists are let go as they join the first run's, which grows in place: a large
    // school's pairs are held once, not twice.
    Run all;
    if (!done.empty())
        all.pairs.take = std::exchange(done.front().pairs.take, {});
    all.pairs.take.reserve(takes);
    all.pairs.conflicts.reserve(conflicts);
    all.refused.reserve(refused);
    for (Run& one : done) {
        all.rows += one.rows;
        all.refused += std::exchange(one.refused, {});
        all.pairs.take += std::exchange(one.pairs.take, {});
        all.pairs.conflicts += std::exchange(one.pairs.conflicts, {});
        all.pairs.keptHere += one.pairs.keptHere;
        if (!all.pairingFailure)
            all.pairingFailure = one.pairingFailure;
        all.duplicates.groups += one.duplicates.groups;
        all.duplicates.first += one.duplicates.first;
    }
    std::sort(all.duplicates.first.begin(), all.duplicates.first.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (all.duplicates.first.size() > m_samples)
        all.duplicates.first.resize(m_samples);
    Watch::check();
    return all;
}

} // namespace merge
