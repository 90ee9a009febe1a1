/*
 * Keeps a working copy of one course's or one pupil's score rows for a grid to edit, and tells
 * what changed in it. rebuild() refills TosifiScore2 in one transaction, open() then selects and
 * fetches the rows, and only after that is m_loaded filled, keyed by the eight key values.
 * rowsToRegister() and changedSinceRead() set the model's current values, unsaved edits included,
 * beside that snapshot. Calling open() alone rereads the table but leaves the snapshot as the last
 * rebuild made it.
 */
#include "data/entry/scoretable.h"

#include "data/common/apperror.h"
#include "data/entry/statements.h"
#include "data/store/integrity.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

ScoreTable::ScoreTable(QObject* parent) : QSqlTableModel(parent, store::db())
{
    // An edited row stays in the model's cache until another row is selected, and data() already
    // returns the cached values.
    setEditStrategy(QSqlTableModel::OnRowChange);
}

void ScoreTable::rebuild(const QString& grade, const QString& classCode, int exam, bool groupEntry,
                         const QString& courseOrPupil)
{
    // Kept in a variable because it is executed below and, when no row arrives, counted once more
    // without indexes.
    const QString statement = entry::rebuildStatement(grade, classCode, exam, groupEntry, courseOrPupil);
    // Pending edits belong to rows that are about to be deleted, so they are dropped before the
    // table is refilled.
    revertAll();
    {
        // The write-back addresses each score row by its key; without an index every update reads
        // the whole score table. The extraction re-creates the table, so the rebuild makes sure of it.
        // One commit (one sync of the file) instead of three.
        store::Transaction tx;
        store::exec(schema::scoreKeyIndexStatement());
        // And the ranking of the sentences reads a course's rows of the whole school.
        store::exec(schema::scoreCourseIndexStatement());
        // Without this the rows of the course or pupil shown before would stay beside the new
        // ones.
        store::exec(entry::clearStatement());
        store::exec(statement);
        // Nothing read where the score table holds rows: a short index, never an empty class.
        if (store::scalar(QStringLiteral("select count(*) from TosifiScore2")).toLongLong() == 0 &&
            store::scalar(integrity::countWithoutIndexes(statement)).toLongLong() > 0)
            throw AppError(integrity::unreadRowsText(
                (groupEntry ? QStringLiteral("کلاس %1، درس %2") : QStringLiteral("کلاس %1، دانش آموز %2"))
                    .arg(classCode.trimmed(), courseOrPupil.trimmed())));
        // The row check above throws before this point, so an unexpectedly empty result is not
        // committed.
        tx.commit();
    }
    // Must come before columns(): on the first rebuild the model has no table, and so no fields to
    // look up, until open() sets it.
    open();
    m_loaded.clear();
    const Columns c = columns();
    for (int row = 0; row < rowCount(); ++row)
        m_loaded.insert(keyAt(c, row), entryAt(c, row));
}

ScoreTable::Columns ScoreTable::columns() const
{
    Columns c;
    // Position i here, in keyFields() and in score::Key must mean the same field, because keyAt()
    // copies by position alone.
    for (int i = 0; i < int(c.keys.size()); ++i)
        c.keys[i] = fieldIndex(keyFields().at(i));
    for (int i = 0; i < 4; ++i) {
        c.levels[i] = fieldIndex(levelFields().at(i));
        c.sentences[i] = fieldIndex(sentenceFields().at(i));
    }
    return c;
}

score::Key ScoreTable::keyAt(const Columns& c, int row) const
{
    score::Key key{};
    // A null or non-numeric value becomes 0.
    for (int i = 0; i < int(key.size()); ++i)
        key[i] = data(index(row, c.keys[i])).toLongLong();
    return key;
}

score::Entry ScoreTable::entryAt(const Columns& c, int row) const
{
    score::Entry e;
    for (int i = 0; i < 4; ++i) {
        e.levels[i] = sql::isTrue(data(index(row, c.levels[i])));
        e.sentences[i] = data(index(row, c.sentences[i])).toString();
    }
    return e;
}

void ScoreTable::open()
{
    // The table and its key are set on the first call only; later calls just select again.
    if (tableName().isEmpty()) {
        setTable(QStringLiteral("TosifiScore2"));
        QSqlIndex key(QStringLiteral("TosifiScore2"), QStringLiteral("key"));
        const QSqlRecord rec = record();
        for (const QString& name : keyFields())
            key.append(rec.field(name));
        // Replaces the key setTable() found in the database. Saving a row then looks it up by
        // these eight columns, not by whatever index the table happens to have.
        setPrimaryKey(key);
    }
    if (!select())
        throw AppError(store::errorText(lastError()));
    // SQLite does not report a result's size, so the model fetches rows in batches. Without this
    // loop rowCount() could stop at the first batch, and the snapshot, the level count and the
    // rows to register would miss the rest.
    while (canFetchMore())
        fetchMore();
}

Qt::ItemFlags ScoreTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    const QString name = record().fieldName(index.column());
    const auto editable = [&name](const QStringList& fields) {
        return fields.contains(name, Qt::CaseInsensitive);
    };
    // Only the editable flag is removed: a CourseName cell can still be selected, while Val1 and
    // Tosifi1 keep what the base class allows.
    if (!editable(levelFields()) && !editable(sentenceFields()))
        f &= ~Qt::ItemIsEditable;
    return f;
}

const QStringList& ScoreTable::keyFields()
{
    return schema::scoreKeyFields();
}

const QStringList& ScoreTable::levelFields()
{
    // The order matters: Val1 fills levels[0] and Val4 fills levels[3], with the sentence fields
    // paired the same way.
    static const QStringList f = {QStringLiteral("Val1"), QStringLiteral("Val2"), QStringLiteral("Val3"),
                                  QStringLiteral("Val4")};
    return f;
}

const QStringList& ScoreTable::sentenceFields()
{
    static const QStringList f = {QStringLiteral("Tosifi1"), QStringLiteral("Tosifi2"),
                                  QStringLiteral("Tosifi3"), QStringLiteral("Tosifi4")};
    return f;
}

score::Key ScoreTable::keyOf(const QSqlRecord& row)
{
    score::Key key{};
    const QStringList& fields = keyFields();
    // Looks fields up by name, so the record may hold them in another order than the table; a
    // field it lacks gives 0.
    for (int i = 0; i < int(key.size()); ++i)
        key[i] = row.value(fields.at(i)).toLongLong();
    return key;
}

score::Entry ScoreTable::entryOf(const QSqlRecord& row)
{
    score::Entry e;
    for (int i = 0; i < 4; ++i)
        e.levels[i] = sql::isTrue(row.value(levelFields().at(i)));
    for (int i = 0; i < 4; ++i)
        e.sentences[i] = row.value(sentenceFields().at(i)).toString();
    return e;
}

int ScoreTable::rowsWithLevel() const
{
    int done = 0;
    for (int row = 0; row < rowCount(); ++row)
        for (const QString& f : levelFields())
            if (sql::isTrue(data(index(row, fieldIndex(f))))) {
                ++done;
                // One ticked level is enough: a row with both Val2 and Val4 ticked still counts
                // once.
                break;
            }
    return done;
}

QList<registration::Row> ScoreTable::rowsToRegister() const
{
    const Columns c = columns();
    const int first = fieldIndex(QStringLiteral("FirstName")), last = fieldIndex(QStringLiteral("LastName")),
              course = fieldIndex(QStringLiteral("CourseName"));
    const auto value = [this](int row, int column) {
        // fieldIndex() gives -1 for a missing column; the text is then empty instead of being read
        // from a wrong cell.
        return column < 0 ? QVariant() : data(index(row, column));
    };
    QList<registration::Row> rows;
    rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        registration::Row row;
        row.key = keyAt(c, r);
        row.here = entryAt(c, r);
        // A key that is not in the snapshot yields a default Entry.
        row.loaded = m_loaded.value(row.key);
        row.pupil = value(r, first).toString() + QLatin1Char(' ') + value(r, last).toString();
        row.course = value(r, course).toString();
        rows << row;
    }
    return rows;
}

bool ScoreTable::changedSinceRead() const
{
    const Columns c = columns();
    // Values are compared, not edit marks, so a cell changed and then set back to its first value
    // does not count as a change.
    for (int r = 0; r < rowCount(); ++r)
        if (entryAt(c, r) != m_loaded.value(keyAt(c, r)))
            return true;
    return false;
}
