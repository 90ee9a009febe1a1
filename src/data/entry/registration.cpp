/*
 * Writes edited score rows back unless the stored rows have changed in the meantime. write()
 * checks sentence lengths, then within one transaction compares three versions of each row: as
 * loaded, as edited here and as stored now. Differences not yet decided are returned as clashes
 * with nothing written; the caller passes them back as settled and calls again. Only when none is
 * open are the updates run and committed together.
 */
#include "data/entry/registration.h"

#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <sqlite3.h>

namespace registration {

namespace {

// The score rows as they are now, read straight through SQLite on the store's connection (and so
// within its transaction): through QtSql each of these single-row lookups cost several times the
// engine's own work, most of the write-back.
class CurrentRows {
public:
    // One statement is prepared here and reused for each lookup. If preparing fails, SQLite leaves
    // m_read null and the destructor does not run, so nothing is left to finalize.
    CurrentRows() : m_db(store::sqliteHandle(store::db()))
    {
        const QByteArray statement = readStatement().toUtf8();
        if (sqlite3_prepare_v2(m_db, statement.constData(), int(statement.size()), &m_read, nullptr) !=
            SQLITE_OK)
            throw AppError(engineFault());
    }
    ~CurrentRows() { sqlite3_finalize(m_read); }
    // A copy would finalize the same statement a second time.
    CurrentRows(const CurrentRows&) = delete;
    CurrentRows& operator=(const CurrentRows&) = delete;

    // The score row of the key; no value when the row is gone.
    std::optional<score::Entry> of(const score::Key& key)
    {
        // SQLite refuses new bindings on a statement that is still in the middle of a run, as it
        // may be after an earlier return.
        sqlite3_reset(m_read);
        for (int i = 0; i < int(key.size()); ++i)
            sqlite3_bind_int64(m_read, i + 1, key[i]);
        // Parameters count from 1, so key[0] is bound to the first placeholder; the key's order
        // must stay that of the where clause in readStatement().
        const int step = sqlite3_step(m_read);
        if (step == SQLITE_DONE)
            return std::nullopt;
        if (step != SQLITE_ROW)
            throw AppError(engineFault());
        score::Entry e;
        for (int i = 0; i < 4; ++i)
            e.levels[i] = levelValue(text(i));
        for (int i = 0; i < 4; ++i)
            e.sentences[i] = text(4 + i).toString();
        // Ends the read at once, so no open cursor remains when the updates and the commit follow.
        // The values in e are already copies.
        sqlite3_reset(m_read);
        return e;
    }

private:
    // A NULL as QtSql gives it (no value), anything else as its text.
    QVariant text(int column) const
    {
        if (sqlite3_column_type(m_read, column) == SQLITE_NULL)
            return QVariant();
        // The text is fetched before its length, because fetching may convert the value and the
        // length must be that of the UTF-8 form. The pointer lasts only until the next step or
        // reset, hence the copy.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_read, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_read, column));
    }
    QString engineFault() const { return store::errorText(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3* m_db;
    sqlite3_stmt* m_read = nullptr;
};

} // namespace

QString readStatement()
{
    return QStringLiteral(
        "select Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 from TosifiScore where TimeYear = ? and TimeDore = ? and SchoolCode = ? and GradeId = ? and ClassCode = ? and CourseCode = ? and StudentCode = ? and exammodel = ?");
}

QString writeStatement()
{
    // Placeholders 0 to 7 are the new values and 8 to 15 the key, the order in which write() binds
    // them.
    return QStringLiteral(
        "update TosifiScore set Val1 = ?, Val2 = ?, Val3 = ?, Val4 = ?, Tosifi1 = ?, Tosifi2 = ?, Tosifi3 = ?, Tosifi4 = ? where TimeYear = ? and TimeDore = ? and SchoolCode = ? and GradeId = ? and ClassCode = ? and CourseCode = ? and StudentCode = ? and exammodel = ?");
}

bool levelValue(const QVariant& value)
{
    return sql::isTrue(value);
}

Outcome write(const QList<Row>& rows, const QList<Clash>& settled)
{
    // Decisions are found by row index; of two for the same row the later one counts.
    QMap<int, Clash> decided;
    for (const Clash& c : settled)
        decided.insert(c.row, c);
    // Every sentence fits its column before anything is written (the check itself words the refusal).
    static const char* const sentenceColumns[] = {"Tosifi1", "Tosifi2", "Tosifi3", "Tosifi4"};
    // Widths are looked up once per column instead of once per row. A width of 0 or less means
    // that no length is checked here.
    int widths[4];
    for (int i = 0; i < 4; ++i)
        widths[i] = schema::width(QStringLiteral("TosifiScore"), QLatin1String(sentenceColumns[i]));
    for (const Row& row : rows)
        for (int i = 0; i < 4; ++i)
            if (widths[i] > 0 && row.here.sentences[i].size() > widths[i])
                schema::checkLength(QStringLiteral("TosifiScore"), QLatin1String(sentenceColumns[i]),
                                    row.here.sentences[i]);

    store::Transaction tx(true);
    // Created inside the transaction, so that the comparison and the updates see the same data,
    // and destroyed before it, so the statement is finalized before a rollback.
    CurrentRows current;

    Outcome out;
    QList<int> toWrite;
    bool unsettled = false;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        const std::optional<score::Entry> now = current.of(row.key);
        if (!now)
            throw AppError(
                QStringLiteral(
                    "ردیف «%1 - %2» دیگر در فایل اطلاعات نیست (شاید اطلاعات دوباره استخراج شده است). نمره ها ثبت نشد؛ پنجره را ببندید و دوباره باز کنید.")
                    .arg(row.pupil, row.course));
        // No clash when the stored row is still as loaded or already equals the edit; only the
        // first case with a real edit needs writing. A NULL sentence compares equal to an empty
        // one, so that difference alone is no clash.
        if (*now == row.loaded || *now == row.here) {
            if (row.here != *now)
                toWrite << r;
            continue;
        }
        // The suggested choice is the edit made here; a row not edited here suggests the stored
        // version instead.
        Clash clash{r, *now, row.here != row.loaded};
        const auto earlier = decided.constFind(r);
        // A decision holds only for the stored version it was made on. If the row was changed from
        // B to C since then, the user has to be asked again.
        if (earlier != decided.cend() && earlier->now == *now)
            clash.takeHere = earlier->takeHere;
        else
            unsettled = true;
        out.clashes << clash;
        if (clash.takeHere)
            toWrite << r;
    }
    // The list holds the settled clashes too, with their choices, so the caller can show them all
    // again.
    if (unsettled)
        return out; // the transaction rolls back: nothing written
    QSqlQuery write(store::db());
    if (!toWrite.isEmpty() && !write.prepare(writeStatement()))
        throw AppError(store::errorText(write.lastError()));
    for (int r : toWrite) {
        const Row& row = rows.at(r);
        // One running position: levels take 0 to 3, sentences 4 to 7, the key 8 to 15.
        int i = 0;
        for (const bool level : row.here.levels)
            write.bindValue(i++, int(level));
        // An empty sentence is stored empty, never as NULL.
        for (const QString& sentence : row.here.sentences)
            write.bindValue(i++, sentence.isNull() ? QStringLiteral("") : sentence);
        for (const qint64 k : row.key)
            write.bindValue(i++, k);
        if (!write.exec())
            throw AppError(store::errorText(write.lastError()));
    }
    tx.commit();
    out.written = int(toWrite.size());
    // Clashes settled in this call are dropped, so an empty list tells the caller that the write
    // went through.
    out.clashes.clear();
    return out;
}

} // namespace registration
