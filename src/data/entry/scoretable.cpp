#include "data/entry/scoretable.h"

#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

ScoreTable::ScoreTable(QObject* parent) : QSqlTableModel(parent, store::db())
{
    setEditStrategy(QSqlTableModel::OnRowChange);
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
