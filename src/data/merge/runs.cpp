#include "data/merge/runs.h"

#include "data/common/apperror.h"
#include "data/merge/scoresql.h"
#include "data/merge/valuechecks.h"
#include "data/merge/watch.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QStringList>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace merge {

namespace {

score::Entry entryAt(const Statement& r, int first)
{
    score::Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = sql::isTrue(r.value(first + i));
    for (int i = 0; i < 4; ++i)
        e.sentences[i] = r.value(first + 4 + i).toString();
    return e;
}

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

// The checks of one row of a run (SQLite's aggregate step, the run its user data).
void checkRow(sqlite3_context* context, int, sqlite3_value** values)
{
    Run& out = *static_cast<Run*>(sqlite3_user_data(context));
    try {
        const Values r(values);
        ++out.rows;
        const int fault = faultOf(r);
        if (fault != 1) {
            score::Key k;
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

} // namespace

Runs::Runs(const QString& copyPath)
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
        m_runs.push_back(
            std::async(std::launch::async, readRun, store::path(), copyPath, first, last, std::ref(m_stop)));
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

} // namespace merge
