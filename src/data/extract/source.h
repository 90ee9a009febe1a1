#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

// What an extraction reads: a source that answers each step's statement with a result, and the
// result's column descriptions as the source's driver reports them.
namespace extract {

enum class SourceType { Integer, BigInt, Text, Bit, DateTime, LongText, Float };

struct ColumnDesc {
    QString name;
    SourceType type = SourceType::Text;
    int size = 0; // characters of a Text column
};

// A numeric or decimal column without a fraction holds whole numbers, as the codes are: 32-bit up
// to 9 digits, 64-bit up to 18; wider ones do not fit either and stay floating point.
ColumnDesc wholeNumber(const QString& name, int digits);

// Reads "int", "bigint", "nvarchar(30)", "bit", "datetime", "ntext", "nvarchar(max)", ... as a
// server declares them; throws AppError for anything else.
ColumnDesc describe(const QString& name, const QString& declaredType);

// One result, read forward once.
class Result {
public:
    virtual ~Result() = default;
    virtual const QList<ColumnDesc>& columns() const = 0;
    virtual bool next() = 0;
    // The value of column i in the current row; a null QVariant for NULL.
    virtual QVariant value(int i) const = 0;
};

// One step of a run: its number (1..11), the statement as sent, and the inputs placed in it.
struct Step {
    int number = 0;
    QString statement;
    QString sals;
    QString schoolCode;
};

class Source {
public:
    virtual ~Source() = default;
    // Connection settings; they take effect at the next connect().
    virtual void setServer(const QString& server) = 0;
    virtual void setDatabase(const QString& database) = 0;
    // Does nothing when already open with the same settings; throws AppError with the driver's text.
    virtual void connect() = 0;
    virtual bool isOpen() const = 0;
    // Runs one step; throws AppError with the driver's text.
    virtual std::unique_ptr<Result> open(const Step& step) = 0;
};

// Rows held in memory.
class MemoryResult : public Result {
public:
    MemoryResult(QList<ColumnDesc> columns, QList<QVariantList> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows))
    {
    }
    const QList<ColumnDesc>& columns() const override { return m_columns; }
    bool next() override { return ++m_row < m_rows.size(); }
    QVariant value(int i) const override { return m_rows.at(m_row).value(i); }

private:
    QList<ColumnDesc> m_columns;
    QList<QVariantList> m_rows;
    qsizetype m_row = -1;
};

// Rows of an executed forward-only query, with the columns its source describes.
class QueryResult : public Result {
public:
    QueryResult(QSqlQuery query, QList<ColumnDesc> columns)
        : m_query(std::move(query)), m_columns(std::move(columns))
    {
    }
    const QList<ColumnDesc>& columns() const override { return m_columns; }
    bool next() override; // a fetch error throws AppError with the driver's text
    QVariant value(int i) const override { return m_query.isNull(i) ? QVariant() : m_query.value(i); }

private:
    QSqlQuery m_query;
    QList<ColumnDesc> m_columns;
};

// The driver's own text of a failure: the server's words, then the driver's, a line each.
QString driverText(const QSqlError& error);

// Closes and forgets a named QtSql connection.
void dropConnection(const QString& name);

} // namespace extract
