/*
 * Makes the copies of the store that teachers fill in, and recognises one when it comes back for a
 * merge. makeTeacherCopy() commits a record, a fresh token tied to a numbered state of the score
 * rows that are not blank, and then writes the file with that token inside; if the writing fails,
 * forget() removes the record. In a merge, tokenOfAttached() reads the token from the database
 * attached as other, and originOf() finds its record. rememberMerged() then keeps what the copy
 * held, as differences from the state.
 */
#include "data/merge/handout.h"

#include "data/common/apperror.h"
#include "data/common/wholefile.h"
#include "data/merge/scoresql.h"
#include "data/merge/watch.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqlitefile.h"
#include "data/store/sqltext.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sqlite3.h>

namespace merge {

namespace {

// copyInto() writes this table, and checkCopy() and tokenOfAttached() read it; under a new name,
// copies already handed out would no longer be recognised.
const QString TokenTable = QStringLiteral("HandoutToken");

QString keyColumns()
{
    return schema::scoreKeyFields().join(QStringLiteral(", "));
}

// One list serves declarations, inserts and selects, so values and columns line up. The separator
// must stay a comma and one space, because rowDeclarations() and rememberMerged() split on it.
QString rowColumns()
{
    return keyColumns() + QStringLiteral(", Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4");
}

// The score row's columns as the score table declares them, for the tables that keep its rows.
QString rowDeclarations()
{
    QStringList out;
    const schema::Table* t = schema::table(QStringLiteral("TosifiScore"));
    for (const QString& c : rowColumns().split(QStringLiteral(", ")))
        out << c + QLatin1Char(' ') + t->column(c)->type;
    return out.join(QStringLiteral(", "));
}

// The primary keys lead with the columns the score key index leads with.
QString keyOrder()
{
    // All eight key columns must be listed: without one of them, two score rows that differ only
    // there would clash within a state.
    return QStringLiteral(
        "ClassCode, StudentCode, CourseCode, exammodel, GradeId, SchoolCode, TimeYear, TimeDore");
}

void ensureTables()
{
    // An existing table is left as it is, so a column added to rowColumns() would not reach a
    // store that already has these tables.
    store::exec(
        QStringLiteral("create table if not exists %1 (Token TEXT primary key, StateId INTEGER not null, "
                       "MadeAt TEXT not null, FileName TEXT not null)")
            .arg(QLatin1String(CopiesTable)));
    store::exec(QStringLiteral("create table if not exists %1 (StateId INTEGER not null, %2, primary key "
                               "(StateId, %3))")
                    .arg(QLatin1String(StateRowsTable), rowDeclarations(), keyOrder()));
    store::exec(QStringLiteral("create table if not exists %1 (Token TEXT not null, %2, primary key "
                               "(Token, %3))")
                    .arg(QLatin1String(MergedRowsTable), rowDeclarations(), keyOrder()));
}

// The newest state handed out when it holds exactly the store's rows that are not blank now:
// copies made one after another share it.
std::optional<qint64> currentState()
{
    // MadeAt is ISO text, which sorts by time; for copies made in the same second the higher
    // StateId decides.
    const QVariant newest =
        store::scalar(QStringLiteral("select StateId from %1 order by MadeAt desc, StateId desc limit 1")
                          .arg(QLatin1String(CopiesTable)));
    if (newest.isNull())
        return std::nullopt;
    const QString s = sql::code(newest.toLongLong());
    const QString entered = QStringLiteral("select %1 from main.TosifiScore s where not %2")
                                .arg(rowColumns(), blank(QStringLiteral("s")));
    const QString kept = QStringLiteral("select %1 from main.%2 where StateId = %3")
                             .arg(rowColumns(), QLatin1String(StateRowsTable), s);
    // Two sets are equal only when neither has a row the other lacks, so both directions are
    // asked. A row cleared since the last copy is missing from entered: the first except does not
    // see it, the second finds it among the kept rows.
    if (!store::scalar(QStringLiteral("select 1 from (%1 except %2) limit 1").arg(entered, kept)).isNull() ||
        !store::scalar(QStringLiteral("select 1 from (%1 except %2) limit 1").arg(kept, entered)).isNull())
        return std::nullopt;
    return newest.toLongLong();
}

// Failures are swallowed here so that makeTeacherCopy() can rethrow the error that led to this
// call.
void forget(const QString& token)
{
    try {
        store::Transaction tx;
        QSqlQuery q(store::db());
        q.prepare(QStringLiteral("delete from %1 where Token = ?").arg(QLatin1String(CopiesTable)));
        q.addBindValue(token);
        q.exec();
        // A state shared with another copy keeps its rows. The not in relies on StateId being
        // declared not null: with a null in the list it would delete nothing.
        store::exec(QStringLiteral("delete from %1 where StateId not in (select StateId from %2)")
                        .arg(QLatin1String(StateRowsTable), QLatin1String(CopiesTable)));
        tx.commit();
    } catch (const AppError&) {
        // A record left behind names a copy that does not exist: no merge ever meets its token.
    }
}

void copyInto(const QString& temporary, const QString& token, const KeepGoing& keepGoing)
{
    const auto goOn = [&keepGoing] {
        if (keepGoing && !keepGoing())
            throw Stopped(QStringLiteral("ساخت نسخه معلم متوقف شد."));
    };
    store::SqliteFile dest(temporary, store::SqliteFile::ReadWrite);
    // The temporary file counts only once checked whole, and it is synced before it is named.
    dest.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
    sqlite3_backup* b = sqlite3_backup_init(dest.handle(), "main", store::sqliteHandle(store::db()), "main");
    if (!b)
        throw AppError(dest.errorText());
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK) {
        // A step copies up to 256 pages and returns SQLITE_OK while pages remain, so 1000 pages
        // take four steps, the last returning SQLITE_DONE. Another code, such as busy, ends the
        // loop and is thrown below without a retry.
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_OK && keepGoing && !keepGoing()) {
            sqlite3_backup_finish(b);
            goOn();
        }
    }
    // Finished on success and failure alike, before anything can throw, since an open backup would
    // keep dest from closing. rc still holds the last step's code.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        throw AppError(store::errorText(QString::fromUtf8(sqlite3_errstr(rc))));
    goOn();
    // What other copies held is the head's, not the teacher's.
    dest.exec(
        QStringLiteral("drop table if exists %1; drop table if exists %2; drop table if exists %3;")
            .arg(QLatin1String(CopiesTable), QLatin1String(StateRowsTable), QLatin1String(MergedRowsTable)));
    // A token table may already have come over from the store; dropping it first leaves exactly
    // one row, which tokenOfAttached() insists on. VACUUM runs last and rewrites the file, so the
    // contents of the dropped tables do not linger in its free pages.
    dest.exec(
        QStringLiteral(
            "drop table if exists %1; create table %1 (Token TEXT not null); insert into %1 values (%2); VACUUM;")
            .arg(TokenTable, sql::quote(token)));
}

void checkCopy(const QString& temporary, const QString& token)
{
    store::SqliteFile f(temporary, store::SqliteFile::Immutable);
    // integrity_check answers with the single word ok, or else describes a problem, which goes
    // into the message.
    const QString integrity = f.scalar(QStringLiteral("pragma integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        throw AppError(QStringLiteral("نسخه معلم درست نیست: %1").arg(integrity));
    // Sound pages do not prove complete content, so the token and the number of score rows are
    // compared too. The store is counted now, so it must not have changed since the backup.
    if (f.scalar(QStringLiteral("select Token from %1").arg(TokenTable)).toString() != token ||
        f.scalar(QStringLiteral("select count(*) from TosifiScore")).toLongLong() !=
            store::scalar(QStringLiteral("select count(*) from TosifiScore")).toLongLong())
        throw AppError(QStringLiteral("نسخه معلم کامل نیست."));
}

} // namespace

// The record is committed before the file is written, so a finished copy has one to be found by.
Origin makeTeacherCopy(const QString& target, const QDateTime& when, const KeepGoing& keepGoing)
{
    // The canonical path also catches a link that leads to the store. It is empty for a file that
    // does not exist, so it is asked only of an existing target.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(store::path()).absoluteFilePath() ||
        (QFileInfo::exists(target) &&
         QFileInfo(target).canonicalFilePath() == QFileInfo(store::path()).canonicalFilePath()))
        throw AppError(QStringLiteral(
            "نسخه معلم نمی تواند به جای همین فایل اطلاعات نوشته شود؛ نام یا پوشه دیگری برگزینید."));
    Origin o;
    // Without braces the token has the 36-character lowercase form that tokenOfAttached() accepts.
    o.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    o.made = when;
    o.fileName = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    {
        // Nothing else writes the store meanwhile (one copy of the program holds it, and this runs
        // on its one thread): the rows recorded here are the rows the copy gets.
        store::Transaction tx(true);
        // Has to come first, because currentState() reads CopiesTable.
        ensureTables();
        const std::optional<qint64> shared = currentState();
        o.state = shared ? *shared
                         : store::scalar(QStringLiteral("select coalesce(max(StateId), 0) + 1 from %1")
                                             .arg(QLatin1String(StateRowsTable)))
                               .toLongLong();
        if (!shared) {
            // A state no copy refers to any longer (made by a copy whose writing failed) may hold rows.
            store::exec(QStringLiteral("delete from %1 where StateId = %2")
                            .arg(QLatin1String(StateRowsTable), sql::code(o.state)));
            // Blank rows are left out, so a key without a row in the state was handed out blank;
            // rememberMerged() counts on that.
            store::exec(QStringLiteral(
                            "insert into %1 (StateId, %2) select %3, %2 from main.TosifiScore s where not %4")
                            .arg(QLatin1String(StateRowsTable), rowColumns(), sql::code(o.state),
                                 blank(QStringLiteral("s"))));
        }
        QSqlQuery q(store::db());
        q.prepare(QStringLiteral("insert into %1 (Token, StateId, MadeAt, FileName) values (?, ?, ?, ?)")
                      .arg(QLatin1String(CopiesTable)));
        q.addBindValue(o.token);
        q.addBindValue(o.state);
        q.addBindValue(when.toString(Qt::ISODate));
        q.addBindValue(o.fileName);
        if (!q.exec())
            throw AppError(store::errorText(q.lastError()));
        tx.commit();
    }
    try {
        wholefile::write(
            target, [&](const QString& temporary) { copyInto(temporary, o.token, keepGoing); },
            [&](const QString& temporary) {
                if (keepGoing && !keepGoing())
                    throw Stopped(QStringLiteral("ساخت نسخه معلم متوقف شد."));
                checkCopy(temporary, o.token);
            });
    } catch (const AppError&) {
        // The transaction above is already committed, so the record has to be deleted; it can no
        // longer be rolled back.
        forget(o.token);
        throw;
    }
    return o;
}

// Needs the teacher's file attached as other. A file without a usable token gives an empty result,
// not an error, and analyse() goes on without an origin.
std::optional<QString> tokenOfAttached()
{
    // The schema is looked at before the table is read, since a view would run a query taken from
    // the file. nocase follows SQLite, which ignores case in table names.
    QSqlQuery master(store::db());
    master.prepare(QStringLiteral(
        "select type, coalesce(sql, '') from other.sqlite_master where name = ? collate nocase"));
    master.addBindValue(TokenTable);
    if (!master.exec() || !master.next() || master.value(0).toString() != QLatin1String("table") ||
        master.value(1).toString().contains(QLatin1String("virtual"), Qt::CaseInsensitive))
        return std::nullopt;
    QSqlQuery q(store::db());
    // limit 2 is enough to tell one row from several. Both values are taken before the second
    // next(), which moves off the row.
    if (!q.exec(QStringLiteral("select typeof(Token), Token from other.%1 limit 2").arg(TokenTable)) ||
        !q.next())
        return std::nullopt;
    const QString type = q.value(0).toString(), token = q.value(1).toString();
    if (q.next() || type != QLatin1String("text"))
        return std::nullopt;
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    if (!uuid.match(token).hasMatch())
        return std::nullopt;
    return token;
}

// Empty when this store has no table of copies yet or the table does not list the token; analyse()
// marks both as an unknown token.
std::optional<Origin> originOf(const QString& token)
{
    if (!store::tableExists(QLatin1String(CopiesTable)))
        return std::nullopt;
    QSqlQuery q(store::db());
    q.prepare(QStringLiteral("select StateId, MadeAt, FileName from %1 where Token = ?")
                  .arg(QLatin1String(CopiesTable)));
    q.addBindValue(token);
    if (!q.exec())
        throw AppError(store::errorText(q.lastError()));
    if (!q.next())
        return std::nullopt;
    return Origin{token, q.value(0).toLongLong(), QDateTime::fromString(q.value(1).toString(), Qt::ISODate),
                  q.value(2).toString()};
}

// Renews what is known of a copy, inside the transaction of apply(). A sound row gets an entry
// only where it differs from the state handed out, so one changed back to its first values loses
// its entry. Keys that the copy lacks, or whose row was refused, keep the old one.
void rememberMerged(const Origin& origin, const QList<qint64>& refusedIds)
{
    const QString merged = QLatin1String(MergedRowsTable), kept = QLatin1String(StateRowsTable);
    const QString token = sql::quote(origin.token), state = sql::code(origin.state);
    run(QStringLiteral("create temp table if not exists merge_refused (id integer primary key)"));
    run(QStringLiteral("delete from temp.merge_refused"));
    QSqlQuery add(store::db());
    // The ids are row ids of other.TosifiScore; or ignore lets a repeated one pass.
    add.prepare(QStringLiteral("insert or ignore into temp.merge_refused values (?)"));
    for (const qint64 id : refusedIds) {
        add.addBindValue(id);
        if (!add.exec())
            Watch::failed(add.lastError());
    }
    // A sound row of the copy for the same keys: what it holds now replaces what was known.
    const QString readNow =
        QStringLiteral(
            "exists (select 1 from other.TosifiScore o where %1 and o.rowid not in (select id from temp.merge_refused))")
            .arg(keyJoin(QStringLiteral("o"), QStringLiteral("m")));
    // Runs before the inserts, as an old entry with the same token and keys would break the
    // primary key.
    run(QStringLiteral("delete from main.%1 as m where m.Token = %2 and %3").arg(merged, token, readNow));
    // The leading prefix covers the first column and the join the others: A, B becomes o.A, o.B.
    const QString oColumns =
        QStringLiteral("o.") + rowColumns().split(QStringLiteral(", ")).join(QStringLiteral(", o."));
    const QString sound = QStringLiteral("o.rowid not in (select id from temp.merge_refused)");
    // Most rows of a school are blank on both sides: the rows entered there are looked up here (only
    // rows of this store: a file from elsewhere cannot make it keep rows it does not have), the rows
    // handed out there (this store's own), and nothing else. The copy's rows lead each join.
    run(QStringLiteral(
            "insert into main.%1 (Token, %2) select %3, %4 from other.TosifiScore o cross join "
            "main.TosifiScore t on %5 left join main.%6 b on b.StateId = %7 and %8 where not %9 and "
            "%10 and not %11")
            .arg(merged, rowColumns(), token, oColumns, keyJoin(QStringLiteral("t"), QStringLiteral("o")),
                 kept, state, keyJoin(QStringLiteral("b"), QStringLiteral("o")), blank(QStringLiteral("o")),
                 sound, same(QStringLiteral("o"), QStringLiteral("b"))));
    // Records the rows that were entered when handed out and are blank in the copy now. They need
    // no comparison, since a state holds no blank rows. The insert above takes only rows that are
    // not blank, so the two do not write the same keys.
    run(QStringLiteral(
            "insert into main.%1 (Token, %2) select %3, %4 from main.%5 b cross join other.TosifiScore o "
            "on %6 where b.StateId = %7 and %8 and %9")
            .arg(merged, rowColumns(), token, oColumns, kept,
                 keyJoin(QStringLiteral("b"), QStringLiteral("o")), state, blank(QStringLiteral("o")),
                 sound));
    run(QStringLiteral("drop table temp.merge_refused"));
}

} // namespace merge
