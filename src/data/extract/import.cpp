/*
 * Copies a source result row by row into a newly created table of the local SQLite store.
 * importTable reads the column descriptions once, creates the table from them, then drives one
 * Insert: bind for each column, step for each row. The same descriptions decide the declared type
 * in localType and the checks in bind, so a new SourceType needs a case in both. bind and step
 * hand back a reason instead of throwing, which lets importTable add the table and row before it
 * throws.
 */
#include "data/extract/import.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"

#include <QDateTime>
#include <limits>
#include <sqlite3.h>

namespace extract {

namespace {

// Column names come from the source's driver, so they are written as quoted identifiers.
QString identifier(const QString& name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Integers as drivers deliver them, read without QVariant's general conversion.
bool integerOf(const QVariant& v, qlonglong& n)
{
    // The typed cases read the variant's storage directly, which is valid only because typeId()
    // has just named the stored type. Other types take the general conversion, whose flag decides:
    // the text "12" passes and "x" does not.
    switch (v.typeId()) {
    case QMetaType::Int:
        n = *static_cast<const int*>(v.constData());
        return true;
    case QMetaType::UInt:
        n = *static_cast<const uint*>(v.constData());
        return true;
    case QMetaType::LongLong:
        n = *static_cast<const qlonglong*>(v.constData());
        return true;
    case QMetaType::Bool:
        n = *static_cast<const bool*>(v.constData()) ? 1 : 0;
        return true;
    default: {
        bool ok = false;
        n = v.toLongLong(&ok);
        return ok;
    }
    }
}

// The copy goes straight to SQLite on the store's own connection (and so inside its transaction):
// binding through QSqlQuery costs about three times what the engine needs for the insert itself.
class Insert {
public:
    // The table must already exist with exactly this many columns. The insert names no columns, so
    // values land by position, in the order the table was created with. Three columns give "values
    // (?,?,?)".
    Insert(const QString& table, qsizetype columns)
    {
        m_db = store::sqliteHandle(store::db());
        QStringList marks;
        marks.fill(QStringLiteral("?"), columns);
        const QByteArray text = QStringLiteral("insert into %1 values (%2)")
                                    .arg(identifier(table), marks.join(QLatin1Char(',')))
                                    .toUtf8();
        // When this throws, the destructor does not run, but SQLite leaves the statement null
        // after a failed prepare, so there is nothing to finalize.
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            throw AppError(engineText());
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Binds one source value as its local column holds it; false (with the reason) when it cannot be copied.
    bool bind(int i, const QVariant& in, const ColumnDesc& c, QString& why)
    {
        // SQLite numbers parameters from 1, the columns here count from 0.
        const int at = i + 1;
        // A null is stored as NULL whatever the column's type, before the type checks could refuse
        // it.
        if (!in.isValid() || in.isNull())
            return ok(sqlite3_bind_null(m_stmt, at), why);
        bool isNumber = false;
        switch (c.type) {
        case SourceType::Integer:
        case SourceType::BigInt: {
            qlonglong n = 0;
            isNumber = integerOf(in, n);
            // SQLite would store any 64-bit integer, so the 32-bit range is enforced here:
            // 3000000000 is refused for Integer and accepted for BigInt.
            if (isNumber && c.type == SourceType::Integer &&
                (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()))
                isNumber = false;
            if (!isNumber) {
                why = QStringLiteral("مقدار «%1» عدد صحیحی در اندازه این ستون نیست").arg(in.toString());
                return false;
            }
            return ok(sqlite3_bind_int64(m_stmt, at, n), why);
        }
        case SourceType::Bit: {
            qlonglong n = 0;
            if (!integerOf(in, n) || (n != 0 && n != 1)) {
                why = QStringLiteral("مقدار «%1» درست یا نادرست نیست").arg(in.toString());
                return false;
            }
            return ok(sqlite3_bind_int(m_stmt, at, int(n)), why);
        }
        case SourceType::Text: {
            const QString s = in.toString();
            // Lengths are counted in UTF-16 units, so a character outside the basic plane counts
            // as two. Too long a text is refused, not cut; one of exactly c.size passes.
            if (s.size() > c.size) {
                why = QStringLiteral(
                          "متن %1 نویسه دارد و ستون %2 نویسه می‌پذیرد")
                          .arg(persian::number(s.size()), persian::number(c.size));
                return false;
            }
            return text(at, s, why);
        }
        case SourceType::LongText:
            return text(at, in.toString(), why);
        case SourceType::DateTime:
            // Fixed year-first forms make text order the same as time order. Fractions of a second
            // are dropped. A value the driver delivers as another type is stored in its own text
            // form.
            switch (in.typeId()) {
            case QMetaType::QDateTime:
                return text(at, in.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), why);
            case QMetaType::QDate:
                return text(at, in.toDate().toString(QStringLiteral("yyyy-MM-dd")), why);
            case QMetaType::QTime:
                return text(at, in.toTime().toString(QStringLiteral("HH:mm:ss")), why);
            default:
                return text(at, in.toString(), why);
            }
        case SourceType::Float: {
            const double d = in.toDouble(&isNumber);
            if (!isNumber) {
                why = QStringLiteral("مقدار «%1» عدد نیست").arg(in.toString());
                return false;
            }
            return ok(sqlite3_bind_double(m_stmt, at, d), why);
        }
        }
        return false;
    }

    bool step(QString& why)
    {
        const int rc = sqlite3_step(m_stmt);
        // The reset comes after success and failure alike, because a statement that has been
        // stepped takes no new bindings until then. It reports a failed step's error again, so
        // engineText() still finds the message.
        sqlite3_reset(m_stmt);
        if (rc == SQLITE_DONE)
            return true;
        why = engineText();
        return false;
    }

private:
    QString engineText() const { return store::errorText(QString::fromUtf8(sqlite3_errmsg(m_db))); }
    bool ok(int rc, QString& why)
    {
        if (rc == SQLITE_OK)
            return true;
        why = engineText();
        return false;
    }
    bool text(int at, const QString& s, QString& why)
    {
        // An empty string is stored as empty text, distinct from NULL. The literal outlives the
        // statement, so SQLite need not copy it.
        if (s.isEmpty())
            return ok(sqlite3_bind_text(m_stmt, at, "", 0, SQLITE_STATIC), why);
        // The length is in bytes, so three units are passed as 6. SQLITE_TRANSIENT makes SQLite
        // take its own copy, needed because s is often a temporary that is gone before step()
        // runs.
        return ok(
            sqlite3_bind_text16(m_stmt, at, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT),
            why);
    }

    // Borrowed from the store and not closed here; only the statement belongs to this class.
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

void createTable(const QString& table, const QList<ColumnDesc>& columns)
{
    // Checked before the drop, so a result without columns does not cost the existing table.
    if (columns.isEmpty())
        throw AppError(QStringLiteral("نتیجه هیچ ستونی ندارد."));
    QStringList defs;
    for (const ColumnDesc& c : columns)
        defs << identifier(c.name) + QLatin1Char(' ') + localType(c);
    store::exec(QStringLiteral("drop table if exists ") + identifier(table));
    store::exec(
        QStringLiteral("create table %1 (%2)").arg(identifier(table), defs.join(QStringLiteral(", "))));
}

} // namespace

// The type written into the create statement. Only Text carries its length along.
QString localType(const ColumnDesc& c)
{
    switch (c.type) {
    case SourceType::Integer:
        return schema::Integer;
    case SourceType::BigInt:
        return schema::LargeInt;
    case SourceType::Text:
        return schema::wideChar(c.size);
    case SourceType::Bit:
        return schema::Logical;
    case SourceType::DateTime:
        return schema::DateTime;
    case SourceType::LongText:
        return schema::Memo;
    case SourceType::Float:
        return QStringLiteral("FLOAT");
    }
    return QString();
}

QString abortedText()
{
    return QStringLiteral("کاربر رونوشت ردیف‌ها را متوقف کرد.");
}

qint64 importTable(const QString& table, Result& result, Progress* progress, QStringList& log)
{
    // Read once and used for the table, the parameter count and each bind, so all three agree on
    // number and order.
    const QList<ColumnDesc> columns = result.columns();
    try {
        createTable(table, columns);
    } catch (const AppError& e) {
        log << QStringLiteral("%1: جدول ساخته نشد: %2").arg(persian::isolated(table), e.text());
        throw;
    }

    // Has to follow createTable: preparing an insert for a table that does not exist fails.
    Insert insert(table, columns.size());
    qint64 rows = 0;
    QString why;
    // rows counts finished rows, so the row in hand is rows + 1: a bad value after 41 copied rows
    // is logged as row 42. The log line and the exception carry the same text. It always throws,
    // so the loop never goes on after it.
    auto fail = [&](const QString& text) {
        log << QStringLiteral("%1: ردیف %2: %3")
                   .arg(persian::isolated(table), persian::number(rows + 1), text);
        throw AppError(log.constLast());
    };
    while (result.next()) {
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (!insert.bind(int(i), result.value(int(i)), columns.at(i), why))
                fail(QStringLiteral("ستون %1: %2").arg(columns.at(i).name, why));
        if (!insert.step(why))
            fail(why);
        ++rows;
        // Asked after each row is in and counted; without a progress object the copy runs to the
        // end.
        if (progress && !progress->copied(rows))
            fail(abortedText());
    }
    log << QStringLiteral("%1: %2 ردیف").arg(persian::isolated(table), persian::number(rows));
    return rows;
}

} // namespace extract
