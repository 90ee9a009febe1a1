// The statements that work on one class find their rows through the extraction's indexes: no plan
// builds a temporary ("automatic") index over a whole table, which would make every opening of a
// class cost as much as the whole school. A store whose indexes are dropped shows that the check
// sees the difference.
#include "data/entry/completion.h"
#include "data/entry/registration.h"
#include "data/entry/statements.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/overview/matrix.h"
#include "data/overview/proofread.h"
#include "data/report/reportdata.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "support/tempstore.h"

#include <QDir>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Grade one, class 11 of the sample school, its first course and first pupil.
const QString Grade = QStringLiteral("1");
const QString ClassCode = QStringLiteral("11");

// One statement to be planned. what names it in the failure message, and binds stays empty for the
// entries whose text already carries its values.
struct Statement {
    const char* what;
    QString text;
    QVariantList binds = {}; // for a statement with placeholders
};

// Needs a store that an extraction has already filled: the pupil code, the key and the matrix
// below are read from class 11's rows. The texts come from the program's own statement builders,
// so a change in one of those is planned here as well.
QList<Statement> classLevelStatements()
{
    const QString course = QString::number(sample::coursesOf(1).first());
    const QString pupil =
        store::scalar(QStringLiteral("select min(StudentCode) from TosifiScore where ClassCode = 11"))
            .toString();
    QSqlQuery first = store::query(QStringLiteral("select * from TosifiScore where ClassCode = 11 limit 1"));
    // The record holds values only once the query stands on a row, so this comes before record().
    first.next();
    const QSqlRecord row = first.record();
    QVariantList key;
    // These values are bound by position, so the names must keep the order of the placeholders in
    // readStatement().
    for (const char* k : {"TimeYear", "TimeDore", "SchoolCode", "GradeId", "ClassCode", "CourseCode",
                          "StudentCode", "exammodel"})
        key << row.value(QLatin1String(k));
    const overview::ClassMatrix matrix = overview::loadMatrix(Grade.toInt(), ClassCode.toInt(), 2);
    // The statement is planned and not run, so neither text has to occur in the store.
    const overview::Change change{{0, 0, 0}, QStringLiteral("پیش"), QStringLiteral("پس")};
    return {
        {"class list", entry::classListStatement()},
        {"class counts", completion::classStatement(2)},
        {"course list", entry::courseListStatement(Grade, ClassCode, 2)},
        {"pupil list", entry::studentListStatement(Grade, ClassCode, 2)},
        {"course counts", completion::courseStatement(Grade, ClassCode, 2)},
        {"pupil counts", completion::pupilStatement(Grade, ClassCode, 2)},
        {"score window, group entry", entry::rebuildStatement(Grade, ClassCode, 2, true, course)},
        {"score window, one pupil", entry::rebuildStatement(Grade, ClassCode, 2, false, pupil)},
        {"sentences", entry::sentenceStatement(Grade, course)},
        {"catalogue", entry::catalogueListStatement(Grade, course)},
        {"register a row", entry::updateStatement(row)},
        {"registering: the row as it stands", registration::readStatement(), key},
        {"class report", report::reportStatement(ClassCode, Grade, 2)},
        {"class overview: score rows", overview::scoreStatement(2, Grade.toInt(), ClassCode.toInt())},
        {"class overview: pupils", overview::pupilStatement(2, Grade.toInt(), ClassCode.toInt())},
        {"class overview: courses", overview::courseStatement(Grade.toInt(), ClassCode.toInt())},
        {"proof-reading: one sentence", overview::changeStatement(matrix, change)},
        {"proof-reading: the catalogue", overview::catalogueRowsStatement(Grade.toInt(), {course.toInt()})},
    };
}

// The plan's lines that build a temporary index.
QStringList automaticIndexes(const Statement& statement)
{
    // Failure to prepare or run gives a line of its own, since an empty list would pass for a plan
    // without temporary indexes.
    QStringList out;
    QSqlQuery q(store::db());
    // With this prefix SQLite returns the plan and leaves the statement itself unrun, so the
    // updates in the list change no row.
    if (!q.prepare(QStringLiteral("explain query plan ") + statement.text))
        return {QStringLiteral("not prepared")};
    for (const QVariant& v : statement.binds)
        q.addBindValue(v);
    if (!q.exec())
        return {QStringLiteral("not run")};
    // SQLite words such a step like "SEARCH t USING AUTOMATIC COVERING INDEX (a=?)". A line with
    // "USING INDEX i" does not match, and neither does a plain "SCAN t": a full scan is not
    // counted here.
    while (q.next()) {
        const QString detail = q.record().value(QStringLiteral("detail")).toString();
        if (detail.contains(QLatin1String("AUTOMATIC"), Qt::CaseInsensitive))
            out << detail;
    }
    return out;
}

} // namespace

class TestQueryPlans : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The sample source, built once in initTestCase and removed together with m_dir.
    QString m_sample;

private slots:
    void initTestCase()
    {
        m_sample = QDir(m_dir.path()).filePath(QStringLiteral("source.db"));
        sample::buildSource(m_sample);
    }

    void classWorkUsesTheExtractionsIndexes()
    {
        TempStore ts;
        QCOMPARE(ts.open(), QString());
        extract::SampleSource source(m_sample);
        source.connect();
        extract::run(source, QStringLiteral("96"), QString::number(sample::SchoolCode));
        // Built once and planned twice, so that between the two passes only the indexes differ and
        // not the texts.
        const QList<Statement> statements = classLevelStatements();
        for (const Statement& s : statements)
            QVERIFY2(automaticIndexes(s).isEmpty(),
                     qPrintable(QStringLiteral("%1: %2").arg(
                         QLatin1String(s.what), automaticIndexes(s).join(QStringLiteral("; ")))));

        // Without the indexes the same plans fall back to temporary ones.
        QSqlQuery indexes = store::query(
            QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null"));
        // Indexes SQLite makes itself for unique and primary key constraints have no sql and
        // cannot be dropped, which is why the query leaves them out. The names are gathered before
        // the first drop, because SQLite refuses to drop an index while a select is still being
        // read.
        QStringList names;
        while (indexes.next())
            names << indexes.value(0).toString();
        // Were the extraction to leave an index out, or the store to hold one the schema does not
        // list, the test would stop here.
        QCOMPARE(names.size(), schema::joinIndexStatements().size());
        for (const QString& name : names)
            store::exec(QStringLiteral("drop index ") + name);
        // A statement counts once, however many temporary indexes its plan builds.
        int withAutomatic = 0;
        for (const Statement& s : statements)
            withAutomatic += automaticIndexes(s).isEmpty() ? 0 : 1;
        // A lower bound out of 18 statements: some of them can do without a temporary index even
        // now, by scanning a table.
        QVERIFY(withAutomatic >= 5);
    }
};

QTEST_MAIN(TestQueryPlans)
#include "test_query_plans.moc"
