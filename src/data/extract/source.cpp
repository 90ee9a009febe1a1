/*
 * Maps database type names to the source column types and holds what the sources share: stepping
 * through a query, wording its errors and removing a connection. Failures surface as AppError,
 * with the text put together by driverText when they come from the database.
 */
#include "data/extract/source.h"

#include "data/common/apperror.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace extract {

// Picks the smallest type that holds the digits: any 9-digit number fits 32 bits and any 18-digit
// number fits 64, while longer ones become Float.
ColumnDesc wholeNumber(const QString& name, int digits)
{
    if (digits <= 9)
        return {name, SourceType::Integer, 0};
    if (digits <= 18)
        return {name, SourceType::BigInt, 0};
    return {name, SourceType::Float, 0};
}

ColumnDesc describe(const QString& name, const QString& declaredType)
{
    static const QRegularExpression fixed(
        QStringLiteral("^(?:numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sized(QStringLiteral("^n?(?:var)?char\\s*\\(\\s*(\\d+|max)\\s*\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString t = declaredType.trimmed().toLower();
    if (const auto m = sized.match(t); m.hasMatch()) {
        if (m.captured(1) == QLatin1String("max"))
            return {name, SourceType::LongText, 0};
        return {name, SourceType::Text, m.captured(1).toInt()};
    }
    // A missing scale reads as 0, so numeric(10) is a BigInt. numeric(10,2) fails this test and
    // reaches the prefix check further down, which makes it Float; that check must therefore stay
    // after this one.
    if (const auto m = fixed.match(t); m.hasMatch() && m.captured(2).toInt() == 0)
        return wholeNumber(name, m.captured(1).toInt());
    if (t == QLatin1String("numeric") || t == QLatin1String("decimal")) // the server's default is (18,0)
        return wholeNumber(name, 18);
    if (t == QLatin1String("int") || t == QLatin1String("smallint") || t == QLatin1String("tinyint"))
        return {name, SourceType::Integer, 0};
    if (t == QLatin1String("bigint"))
        return {name, SourceType::BigInt, 0};
    if (t == QLatin1String("bit"))
        return {name, SourceType::Bit, 0};
    if (t == QLatin1String("datetime") || t == QLatin1String("date") || t == QLatin1String("smalldatetime") ||
        t == QLatin1String("datetime2") || t == QLatin1String("time"))
        return {name, SourceType::DateTime, 0};
    if (t == QLatin1String("ntext") || t == QLatin1String("text"))
        return {name, SourceType::LongText, 0};
    if (t == QLatin1String("float") || t == QLatin1String("real") || t.startsWith(QLatin1String("decimal")) ||
        t.startsWith(QLatin1String("numeric")))
        return {name, SourceType::Float, 0};
    throw AppError(QStringLiteral("نوع «%1» ستون %2 شناخته نیست.").arg(declaredType, name));
}

bool QueryResult::next()
{
    if (m_query.next())
        return true;
    // The query returns false both at the end and on a failure; without this check a broken read
    // would pass for a complete, shorter table.
    if (m_query.lastError().isValid())
        throw AppError(driverText(m_query.lastError()));
    return false;
}

QString driverText(const QSqlError& error)
{
    // The server's words and the driver's (Qt's, perhaps in Persian) on lines of their own, so
    // that each reads in its own direction.
    QStringList lines;
    for (const QString& part : {error.databaseText().trimmed(), error.driverText().trimmed()})
        if (!part.isEmpty())
            lines << part;
    return lines.isEmpty() ? QStringLiteral("خطای پایگاه داده مبدا") : lines.join(QLatin1Char('\n'));
}

void dropConnection(const QString& name)
{
    // Lets a source that never connected be destroyed without a warning from Qt.
    if (!QSqlDatabase::contains(name))
        return;
    {
        // The handle must leave scope before removeDatabase, which otherwise finds the connection
        // still in use.
        QSqlDatabase d = QSqlDatabase::database(name, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace extract
