/*
 * Backs the extraction tests with a dump of the whole store and with a result whose rows arrive at
 * a set pace. The slow result makes its rows up from a counter, so row count and delay are all it
 * needs.
 */
#include "support/extract_support.h"

#include "data/store/localdb.h"
#include "support/storerows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace extracttest {

QString dumpStore()
{
    return wholeStore();
}

namespace {

class SlowResult : public extract::Result {
public:
    SlowResult(int rows, int us) : m_rows(rows), m_us(us) {}
    const QList<extract::ColumnDesc>& columns() const override { return m_columns; }
    bool next() override
    {
        QThread::usleep(static_cast<unsigned long>(m_us));
        // The counter starts at -1, so the first call lands on row 0. With 2 rows the calls give
        // true, true, false.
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
