// Faults of the source database met through the extraction dialog, on a store that holds an
// extraction with entries: the message names what failed, and the store is exactly as before.
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/extract/odbcsource.h"
#include "data/extract/run.h"
#include "data/extract/statements.h"
#include "data/store/localdb.h"
#include "support/extract_support.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/extract/createdbunit.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Thrown by DroppingResult and searched for by stepFails, so both sides of that check share one
// text.
const QString LinkFailure = QStringLiteral("[FreeTDS][SQL Server]Communication link failure");

// The connection breaks after `rows` rows of a step, or at its end if it has fewer.
class DroppingResult : public extract::Result {
public:
    // Takes ownership of `inner`; `rows` is the number of next() calls that may succeed.
    DroppingResult(std::unique_ptr<extract::Result> inner, int rows) : m_inner(std::move(inner)), m_rows(rows)
    {
    }
    const QList<extract::ColumnDesc>& columns() const override { return m_inner->columns(); }
    bool next() override
    {
        // The count is tested before the inner result moves. With m_rows = 3, calls 0, 1 and 2
        // pass and the fourth throws; a step of two rows throws on its third call, and an empty
        // one on its first. next() therefore never returns false, and even a short step ends in
        // the fault.
        if (m_calls++ >= m_rows || !m_inner->next())
            throw AppError(LinkFailure);
        return true;
    }
    QVariant value(int i) const override { return m_inner->value(i); }

private:
    std::unique_ptr<extract::Result> m_inner;
    int m_rows;
    int m_calls = 0;
};

// A scripted source with one fault switched on by its public fields. Steps count from 1, so 0 in
// failAt or dropAt matches none, and with all defaults it acts as a plain ScriptedSource.
class FaultySource : public extracttest::ScriptedSource {
public:
    using ScriptedSource::ScriptedSource;
    QString connectFault; // the driver's text when connecting fails
    int failAt = 0;       // the step whose statement the server refuses
    int dropAt = 0;       // the step whose copy loses the connection
    void connect() override
    {
        if (!connectFault.isEmpty())
            throw AppError(connectFault);
        ScriptedSource::connect();
    }
    std::unique_ptr<extract::Result> open(const extract::Step& step) override
    {
        // Refused before any row is read. The text carries the step number, 'Step4' for step 4, so
        // a test can tell which statement failed.
        if (step.number == failAt)
            throw AppError(
                QStringLiteral("[FreeTDS][SQL Server]Invalid column name 'Step%1'.").arg(step.number));
        // The statement itself succeeds here; wrapping its result moves the fault into the
        // copying, after at most three rows.
        std::unique_ptr<extract::Result> r = ScriptedSource::open(step);
        if (step.number == dropAt)
            return std::make_unique<DroppingResult>(std::move(r), 3);
        return r;
    }
};

} // namespace

class TestSourceFaults : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the source database, built once in initTestCase and read by each scenario.
    QString m_sample;

    // Runs the dialog's extraction with `source` on an extracted store with entries and checks what it left.
    void runAndCompare(std::unique_ptr<extract::Source> source, const QString& server,
                       const QStringList& mustName)
    {
        TempStore t;
        t.open();
        {
            // The inner scope ends this first source before the dialog gets its own.
            extracttest::ScriptedSource first(m_sample);
            first.connect();
            extract::run(first, QStringLiteral("96"), QString::number(sample::SchoolCode));
        }
        // Hand-written values in three tables let the final comparison notice lost entries as well
        // as lost extracted rows.
        store::exec(QStringLiteral(
            "update TosifiScore set Val3 = 1, Tosifi1 = 'خوب می‌خواند' where rowid <= 5"));
        store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله')"));
        store::exec(QStringLiteral("update schoolmanager set modirname = 'مدیر'"));
        // Taken after the edits and before the dialog runs, so any difference later comes from the
        // failed extraction.
        const QString before = extracttest::dumpStore();
        Recorder rec;
        createForms();
        // Must come before the click, which uses this source; `source` is empty from here on.
        createdbfrm->setConnection(std::move(source));
        createdbfrm->show();
        createdbfrm->edtservername->setText(server);
        createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
        createdbfrm->RzBitBtn2->click();
        // Copied out now because destroyForms takes the dialog away.
        const QString fields =
            createdbfrm->edtservername->text() + QLatin1Char('|') + createdbfrm->schoolcode->text();
        const bool stillShown = createdbfrm->isVisible();
        // Done ahead of the checks: a failing QCOMPARE or QVERIFY returns at once and would leave
        // the forms alive for the next row.
        destroyForms();
        QCOMPARE(rec.messages, QStringList());
        // One failure must give exactly one error, and no ordinary message beside it.
        QCOMPARE(rec.errors.size(), 1);
        qInfo("%s", qPrintable(rec.errors.first().section(QLatin1Char('\n'), 0, 0).left(160)));
        for (const QString& part : mustName)
            QVERIFY2(rec.errors.first().contains(part), qPrintable(rec.errors.first()));
        QCOMPARE(fields, server + QLatin1Char('|') + QString::number(sample::SchoolCode));
        QVERIFY(stillShown);
        // destroyForms closed the store, so it is opened again and the dump shows what outlasted
        // the closing.
        QVERIFY(!store::openOrCreate());
        QCOMPARE(extracttest::dumpStore(), before);
        store::close();
        // Reached only when the checks above passed, so the list counts successes: a full run
        // gives 3 + 2 * StepCount.
        m_tried << QTest::currentDataTag();
    }
    QStringList m_tried;

private slots:
    void initTestCase()
    {
        m_sample = QDir(m_dir.path()).filePath(QStringLiteral("source.db"));
        sample::buildSource(m_sample);
    }

    void cleanupTestCase()
    {
        qInfo("source faults: %lld tried, each with the store unchanged", qlonglong(m_tried.size()));
    }

    // Through the real ODBC path: nothing listens on the server's port, or the database file is not there.
    void connectionFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("server unreachable") << "server";
        QTest::newRow("database missing") << "database";
        QTest::newRow("login refused") << "login";
    }
    void connectionFails()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("server")) {
            // FreeTDS to a port where nothing listens.
            auto s = std::make_unique<extract::OdbcSource>([](const QString& server, const QString&) {
                return QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=1;DATABASE=x;Trusted_Connection=Yes")
                    .arg(server);
            });
            runAndCompare(std::move(s), QStringLiteral("127.0.0.1"), {QStringLiteral("FreeTDS")});
        } else if (kind == QLatin1String("database")) {
            const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/Tosifi.db"));
            auto s = std::make_unique<extract::OdbcSource>([missing](const QString&, const QString&) {
                // NoCreat=1 keeps the SQLite driver from creating the file, which would turn the
                // missing database into an empty one. Both arguments are ignored, so "school-pc"
                // only fills the field.
                return QStringLiteral("DRIVER={SQLite3};Database=%1;NoCreat=1").arg(missing);
            });
            runAndCompare(std::move(s), QStringLiteral("school-pc"), {QStringLiteral("SQLite")});
        } else {
            // This row does not go through ODBC: connect() throws the given text before the
            // scripted source connects.
            auto s = std::make_unique<FaultySource>(m_sample);
            s->connectFault = QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'SCHOOL\\teacher'.");
            runAndCompare(std::move(s), QStringLiteral("school-pc"), {QStringLiteral("Login failed")});
        }
    }

    void stepFails_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("dropped");
        for (int step = 1; step <= extract::StepCount; ++step) {
            // Each step gives two rows, for example (2, false) for a refused statement and (2,
            // true) for a dropped connection.
            QTest::addRow("statement refused at step %d", step) << step << false;
            QTest::addRow("connection dropped while copying step %d", step) << step << true;
        }
    }
    void stepFails()
    {
        QFETCH(int, step);
        QFETCH(bool, dropped);
        auto s = std::make_unique<FaultySource>(m_sample);
        (dropped ? s->dropAt : s->failAt) = step;
        // The error must name both the step and its table, formatted with the persian helpers.
        const QString where = QStringLiteral("مرحله %1 (جدول %2)")
                                  .arg(persian::number(step), persian::isolated(extract::stepTable(step)));
        // Only part of the refusal is looked for, without the driver's prefix; for step 4 it is
        // "Invalid column name 'Step4'", as FaultySource::open throws it.
        const QString reason =
            dropped ? LinkFailure : QStringLiteral("Invalid column name 'Step%1'").arg(step);
        runAndCompare(std::move(s), QStringLiteral("school-pc"), {where, reason});
    }
};

QTEST_MAIN(TestSourceFaults)
#include "test_source_faults.moc"
