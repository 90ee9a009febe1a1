// The source path through the real QODBC plugin and unixODBC, with the SQLite ODBC driver
// standing in for the school's server.
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/extract/import.h"
#include "data/extract/odbcsource.h"
#include "data/extract/run.h"
#include "data/store/localdb.h"
#include "support/extract_support.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The stand-in driver reads the database file from a plain attribute.
QString sqliteOdbc(const QString&, const QString& database)
{
    return QStringLiteral("DRIVER={SQLite3};Database=") + database;
}

void writeSourceFile(const QString& path)
{
    const QString name = QStringLiteral("OdbcFixture");
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(
            q.exec(QStringLiteral("create table probe (code int, pupil bigint, name nvarchar(30), flag bit, "
                                  "born datetime, notes text)")));
        QVERIFY(q.exec(
            QStringLiteral("insert into probe values (-2147483648, 9007199254740993, 'ژاله گودرزی', 1, "
                           "'2017-09-23 10:11:12', 'هدف یک' || char(10) || 'هدف دو' || char(10))")));
        QVERIFY(q.exec(QStringLiteral("insert into probe values (2147483647, 960001, 'آرش یزدانی', 0, "
                                      "'1999-12-31 23:59:59', '')")));
        QVERIFY(q.exec(QStringLiteral("insert into probe values (null, null, null, null, null, null)")));
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestExtractOdbc : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_source;

private slots:
    void initTestCase()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
            QSKIP("The Qt ODBC plugin is not installed (libqt6sql6-odbc).");
        m_source = QDir(m_dir.path()).filePath(QStringLiteral("source.db"));
        writeSourceFile(m_source);
    }

    void typesNullsAndPersianText()
    {
        TempStore ts;
        QCOMPARE(ts.open(), QString());
        extract::OdbcSource source(sqliteOdbc);
        source.setDatabase(m_source);
        source.connect();
        QVERIFY(source.isOpen());
        QStringList log;
        {
            store::Transaction t;
            auto result =
                source.execute(QStringLiteral("select code, pupil, name, flag, born, notes from probe"));
            QCOMPARE(extract::importTable(QStringLiteral("Probe"), *result, nullptr, log), qint64(3));
            t.commit();
        }
        QStringList types;
        QSqlQuery q =
            store::query(QStringLiteral("select name || ' ' || type from pragma_table_info('Probe')"));
        while (q.next())
            types << q.value(0).toString();
        QCOMPARE(types, (QStringList{"code INTEGER", "pupil LARGEINT", "name WIDECHAR(30)", "flag LOGICAL",
                                     "born DATETIME", "notes WIDETEXT"}));
        QCOMPARE(rows(QStringLiteral("select * from Probe"), QStringLiteral("<null>")),
                 (QStringList{
                     QStringLiteral("-2147483648|9007199254740993|ژاله گودرزی|1|2017-09-23 10:11:12|هدف یک\n"
                                    "هدف دو\n"),
                     QStringLiteral("2147483647|960001|آرش یزدانی|0|1999-12-31 23:59:59|"),
                     QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>")}));
        QCOMPARE(store::scalar(
                     QStringLiteral("select typeof(pupil)||typeof(flag)||typeof(notes) from Probe limit 1"))
                     .toString(),
                 QStringLiteral("integerintegertext"));
        QCOMPARE(log, QStringList{QStringLiteral("%1: %2 ردیف")
                                      .arg(persian::isolated(QStringLiteral("Probe")), persian::number(3))});
    }

    // A statement the server refuses stops the run with the driver's own text; nothing changes.
    void driverErrorStopsTheRun()
    {
        TempStore ts;
        ts.open();
        const QString before = extracttest::dumpStore();
        extract::OdbcSource source(sqliteOdbc);
        source.setDatabase(m_source);
        source.connect();
        QString text;
        try {
            extract::run(source, QStringLiteral("96"), QStringLiteral("11223344"));
        } catch (const AppError& e) {
            text = e.text();
        }
        QVERIFY2(text.contains(QStringLiteral("مرحله %1 (جدول %2)")
                                   .arg(persian::number(1), persian::isolated(QStringLiteral("Students")))),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[SQLite]")), qPrintable(text));
        QCOMPARE(extracttest::dumpStore(), before);
    }

    void connectionFollowsTheSettings()
    {
        extract::OdbcSource source(sqliteOdbc);
        source.setDatabase(m_source);
        source.connect();
        const QString first = source.connected();
        source.connect(); // same settings: the open connection stays
        QCOMPARE(source.connected(), first);

        const QString other = QDir(m_dir.path()).filePath(QStringLiteral("other.db"));
        source.setDatabase(other);
        source.connect();
        QVERIFY(source.isOpen());
        QCOMPARE(source.connected(), sqliteOdbc(QString(), other));

        source.setDatabase(QStringLiteral("/no/such/folder/x.db"));
        QVERIFY_THROWS_EXCEPTION(AppError, source.connect());
        QVERIFY(!source.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestExtractOdbc)
#include "test_extract_odbc.moc"
