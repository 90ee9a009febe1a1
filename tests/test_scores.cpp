// Score entry: the real windows driven through the teacher's road, and what lands in TosifiScore.
#include "support/entry_helpers.h"

#include "data/common/persiantext.h"
#include "data/entry/scoretable.h"
#include "ui/common/textlimit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <functional>

namespace {

// Gives one string per pupil of course 302 in the chosen exam turn, cells joined by bars. Level
// Val3 with no sentence reads "9001|0|0|1|0||||", the last four cells being empty. Ordering by
// StudentCode keeps the expected lists independent of the order in which rows were stored.
QStringList course302(int exam = 1)
{
    return rows(
        QStringLiteral("select StudentCode, Val1, Val2, Val3, Val4, Tosifi1, Tosifi2, Tosifi3, Tosifi4 "
                       "from TosifiScore where CourseCode = 302 and exammodel = %1 order by StudentCode")
            .arg(exam));
}

// Counts over the whole of TosifiScore, with no filter on course, class or exam turn, so an edit
// that landed in the wrong place is counted too. A row with both a level and a sentence counts
// once.
int changedScoreRows()
{
    return store::scalar(
               QStringLiteral("select count(*) from TosifiScore where Val1 or Val2 or Val3 or Val4 or "
                              "Tosifi1 <> '' or Tosifi2 <> '' or Tosifi3 <> '' or Tosifi4 <> ''"))
        .toInt();
}

} // namespace

// Each slot begins with its own Windows object, and the expected rows assume that no edit of an
// earlier slot remains. Most checks copy values out of the open window and compare them after road
// returns, because a failing QCOMPARE or QVERIFY inside a lambda leaves only the lambda, not the
// test.
class TestScores : public QObject {
    Q_OBJECT
private slots:
    void groupEntryRegistersExactlyTheEditedRows();
    void cancelWritesNothingAndReopeningShowsTheStore();
    void individualEntryByKeyboard();
    void examTurnChoosesTheRows();
    void failedRegisteringWritesNoneAndKeepsTheEdits();
    void courseCodeOfTwoGradesDoesNotDoubleRows();
    void rowsWithoutPupilAreNeitherShownNorWritten();
    void levelClickSavesTheRowUnlessItWasBeingEdited();
    void selectionWithoutScoreRowsOffersNoSentence();
    void codeAndNameCellsAreReadOnly();
    void sentenceListsFollowTheRowsCourse();
    void editorFromScoreWindowPreselectsGradeAndOffersAtOnce();
    void sentenceBoxesStopAtTheColumnWidth();
    void sentenceBoxTellsTheRoomLeftAndRefusesALongerPaste();
    void gridMarksRowsWithSentencesAndFramesTheCurrentCell();
    void blankSelectionShowsAndWritesNothing();
    void namesStandUnderTheirTitles();
    void individualEntryTitleNamesThePupil();
    void refusedSaveShowsTheStoresExplanation();
    void roomLeftReadsOnOneLineBesideTheSaveButton();
    void codesShownInPersianDigits();
};

void TestScores::groupEntryRegistersExactlyTheEditedRows()
{
    Windows w;
    QStringList shown, titles, codes;
    QString title;
    // Both kinds of quote and Persian letters are in the text, so a value pasted unescaped into an
    // SQL statement would fail or arrive altered.
    const QString sentence = u8("it's \"good\" خوب");
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        title = f->toplabel->text();
        shown = shownFields(f->DBTable);
        titles = shownTitles(f->DBTable);
        codes = columnTexts(f->DBTable, QStringLiteral("StudentCode"));
        clickCell(f->DBTable, 0, QStringLiteral("Val3"));
        // Two levels are clicked in turn on this row and only the last may remain: Val2 and then
        // Val4 must be stored as 0|0|0|1.
        clickCell(f->DBTable, 1, QStringLiteral("Val2"));
        clickCell(f->DBTable, 1, QStringLiteral("Val4"));
        clickCell(f->DBTable, 1, QStringLiteral("Val4")); // the ticked level stays ticked
        f->t1->lineEdit()->setFocus();
        // The last clicks left row 1 current, so the sentence belongs to 9002. It is not saved
        // separately: registering straight afterwards must carry the pending text along.
        typeText(f->t1->lineEdit(), sentence);
        f->chapbtn->click();
    }));
    QCOMPARE(title, u8("سوم الف (۱۰۰۱) - ریاضی")); // two classes may share a name
    QCOMPARE(shown, QStringList({"StudentCode", "FirstName", "LastName", "Val1", "Val2", "Val3", "Val4"}));
    QCOMPARE(titles, QStringList({u8("کددانش_آموز"), u8("نام"), u8("نام_خانوادگی"), u8("نیاز_به_تلاش"),
                                  u8("قابل_فبول"), u8("خوب"), u8("خیلی_خوب")}));
    // The expected order comes from the fixture's pupil list, so the grid has to agree with the
    // fixture and not merely contain the same codes.
    QStringList persianOrder;
    for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA))
        persianOrder << QString::number(p.code);
    QCOMPARE(codes, persianOrder);
    // Row 0 is احمدی (9001), row 1 گودرزی (9002); لطفی (9003) is untouched.
    QCOMPARE(course302(), QStringList({"9001|0|0|1|0||||", u8("9002|0|0|0|1|") + sentence + u8("|||"),
                                       "9003|0|0|0|0||||"}));
    // The listing above covers one course and one exam turn; this count shows that no row outside
    // it was touched either.
    QCOMPARE(changedScoreRows(), 2);
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestScores::cancelWritesNothingAndReopeningShowsTheStore()
{
    Windows w;
    QVERIFY(road(true, 0, 1, [](Tinputscorefrm* f) {
        clickCell(f->DBTable, 0, QStringLiteral("Val1"));
        f->chapbtn->click();
    }));
    // The state after the first registering is the baseline. The cancelled visit that follows has
    // to leave exactly these rows.
    const QStringList stored = course302();
    QStringList seen;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        clickCell(f->DBTable, 0, QStringLiteral("Val4"));
        f->t2->setEditText(QStringLiteral("cancelled"));
        f->Cancelbtn->click();
    }));
    QCOMPARE(course302(), stored);
    // A third opening reads what the window itself shows, since edits that were cancelled could
    // still linger in the working rows or in the sentence box even when the store is right.
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        for (const char* v : {"Val1", "Val4"})
            seen << columnTexts(f->DBTable, QString::fromLatin1(v)).join(QLatin1Char(','));
        seen << f->t2->currentText();
        f->Cancelbtn->click();
    }));
    // The registered Val1 of row 0 is back as "1,0,0", while the cancelled Val4 tick and the text
    // "cancelled" have left no trace.
    QCOMPARE(seen, QStringList({"1,0,0", "0,0,0", ""}));
}

void TestScores::individualEntryByKeyboard()
{
    Windows w;
    QStringList shown, courses, ticked;
    int rowAfterEnter = -1;
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        shown = shownFields(f->DBTable);
        courses = columnTexts(f->DBTable, QStringLiteral("CourseCode"));
        DBGrid* g = f->DBTable;
        g->setFocus();
        // The cursor is placed once by code and from here the keys do the moving. Down keeps the
        // column, so it arrives at Val2 of course 302, and one step Right then reaches Val1.
        g->setCurrentIndex(g->model()->index(0, g->fieldIndex(QStringLiteral("Val2"))));
        QTest::keyClick(g, Qt::Key_Space);                 // course 301: acceptable
        QTest::keyClick(g, Qt::Key_Down);                  // course 302
        QTest::keyClick(g, Qt::Key_Right, Qt::NoModifier); // right to left: towards Val1
        QTest::keyClick(g, Qt::Key_Space);
        f->t4->lineEdit()->setFocus();
        QTest::keyClicks(f->t4->lineEdit(), QStringLiteral("fine"));
        QTest::keyClick(f->t4->lineEdit(), Qt::Key_Return); // saves and goes on to 303
        rowAfterEnter = g->currentRow();
        // Read while the window is still open: the edits are then in the working table
        // TosifiScore2, and the Escape below must keep them from reaching TosifiScore.
        ticked = rows(QStringLiteral("select CourseCode, Val1, Val2, Val3, Val4, Tosifi4 from TosifiScore2"));
        // The focus is still in a sentence box after Return, so it goes back to the grid for
        // Escape to be tried from there.
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Escape);
    }));
    QCOMPARE(shown, QStringList({"CourseCode", "CourseName", "Val1", "Val2", "Val3", "Val4"}));
    QCOMPARE(courses, QStringList({"301", "302", "303", "309"}));
    QCOMPARE(rowAfterEnter, 2);
    QCOMPARE(ticked, QStringList({"301|0|1|0|0|", "302|1|0|0|0|fine", "303|0|0|0|0|", "309|0|0|0|0|"}));
    // Escape cancels: nothing registered.
    QCOMPARE(changedScoreRows(), 0);

    // The second visit ends with the button instead of Escape. Course 302 gets a sentence but no
    // level this time, so its expected row is "302|0|0|0|0|fine": a sentence alone is enough to be
    // registered.
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        DBGrid* g = f->DBTable;
        g->setCurrentIndex(g->model()->index(0, g->fieldIndex(QStringLiteral("Val2"))));
        QTest::keyClick(g, Qt::Key_Space);
        QTest::keyClick(g, Qt::Key_Down);
        f->t4->setEditText(QStringLiteral("fine"));
        f->chapbtn->setFocus();
        // Space on the focused button presses it, which shows that registering works without the
        // mouse and also takes the text still unsaved in the box.
        QTest::keyClick(f->chapbtn, Qt::Key_Space);
    }));
    QCOMPARE(rows(QStringLiteral("select CourseCode, Val1, Val2, Val3, Val4, Tosifi4 from TosifiScore "
                                 "where StudentCode = 9001 and exammodel = 1 order by CourseCode")),
             QStringList({"301|0|1|0|0|", "302|0|0|0|0|fine", "303|0|0|0|0|", "309|0|0|0|0|"}));
}

void TestScores::examTurnChoosesTheRows()
{
    Windows w;
    // The exam turn is chosen in the main window before the score window opens. R3 leads to the
    // rows with exammodel 3.
    mainfrm->R3->setChecked(true);
    QVERIFY(road(true, 0, 1, [](Tinputscorefrm* f) {
        clickCell(f->DBTable, 2, QStringLiteral("Val1"));
        f->chapbtn->click();
    }));
    // A ticked level always stands between two bars, even Val4, because the sentence cells follow
    // it. Finding no "|1|" therefore means that no level of exam turn 1 was set.
    QCOMPARE(course302(1).filter(QStringLiteral("|1|")).size(), 0);
    QCOMPARE(course302(3), QStringList({"9001|0|0|0|0||||", "9002|0|0|0|0||||", "9003|1|0|0|0||||"}));
}

void TestScores::failedRegisteringWritesNoneAndKeepsTheEdits()
{
    Windows w;
    // Only pupil 9003 is refused, while the updates of the other two would be accepted. A
    // registering that wrote row by row without undoing the earlier rows would leave 9001 and 9002
    // changed and be caught by the comparison below.
    store::exec(
        QStringLiteral("create trigger refuse before update on TosifiScore when new.StudentCode = 9003 "
                       "begin select raise(abort, 'disk refused the row'); end"));
    bool stayedOpen = false;
    QStringList levelsAfterFailure, storedAfterFailure;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        // The loop ends with row 2 current, so the text set next belongs to 9003, the very row the
        // store will refuse.
        for (int r = 0; r < 3; ++r)
            clickCell(f->DBTable, r, QStringLiteral("Val4"));
        f->t1->setEditText(QStringLiteral("kept")); // row 2, not yet saved
        f->chapbtn->click();
        stayedOpen = f->isVisible();
        storedAfterFailure = course302();
        levelsAfterFailure = columnTexts(f->DBTable, QStringLiteral("Val4"));
        levelsAfterFailure << f->t1->currentText();
        // With the obstacle gone the same window is asked to register again and nothing is entered
        // anew, so the final rows can only come from the edits it kept.
        store::exec(QStringLiteral("drop trigger refuse"));
        f->chapbtn->click();
    }));
    QVERIFY(stayedOpen);
    QCOMPARE(storedAfterFailure, QStringList({"9001|0|0|0|0||||", "9002|0|0|0|0||||", "9003|0|0|0|0||||"}));
    // One error for two presses: the first reports the refusal and the second succeeds silently.
    QCOMPARE(w.recorder.errors.size(), 1);
    QVERIFY(w.recorder.errors.first().contains(QStringLiteral("disk refused the row")));
    QCOMPARE(levelsAfterFailure, QStringList({"1", "1", "1", "kept"}));
    QCOMPARE(course302(), QStringList({"9001|0|0|0|1||||", "9002|0|0|0|1||||", "9003|0|0|0|1|kept|||"}));
}

void TestScores::courseCodeOfTwoGradesDoesNotDoubleRows()
{
    Windows w;
    // Course code 302 now exists in two grades. A join on the code alone would list it twice and
    // give five rows instead of the four for 301, 302, 303 and 309.
    store::exec(QStringLiteral("insert into Courses values (8, 302, 'other grade')"));
    int rowCount = 0;
    QStringList names;
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        rowCount = f->DBTable->model()->rowCount();
        names = columnTexts(f->DBTable, QStringLiteral("CourseName"));
        f->Cancelbtn->click();
    }));
    QCOMPARE(rowCount, 4);
    QVERIFY(!names.contains(QStringLiteral("other grade")));
}

void TestScores::rowsWithoutPupilAreNeitherShownNorWritten()
{
    Windows w;
    // Only the pupil goes; the score rows of 9002 stay behind in TosifiScore. They must not appear
    // in the grid, and registering must leave them as they were.
    store::exec(QStringLiteral("delete from Students where StudentCode = 9002"));
    QStringList codes;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        codes = columnTexts(f->DBTable, QStringLiteral("StudentCode"));
        for (int r = 0; r < f->DBTable->model()->rowCount(); ++r)
            clickCell(f->DBTable, r, QStringLiteral("Val1"));
        f->chapbtn->click();
    }));
    QCOMPARE(codes, QStringList({"9001", "9003"}));
    QCOMPARE(course302(), QStringList({"9001|1|0|0|0||||", "9002|0|0|0|0||||", "9003|1|0|0|0||||"}));
}

void TestScores::levelClickSavesTheRowUnlessItWasBeingEdited()
{
    Windows w;
    // Reads the working table rather than the store, because the question is when a row is saved
    // there. Ordering by rowid gives the order of insertion.
    const QString working =
        QStringLiteral("select StudentCode, Val1, Val2, Tosifi1 from TosifiScore2 order by rowid");
    QStringList afterClick, afterEditAndClick, afterSave;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        clickCell(f->DBTable, 0, QStringLiteral("Val1"));
        afterClick = rows(working);
        f->DBTable->setCurrentRow(1);
        // Setting the text puts row 1 into editing. The level click that follows joins this
        // unsaved edit, so the working table still reads as it did after the first click, with
        // neither "typed" nor Val2 in it.
        f->t1->setEditText(QStringLiteral("typed"));
        clickCell(f->DBTable, 1, QStringLiteral("Val2")); // the row was being edited: it stays so
        afterEditAndClick = rows(working);
        // The save button ends the edit, and the text and the level reach the working table
        // together as "9002|0|1|typed".
        f->RzBitBtn2->click();
        afterSave = rows(working);
        f->Cancelbtn->click();
    }));
    QCOMPARE(afterClick, QStringList({"9001|1|0|", "9002|0|0|", "9003|0|0|"}));
    QCOMPARE(afterEditAndClick, afterClick);
    QCOMPARE(afterSave, QStringList({"9001|1|0|", "9002|0|1|typed", "9003|0|0|"}));
    // Saving a row goes no further than the working table. As the window was then cancelled,
    // TosifiScore has no change at all.
    QCOMPARE(changedScoreRows(), 0);
}

void TestScores::selectionWithoutScoreRowsOffersNoSentence()
{
    Windows w;
    // The course exists in grade 4 but no pupil has a score row for it, so the sentence added next
    // has no row it could be offered for.
    store::exec(QStringLiteral("insert into Courses values (4, 399, 'none')"));
    addSentence(4, 399, QStringLiteral("never offered"));
    // The selection is set directly instead of through road. The order matters: grade code, class
    // code, grade name and class name, then in the second list course code and course name.
    mainfrm->selectedstr = {QStringLiteral("4"), QStringLiteral("1001"), u8("سوم"), u8("سوم الف")};
    mainfrm->selectedstr2 = {QStringLiteral("399"), QStringLiteral("none")};
    QStringList offered;
    int shownRows = -1;
    ModalDriver d;
    d.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* wdg) {
        auto* f = static_cast<Tinputscorefrm*>(wdg);
        shownRows = f->DBTable->model()->rowCount();
        offered = items(f->t1);
        f->chapbtn->click();
    });
    // exec does not return until the window closes, so the driver has to be told what to do before
    // this call.
    inputscorefrm->exec();
    QVERIFY(d.finished());
    QCOMPARE(shownRows, 0);
    QVERIFY(offered.isEmpty());
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestScores::codeAndNameCellsAreReadOnly()
{
    Windows w;
    QStringList editable;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        // The model's own flags are asked, cell by cell in row 0, so fields that the grid does not
        // show are checked as well.
        auto* m = f->DBTable->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->flags(m->index(0, c)) & Qt::ItemIsEditable)
                editable << f->ABSTable->record().fieldName(c);
        // Typing on a code cell starts no editor.
        f->DBTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
        const QModelIndex code = m->index(0, f->DBTable->fieldIndex(QStringLiteral("StudentCode")));
        f->DBTable->setCurrentIndex(code);
        QTest::keyClicks(f->DBTable, QStringLiteral("77"));
        QTest::keyClick(f->DBTable, Qt::Key_Return);
        f->chapbtn->click();
    }));
    // Both content and order are compared: the four levels come first, then the four sentences. A
    // code or name field that became editable would lengthen the list.
    QCOMPARE(editable, ScoreTable::levelFields() + ScoreTable::sentenceFields());
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore where StudentCode = 77")).toInt(),
             0);
    // 3 * (12 + 6) makes 54 rows. The total must not move, since registering changes existing rows
    // and neither adds nor removes any.
    QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore")).toInt(), 3 * (3 * 4 + 2 * 3));
}

// Individual entry: each row is another course, and the lists follow the row's course as soon as
// the cursor comes to it (offering the sentences of the course last clicked was a wrong result);
// a sentence stored for another grade is never offered.
void TestScores::sentenceListsFollowTheRowsCourse()
{
    Windows w;
    addSentence(4, 301, QStringLiteral("reads well"));
    addSentence(4, 302, QStringLiteral("counts well"));
    // The same sentence is stored twice for the course on purpose; each box must still offer it
    // once.
    addSentence(4, 302, QStringLiteral("counts well"));
    addSentence(32, 302, QStringLiteral("another grade"));
    QStringList atOpening, afterMove, afterClick, shownAfterClick;
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        atOpening = items(f->t3);
        f->DBTable->setCurrentRow(1); // course 302
        // Two boxes are joined here, so one entry in each gives a list of two. A duplicate offered
        // in either box would make it longer.
        afterMove = items(f->t1) + items(f->t4);
        // The choice is made before the level click so that the click can be shown to keep it: all
        // four lists stay filled and the box still shows the chosen sentence.
        f->t2->setCurrentIndex(0); // picks "counts well" into the row of 302
        clickCell(f->DBTable, 1, QStringLiteral("Val3"));
        afterClick = items(f->t1) + items(f->t2) + items(f->t3) + items(f->t4);
        shownAfterClick << f->t2->currentText();
        f->chapbtn->click();
    }));
    QCOMPARE(atOpening, QStringList({"reads well"}));
    QCOMPARE(afterMove, QStringList({"counts well", "counts well"}));
    QCOMPARE(afterClick, QStringList(4, QStringLiteral("counts well")));
    QCOMPARE(shownAfterClick, QStringList({"counts well"}));
    QCOMPARE(rows(QStringLiteral(
                 "select Val3, Tosifi2 from TosifiScore where StudentCode = 9001 and CourseCode = 302 "
                 "and exammodel = 1")),
             QStringList({"1|counts well"}));
}

// Opened from the score window, the editor starts on the window's grade and course (whatever an
// earlier use left in it), says briefly that it stored, and the sentence is offered at once; one
// stored for another course is not offered.
void TestScores::editorFromScoreWindowPreselectsGradeAndOffersAtOnce()
{
    Windows w;
    // Left over from an earlier use: a course of another grade.
    TOSIFIEDITfrm->coursecode->setText(QStringLiteral("601"));
    TOSIFIEDITfrm->coursename->setText(u8("قرآن"));
    QString grade, course, name;
    QStringList before, after, afterOther;
    // The apostrophes and the line break must survive being stored, listed in the boxes and
    // registered with the pupil's row.
    const QString sentence = u8("می‌خواند 'روان'\nو درست");
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        before = items(f->t1);
        // The editor opens on top of the score window, whose own handler is still running, so it
        // needs a driver of its own. That driver is set before the click, because the click
        // returns only after the editor has closed.
        ModalDriver editor;
        editor.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* e) {
            auto* ed = static_cast<TTOSIFIEDITfrm*>(e);
            grade = ed->gradeid->currentText();
            course = ed->coursecode->text();
            name = ed->coursename->text();
            ed->tosifimemo->setPlainText(sentence);
            ed->form1btn->click();
        });
        f->RzBitBtn1->click();
        QVERIFY(editor.finished());
        after = items(f->t1) + items(f->t2) + items(f->t3) + items(f->t4);
        ModalDriver again;
        again.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* e) {
            auto* ed = static_cast<TTOSIFIEDITfrm*>(e);
            ed->selectCourse(QStringLiteral("601"), u8("قرآن"));
            ed->tosifimemo->setPlainText(QStringLiteral("for 601"));
            ed->form1btn->click(); // grade 4 has no course 601: refused, the editor stays
            ed->Cancelbtn->click();
        });
        f->RzBitBtn1->click();
        QVERIFY(again.finished());
        afterOther = items(f->t1);
        // The sentence just stored is picked like any other, which proves that it can be used in
        // the same visit without reopening the score window.
        f->t4->setCurrentIndex(0);
        f->chapbtn->click();
    }));
    QCOMPARE(grade, u8("سوم"));
    QCOMPARE(course, QStringLiteral("301"));
    QCOMPARE(name, u8("بخوانیم"));
    QVERIFY(before.isEmpty());
    QCOMPARE(after, QStringList(4, sentence));
    QCOMPARE(afterOther, QStringList({sentence}));
    // The successful store gives a brief notice and the refused one a message. The lists are
    // compared whole, so neither event may produce the other kind or a second text.
    QCOMPARE(w.recorder.notices, QStringList({TTOSIFIEDITfrm::storedText(u8("بخوانیم"))}));
    QCOMPARE(
        w.recorder.messages,
        QStringList({TTOSIFIEDITfrm::courseNotInGradeText(u8("قرآن"), QStringLiteral("601"), u8("سوم"))}));
    QCOMPARE(rows(QStringLiteral("select Gradeid, CourseCode, Tosifi from TosifiTbl order by CourseCode")),
             QStringList({u8("4|301|") + sentence}));
    QCOMPARE(rows(QStringLiteral(
                 "select Tosifi4 from TosifiScore where StudentCode = 9001 and CourseCode = 301 and "
                 "exammodel = 1")),
             QStringList({sentence}));
}

void TestScores::sentenceBoxesStopAtTheColumnWidth()
{
    Windows w;
    QVERIFY(road(true, 0, 0, [](Tinputscorefrm* f) {
        f->t1->lineEdit()->setFocus();
        // Thirty characters more than the column holds are typed one by one. The box has to stop
        // at 100, and the stored length shows that the first 100 went through.
        QTest::keyClicks(f->t1->lineEdit(), QString(130, QLatin1Char('x')));
        f->chapbtn->click();
    }));
    QCOMPARE(
        store::scalar(QStringLiteral("select length(Tosifi1) from TosifiScore where StudentCode = 9001 and "
                                     "CourseCode = 301 and exammodel = 1"))
            .toInt(),
        100);
}

// The room left shows for the box being typed in; a longer text pasted leaves the box as it was and
// says so, and typing past the end says the box is full.
void TestScores::sentenceBoxTellsTheRoomLeftAndRefusesALongerPaste()
{
    Windows w;
    QStringList seen;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        QLineEdit* line = f->t2->lineEdit();
        f->activateWindow();
        line->setFocus();
        QCoreApplication::processEvents();
        // Ten of the 100 characters are used, so the label must read 90. The letters take two
        // bytes each in UTF-8, which would expose a limit counted in bytes.
        typeText(line, QString(10, QChar(0x0628)));
        QCoreApplication::processEvents();
        seen << f->leftlabel->text();
        // 10 + 91 is 101, one too many, so the whole paste is refused. The next paste of 90 gives
        // exactly 100 and must be taken, which tests the limit from both sides.
        QApplication::clipboard()->setText(QString(91, QChar(0x067E)));
        line->paste();
        QTest::qWait(20);
        seen << line->text() << f->leftlabel->text();
        QApplication::clipboard()->setText(QString(90, QChar(0x067E)));
        line->paste();
        typeText(line, QStringLiteral("x"));
        seen << line->text();
        f->chapbtn->click();
    }));
    QCOMPARE(seen, QStringList({u8("۹۰ نویسه مانده"), QString(10, QChar(0x0628)), u8("۹۰ نویسه مانده"),
                                QString(10, QChar(0x0628)) + QString(90, QChar(0x067E))}));
    // Two notices in this order: the refused paste, then the "x" typed into the full box. The
    // paste that fits adds none.
    QCOMPARE(w.recorder.notices, QStringList({textlimit::refusedText(100), textlimit::fullText(100)}));
    QCOMPARE(
        rows(QStringLiteral("select Tosifi2 from TosifiScore where StudentCode = 9001 and CourseCode = 301 "
                            "and exammodel = 1")),
        QStringList({QString(10, QChar(0x0628)) + QString(90, QChar(0x067E))}));
}

void TestScores::gridMarksRowsWithSentencesAndFramesTheCurrentCell()
{
    Windows w;
    QList<bool> marked;
    bool marks = false, framed = false;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        marked << f->DBTable->rowMarked(0);
        // The text is only in the box when the mark is read again, so the mark has to follow the
        // edit and not wait for a save. Row 1 shows that it is set for that row alone.
        f->t3->setEditText(u8("خوب"));
        marked << f->DBTable->rowMarked(0) << f->DBTable->rowMarked(1);
        marks = f->DBTable->marksRows();
        framed = f->DBTable->framesCurrentCell();
        f->chapbtn->click();
    }));
    QCOMPARE(marked, QList<bool>({false, true, false}));
    QVERIFY(marks && framed);
}

void TestScores::blankSelectionShowsAndWritesNothing()
{
    Windows w;
    // A working table left from an earlier selection must not be registered again.
    store::exec(
        QStringLiteral("insert into TosifiScore2 select T.TimeYear, T.TimeDore, T.SchoolCode, T.GradeId, "
                       "T.ClassCode, T.CourseCode, 'x', T.StudentCode, 'a', 'b', T.exammodel, 1, 0, 0, 0, "
                       "'stale', '', '', '' from TosifiScore T where T.CourseCode = 301"));
    // The lists keep their usual lengths of four and two with empty entries, as when nothing has
    // been chosen.
    mainfrm->selectedstr = {QString(), QString(), QString(), QString()};
    mainfrm->selectedstr2 = {QString(), QString()};
    int shownRows = -1;
    ModalDriver d;
    d.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* wdg) {
        auto* f = static_cast<Tinputscorefrm*>(wdg);
        // With a blank selection the grid may have no model at all; that counts as no rows.
        shownRows = f->DBTable->model() ? f->DBTable->model()->rowCount() : 0;
        f->chapbtn->click();
    });
    inputscorefrm->exec();
    QVERIFY(d.finished());
    QCOMPARE(shownRows, 0);
    // The leftover row carries level 1 and "stale" for a real pupil and course. A count of 0 shows
    // that pressing the register button did not copy it into TosifiScore.
    QCOMPARE(changedScoreRows(), 0);
    QVERIFY(w.recorder.errors.isEmpty());
}

namespace {

// Each row's cells under the given titles, as "a|b|c", in grid order: what the teacher reads.
QStringList underTitles(DBGrid* grid, const QStringList& titles)
{
    QList<QStringList> columns;
    for (const QString& t : titles) {
        const QStringList shown = shownTitles(grid);
        const int at = shown.indexOf(t);
        // A title is turned into a field through its position among the shown columns, so the text
        // is read from the column the title really stands over. A title that is absent gives an
        // empty column.
        columns << (at < 0 ? QStringList() : columnTexts(grid, shownFields(grid).at(at)));
    }
    QStringList out;
    // The first column sets the number of rows, so titles must not be empty, and a missing first
    // title yields no rows. A missing later title leaves an empty cell between the bars, because
    // value(r) returns an empty string past the end.
    for (int r = 0; r < columns.first().size(); ++r) {
        QStringList cells;
        for (const QStringList& c : columns)
            cells << c.value(r);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Pupils' first and last names, and course names, each in the column whose title names it.
void TestScores::namesStandUnderTheirTitles()
{
    Windows w;
    QStringList pupils, courses;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        pupils = underTitles(f->DBTable, {u8("کددانش_آموز"), u8("نام"), u8("نام_خانوادگی")});
        f->Cancelbtn->click();
    }));
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        courses = underTitles(f->DBTable, {u8("کددرس"), u8("نام_درس")});
        f->Cancelbtn->click();
    }));
    // The expected rows put the first name before the last name. Swapped titles or swapped fields
    // would change every line whose two names differ.
    QStringList expectedPupils, expectedCourses;
    for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA))
        expectedPupils << QString::number(p.code) + QLatin1Char('|') + u8(p.firstName) + QLatin1Char('|') +
                              u8(p.lastName);
    for (const fixture::Course& c : fixture::coursesOf(fixture::GradeA))
        expectedCourses << QString::number(c.code) + QLatin1Char('|') + u8(c.name);
    QCOMPARE(pupils, expectedPupils);
    QCOMPARE(courses, expectedCourses);
}

void TestScores::individualEntryTitleNamesThePupil()
{
    Windows w;
    QString title;
    QVERIFY(road(false, 0, 1, [&](Tinputscorefrm* f) {
        title = f->toplabel->text();
        f->Cancelbtn->click();
    }));
    // Row 1 of the pupil list in Persian last-name order; the exam turn is not part of the title.
    const fixture::Pupil p = fixture::pupilsOf(fixture::ClassA).at(1);
    // The title consists of the class name with its code, then the pupil's code in Persian digits
    // and the full name.
    QCOMPARE(title, u8("سوم الف (۱۰۰۱) - ") + persian::number(p.code) + QLatin1Char(' ') + u8(p.firstName) +
                        QLatin1Char(' ') + u8(p.lastName));
}

// A save the store refuses, from a level click (the grid saves it) and from leaving a row the boxes
// changed, reaches the error display with the store's Persian explanation before the engine's text.
void TestScores::refusedSaveShowsTheStoresExplanation()
{
    Windows w;
    store::exec(QStringLiteral("create trigger refuse before update on TosifiScore2 "
                               "begin select raise(abort, 'database is locked'); end"));
    const QString explanation = store::errorText(QSqlError(QString(), QStringLiteral("database is locked")));
    QStringList afterClick, afterLeaving;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        clickCell(f->DBTable, 0, QStringLiteral("Val1"));
        // The errors are copied and then cleared, so that the refusal from leaving the row is
        // counted separately from the one caused by the click.
        afterClick = w.recorder.errors;
        w.recorder.errors.clear();
        f->t1->setEditText(QStringLiteral("typed"));
        f->DBTable->setCurrentRow(1);
        afterLeaving = w.recorder.errors;
        w.recorder.errors.clear();
        f->Cancelbtn->click();
    }));
    // The expected text comes from store::errorText itself, so this line makes sure it really
    // opens with the explanation and not just with the engine's words.
    QVERIFY(explanation.startsWith(u8("فایل اطلاعات در دست برنامه دیگری است")));
    for (const QStringList& shown : {afterClick, afterLeaving}) {
        QCOMPARE(shown.size(), 1);
        // Only the first line of the explanation has to lead the message; the engine's own text
        // may stand anywhere in it.
        QVERIFY2(shown.first().startsWith(explanation.section(QLatin1Char('\n'), 0, 0)),
                 qPrintable(shown.first()));
        QVERIFY(shown.first().contains(QStringLiteral("database is locked")));
    }
    QCOMPARE(changedScoreRows(), 0);
}

// The count beside the save button stays on one line for any room left; the button keeps room for
// its caption whenever the face leaves room for both on the row.
void TestScores::roomLeftReadsOnOneLineBesideTheSaveButton()
{
    Windows w;
    QStringList amiss;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        QLabel* left = f->leftlabel;
        int widest = 0;
        // The sample covers one, two and three digits, so the widest text the label must hold is
        // among them.
        for (int room : {0, 9, 87, 100}) {
            const QString text = textlimit::leftText(room);
            widest = qMax(widest, left->fontMetrics().horizontalAdvance(text));
            // The text needs four pixels to spare inside the label after its margin is taken off
            // on both sides.
            if (left->fontMetrics().horizontalAdvance(text) + 4 >
                left->contentsRect().width() - 2 * left->margin())
                amiss << QStringLiteral("cut or wrapped: ") + text;
        }
        if (left->wordWrap())
            amiss << QStringLiteral("wraps");
        QPushButton* save = f->RzBitBtn2;
        if (left->geometry().left() <= save->geometry().right())
            amiss << QStringLiteral("over the button");
        if (!f->gb3->contentsRect().contains(left->geometry()))
            amiss << QStringLiteral("outside its box");
        const int caption =
            save->fontMetrics().horizontalAdvance(save->text()) + save->iconSize().width() + 4;
        const int row = left->geometry().right() - save->geometry().left();
        // The button is faulted only when both texts could have fitted. With a row of 300, a
        // caption of 100 and a count of 120, 100 + 8 + 120 + 8 is 236, so there is room and the
        // button must be at least 108 wide. On a narrower row a tight caption is accepted.
        if (caption + 8 + widest + 8 <= row && caption > save->width() - 8)
            amiss << QStringLiteral("caption too wide for the button: %1 in %2")
                         .arg(caption)
                         .arg(save->width());
        f->Cancelbtn->click();
    }));
    // The problems are gathered and reported together, so one run names every measure that is off.
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss.join(QLatin1Char('\n'))));
}

// The score grid paints pupil and course codes in Persian digits; the rows keep the stored codes,
// which the write-back addresses.
void TestScores::codesShownInPersianDigits()
{
    Windows w;
    QStringList pupils, courses, stored;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        pupils = paintedTexts(f->DBTable, QStringLiteral("StudentCode"));
        stored = columnTexts(f->DBTable, QStringLiteral("StudentCode"));
        f->Cancelbtn->click();
    }));
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        courses = paintedTexts(f->DBTable, QStringLiteral("CourseCode"));
        f->Cancelbtn->click();
    }));
    // The sizes are compared first because the loop reads both lists at the same index.
    QCOMPARE(stored.size(), pupils.size());
    for (int i = 0; i < stored.size(); ++i)
        QCOMPARE(pupils.at(i), persian::digits(stored.at(i)));
    // isDigit also accepts Persian digits, so the test for a value below 128 is what proves that
    // the rows hold plain ASCII codes. It also keeps the loop above from passing on an empty list.
    QVERIFY(!stored.isEmpty() && stored.first().at(0).isDigit() && stored.first().at(0).unicode() < 128);
    QCOMPARE(courses, QStringList({u8("۳۰۱"), u8("۳۰۲"), u8("۳۰۳"), u8("۳۰۹")}));
}

// Supplies main with the application object that the windows need, and runs the private slots in
// the order of their declaration.
QTEST_MAIN(TestScores)
#include "test_scores.moc"
