#include "support/extract_support.h"

#include "data/store/localdb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace extracttest {

QString dumpStore()
{
    QStringList out;
    QSqlQuery tables =
        store::query(QStringLiteral("select name, sql, type from sqlite_master order by name"));
    QList<QString> names;
    while (tables.next()) {
        out << tables.value(1).toString();
        if (tables.value(2).toString() == QLatin1String("table"))
            names << tables.value(0).toString();
    }
    for (const QString& name : names) {
        out << QStringLiteral("-- ") + name;
        QSqlQuery rows = store::query(QStringLiteral("select * from \"%1\"").arg(name));
        while (rows.next()) {
            QStringList values;
            for (int i = 0; i < rows.record().count(); ++i)
                values << (rows.isNull(i) ? QStringLiteral("<null>") : rows.value(i).toString());
            out << values.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

namespace {

class SlowResult : public extract::Result {
public:
    SlowResult(int rows, int us) : m_rows(rows), m_us(us) {}
    const QList<extract::ColumnDesc>& columns() const override { return m_columns; }
    bool next() override
    {
        QThread::usleep(static_cast<unsigned long>(m_us));
        return ++m_row < m_rows;
    }
    QVariant value(int i) const override
    {
        return i == 0 ? QVariant(m_row) : QVariant(QStringLiteral("ردیف"));
    }

private:
    QList<extract::ColumnDesc> m_columns{{QStringLiteral("Gradeid"), extract::SourceType::Integer, 0},
                                         {QStringLiteral("Tosifi"), extract::SourceType::Text, 100}};
    int m_rows;
    int m_us;
    int m_row = -1;
};

} // namespace

std::unique_ptr<extract::Result> slowResult(int rows, int microsecondsPerRow)
{
    return std::make_unique<SlowResult>(rows, microsecondsPerRow);
}

} // namespace extracttest
