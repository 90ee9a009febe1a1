// The score window's rows and the catalogue's and staff's reads and writes, without any window: the
// working rows built from the score table, what changed since they were read, and what is written.
#include "data/common/apperror.h"
#include "data/common/score.h"
#include "data/entry/catalogue.h"
#include "data/entry/scoretable.h"
#include "data/entry/staff.h"
#include "data/entry/statements.h"
#include "data/store/localdb.h"
#include "data/store/schema.h"
#include "support/fixture.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Counts stored rows, repeated sentences included, where entry::catalogueSentences lists a
// repeated sentence once.
int catalogueRows()
{
    return store::scalar(QStringLiteral("select count(*) from TosifiTbl")).toInt();
}

} // namespace

// Each test works on its own fixture store, so rows written by one are not seen by the next.
class TestScoreRows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryReadsStoredLevels_data();
    void entryReadsStoredLevels();
    void rebuildReadsTheCourseOfTheClass();
    void editsShowInCountsAndRowsToRegister();
    void refusedRebuildKeepsTheRows();
    void catalogueSentencesListedOnceInStoredOrder();
    void catalogueChangesAddressOneRow();
    void tooLongSentenceWritesNothing();
    void tooLongRegisteredSentenceWritesNothing();
    void staffNamesRoundTrip();

private:
    // Owned by the test object and valid from init() to cleanup(). The tables are locals of the
    // test functions, so they are gone before the store is deleted.
    TempStore* m_store = nullptr;
};

// Qt Test calls this before each test function and again before each data row.
void TestScoreRows::init()
{
    m_store = new TempStore;
    m_store->openWithFixture();
}

// Also called after a failed test, so the store does not outlive it.
void TestScoreRows::cleanup()
{
    delete m_store;
    m_store = nullptr;
}

// The column is a QVariant because a level may arrive as a number, as text or as null; null reads
// as not ticked.
void TestScoreRows::entryReadsStoredLevels_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("True") << QVariant(QStringLiteral("True")) << true;
    QTest::newRow("False") << QVariant(QStringLiteral("False")) << false;
    QTest::newRow("null") << QVariant() << false;
}

// A level as an older copy of the program may have stored it; the sentences as they stand.
void TestScoreRows::entryReadsStoredLevels()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, ticked);
    QSqlRecord row;
    // The record is built by hand from the table's own field lists, so no query or stored row is
    // involved.
    for (const QString& f : ScoreTable::keyFields())
        row.append(QSqlField(f, QMetaType(QMetaType::LongLong)));
    for (const QString& f : ScoreTable::levelFields())
        row.append(QSqlField(f, QMetaType(QMetaType::QVariant)));
    for (const QString& f : ScoreTable::sentenceFields())
        row.append(QSqlField(f, QMetaType(QMetaType::QString)));
    // The key fields get 10 to 17, all different, so a key read in the wrong order would show.
    for (int i = 0; i < 8; ++i)
        row.setValue(ScoreTable::keyFields().at(i), qint64(10 + i));
    // Val3 is the third level and so lands at index 2, as Tosifi2 lands at index 1. The fields
    // left unset must read as unticked and empty.
    row.setValue(QStringLiteral("Val3"), stored);
    row.setValue(QStringLiteral("Tosifi2"), QStringLiteral("خوب می خواند"));

    const score::Entry e = ScoreTable::entryOf(row);
    QCOMPARE(e.levels, (std::array<bool, 4>{false, false, ticked, false}));
    QCOMPARE(e.sentences,
             (std::array<QString, 4>{QString(), QStringLiteral("خوب می خواند"), QString(), QString()}));
    QCOMPARE(ScoreTable::keyOf(row), (score::Key{10, 11, 12, 13, 14, 15, 16, 17}));
}

// A fresh rebuild gives one row per pupil of the class, with nothing ticked and nothing changed.
void TestScoreRows::rebuildReadsTheCourseOfTheClass()
{
    const fixture::Course course = fixture::coursesOf(fixture::GradeA).first();
    ScoreTable table;
    table.rebuild(QString::number(fixture::GradeA), QString::number(fixture::ClassA), 1, true,
                  QString::number(course.code));

    const QList<fixture::Pupil> pupils = fixture::pupilsOf(fixture::ClassA);
    QCOMPARE(table.rowCount(), int(pupils.size()));
    QCOMPARE(table.rowsWithLevel(), 0);
    QVERIFY(!table.changedSinceRead());
    const QList<registration::Row> rows = table.rowsToRegister();
    QCOMPARE(rows.size(), pupils.size());
    for (int i = 0; i < int(rows.size()); ++i) {
        const registration::Row& row = rows.at(i);
        QCOMPARE(row.key, ScoreTable::keyOf(table.record(i)));
        // Positions 4, 5 and 7 of the key hold the class, the course and the turn passed to
        // rebuild.
        QCOMPARE(row.key[4], qint64(fixture::ClassA));
        QCOMPARE(row.key[5], qint64(course.code));
        QCOMPARE(row.key[7], qint64(1));
        QCOMPARE(row.here, score::Entry());
        // loaded is the entry as it was read and here the entry as it stands now; they are equal
        // until an edit.
        QCOMPARE(row.loaded, row.here);
        QCOMPARE(row.course, QString::fromUtf8(course.name));
    }
    // In the stored (Persian last-name) order.
    for (int i = 0; i < int(pupils.size()); ++i)
        QCOMPARE(rows.at(i).pupil, QString::fromUtf8(pupils.at(i).firstName) + QLatin1Char(' ') +
                                       QString::fromUtf8(pupils.at(i).lastName));
}

// An edit counts before it is saved to the working table and after; a sentence alone is a change,
// not a level.
void TestScoreRows::editsShowInCountsAndRowsToRegister()
{
    ScoreTable table;
    table.rebuild(QString::number(fixture::GradeA), QString::number(fixture::ClassA), 2, true,
                  QString::number(fixture::coursesOf(fixture::GradeA).first().code));
    // Rows 0 and 1 are edited below and row 2 stays untouched for comparison, so three are needed.
    QVERIFY(table.rowCount() >= 3);
    QVERIFY(
        table.setData(table.index(1, table.fieldIndex(QStringLiteral("Tosifi1"))), QStringLiteral("جمله")));
    QCOMPARE(table.rowsWithLevel(), 0);
    QVERIFY(table.changedSinceRead());
    // Saving to the working table must not reset the change: the comparison is with the values
    // first read, not with the model's pending edits.
    QVERIFY(table.submit());
    QVERIFY(table.changedSinceRead());
    // This edit is left unsubmitted on purpose, so the count and the rows to register have to
    // include pending values.
    QVERIFY(table.setData(table.index(0, table.fieldIndex(QStringLiteral("Val2"))), 1));
    QCOMPARE(table.rowsWithLevel(), 1);

    const QList<registration::Row> rows = table.rowsToRegister();
    QCOMPARE(rows.at(0).here.levels, (std::array<bool, 4>{false, true, false, false}));
    QCOMPARE(rows.at(0).loaded, score::Entry());
    QCOMPARE(rows.at(1).here.sentences[0], QStringLiteral("جمله"));
    QCOMPARE(rows.at(1).loaded, score::Entry());
    QCOMPARE(rows.at(2).here, rows.at(2).loaded);

    // Registered, the score rows hold what each row's own statement would have written, value for
    // value and type for type (levels 0/1, sentences as text, an empty one empty and not NULL).
    const auto scores = [] {
        // The leading :: is needed because the local list named rows hides the helper function.
        // NULL is printed as <null>, which keeps it apart from an empty text, and typeof shows a
        // number stored as text.
        return ::rows(
            QStringLiteral(
                "select rowid, typeof(Val1), Val1, Val2, Val3, Val4, typeof(Tosifi1), Tosifi1, typeof(Tosifi2), Tosifi2, Tosifi3, Tosifi4 from TosifiScore order by rowid"),
            QStringLiteral("<null>"));
    };
    QStringList byStatement;
    {
        // Never committed, so leaving the block undoes the updates, and registration below starts
        // from the same score rows. The result has to be read inside the block.
        store::Transaction tx;
        // Updates all rows, changed or not; an unchanged row is written with the values it already
        // has.
        for (int i = 0; i < table.rowCount(); ++i)
            store::exec(entry::updateStatement(table.record(i)));
        byStatement = scores();
    } // rolled back
    // Shows both that the statements changed something and that the rollback took it away. Without
    // this, the comparison after registering could pass with nothing written.
    QVERIFY(byStatement != scores());
    const registration::Outcome out = registration::write(rows);
    // Only rows 0 and 1 differ from what was loaded, so 2 are written although the list holds the
    // whole class.
    QCOMPARE(out.written, 2);
    QCOMPARE(scores(), byStatement);
}

// A rebuild that throws must leave the model and its working table as they were, the pending edit
// included.
void TestScoreRows::refusedRebuildKeepsTheRows()
{
    ScoreTable table;
    const QString grade = QString::number(fixture::GradeA), cls = QString::number(fixture::ClassA);
    table.rebuild(grade, cls, 1, true, QString::number(fixture::coursesOf(fixture::GradeA).first().code));
    const int rows = table.rowCount();
    // Left unsubmitted, so it would be lost if the refused rebuild cleared or reread the model.
    QVERIFY(table.setData(table.index(0, table.fieldIndex(QStringLiteral("Val1"))), 1));
    // The course must be a plain number; other text throws an AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, table.rebuild(grade, cls, 1, true, QStringLiteral("1 or 1=1")));
    QCOMPARE(table.rowCount(), rows);
    QCOMPARE(table.rowsWithLevel(), 1);
    // The working table is counted directly, since the model could still show rows that are gone
    // from the store.
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore2")).toInt(), rows);
}

// Stores one sentence twice and one with quotes for the same course, and another for a second
// course.
void TestScoreRows::catalogueSentencesListedOnceInStoredOrder()
{
    const QString grade = QString::number(fixture::GradeA);
    const QString course = QString::number(fixture::coursesOf(fixture::GradeA).first().code);
    const QString other = QString::number(fixture::coursesOf(fixture::GradeA).last().code);
    entry::addCatalogueSentence(grade, course, QStringLiteral("دقیق می نویسد"));
    entry::addCatalogueSentence(grade, course, QStringLiteral("با 'دقت' می خواند"));
    entry::addCatalogueSentence(grade, course, QStringLiteral("دقیق می نویسد"));
    entry::addCatalogueSentence(grade, other, QStringLiteral("درس دیگر"));
    // The repeated sentence is stored as a row of its own, so there are 4 rows; it is folded only
    // when the list is read.
    QCOMPARE(catalogueRows(), 4);
    // A repeated sentence keeps the place of its first row, and quotes come back unchanged.
    QCOMPARE(entry::catalogueSentences(grade, course),
             (QStringList{QStringLiteral("دقیق می نویسد"), QStringLiteral("با 'دقت' می خواند")}));
    QCOMPARE(entry::catalogueSentences(grade, other), QStringList{QStringLiteral("درس دیگر")});
}

// The same sentence twice: the rowid picks one of them.
void TestScoreRows::catalogueChangesAddressOneRow()
{
    const QString grade = QString::number(fixture::GradeA);
    const QString course = QString::number(fixture::coursesOf(fixture::GradeA).first().code);
    entry::addCatalogueSentence(grade, course, QStringLiteral("یکسان"));
    entry::addCatalogueSentence(grade, course, QStringLiteral("یکسان"));
    // The row added last has the largest rowid, so this is the second of the two equal sentences.
    const QString second = store::scalar(QStringLiteral("select max(rowid) from TosifiTbl")).toString();
    entry::changeCatalogueSentence(second, QStringLiteral("دیگر"));
    // Had the change gone by text, both rows would now read the same and the list would hold one
    // sentence.
    QCOMPARE(entry::catalogueSentences(grade, course),
             (QStringList{QStringLiteral("یکسان"), QStringLiteral("دیگر")}));
    entry::removeCatalogueSentence(second);
    QCOMPARE(entry::catalogueSentences(grade, course), QStringList{QStringLiteral("یکسان")});
    QCOMPARE(catalogueRows(), 1);
    // A rowid that is not a plain number is refused, and the remaining row is still there
    // afterwards.
    QVERIFY_THROWS_EXCEPTION(AppError, entry::removeCatalogueSentence(QStringLiteral("1 or 1=1")));
    QCOMPARE(catalogueRows(), 1);
}

// Tries the width limit from both sides, for adding and for changing a sentence.
void TestScoreRows::tooLongSentenceWritesNothing()
{
    const QString grade = QString::number(fixture::GradeA);
    const QString course = QString::number(fixture::coursesOf(fixture::GradeA).first().code);
    const int width = schema::width(QStringLiteral("TosifiTbl"), QStringLiteral("Tosifi"));
    // U+0628 takes two bytes in UTF-8, so this sentence fits only if the width is counted in
    // characters.
    const QString longest(width, QChar(0x0628));
    entry::addCatalogueSentence(grade, course, longest);
    QVERIFY_THROWS_EXCEPTION(AppError, entry::addCatalogueSentence(grade, course, longest + QChar(0x0628)));
    // The refused sentence left no row, so the table holds one and the query needs no condition.
    const QString rowid = store::scalar(QStringLiteral("select rowid from TosifiTbl")).toString();
    QVERIFY_THROWS_EXCEPTION(AppError, entry::changeCatalogueSentence(rowid, longest + QChar(0x0628)));
    QCOMPARE(entry::catalogueSentences(grade, course), QStringList{longest});
}

// A sentence longer than its column stops the whole registering before any row is written.
void TestScoreRows::tooLongRegisteredSentenceWritesNothing()
{
    ScoreTable table;
    table.rebuild(QString::number(fixture::GradeA), QString::number(fixture::ClassA), 1, true,
                  QString::number(fixture::coursesOf(fixture::GradeA).first().code));
    QList<registration::Row> rows = table.rowsToRegister();
    QVERIFY(rows.size() >= 2);
    // A valid change placed before the faulty row: it would be found in the table if rows were
    // checked and written one at a time.
    rows[0].here.levels[0] = true;
    const int width = schema::width(QStringLiteral("TosifiScore"), QStringLiteral("Tosifi3"));
    // One character more than Tosifi3 takes; index 2 is the third sentence.
    rows[1].here.sentences[2] = QString(width + 1, QChar(0x0628));
    const auto scores = [] {
        return ::rows(QStringLiteral("select Val1, Tosifi3 from TosifiScore order by rowid"));
    };
    const QStringList before = scores();
    QVERIFY_THROWS_EXCEPTION(AppError, registration::write(rows));
    QCOMPARE(scores(), before);
    rows[1].here.sentences[2].chop(1); // as long as the column takes
    // The same list goes through once the sentence is exactly as wide as its column, and both
    // changed rows are written.
    QCOMPARE(registration::write(rows).written, 2);
    QVERIFY(scores() != before);
}

// Reads the names in the fixture, replaces them, then tries a pair with one name too long.
void TestScoreRows::staffNamesRoundTrip()
{
    const entry::Staff seeded = entry::loadStaff();
    QCOMPARE(seeded.head, QStringLiteral("نام مدیر"));
    // A deputy who has not been entered reads as an empty text.
    QCOMPARE(seeded.deputy, QString());
    entry::saveStaff({QStringLiteral("مریم 'کاظمی'"), QStringLiteral("ژاله گودرزی")});
    entry::Staff now = entry::loadStaff();
    QCOMPARE(now.head, QStringLiteral("مریم 'کاظمی'"));
    QCOMPARE(now.deputy, QStringLiteral("ژاله گودرزی"));
    // The width of this column is the limit for the deputy's name.
    const int width = schema::width(QStringLiteral("schoolmanager"), QStringLiteral("mejraee"));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             entry::saveStaff({QStringLiteral("الف"), QString(width + 1, QChar(0x0628))}));
    // The head's name in the refused pair was short enough, yet neither name has changed: the pair
    // is saved as a whole or not at all.
    now = entry::loadStaff();
    QCOMPARE(now.head, QStringLiteral("مریم 'کاظمی'"));
    QCOMPARE(now.deputy, QStringLiteral("ژاله گودرزی"));
}

QTEST_MAIN(TestScoreRows)
#include "test_score_rows.moc"
