/*
 * Copies the rows of a Result into a freshly created local table. importTable() reads the column
 * list once, has createTable() replace the table with column types from localType(), then passes
 * each value through convert() and binds it to one prepared insert that runs once per row.
 * Failures travel as AppError; those from creating the table and from the row loop are also added
 * to the caller's log.
 */
#include "extract/import.h"

#include "store/apperror.h"
#include "store/localdb.h"
#include "store/schema.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <limits>

namespace extract {

namespace {

// Column names come from the source's driver, so they are written as quoted identifiers.
QString identifier(const QString& name)
{
    // Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString engineText(const QSqlError& e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("خطای پایگاه داده") : t;
}

// Converts one source value to what its local column holds; false when it cannot be copied.
bool convert(const QVariant& in, const ColumnDesc& c, QVariant& out, QString& why)
{
    // Nulls pass for every column type, before the switch; the empty QVariant is bound as SQL
    // NULL.
    if (!in.isValid() || in.isNull()) {
        out = QVariant();
        return true;
    }
    bool ok = false;
    switch (c.type) {
    case SourceType::Integer:
    case SourceType::BigInt: {
        const qlonglong n = in.toLongLong(&ok);
        // toLongLong() takes the whole 64-bit range, so Integer needs its own check: 3000000000
        // converts but exceeds 2147483647 and is refused, while a BigInt column accepts it.
        if (ok && c.type == SourceType::Integer &&
            (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()))
            ok = false;
        if (!ok) {
            why = QStringLiteral("مقدار «%1» عدد صحیحی در اندازه این ستون نیست").arg(in.toString());
            return false;
        }
        out = n;
        return true;
    }
    case SourceType::Bit: {
        if (in.typeId() == QMetaType::Bool) {
            out = in.toBool() ? 1 : 0;
            return true;
        }
        // A value that is not a bool must convert to exactly 0 or 1; 2 or -1 is refused rather
        // than taken as true.
        const qlonglong n = in.toLongLong(&ok);
        if (!ok || (n != 0 && n != 1)) {
            why = QStringLiteral("مقدار «%1» درست یا نادرست نیست").arg(in.toString());
            return false;
        }
        out = int(n);
        return true;
    }
    case SourceType::Text: {
        const QString s = in.toString();
        // size() counts UTF-16 units, so a character outside the basic plane uses two of the
        // c.size places. Text that is too long is refused, not cut.
        if (s.size() > c.size) {
            why = QStringLiteral("متن %1 نویسه دارد و ستون %2 نویسه می‌پذیرد").arg(s.size()).arg(c.size);
            return false;
        }
        out = s;
        return true;
    }
    case SourceType::LongText:
        out = in.toString();
        return true;
    case SourceType::DateTime:
        // Dates are stored as text, year first, so that they sort in time order. The formats drop
        // fractions of a second; a value of any other type keeps its toString() form.
        switch (in.typeId()) {
        case QMetaType::QDateTime: out = in.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); break;
        case QMetaType::QDate: out = in.toDate().toString(QStringLiteral("yyyy-MM-dd")); break;
        case QMetaType::QTime: out = in.toTime().toString(QStringLiteral("HH:mm:ss")); break;
        default: out = in.toString();
        }
        return true;
    case SourceType::Float:
        out = in.toDouble(&ok);
        if (!ok)
            why = QStringLiteral("مقدار «%1» عدد نیست").arg(in.toString());
        return ok;
    }
    return false;
}

void createTable(const QString& table, const QList<ColumnDesc>& columns)
{
    // Checked before the drop below, so a result without columns leaves an existing table in
    // place.
    if (columns.isEmpty())
        throw AppError(QStringLiteral("نتیجه هیچ ستونی ندارد."));
    QStringList defs;
    for (const ColumnDesc& c : columns)
        defs << identifier(c.name) + QLatin1Char(' ') + localType(c);
    store::exec(QStringLiteral("drop table if exists ") + identifier(table));
    // The two-argument arg() fills both places in one pass, so a %2 inside the table name is not
    // replaced by the column list.
    store::exec(QStringLiteral("create table %1 (%2)").arg(identifier(table), defs.join(QStringLiteral(", "))));
}

} // namespace

QString localType(const ColumnDesc& c)
{
    switch (c.type) {
    case SourceType::Integer: return schema::Integer;
    case SourceType::BigInt: return schema::LargeInt;
    case SourceType::Text: return schema::wideChar(c.size);
    case SourceType::Bit: return schema::Logical;
    case SourceType::DateTime: return schema::DateTime;
    case SourceType::LongText: return schema::Memo;
    case SourceType::Float: return QStringLiteral("FLOAT");
    }
    return QString();
}

QString abortedText() { return QStringLiteral("کاربر رونوشت ردیف‌ها را متوقف کرد."); }

// Returns the number of rows copied. progress may be null; otherwise it gets the count after each
// insert, and its returning false ends the copy with an exception.
qint64 importTable(const QString& table, Result& result, Progress* progress, QStringList& log)
{
    const QList<ColumnDesc> columns = result.columns();
    try {
        createTable(table, columns);
    } catch (const AppError& e) {
        log << QStringLiteral("%1: جدول ساخته نشد: %2").arg(table, e.text());
        throw;
    }

    // One mark per column: three columns give ?,?,?. The insert names no columns, so values must
    // be bound in the order createTable() used, which holds because both work from the same list.
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    QSqlQuery insert(store::db());
    if (!insert.prepare(QStringLiteral("insert into %1 values (%2)").arg(identifier(table), marks.join(QLatin1Char(',')))))
        throw AppError(engineText(insert.lastError()));

    qint64 rows = 0;
    QVariant value;
    QString why;
    // Throws in every case, so the loop needs no return after calling it. rows counts finished
    // rows: with 2 copied, a bad value in the next one is reported as row 3.
    auto fail = [&](const QString& text) {
        log << QStringLiteral("%1: ردیف %2: %3").arg(table).arg(rows + 1).arg(text);
        throw AppError(log.constLast());
    };
    while (result.next()) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (!convert(result.value(int(i)), columns.at(i), value, why))
                fail(QStringLiteral("ستون %1: %2").arg(columns.at(i).name, why));
            insert.bindValue(int(i), value);
        }
        if (!insert.exec())
            fail(engineText(insert.lastError()));
        ++rows;
        if (progress && !progress->copied(rows))
            fail(abortedText());
    }
    log << QStringLiteral("%1: %2 ردیف").arg(table).arg(rows);
    return rows;
}

} // namespace extract
