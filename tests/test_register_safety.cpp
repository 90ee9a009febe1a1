// Nothing entered in the score window is lost or undone unasked: rows changed in the store while
// the window was open (another copy, a merge), leaving with work not registered, Escape on a
// pop-up, write failures on a locked store and on a full disk.
#include "support/entry_helpers.h"
#include "support/smalldisk.h"

#include "data/common/apperror.h"
#include "data/entry/registration.h"
#include "ui/scores/scoreclash.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTableWidget>

namespace {

// Part of the message for a store in another program's hands; the checks look for it inside the
// longer text shown.
const QString LockedHint = QStringLiteral("فایل اطلاعات در دست برنامه دیگری است");

// Pupil code, levels and first sentence of course 302, first exam turn, by pupil code.
QStringList course302()
{
    // One line per pupil with the columns parted by bars: "9001|1|0|0|0|" is pupil 9001 at level 1
    // with an empty sentence. The order by pupil code is what lets the tests take first() as pupil
    // 9001.
    return rows(QStringLiteral(
        "select StudentCode, Val1, Val2, Val3, Val4, Tosifi1 from TosifiScore where CourseCode = 302 and exammodel = 1 order by StudentCode"));
}

// The update for one pupil's row of course 302, first turn. Just the column of the given level
// becomes 1, so level 4 gives 0, 0, 0, 1. Without a sentence the stored one is emptied too. The
// sentence goes into the SQL between quotes as it is and must not contain an apostrophe.
QString setLevel(qint64 pupil, int level, const QString& sentence = QString())
{
    return QStringLiteral(
               "update TosifiScore set Val1 = %1, Val2 = %2, Val3 = %3, Val4 = %4, Tosifi1 = '%5' where StudentCode = %6 and CourseCode = 302 and exammodel = 1")
        .arg(int(level == 1))
        .arg(int(level == 2))
        .arg(int(level == 3))
        .arg(int(level == 4))
        .arg(sentence)
        .arg(pupil);
}

// Holds the store's write lock from a second connection for its life, as another program would;
// reading goes on, so that what fails is the write itself.
class Locker {
public:
    // BEGIN IMMEDIATE takes the write lock at once, without a write of its own, and waits up to
    // 3000 ms for another writer to finish. The constructor does not report a failure, so each
    // user checks locked() before relying on the lock.
    Locker()
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        d.setDatabaseName(store::path());
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        m_locked = d.open() && QSqlQuery(d).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~Locker()
    {
        {
            // The handle lives in a block of its own because Qt wants no copy of a connection left
            // when it is removed. The false keeps database() from opening a connection that is
            // closed.
            QSqlDatabase d = QSqlDatabase::database(name(), false);
            QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
            d.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    bool locked() const { return m_locked; }

private:
    // The name is fixed, so just one Locker may live at a time: adding a second connection under
    // it would replace the first.
    static QString name() { return QStringLiteral("locker"); }
    bool m_locked = false;
};

// Clicks the button of the message box that carries text.
std::function<void(QWidget*)> clickBoxButton(const QString& text, QString* shown)
{
    // Runs later, while the box is open, so the string behind shown must outlive the driver that
    // holds this function. The text is stored before the buttons are searched, so a box that was
    // not expected leaves its trace as well.
    return [text, shown](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        *shown = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == text) {
                b->click();
                return;
            }
        // Without a matching button the box is closed, or the code that opened it would go on
        // waiting.
        box->close();
    };
}

// A row as the score window would hand it to the registration, with one level ticked. levelHere
// runs from 1 to 4 and the array from 0, so level 2 sets levels[1]. The key fields stand in the
// order of the table's key, the exam turn last.
registration::Row row302(qint64 pupil, int levelHere)
{
    registration::Row r;
    r.key = {fixture::TimeYear, 1, fixture::SchoolCode, fixture::GradeA, fixture::ClassA, 302, pupil, 1};
    r.here.levels[levelHere - 1] = true;
    r.pupil = QString::number(pupil);
    r.course = QStringLiteral("302");
    return r;
}

} // namespace

// Each test sets up its own store, and those that need windows their own windows, so no data row
// depends on what an earlier one wrote.
class TestRegisterSafety : public QObject {
    Q_OBJECT
private slots:
    void rowsChangedElsewhereAreSettledByTheUser_data();
    void rowsChangedElsewhereAreSettledByTheUser();
    void aSettledRowThatChangesAgainIsAskedAgain();
    void leavingWithWorkNotRegisteredAsks_data();
    void leavingWithWorkNotRegisteredAsks();
    void escapeOnAPopupKeepsTheWindow();
    void writeFailuresOnALockedStoreExplainInPersian_data();
    void writeFailuresOnALockedStoreExplainInPersian();
    void registeringOnAFullDiskKeepsTheWork();
    void rowSaveOnAFullDiskExplainsInPersian_data();
    void rowSaveOnAFullDiskExplainsInPersian();
};

void TestRegisterSafety::rowsChangedElsewhereAreSettledByTheUser_data()
{
    QTest::addColumn<QString>("decision"); // in the list of changed rows
    QTest::addColumn<QStringList>("stored");
    // Written only to pupil 9001. It shows whether a decision takes the row as a whole: taking the
    // window's level 1 also removes this sentence.
    const QString other = u8("از نسخه دیگر");
    // 9001: ticked here and changed elsewhere; 9002: changed elsewhere to what it is here;
    // 9003: not touched here, changed elsewhere.
    QTest::newRow("as offered") << "ok" << QStringList({"9001|1|0|0|0|", "9002|0|1|0|0|", "9003|0|0|1|0|"});
    // Every offer is turned round: 9001 keeps the other copy's level 4 and sentence, and 9003 goes
    // back to the empty row the window holds. 9002 is the same on both sides and comes out as in
    // the first case.
    QTest::newRow("each the other way")
        << "flip" << QStringList({"9001|0|0|0|1|" + other, "9002|0|1|0|0|", "9003|0|0|0|0|"});
    // The three rows stay as the other copy left them, 9002 included.
    QTest::newRow("cancelled: nothing written")
        << "cancel" << QStringList({"9001|0|0|0|1|" + other, "9002|0|1|0|0|", "9003|0|0|1|0|"});
}

void TestRegisterSafety::rowsChangedElsewhereAreSettledByTheUser()
{
    QFETCH(QString, decision);
    QFETCH(QStringList, stored);
    Windows w;
    QList<QStringList> listed;
    bool openAfter = false;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        clickCell(f->DBTable, 0, QStringLiteral("Val1")); // 9001
        clickCell(f->DBTable, 1, QStringLiteral("Val2")); // 9002
        // These writes go to the file after the window has read its rows and taken the clicks, so
        // at registration its picture of all three rows is out of date.
        onFile(store::path(), {setLevel(9001, 4, u8("از نسخه دیگر"))});
        onFile(store::path(), {setLevel(9002, 2)});
        onFile(store::path(), {setLevel(9003, 3)});
        // Set up before the click on chapbtn, which does not return until the dialog has been
        // answered.
        ModalDriver d;
        d.when(QStringLiteral("ScoreClashDialog"), [&](QWidget* wdg) {
            auto* c = static_cast<ScoreClashDialog*>(wdg);
            for (int r = 0; r < c->grid->rowCount(); ++r) {
                QStringList cells;
                for (int col = 0; col < 4; ++col)
                    cells << c->grid->item(r, col)->text();
                // The fifth cell is the tick that takes the window's value. It is read before any
                // flip, so listed shows what the dialog offered and not what the test chose.
                cells << QString::number(c->grid->item(r, 4)->checkState() == Qt::Checked);
                listed << cells;
                if (decision == QLatin1String("flip"))
                    c->grid->item(r, 4)->setCheckState(
                        c->grid->item(r, 4)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
            (decision == QLatin1String("cancel") ? c->Cancelbtn : c->okbtn)->click();
        });
        f->chapbtn->click();
        // Read before the window is closed below; afterwards it would be false in every case.
        openAfter = f->isVisible();
        if (openAfter)
            f->Cancelbtn->click(); // the recorder answers: discard
    }));
    // The row changed elsewhere to the window's own value needs no decision.
    QCOMPARE(listed, QList<QStringList>({{u8("زهرا احمدی"), u8("ریاضی"), u8("خیلی خوب ؛ از نسخه دیگر"),
                                          u8("نیاز به تلاش"), "1"},
                                         {u8("ژاله لطفی"), u8("ریاضی"), u8("خوب"), u8("بدون سطح"), "0"}}));
    // Only the cancelled dialog leads back to the window; both other decisions register and close
    // it.
    QCOMPARE(openAfter, decision == QLatin1String("cancel"));
    QCOMPARE(course302(), stored);
    QVERIFY(w.recorder.errors.isEmpty());
}

// Calls the registration directly, without windows. A decision holds for the stored state it was
// taken on, and a single open clash holds back the whole list.
void TestRegisterSafety::aSettledRowThatChangesAgainIsAskedAgain()
{
    TempStore t;
    t.openWithFixture();
    const QList<registration::Row> rows = {row302(9001, 1), row302(9002, 2)};

    onFile(store::path(), {setLevel(9001, 4)});
    registration::Outcome o = registration::write(rows);
    // Pupil 9002 has no clash, yet its row is not written either: the user settles first, then
    // everything is written together.
    QCOMPARE(o.written, 0);
    QCOMPARE(o.clashes.size(), 1);
    // The clash points to its row by position in the list passed in, here the first.
    QCOMPARE(o.clashes.first().row, 0);
    QCOMPARE(o.clashes.first().now.levels, (std::array<bool, 4>{false, false, false, true}));
    QVERIFY(o.clashes.first().takeHere); // changed here too: the window's value is offered
    QCOMPARE(course302(), QStringList({"9001|0|0|0|1|", "9002|0|0|0|0|", "9003|0|0|0|0|"}));

    // Settled as "keep", but the row changes again before the write: asked again.
    QList<registration::Clash> settled = o.clashes;
    // False keeps the store's row, true would write the window's.
    settled[0].takeHere = false;
    // The decision was taken on level 4 and the store now holds level 3, so it no longer counts.
    // The new clash carries level 3.
    onFile(store::path(), {setLevel(9001, 3)});
    o = registration::write(rows, settled);
    QCOMPARE(o.written, 0);
    QCOMPARE(o.clashes.size(), 1);
    QCOMPARE(o.clashes.first().now.levels, (std::array<bool, 4>{false, false, true, false}));
    QCOMPARE(course302(), QStringList({"9001|0|0|1|0|", "9002|0|0|0|0|", "9003|0|0|0|0|"}));

    settled = o.clashes;
    settled[0].takeHere = false;
    o = registration::write(rows, settled);
    // Only 9002 is written and counted; 9001 was settled as kept and stays at level 3.
    QCOMPARE(o.written, 1);
    QVERIFY(o.clashes.isEmpty());
    QCOMPARE(course302(), QStringList({"9001|0|0|1|0|", "9002|0|1|0|0|", "9003|0|0|0|0|"}));

    // A score row gone from the store (extracted again meanwhile) stops the write.
    onFile(store::path(),
           {QStringLiteral("delete from TosifiScore where StudentCode = 9002 and CourseCode = 302")});
    // Pupil 9001 still differs from the store in this call, but the missing row of 9002 ends it
    // with an exception instead of a list of clashes.
    QString refused;
    try {
        registration::write({row302(9001, 1), row302(9002, 2)});
    } catch (const AppError& e) {
        refused = e.text();
    }
    QVERIFY2(refused.contains(u8("دیگر در فایل اطلاعات نیست")), qPrintable(refused));
    // Level 1 for 9001 was not written, although its own row is still there.
    QCOMPARE(course302(), QStringList({"9001|0|0|1|0|", "9003|0|0|0|0|"}));
}

void TestRegisterSafety::leavingWithWorkNotRegisteredAsks_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("answer"); // the button clicked; empty: no change, no question
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QString>("stored"); // pupil 9001 afterwards
    // Three ways out with four answers each, twelve rows. Only the answer that registers leaves
    // level 3 in the store, and only going back leaves the window open.
    for (const char* way : {"Escape", "cancel", "close box"}) {
        const QString w = QString::fromLatin1(way);
        QTest::addRow("%s, register", way) << w << u8("ثبت نمرات") << false << "9001|0|0|1|0|";
        QTest::addRow("%s, discard", way) << w << u8("بستن بدون ثبت") << false << "9001|0|0|0|0|";
        QTest::addRow("%s, go back", way) << w << u8("بازگشت") << true << "9001|0|0|0|0|";
        QTest::addRow("%s, nothing changed", way) << w << QString() << false << "9001|0|0|0|0|";
    }
}

void TestRegisterSafety::leavingWithWorkNotRegisteredAsks()
{
    QFETCH(QString, way);
    QFETCH(QString, answer);
    QFETCH(bool, stays);
    QFETCH(QString, stored);
    Windows w;
    QString asked;
    bool open = false;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        // The click is the work not registered. With an empty answer it is left out, and then no
        // question may come.
        if (!answer.isEmpty())
            clickCell(f->DBTable, 0, QStringLiteral("Val3"));
        // The recorder would answer by itself, so it is taken out while the question is asked and
        // put back before the closing click below, which relies on its answer.
        setUi(nullptr); // the real message box
        ModalDriver box(3000);
        box.when(QStringLiteral("QMessageBox"), clickBoxButton(answer, &asked));
        if (way == QLatin1String("Escape"))
            QTest::keyClick(f->DBTable, Qt::Key_Escape);
        else if (way == QLatin1String("cancel"))
            f->Cancelbtn->click();
        else
            f->close();
        setUi(&w.recorder);
        open = f->isVisible();
        if (open)
            f->Cancelbtn->click(); // the recorder answers: discard
    }));
    QCOMPARE(open, stays);
    // Holds both ways: a question without a change fails, and so does a change without a question.
    QCOMPARE(asked.isEmpty(), answer.isEmpty());
    if (!answer.isEmpty())
        QCOMPARE(asked, u8("نمره های این پنجره هنوز ثبت نشده اند. آیا پیش از بستن پنجره ثبت شوند؟"));
    QCOMPARE(course302().first(), stored);
}

void TestRegisterSafety::escapeOnAPopupKeepsTheWindow()
{
    Windows w;
    // The sentence goes into the catalogue before the window opens. The word typed later stands in
    // its middle, so the pop-up must find it by more than its beginning.
    const QString sentence = u8("کتاب را روان می‌خواند");
    addSentence(fixture::GradeA, 302, sentence);
    QStringList seen;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        QLineEdit* edit = f->t1->lineEdit();
        edit->setFocus();
        typeText(edit, u8("روان")); // a change, and the sentence pop-up
        QAbstractItemView* popup = f->t1->completer()->popup();
        seen << QString::number(popup->isVisible());
        // The key goes to the pop-up itself, as it would while that is open; this Escape may close
        // the list and nothing else.
        QTest::keyClick(popup, Qt::Key_Escape);
        seen << QString::number(popup->isVisible()) << QString::number(f->isVisible());
        f->t2->showPopup(); // the box's own list
        QAbstractItemView* list = f->t2->view();
        seen << QString::number(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        seen << QString::number(list->isVisible()) << QString::number(f->isVisible());
        // Still no question, though the typed word is a change not registered: neither Escape
        // reached the window.
        seen << QString::number(w.recorder.unsavedQuestions.size());
        QTest::keyClick(edit, Qt::Key_Escape); // now the window's own Escape: it asks
    }));
    // Two groups of three, for the completer's list and for the box's own: shown, then gone, with
    // the window still open. The last figure is the count of questions so far.
    QCOMPARE(seen, QStringList({"1", "0", "1", "1", "0", "1", "0"}));
    QCOMPARE(w.recorder.unsavedQuestions.size(), 1);
}

void TestRegisterSafety::writeFailuresOnALockedStoreExplainInPersian_data()
{
    QTest::addColumn<QString>("act");
    // Keys 1-4 tick the row in the window; Enter saves it.
    for (const char* act : {"level click", "key 1, Enter", "key 2, Enter", "key 3, Enter", "key 4, Enter",
                            "save and next", "register", "catalogue store", "merge"})
        QTest::newRow(act) << QString::fromLatin1(act);
}

void TestRegisterSafety::writeFailuresOnALockedStoreExplainInPersian()
{
    QFETCH(QString, act);
    Windows w;
    bool stays = false;
    if (act == QLatin1String("catalogue store")) {
        ModalDriver d;
        d.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* wdg) {
            auto* e = static_cast<TTOSIFIEDITfrm*>(wdg);
            e->gradeid->setCurrentIndex(2);
            e->coursecode->setText(QStringLiteral("302"));
            e->tosifimemo->setPlainText(u8("خوب می‌خواند"));
            {
                // The lock covers only the click that stores the sentence and is released before
                // the window is closed.
                Locker lock;
                QVERIFY(lock.locked());
                e->form1btn->click();
            }
            e->Cancelbtn->click();
        });
        mainfrm->tosifimbtn->click();
        QVERIFY(d.finished());
    } else if (act == QLatin1String("merge")) {
        const QString teacher = w.store.dir() + QStringLiteral("/teacher.abs");
        // Closed first, so that the file is copied with no connection of the program at work on
        // it.
        store::close();
        QVERIFY(QFile::copy(w.store.file(), teacher));
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("teacher"));
        d.setDatabaseName(teacher);
        QVERIFY(d.open());
        // The copy must differ from the store, or the merge would have no level to bring over and
        // would not meet the lock.
        QVERIFY(QSqlQuery(d).exec(setLevel(9001, 2)));
        d.close();
        // Drops the last handle on the connection before it is removed.
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("teacher"));
        w.recorder.fileNames << teacher;
        // Held to the end of this branch, so through the whole merge.
        Locker lock;
        QVERIFY(lock.locked());
        mainfrm->mergebtn->click();
    } else {
        QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
            // Here the click comes before the lock, so that the registration is what fails. For
            // "level click" the same click is made under the lock, because there it is the write
            // under test.
            if (act == QLatin1String("register"))
                clickCell(f->DBTable, 0, QStringLiteral("Val2"));
            if (act == QLatin1String("save and next"))
                f->t1->setEditText(QStringLiteral("not saved"));
            {
                Locker lock;
                QVERIFY(lock.locked());
                if (act == QLatin1String("level click"))
                    clickCell(f->DBTable, 0, QStringLiteral("Val2"));
                else if (act.startsWith(QLatin1String("key "))) {
                    // The digit is the fifth character of the name: "key 3, Enter" gives 3, and
                    // Key_0 + 3 is Key_3.
                    QTest::keyClick(f->DBTable, Qt::Key(Qt::Key_0 + act.at(4).digitValue()));
                    QTest::keyClick(f->DBTable, Qt::Key_Return);
                } else if (act == QLatin1String("save and next"))
                    f->RzBitBtn2->click();
                else
                    f->chapbtn->click();
            }
            // A failed write must not close the window, or the entries would go with it.
            stays = f->isVisible();
            if (stays)
                f->Cancelbtn->click();
        }));
        QVERIFY(stays);
    }
    QVERIFY2(!w.recorder.errors.isEmpty(), "no failure shown");
    // Every failure shown: the plain Persian line first, then the engine's own words.
    for (const QString& shown : std::as_const(w.recorder.errors)) {
        // If the engine's words are missing, their position is -1 and the comparison fails, so one
        // check covers both the presence of the two parts and their order.
        const qsizetype hint = shown.indexOf(LockedHint);
        QVERIFY2(hint >= 0 && shown.indexOf(QLatin1String("database is locked")) > hint, qPrintable(shown));
    }
    // Read once the lock is gone. Whatever the act, the score row is as the fixture made it, so no
    // failed write left a part behind.
    QCOMPARE(course302().first(), QStringLiteral("9001|0|0|0|0|"));
}

namespace {

// The fixture's store copied onto a small disk and used from there; off it again before the disk
// is unmounted, whatever happens in the test.
struct StoreOnSmallDisk {
    // The result of the copy is kept in copied for the test to check, since the test macros cannot
    // end a test from a constructor. The store is closed before the copy, and the path is moved
    // once the temporary store is gone.
    explicit StoreOnSmallDisk(const SmallDisk& disk)
    {
        {
            TempStore t;
            t.openWithFixture();
            store::close();
            copied = QFile::copy(t.file(), disk.filePath(QStringLiteral("Kestrova.abs")));
        }
        store::setPath(disk.filePath(QStringLiteral("Kestrova.abs")));
    }
    // The forms go before the path is cleared, as they work on the store. Declared after the disk,
    // this object is destroyed before it, also when a check ends the test early.
    ~StoreOnSmallDisk()
    {
        if (mainfrm)
            destroyForms();
        store::setPath(QString());
    }
    // A copy's destructor would destroy the forms and clear the path while the original is still
    // in use.
    StoreOnSmallDisk(const StoreOnSmallDisk&) = delete;
    StoreOnSmallDisk& operator=(const StoreOnSmallDisk&) = delete;
    bool copied = false;
};

} // namespace

void TestRegisterSafety::registeringOnAFullDiskKeepsTheWork()
{
    SmallDisk disk(1024);
    SMALLDISK_OR_SKIP(disk);
    const StoreOnSmallDisk onDisk(disk);
    QVERIFY(onDisk.copied);
    Recorder recorder;
    createForms();
    mainfrm->show();
    QStringList seen;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        // Ticked while there is still room, so that the registration is the first write to meet
        // the full disk.
        for (int r = 0; r < 3; ++r)
            clickCell(f->DBTable, r, QStringLiteral("Val4"));
        disk.fill();
        f->chapbtn->click();
        seen << QString::number(f->isVisible()) << course302().join(QLatin1Char(' '));
        // Removing the filler gives the space back for the second try.
        QFile::remove(disk.filePath(QStringLiteral("filler")));
        f->chapbtn->click(); // the edits are still there to be registered
        seen << QString::number(f->isVisible());
    }));
    // The windows go first, so that the rows checked below come from a store opened anew and not
    // from anything the windows hold.
    destroyForms();
    // One message for two registrations: the second, with room again, showed none.
    QCOMPARE(recorder.errors.size(), 1);
    QVERIFY2(recorder.errors.first().startsWith(u8("فضای دیسک پر است")), qPrintable(recorder.errors.first()));
    // After the failure the window is open and the three rows are untouched; after the second
    // click the window is closed.
    QCOMPARE(seen, QStringList({"1", "9001|0|0|0|0| 9002|0|0|0|0| 9003|0|0|0|0|", "0"}));
    // openOrCreate() returns the reason when it fails, so an empty result means the store opened
    // after the full disk.
    QVERIFY(!store::openOrCreate());
    QCOMPARE(course302(), QStringList({"9001|0|0|0|1|", "9002|0|0|0|1|", "9003|0|0|0|1|"}));
}

void TestRegisterSafety::rowSaveOnAFullDiskExplainsInPersian_data()
{
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("stored"); // pupil 9001 once registered with room again
    QTest::newRow("level click") << "level click"
                                 << "9001|0|1|0|0|";
    QTest::newRow("key 2, Enter") << "key 2, Enter"
                                  << "9001|0|1|0|0|";
    // This act ticks no level, so only the sentence reaches the row.
    QTest::newRow("save and next") << "save and next"
                                   << QStringLiteral("9001|0|0|0|0|") + u8("خوب می‌خواند");
}

// The row save writes the working table: on a full disk it says so in Persian before the engine's
// words, and the edit stays in the window for the registration once there is room again.
void TestRegisterSafety::rowSaveOnAFullDiskExplainsInPersian()
{
    QFETCH(QString, act);
    QFETCH(QString, stored);
    SmallDisk disk(1024);
    SMALLDISK_OR_SKIP(disk);
    const StoreOnSmallDisk onDisk(disk);
    QVERIFY(onDisk.copied);
    Recorder recorder;
    createForms();
    mainfrm->show();
    QStringList seen;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        if (act == QLatin1String("save and next"))
            f->t1->setEditText(u8("خوب می‌خواند"));
        // Filled before the act, unlike the registration test, because here the act's own row save
        // must fail.
        disk.fill();
        if (act == QLatin1String("level click")) {
            clickCell(f->DBTable, 0, QStringLiteral("Val2"));
        } else if (act == QLatin1String("key 2, Enter")) {
            QTest::keyClick(f->DBTable, Qt::Key_2);
            QTest::keyClick(f->DBTable, Qt::Key_Return);
        } else {
            f->RzBitBtn2->click();
        }
        // Counted before the registration below, so the one error belongs to the row save.
        seen << QString::number(recorder.errors.size());
        QFile::remove(disk.filePath(QStringLiteral("filler")));
        f->chapbtn->click();
        seen << QString::number(f->isVisible());
        // Only reached when the registration failed; closing the window lets the test go on to its
        // checks instead of waiting.
        if (f->isVisible())
            f->Cancelbtn->click(); // the recorder answers: discard
    }));
    destroyForms();
    // One error from the row save, then a window closed by the registration that followed.
    QCOMPARE(seen, QStringList({"1", "0"}));
    const QString& shown = recorder.errors.first();
    const qsizetype hint = shown.indexOf(u8("فضای دیسک پر است"));
    // The Persian line must open the message, at position 0, with the engine's words somewhere
    // after it.
    QVERIFY2(hint == 0 && shown.indexOf(QLatin1String("disk is full")) > hint, qPrintable(shown));
    QVERIFY(!store::openOrCreate());
    // The edit whose row save failed has reached the score table by way of the later registration.
    QCOMPARE(course302().first(), stored);
}

QTEST_MAIN(TestRegisterSafety)
#include "test_register_safety.moc"
