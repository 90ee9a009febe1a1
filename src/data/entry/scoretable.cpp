#include "data/entry/scoretable.h"

#include "data/common/apperror.h"
#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "data/store/sqltext.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

ScoreTable::ScoreTable(QObject* parent) : QSqlTableModel(parent, store::db())
{
    setEditStrategy(QSqlTableModel::OnRowChange);
}

void ScoreTable::rebuild(const QString& grade, const QString& classCode, int exam, bool groupEntry,
                         const QString& courseOrPupil)
{
    const QString statement = entry::rebuildStatement(grade, classCode, exam, groupEntry, courseOrPupil);
    revertAll();
    {
        // The write-back addresses each score row by its key; without an index every update reads
        // the whole score table. The extraction re-creates the table, so the rebuild makes sure of it.
        // One commit (one sync of the file) instead of three.
        store::Transaction tx;
        store::exec(schema::scoreKeyIndexStatement());
        store::exec(entry::clearStatement());
        store::exec(statement);
        tx.commit();
    }
    open();
    m_loaded.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QSqlRecord r = record(row);
        m_loaded.insert(keyOf(r), entryOf(r));
    }
}

void ScoreTable::open()
{
    if (tableName().isEmpty()) {
        setTable(QStringLiteral("TosifiScore2"));
        QSqlIndex key(QStringLiteral("TosifiScore2"), QStringLiteral("key"));
        const QSqlRecord rec = record();
        for (const QString& name : keyFields())
            key.append(rec.field(name));
        setPrimaryKey(key);
    }
    if (!select())
        throw AppError(store::errorText(lastError()));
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
                break;
            }
    return done;
}

QList<registration::Row> ScoreTable::rowsToRegister() const
{
    QList<registration::Row> rows;
    for (int r = 0; r < rowCount(); ++r) {
        const QSqlRecord rec = record(r);
        registration::Row row;
        row.key = keyOf(rec);
        row.loaded = m_loaded.value(row.key);
        row.here = entryOf(rec);
        row.update = entry::updateStatement(rec);
        row.pupil = rec.value(QStringLiteral("FirstName")).toString() + QLatin1Char(' ') +
                    rec.value(QStringLiteral("LastName")).toString();
        row.course = rec.value(QStringLiteral("CourseName")).toString();
        rows << row;
    }
    return rows;
}

bool ScoreTable::changedSinceRead() const
{
    for (int r = 0; r < rowCount(); ++r) {
        const QSqlRecord rec = record(r);
        if (entryOf(rec) != m_loaded.value(keyOf(rec)))
            return true;
    }
    return false;
}
