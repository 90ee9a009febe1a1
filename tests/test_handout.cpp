// A teacher's copy made by the head's command carries a token, and the store keeps what it held: its
// merge then tells a row the teacher changed from one the head changed since. A file copied by hand
// merges row by row, as before. Real files, through the real functions.
#include "data/common/apperror.h"
#include "data/merge/handout.h"
#include "data/merge/merge.h"
#include "data/store/localdb.h"
#include "data/store/sqlitefile.h"
#include "support/basics.h"
#include "support/storerows.h"
#include "support/tempstore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString Old = QStringLiteral("Val2=1, Tosifi1='قدیم'");
const QString OldRow = QStringLiteral("0100|قدیم|||");
const QString Blank = QStringLiteral("0000||||");

// The rows of the case, each (pupil, course, turn 1).
struct Row {
    qint64 pupil;
    int course;
};
const Row A{9003, 303}; // entered by the teacher only
const Row B{9002, 301}; // entered before the copy, changed here since
const Row C{9002, 302}; // entered before the copy, cleared here since
const Row D{9003, 301}; // changed on both sides
const Row E{9003, 302}; // entered before the copy, cleared by the teacher

QString at(const Row& r)
{
    return rowOf(r.pupil, r.course, 1);
}

QString update(const Row& r, const QString& values)
{
    return scoreUpdate(r.pupil, r.course, 1, values);
}

QStringList tablesOf(const QString& file)
{
    store::SqliteFile f(file, store::SqliteFile::Immutable);
    QStringList out;
    for (const QVariant& v :
         f.column(QStringLiteral("select name from sqlite_master where type = 'table' order by name")))
        out << v.toString();
    return out;
}

qint64 count(const QString& statement)
{
    return store::scalar(statement).toLongLong();
}

// A store with B, C and E entered, and a teacher's copy of it, made by the command or by hand.
struct Handed {
    TempStore here;
    TempStore there;
    explicit Handed(bool byCommand)
    {
        store::setPath(here.file());
        here.openWithFixture();
        for (const Row& r : {B, C, E})
            store::exec(update(r, Old));
        if (byCommand) {
            merge::makeTeacherCopy(there.file());
        } else {
            store::close();
            QFile::copy(here.file(), there.file());
            store::openOrCreate();
        }
    }
    // What the teacher does with the copy, and the head with the store, after it was made.
    void workOnBothSides()
    {
        onFile(there.file(), {update(A, QStringLiteral("Val4=1, Tosifi1='معلم'")),
                              update(D, QStringLiteral("Val1=1, Val2=0, Tosifi1='معلم'")),
                              update(E, QStringLiteral("Val2=0, Tosifi1=''"))});
        store::exec(update(B, QStringLiteral("Tosifi1='تازه'")));
        store::exec(update(C, QStringLiteral("Val2=0, Tosifi1=''")));
        store::exec(update(D, QStringLiteral("Val2=0, Val3=1, Tosifi1='مدیر'")));
    }
};

} // namespace

class TestHandout : public QObject {
    Q_OBJECT
private slots:
    void mergeComparesWithWhatWasHandedOut_data();
    void mergeComparesWithWhatWasHandedOut();
    void secondMergeComparesWithWhatTheFirstRead();
    void copyHoldsTheStoreAndItsTokenOnly();
    void copiesMadeFromOneStateShareIt();
    void unknownTokenMergesRowByRow();
    void copyThatCannotBeWrittenIsNotRecorded();
};

void TestHandout::mergeComparesWithWhatWasHandedOut_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<QStringList>("after"); // A to E, conflicts kept as here
    QTest::addColumn<QString>("says");
    const QString teacher = QStringLiteral("0001|معلم|||"), head = QStringLiteral("0010|مدیر|||");
    const QString changed = QStringLiteral("0100|تازه|||");
    // B and C stay as the head left them, E as the teacher left it.
    QTest::newRow("made by the command")
        << true << 2 << 1 << QStringList{teacher, changed, Blank, head, Blank}
        << QStringLiteral("برای معلم ساخته شد");
    // Row by row, C's clearing is undone and E's kept; B is a conflict.
    QTest::newRow("copied by hand") << false << 2 << 2 << QStringList{teacher, changed, OldRow, head, OldRow}
                                    << QStringLiteral("ساخت نسخه برای معلم» نیست");
}

void TestHandout::mergeComparesWithWhatWasHandedOut()
{
    QFETCH(bool, byCommand);
    QFETCH(int, taken);
    QFETCH(int, conflicts);
    QFETCH(QStringList, after);
    QFETCH(QString, says);
    Handed h(byCommand);
    h.workOnBothSides();
    const merge::Plan plan = merge::analyse(h.there.file());
    QVERIFY2(!plan.refusal, qPrintable(plan.refusal.value_or(QString())));
    QCOMPARE(plan.origin.has_value(), byCommand);
    QCOMPARE(plan.toTake, taken);
    QCOMPARE(plan.conflicts.size(), conflicts);
    const merge::Summary sum = merge::apply(plan);
    QCOMPARE((QStringList{at(A), at(B), at(C), at(D), at(E)}), after);
    QVERIFY2(sum.text().contains(says), qPrintable(sum.text()));
    if (byCommand)
        QVERIFY2(sum.text().contains(u8("۲ ردیف که پس از آن در همین فایل تغییر کرده")),
                 qPrintable(sum.text()));
}

// What a merge read of a copy is what the next merge of it compares with: the head's later clearing
// stands, a conflict settled stays settled, and what the teacher changes afterwards comes in.
void TestHandout::secondMergeComparesWithWhatTheFirstRead()
{
    Handed h(true);
    h.workOnBothSides();
    merge::apply(merge::analyse(h.there.file())); // D kept as here
    store::exec(update(A, QStringLiteral("Val4=0, Tosifi1=''")));
    onFile(h.there.file(), {scoreUpdate(9002, 303, 2, QStringLiteral("Val3=1"))});

    merge::Plan again = merge::analyse(h.there.file());
    QCOMPARE(again.toTake, 1);
    QCOMPARE(again.conflicts.size(), 0);
    merge::apply(again);
    QCOMPARE(at(A), Blank);
    QCOMPARE(at(D), QStringLiteral("0010|مدیر|||"));
    QCOMPARE(rowOf(9002, 303, 2), QStringLiteral("0010||||"));

    // The teacher changes D again: now both sides changed it since the last merge.
    onFile(h.there.file(), {update(D, QStringLiteral("Tosifi2='دوباره'"))});
    const merge::Plan third = merge::analyse(h.there.file());
    QCOMPARE(third.toTake, 0);
    QCOMPARE(third.conflicts.size(), 1);
    QCOMPARE(third.conflicts.first().there.sentences[1], QStringLiteral("دوباره"));
}

// The copy is the store as it is, with its token beside the program's tables; what other copies
// held stays in the store.
void TestHandout::copyHoldsTheStoreAndItsTokenOnly()
{
    Handed h(true);
    const QString second = QDir(h.there.dir()).filePath(QStringLiteral("second.abs"));
    const merge::Origin o = merge::makeTeacherCopy(second);
    QStringList expected = tablesOf(h.here.file());
    for (const char* ours : {merge::CopiesTable, merge::StateRowsTable, merge::MergedRowsTable})
        QVERIFY(expected.removeAll(QString::fromLatin1(ours)) == 1);
    expected << QStringLiteral("HandoutToken");
    expected.sort();
    QCOMPARE(tablesOf(second), expected);
    store::SqliteFile copy(second, store::SqliteFile::Immutable);
    QCOMPARE(copy.scalar(QStringLiteral("select Token from HandoutToken")).toString(), o.token);
    QCOMPARE(copy.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(
        copy.scalar(QStringLiteral("select group_concat(Tosifi1, ',') from (select Tosifi1 from TosifiScore "
                                   "order by rowid)"))
            .toString(),
        store::scalar(
            QStringLiteral("select group_concat(Tosifi1, ',') from (select Tosifi1 from TosifiScore "
                           "order by rowid)"))
            .toString());
    // The program's own tables are as they were: the new ones stand beside them.
    QCOMPARE(
        copy.scalar(QStringLiteral("select sql from sqlite_master where name = 'TosifiScore'")).toString(),
        store::scalar(QStringLiteral("select sql from sqlite_master where name = 'TosifiScore'")).toString());
}

// Thirty copies made at once do not multiply the store: they share the rows handed out, which are
// kept only where something was entered.
void TestHandout::copiesMadeFromOneStateShareIt()
{
    Handed h(true);
    for (int i = 0; i < 4; ++i)
        merge::makeTeacherCopy(QDir(h.there.dir()).filePath(QStringLiteral("copy%1.abs").arg(i)));
    QCOMPARE(count(QStringLiteral("select count(*) from HandedOutCopies")), 5);
    QCOMPARE(count(QStringLiteral("select count(distinct StateId) from HandedOutCopies")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from HandedOutRows")), 3);
    store::exec(update(A, QStringLiteral("Val1=1")));
    merge::makeTeacherCopy(QDir(h.there.dir()).filePath(QStringLiteral("later.abs")));
    QCOMPARE(count(QStringLiteral("select count(distinct StateId) from HandedOutCopies")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from HandedOutRows")), 3 + 4);
}

// A token this store never gave (the copy of another school's store, or of a store restored from
// before the copy was made) is no ground for three ways: the rows are compared as for a hand copy.
void TestHandout::unknownTokenMergesRowByRow()
{
    Handed h(true);
    store::exec(QStringLiteral("delete from HandedOutCopies"));
    h.workOnBothSides();
    const merge::Plan plan = merge::analyse(h.there.file());
    QVERIFY(!plan.origin);
    QVERIFY(plan.tokenUnknown);
    QCOMPARE(plan.conflicts.size(), 2);
    const merge::Summary sum = merge::apply(plan);
    QVERIFY2(sum.text().contains(QStringLiteral("از فایل اطلاعات دیگری ساخته شده")), qPrintable(sum.text()));
    QCOMPARE(at(C), OldRow);
}

void TestHandout::copyThatCannotBeWrittenIsNotRecorded()
{
    Handed h(true);
    const qint64 before = count(QStringLiteral("select count(*) from HandedOutCopies"));
    const QString nowhere = QDir(h.there.dir()).filePath(QStringLiteral("no such folder/Kestrova.abs"));
    QVERIFY_THROWS_EXCEPTION(AppError, merge::makeTeacherCopy(nowhere));
    QCOMPARE(count(QStringLiteral("select count(*) from HandedOutCopies")), before);
    QVERIFY_THROWS_EXCEPTION(AppError, merge::makeTeacherCopy(h.here.file()));
    QCOMPARE(count(QStringLiteral("select count(*) from HandedOutCopies")), before);
}

QTEST_MAIN(TestHandout)
#include "test_handout.moc"
