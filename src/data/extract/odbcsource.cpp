/*
 * Reaches the source database through Qt's ODBC driver and describes its results in the terms the
 * import reads. The odbc helpers build the connection string and sort a driver's error text into a
 * few faults with advice. OdbcSource keeps one named Qt connection: connect() opens or reuses it,
 * and execute() needs it open and returns a forward-only result with its columns described.
 * Results read from that connection, so they must be finished with before close() or a connect()
 * to another database.
 */
#include "data/extract/odbcsource.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace odbc {

// Braces keep a semicolon in the value from ending the attribute, and a closing brace is doubled
// for the same reason: a;b} becomes {a;b}}}.
QString attributeValue(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString serverName(const QString& typed)
{
#ifdef Q_OS_WIN
    // The Windows driver understands "." and "(local)" by itself.
    return typed;
#else
    const QString t = typed.trimmed();
    const qsizetype slash = t.indexOf(QLatin1Char('\\'));
    const QString host = slash < 0 ? t : t.left(slash);
    // The instance keeps its backslash, so it can be appended as it is: ".\sqlexpress" splits into
    // "." and "\sqlexpress" and becomes "localhost\sqlexpress". An empty host also means this
    // computer.
    const QString instance = slash < 0 ? QString() : t.mid(slash);
    const bool local = host.isEmpty() || host == QLatin1String(".") ||
                       host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
    return (local ? QStringLiteral("localhost") : host) + instance;
#endif
}

QString connectionString(const QString& server, const QString& database)
{
#ifdef Q_OS_WIN
    const QString driver = QStringLiteral("SQL Server");
#else
    const QString driver = QStringLiteral("FreeTDS");
#endif
    // The three values are filled in with one arg call, so a "%1" inside a name is not taken for a
    // placeholder. The login is the account the program runs under; no password is passed.
    return QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;Trusted_Connection=Yes")
        .arg(attributeValue(driver), attributeValue(serverName(server)), attributeValue(database));
}

// The first matching group wins, so the order of the tests matters. A text with both "4060" and
// "28000" is reported as a missing database, not as a refused login.
ConnectFault classify(const QString& text)
{
    const auto has = [&text](const char* part) {
        return text.contains(QLatin1String(part), Qt::CaseInsensitive);
    };
    // A database the login cannot open is named in a "login failed" text too, so it is asked first.
    if (has("4060") || has("Cannot open database") || (has("does not exist") && has("database")) ||
        has("unable to open database") || has("Unknown database"))
        return ConnectFault::DatabaseMissing;
    if (has("28000") || has("Login failed") || has("login incorrect") || has("untrusted domain") ||
        has("SSPI") || has("Kerberos") || has("GSSAPI"))
        return ConnectFault::LoginRefused;
    if (has("08001") || has("HYT00") || has("08S01") || has("Unable to connect") ||
        has("server is unavailable") || has("does not exist or access denied") || has("Login timeout") ||
        has("Named Pipes") || has("TCP Provider") || has("Server not found") || has("Connection refused"))
        return ConnectFault::ServerNotFound;
    return ConnectFault::Other;
}

// Puts advice for the user above the driver's own text. An unrecognised fault gets the driver's
// text alone.
QString connectFailureText(const QString& driverText)
{
    QString line;
    switch (classify(driverText)) {
    case ConnectFault::ServerNotFound:
        line =
            QStringLiteral(
                "سرور پایگاه داده پیدا نشد یا روشن نیست: نام سرور را بررسی کنید (معمولا %1) و مطمئن شوید که سرویس %2 روی رایانه مدرسه در حال اجراست.")
                .arg(persian::isolated(QStringLiteral(".\\sqlexpress"), persian::Reading::OneLine),
                     persian::isolated(QStringLiteral("SQL Server")));
        break;
    case ConnectFault::LoginRefused:
        line = QStringLiteral(
            "سرور ورود این کاربر ویندوز را نپذیرفت: برنامه را با حساب کاربری ای اجرا کنید که برنامه توصیفی با آن کار می کند.");
        break;
    case ConnectFault::DatabaseMissing:
        line =
            QStringLiteral(
                "پایگاه داده این مدرسه روی سرور نیست: کد مدرسه را بررسی کنید؛ نام پایگاه داده «%1» و پس از آن کد مدرسه است.")
                .arg(persian::isolated(QStringLiteral("Tosifi")));
        break;
    case ConnectFault::Other:
        return persian::isolatedLines(driverText);
    }
    // The driver's own lines, in English or in Qt's Persian, each in its own reading order.
    return line + QStringLiteral("\n\n") + persian::isolatedLines(driverText);
}

} // namespace odbc

namespace extract {

namespace {

// ODBC SQL type codes, as the standard numbers them.
enum : int {
    SqlChar = 1,
    SqlNumeric = 2,
    SqlDecimal = 3,
    SqlInteger = 4,
    SqlSmallInt = 5,
    SqlFloat = 6,
    SqlReal = 7,
    SqlDouble = 8,
    SqlDate = 9,
    SqlTime = 10,
    SqlTimestamp = 11,
    SqlVarChar = 12,
    // ODBC 3 numbers dates and times this way, ODBC 2 used 9 to 11. Both sets are listed because a
    // driver may report either.
    SqlTypeDate = 91,
    SqlTypeTime = 92,
    SqlTypeTimestamp = 93,
    SqlLongVarChar = -1,
    SqlBigInt = -5,
    SqlTinyInt = -6,
    SqlBit = -7,
    SqlWChar = -8,
    SqlWVarChar = -9,
    SqlWLongVarChar = -10,
    SqlSsTime2 = -154,
    SqlSsTimestampOffset = -155,
};

// The widest nvarchar a server declares with a length; beyond it, or without one, it is long text.
constexpr int WidestText = 4000;

// Keeps the order of the result's fields, on which reading and inserting by position depend.
QList<ColumnDesc> describeColumns(const QSqlRecord& r)
{
    QList<ColumnDesc> columns;
    for (int i = 0; i < r.count(); ++i) {
        const QSqlField f = r.field(i);
        // QODBC gives a scale of 0 as precision -1.
        columns << odbcColumn(f.name(), f.typeID(), f.length(), qMax(0, f.precision()), f.metaType().id());
    }
    return columns;
}

} // namespace

// The SQL type code decides the column's type, with size and scale consulted for text and
// decimals. metaType serves only the error message.
ColumnDesc odbcColumn(const QString& name, int sqlType, int size, int scale, int metaType)
{
    switch (sqlType) {
    case SqlBit:
        return {name, SourceType::Bit, 0};
    case SqlTinyInt:
    case SqlSmallInt:
    case SqlInteger:
        return {name, SourceType::Integer, 0};
    case SqlBigInt:
        return {name, SourceType::BigInt, 0};
    case SqlChar:
    case SqlVarChar:
    case SqlWChar:
    case SqlWVarChar:
        // A length of 50 gives Text with that limit; 0 or anything above 4000 gives LongText,
        // which the import stores without a length check.
        if (size > 0 && size <= WidestText)
            return {name, SourceType::Text, size};
        return {name, SourceType::LongText, 0};
    case SqlLongVarChar:
    case SqlWLongVarChar:
        return {name, SourceType::LongText, 0};
    case SqlDate:
    case SqlTime:
    case SqlTimestamp:
    case SqlTypeDate:
    case SqlTypeTime:
    case SqlTypeTimestamp:
    case SqlSsTime2:
    case SqlSsTimestampOffset:
        return {name, SourceType::DateTime, 0};
    case SqlNumeric:
    case SqlDecimal:
        // Up to 18 digits without decimals fit a signed 64-bit integer, so numeric(10,0) stays a
        // whole number. numeric(10,2) and numeric(20,0) become Float.
        if (scale <= 0 && size > 0 && size <= 18)
            return wholeNumber(name, size);
        return {name, SourceType::Float, 0};
    case SqlFloat:
    case SqlReal:
    case SqlDouble:
        return {name, SourceType::Float, 0};
    }
    // An unknown type stops the import here, before a table is made for it, instead of being
    // copied as a guess.
    throw AppError(
        QStringLiteral(
            "ستون %1 از نوعی است که برنامه نمی‌شناسد (کد %2، نوع %3).")
            .arg(name)
            .arg(sqlType)
            .arg(QString::fromLatin1(QMetaType(metaType).name())));
}

OdbcSource::OdbcSource(Builder builder) : m_builder(std::move(builder))
{
    // Qt's connection names are shared by the whole process, and adding a name twice replaces the
    // first connection. The counter gives each source its own; relaxed order is enough, since only
    // the number has to be unique.
    static QAtomicInt counter;
    m_name = QStringLiteral("KestrovaSource%1").arg(counter.fetchAndAddRelaxed(1));
}

OdbcSource::~OdbcSource()
{
    close();
}

void OdbcSource::close()
{
    dropConnection(m_name);
    m_connected.clear();
}

bool OdbcSource::isOpen() const
{
    // contains() is asked first because database() warns about an unknown name. The false keeps Qt
    // from opening the connection merely to answer the question.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void OdbcSource::connect()
{
    // Built anew on each call, so a changed server or database shows up as a different string and
    // forces a reconnect.
    const QString wanted = m_builder(m_server, m_database);
    if (isOpen() && wanted == m_connected)
        return;
    close(); // another server or database: the driver reconnects
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!d.isValid())
        throw AppError(persian::isolatedLines(driverText(d.lastError())));
    d.setDatabaseName(wanted);
    // Options take effect only when set before open().
    d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(odbc::LoginTimeoutSeconds));
    if (!d.open()) {
        // The text is taken while the connection still exists. Then d is emptied, because Qt
        // complains when a connection is removed while a handle to it is alive.
        const QString text = odbc::connectFailureText(driverText(d.lastError()));
        d = QSqlDatabase();
        close();
        throw AppError(text);
    }
    // Set only after a successful open, so a failed attempt is never mistaken for a usable
    // connection.
    m_connected = wanted;
}

std::unique_ptr<Result> OdbcSource::execute(const QString& statement)
{
    // Does not connect by itself: connect() must have succeeded first.
    if (!isOpen())
        throw AppError(QStringLiteral("ارتباط با پایگاه داده مبدا برقرار نیست."));
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    // Must come before exec(). The driver then need not keep rows already passed, which matters
    // for large tables, but the result can be read only once.
    q.setForwardOnly(true);
    if (!q.exec(statement))
        throw AppError(persian::isolatedLines(driverText(q.lastError())));
    // The columns are described before q is moved into the result, as the moved-from query no
    // longer has a record.
    QList<ColumnDesc> columns = describeColumns(q.record());
    return std::make_unique<QueryResult>(std::move(q), std::move(columns));
}

std::unique_ptr<Result> OdbcSource::open(const Step& step)
{
    return execute(step.statement);
}

} // namespace extract
