#pragma once

#include "data/extract/source.h"

#include <QString>
#include <functional>

// The school's SQL Server database through QtSql's ODBC driver, with Windows (integrated) login:
// no user name or password anywhere, and the driver never prompts.
namespace odbc {

// A connection-string attribute value in braces, "}" doubled, so typed text stays one value.
QString attributeValue(const QString& value);

// The server as the platform's driver reaches it: on Linux FreeTDS takes "localhost" where the
// school computers write "." or "(local)" (an instance name after "\" is kept).
QString serverName(const QString& typed);

// DRIVER, SERVER, DATABASE and integrated login, nothing else.
QString connectionString(const QString& server, const QString& database);

// Seconds the driver waits for the server to answer a login: a server that is not there, or an
// instance name nobody answers for, fails within this time instead of freezing the dialog.
inline constexpr int LoginTimeoutSeconds = 15;

// The common reasons a connection fails, read from the driver's SQLSTATE and text.
enum class ConnectFault { Other, ServerNotFound, LoginRefused, DatabaseMissing };
ConnectFault classify(const QString& driverText);

// A Persian line the school head can act on for the common reasons, before the driver's own text;
// the driver's text alone for anything else.
QString connectFailureText(const QString& driverText);

} // namespace odbc

namespace extract {

class OdbcSource : public Source {
public:
    using Builder = std::function<QString(const QString& server, const QString& database)>;
    explicit OdbcSource(Builder builder = odbc::connectionString);
    ~OdbcSource() override;

    void setServer(const QString& server) override { m_server = server; }
    void setDatabase(const QString& database) override { m_database = database; }
    void connect() override;
    bool isOpen() const override;
    std::unique_ptr<Result> open(const Step& step) override;

    // The connection string of the open connection (empty when closed).
    QString connected() const { return m_connected; }
    // Runs any statement on the open connection.
    std::unique_ptr<Result> execute(const QString& statement);

private:
    void close();
    Builder m_builder;
    QString m_name;
    QString m_server = QStringLiteral(".\\sqlexpress");
    QString m_database = QStringLiteral("master");
    QString m_connected;
};

// The driver's description of a result column (ODBC SQL type code, size, digits after the point,
// Qt type) as a source column; throws AppError for a type the store has no column for.
ColumnDesc odbcColumn(const QString& name, int sqlType, int size, int scale, int metaType);

} // namespace extract
