// Around the entry road: completion counts, levels by keys 1 to 4, sentence boxes that offer the
// matching catalogue sentences, and correcting the catalogue in its editor.
#include "support/entry_helpers.h"

#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/entry/completion.h"
#include "data/entry/statements.h"
#include "data/store/sqltext.h"
#include "ui/scores/miniselectformunit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The completion (or missing) column of a list dialog, over its rows.
QStringList counts(DBGrid* grid, CountedList* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        if (!grid->isRowHidden(r))
            out << list->index(r, list->countColumn()).data().toString();
    return out;
}

QString levels(int exam = 1)
{
    return rows(QStringLiteral(
                    "select StudentCode, Val1, Val2, Val3, Val4 from TosifiScore where CourseCode = 302 "
                    "and exammodel = %1 order by StudentCode")
                    .arg(exam))
        .join(QLatin1Char(','));
}

QString working()
{
    return rows(QStringLiteral("select Val1, Val2, Val3, Val4 from TosifiScore2 order by rowid"))
        .join(QLatin1Char(','));
}

void press(QWidget* w, const QString& text)
{
    QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
}

QStringList catalogue()
{
    return rows(QStringLiteral("select rowid, Gradeid, CourseCode, Tosifi from TosifiTbl order by rowid"));
}

// The counts as the lists show them, in Persian digits.
QStringList inPersian(QStringList texts)
{
    for (QString& t : texts)
        t = persian::digits(t);
    return texts;
}

// Levels in class 1001 (course 301, first turn) and class 1002 (pupil 9004, second turn), a
// sentence without a level, and a pupil the score window cannot show.
void enterSomeLevels()
{
    store::exec(
        QStringLiteral("update TosifiScore set Val2 = 1 where ClassCode = 1001 and CourseCode = 301 and "
                       "exammodel = 1"));
    store::exec(
        QStringLiteral("update TosifiScore set Tosifi1 = 'a sentence is no level' where ClassCode = 1001 and "
                       "CourseCode = 302 and exammodel = 1"));
    store::exec(QStringLiteral("update TosifiScore set Val4 = 1 where StudentCode = 9004 and exammodel = 2"));
    // A pupil the entry window cannot show is not counted: 9005 leaves class 1002 with 3 rows a turn.
    store::exec(QStringLiteral("delete from Students where StudentCode = 9005"));
}

} // namespace

class TestEntryExtras : public QObject {
    Q_OBJECT
private slots:
    void countStatementsTakeOnlyCodes();
    void listsCountByTurn();
    void listsFollowRegistering();
    void scoreWindowCountsItsRowsLive();
    void levelKeysTickAndEnterGoesOn();
    void sentenceListsFollowTheRowsCourse();
    void sentenceBoxOffersMatchingSentences();
    void typingPopUpFollowsTheRowsCourse();
    void editorListsTheChosenGradeAndCourse();
    void correctionChangesThatCatalogueRowAlone();
    void deletionAsksFirst();
    void correctionStopsAtTheColumnWidth();
    void scoreWindowListsFollowACorrection();
};

void TestEntryExtras::countStatementsTakeOnlyCodes()
{
    QVERIFY_THROWS_EXCEPTION(
        AppError, completion::courseStatement(QStringLiteral("4 or 1=1"), QStringLiteral("1001"), 1));
    QVERIFY_THROWS_EXCEPTION(AppError,
                             completion::pupilStatement(QStringLiteral("4"), QStringLiteral("1001)"), 1));
    QVERIFY_THROWS_EXCEPTION(
        AppError, entry::catalogueUpdateStatement(QStringLiteral("1 or 1=1"), QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(AppError, entry::catalogueDeleteStatement(QString()));
    QCOMPARE(entry::catalogueUpdateStatement(QStringLiteral("7"), u8("it's خوب")),
             u8(" update TosifiTbl set Tosifi= 'it''s خوب' where rowid= 7"));
    QCOMPARE(completion::persianDigits(QStringLiteral("28 از 30")), u8("۲۸ از ۳۰"));
}

// The class list counts rows with a level per class and turn; the pupil/course list counts what is
// missing; both follow what was just registered without losing their cursor.
void TestEntryExtras::listsCountByTurn()
{
    Windows w;
    enterSomeLevels();
    QStringList turn1, turn2;
    const auto classList = [](QWidget* wdg) {
        auto* k = static_cast<Tkelasfrm*>(wdg);
        return counts(k->DBTable, k->Query);
    };
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"), [&](QWidget* wdg) {
        turn1 = classList(wdg);
        static_cast<Tkelasfrm*>(wdg)->RzBitBtn1->click();
    });
    mainfrm->inputscorebtn->click();
    QVERIFY(d.finished());
    mainfrm->R2->setChecked(true);
    ModalDriver print;
    print.when(QStringLiteral("Tkelasfrm"), [&](QWidget* wdg) {
        turn2 = classList(wdg); // print mode too
        static_cast<Tkelasfrm*>(wdg)->RzBitBtn1->click();
    });
    mainfrm->exportbtn->click();
    QVERIFY(print.finished());
    QCOMPARE(turn1, inPersian({u8("3 از 12"), u8("0 از 3")}));
    QCOMPARE(turn2, inPersian({u8("0 از 12"), u8("3 از 3")}));
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestEntryExtras::listsFollowRegistering()
{
    Windows w;
    enterSomeLevels();
    QStringList courses, pupils, coursesAfter, classesAfter;
    int classRowAfter = -1, courseRowAfter = -1;
    mainfrm->R1->setChecked(true);
    ModalDriver road;
    road.when(QStringLiteral("Tkelasfrm"), chooseClass(false, 0))
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  auto* s = static_cast<Tstudentfrm*>(wdg);
                  pupils = counts(s->DBTable, s->Query);
                  s->RzBitBtn1->click();
              })
        .when(QStringLiteral("Tkelasfrm"), chooseClass(true, 0))
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  auto* s = static_cast<Tstudentfrm*>(wdg);
                  courses = counts(s->DBTable, s->Query);
                  s->DBTable->setCurrentRow(1); // course 302
                  s->Addbtn->click();
              })
        .when(QStringLiteral("Tinputscorefrm"),
              [](QWidget* wdg) {
                  auto* f = static_cast<Tinputscorefrm*>(wdg);
                  clickCell(f->DBTable, 0, QStringLiteral("Val1"));
                  clickCell(f->DBTable, 2, QStringLiteral("Val3"));
                  f->chapbtn->click();
              })
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  auto* s = static_cast<Tstudentfrm*>(wdg);
                  coursesAfter = counts(s->DBTable, s->Query);
                  courseRowAfter = s->DBTable->currentRow();
                  s->RzBitBtn1->click();
              })
        .when(QStringLiteral("Tkelasfrm"), [&](QWidget* wdg) {
            auto* k = static_cast<Tkelasfrm*>(wdg);
            classesAfter = counts(k->DBTable, k->Query);
            classRowAfter = k->DBTable->currentRow();
            k->RzBitBtn1->click();
        });
    mainfrm->inputscorebtn->click();
    QVERIFY2(road.finished(), qPrintable(road.pending().join(QLatin1Char(','))));
    // Pupils in Persian last-name order, each missing courses 302, 303, 309.
    QCOMPARE(pupils, inPersian({"3", "3", "3"}));
    QCOMPARE(courses, inPersian({"0", "3", "3", "3"}));
    QCOMPARE(coursesAfter, inPersian({"0", "1", "3", "3"}));
    QCOMPARE(courseRowAfter, 1);
    QCOMPARE(classesAfter, inPersian({u8("5 از 12"), u8("0 از 3")}));
    QCOMPARE(classRowAfter, 0);
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestEntryExtras::scoreWindowCountsItsRowsLive()
{
    Windows w;
    store::exec(
        QStringLiteral("update TosifiScore set Val2 = 1 where StudentCode = 9001 and CourseCode = 301"));
    QStringList seen;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        seen << f->countlabel->text();
        clickCell(f->DBTable, 1, QStringLiteral("Val1"));
        seen << f->countlabel->text();
        clickCell(f->DBTable, 0, QStringLiteral("Val4")); // a row that had a level already
        seen << f->countlabel->text();
        f->DBTable->setFocus();
        f->DBTable->setCurrentRow(2);
        QTest::keyClick(f->DBTable, Qt::Key_3);
        seen << f->countlabel->text();
        f->Cancelbtn->click();
    }));
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        seen << f->countlabel->text(); // the cancelled ticks are gone
        f->Cancelbtn->click();
    }));
    QCOMPARE(seen,
             QStringList({u8("۱ از ۳ ردیف سطح دارد"), u8("۲ از ۳ ردیف سطح دارد"), u8("۲ از ۳ ردیف سطح دارد"),
                          u8("۳ از ۳ ردیف سطح دارد"), u8("۱ از ۳ ردیف سطح دارد")}));
}

// 1 to 4 (either keyboard's digits) tick that level alone and leave the cursor on the row, so that
// its sentences can follow; Enter saves the row and goes to the next (on the last row it stays).
// The level handler runs as for a click, lists refilled included.
void TestEntryExtras::levelKeysTickAndEnterGoesOn()
{
    Windows w;
    store::exec(
        QStringLiteral("update TosifiScore set Val4 = 1 where StudentCode = 9002 and CourseCode = 302"));
    QStringList afterFirst, at, untouched;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        DBGrid* g = f->DBTable;
        g->setFocus();
        QTest::keyClick(g, Qt::Key_3);
        afterFirst << QString::number(g->currentRow());
        QTest::keyClick(g, Qt::Key_Return);
        afterFirst << working() << QString::number(g->currentRow());
        press(g, u8("۱")); // Persian keyboard: 9002's "very good" becomes "needs effort"
        at << QString::number(g->currentRow());
        QTest::keyClick(g, Qt::Key_Enter);
        at << QString::number(g->currentRow());
        QTest::keyClick(g, Qt::Key_4);
        press(g, u8("٢")); // Arabic-Indic two: the row's level changes again
        at << QString::number(g->currentRow());
        QTest::keyClick(g, Qt::Key_Return); // the last row: saved, the cursor stays
        at << QString::number(g->currentRow());
        QTest::keyClick(g, Qt::Key_5);
        QTest::keyClick(g, Qt::Key_1, Qt::ControlModifier);
        untouched << working();
        // In a sentence box a digit is text; Enter there saves the row and goes back to the grid.
        // The keys go where a keyboard sends them: to the box, which holds the focus.
        f->t1->setFocus();
        for (const char c : {'1', '2'})
            QTest::keyClick(f->t1, c);
        untouched << f->t1->currentText();
        QTest::keyClick(f->t1, Qt::Key_Return);
        untouched << working() << QString::number(g->hasFocus());
        f->chapbtn->click();
    }));
    QCOMPARE(afterFirst, QStringList({"0", "0|0|1|0,0|0|0|1,0|0|0|0", "1"}));
    QCOMPARE(at, QStringList({"1", "2", "2", "2"}));
    QCOMPARE(untouched, QStringList({"0|0|1|0,1|0|0|0,0|1|0|0", "12", "0|0|1|0,1|0|0|0,0|1|0|0", "1"}));
    QCOMPARE(levels(), QStringLiteral("9001|0|0|1|0,9002|1|0|0|0,9003|0|1|0|0"));
    QCOMPARE(rows(QStringLiteral(
                 "select Tosifi1 from TosifiScore where StudentCode = 9003 and CourseCode = 302 and "
                 "exammodel = 1")),
             QStringList({"12"}));

    QVERIFY(w.recorder.errors.isEmpty());
}

void TestEntryExtras::sentenceListsFollowTheRowsCourse()
{
    Windows w;
    // Individual entry: each row is another course, and the lists follow the row's course as soon
    // as the cursor comes to it, whether by a key, a click or a move.
    addSentence(4, 301, QStringLiteral("for 301"));
    addSentence(4, 302, QStringLiteral("for 302"));
    QStringList lists;
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        lists << items(f->t1).join(QLatin1Char('/'));
        f->DBTable->setCurrentRow(1);
        lists << items(f->t1).join(QLatin1Char('/')) << items(f->t3).join(QLatin1Char('/'));
        f->DBTable->setFocus();
        QTest::keyClick(f->DBTable, Qt::Key_2);
        lists << items(f->t4).join(QLatin1Char('/')) << QString::number(f->DBTable->currentRow());
        QTest::keyClick(f->DBTable, Qt::Key_Up);
        lists << items(f->t2).join(QLatin1Char('/'));
        f->DBTable->setCurrentRow(2);
        lists << items(f->t1).join(QLatin1Char('/'));
        f->Cancelbtn->click();
    }));
    QCOMPARE(lists, QStringList({"for 301", "for 302", "for 302", "for 302", "1", "for 301", ""}));
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestEntryExtras::sentenceBoxOffersMatchingSentences()
{
    Windows w;
    const QString reads = u8("کتاب را روان می‌خواند");
    const QString writes = u8("یک داستان کوتاه می‌نویسد");
    const QString practice = u8("به تمرین بیشتر نیاز دارد");
    for (const QString& s : {reads, writes, practice})
        addSentence(4, 301, s);
    QStringList byArabicKaf, byArabicYehKaf, byTwoWords, none, list, kept, chosen;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        QLineEdit* edit = f->t2->lineEdit();
        edit->setFocus();
        typeText(edit, u8("كتاب")); // Arabic kaf
        byArabicKaf = offered(f->t2);
        edit->clear();
        typeText(edit, u8("يك")); // Arabic yeh and kaf
        byArabicYehKaf = offered(f->t2);
        edit->clear();
        typeText(edit, u8("روان كتاب"));
        byTwoWords = offered(f->t2);
        list = items(f->t2);
        QAbstractItemView* popup = f->t2->completer()->popup();
        // No sentence holds the whole text: none is marked, and Enter keeps what was typed.
        kept << QString::number(popup->isVisible()) << QString::number(popup->currentIndex().isValid());
        QTest::keyClick(popup, Qt::Key_Return);
        kept << f->t2->currentText();
        edit->clear();
        typeText(edit, u8("ريا"));
        none = offered(f->t2);
        edit->clear();
        typeText(edit, u8("تمرين")); // Arabic yeh: the sentence that holds it is marked, Enter takes it
        chosen << QString::number(popup->isVisible()) << QString::number(popup->currentIndex().isValid());
        QTest::keyClick(popup, Qt::Key_Return);
        chosen << f->t2->currentText();
        f->chapbtn->click();
    }));
    QCOMPARE(byArabicKaf, QStringList({reads}));
    QCOMPARE(byArabicYehKaf, QStringList({writes}));
    QCOMPARE(byTwoWords, QStringList({reads}));
    QVERIFY(none.isEmpty());
    QCOMPARE(list, QStringList({reads, writes, practice})); // the list itself stays whole
    QCOMPARE(kept, QStringList({"1", "0", u8("روان كتاب")}));
    QCOMPARE(chosen, QStringList({"1", "1", practice}));
    QCOMPARE(rows(QStringLiteral(
                 "select Tosifi2 from TosifiScore where StudentCode = 9001 and CourseCode = 301 and "
                 "exammodel = 1")),
             QStringList({practice}));
}

// Individual entry: the pop-up under a box offers the current row's course's sentences, also
// after the cursor has gone to a row of another course (offering the last course's was wrong).
void TestEntryExtras::typingPopUpFollowsTheRowsCourse()
{
    Windows w;
    addSentence(4, 301, QStringLiteral("reads aloud"));
    addSentence(4, 302, QStringLiteral("counts aloud"));
    QStringList seen;
    QVERIFY(road(false, 0, 0, [&](Tinputscorefrm* f) {
        const auto typeIn = [&](QComboBox* box) {
            QLineEdit* edit = box->lineEdit();
            edit->setFocus();
            edit->clear();
            typeText(edit, QStringLiteral("aloud"));
            seen << offered(box).join(QLatin1Char('/'));
            edit->clear();
        };
        typeIn(f->t1); // course 301
        f->DBTable->setFocus();
        f->DBTable->setCurrentRow(1); // course 302
        typeIn(f->t1);
        typeIn(f->t3);
        clickCell(f->DBTable, 0, QStringLiteral("Val2")); // a click on a row of 301
        typeIn(f->t2);
        f->DBTable->setCurrentRow(2); // 303 has no sentence
        typeIn(f->t4);
        f->Cancelbtn->click();
    }));
    QCOMPARE(seen, QStringList({"reads aloud", "counts aloud", "counts aloud", "reads aloud", ""}));
}

namespace {

// The catalogue the editor tests start from: grade سوم's course 302 has two sentences (rowids 1 and
// 3), beside one of another course and one of another grade; two score rows hold the two texts.
class Catalogue {
public:
    Catalogue()
    {
        addSentence(4, 302, messy);                          // rowid 1
        addSentence(4, 301, QStringLiteral("other course")); // 2
        addSentence(4, 302, good);                           // 3
        addSentence(32, 302, QStringLiteral("other grade")); // 4
        store::exec(QStringLiteral(
                        "update TosifiScore set Tosifi1 = %1 where StudentCode = 9001 and CourseCode = 302")
                        .arg(sql::quote(messy)));
        store::exec(QStringLiteral(
                        "update TosifiScore set Tosifi3 = %1 where StudentCode = 9002 and CourseCode = 302")
                        .arg(sql::quote(good)));
        scoresBefore = scoreTexts();
    }
    static QStringList scoreTexts()
    {
        return rows(
            QStringLiteral("select StudentCode, Tosifi1, Tosifi3 from TosifiScore where CourseCode "
                           "= 302 and (Tosifi1 <> '' or Tosifi3 <> '') order by StudentCode, exammodel"));
    }
    Windows w;
    const QString messy = u8("بد خط می‌نویسد");
    const QString good = u8("خوب");
    QStringList scoresBefore;
};

QString listed(TTOSIFIEDITfrm* e)
{
    return columnTexts(e->tosifilist, QStringLiteral("Tosifi")).join(QLatin1Char('/'));
}

// Course 302 through the course picker, as the user picks it.
void pickCourse302(TTOSIFIEDITfrm* e)
{
    ModalDriver p;
    p.when(QStringLiteral("Tminiselectformfrm"), [](QWidget* pw) {
        auto* picker = static_cast<Tminiselectformfrm*>(pw);
        picker->DBTable->setCurrentRow(1); // 302
        picker->Addbtn->click();
    });
    e->coursebtn->click();
    QVERIFY(p.finished());
}

// The editor opened from the main window, on grade سوم and course 302 unless asked otherwise; it is
// cancelled after act unless act closed it.
bool inEditor(const std::function<void(TTOSIFIEDITfrm*)>& act, bool choose = true)
{
    ModalDriver d;
    d.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* wdg) {
        auto* e = static_cast<TTOSIFIEDITfrm*>(wdg);
        if (choose) {
            e->gradeid->setCurrentIndex(2); // سوم
            pickCourse302(e);
        }
        act(e);
        if (e->isVisible())
            e->Cancelbtn->click();
    });
    mainfrm->tosifimbtn->click();
    return d.finished();
}

} // namespace

// The list shows the chosen grade and course's sentences only, and the first in the correction box;
// another grade keeps the course.
void TestEntryExtras::editorListsTheChosenGradeAndCourse()
{
    Catalogue c;
    QStringList seen;
    QVERIFY(inEditor(
        [&](TTOSIFIEDITfrm* e) {
            seen << listed(e);
            e->gradeid->setCurrentIndex(2); // سوم, still no course
            seen << listed(e);
            pickCourse302(e);
            seen << listed(e) << e->editmemo->toPlainText();
            e->gradeid->setCurrentIndex(5); // ششم
            seen << listed(e);
        },
        false));
    QCOMPARE(seen, QStringList(
                       {QString(), QString(), c.messy + u8("/خوب"), c.messy, QStringLiteral("other grade")}));
    QVERIFY(c.w.recorder.errors.isEmpty());
}

// Correcting changes that catalogue row alone; score rows keep the text they were given.
void TestEntryExtras::correctionChangesThatCatalogueRowAlone()
{
    Catalogue c;
    const QString fixed = u8("it's خوش خط می‌نویسد");
    QString after;
    int current = -1;
    QVERIFY(inEditor([&](TTOSIFIEDITfrm* e) {
        e->editmemo->setPlainText(fixed);
        e->editbtn->click();
        after = listed(e);
        current = e->tosifilist->currentRow();
    }));
    QCOMPARE(after, fixed + u8("/خوب"));
    QCOMPARE(current, 0);
    QCOMPARE(catalogue(), QStringList({u8("1|4|302|") + fixed, QStringLiteral("2|4|301|other course"),
                                       u8("3|4|302|خوب"), QStringLiteral("4|32|302|other grade")}));
    QCOMPARE(Catalogue::scoreTexts(), c.scoresBefore);
    QVERIFY(c.w.recorder.errors.isEmpty());
    // Saving the correction says so briefly, without a box to close.
    QCOMPARE(c.w.recorder.notices, QStringList({u8("اصلاح مورد توصیفی ذخیره شد.")}));
    QVERIFY(c.w.recorder.messages.isEmpty());
}

// Deleting asks first: no keeps the sentence, yes removes that row alone.
void TestEntryExtras::deletionAsksFirst()
{
    Catalogue c;
    c.w.recorder.answers = {false, true};
    QStringList seen;
    QVERIFY(inEditor([&](TTOSIFIEDITfrm* e) {
        e->tosifilist->setCurrentRow(1);
        seen << e->editmemo->toPlainText();
        e->deletebtn->click(); // no
        seen << listed(e);
        e->deletebtn->click(); // yes
        seen << listed(e);
    }));
    QCOMPARE(seen, QStringList({u8("خوب"), c.messy + u8("/خوب"), c.messy}));
    QCOMPARE(c.w.recorder.questions.size(), 2);
    QCOMPARE(catalogue(), QStringList({u8("1|4|302|") + c.messy, QStringLiteral("2|4|301|other course"),
                                       QStringLiteral("4|32|302|other grade")}));
    QCOMPARE(Catalogue::scoreTexts(), c.scoresBefore);
}

// The correction box stops at the catalogue column's width, and the editor stores a new sentence and
// closes after a correction.
void TestEntryExtras::correctionStopsAtTheColumnWidth()
{
    Catalogue c;
    int typed = -1;
    bool open = true;
    QVERIFY(inEditor([&](TTOSIFIEDITfrm* e) {
        e->editmemo->setFocus();
        e->editmemo->selectAll();
        typeText(e->editmemo, QString(120, QChar(0x0628)));
        e->editbtn->click();
        typed = int(e->editmemo->toPlainText().size());
        e->tosifimemo->setPlainText(QStringLiteral("stored"));
        e->form1btn->click();
        open = e->isVisible();
    }));
    QCOMPARE(typed, 100);
    QVERIFY(!open);
    QCOMPARE(catalogue(),
             QStringList({u8("1|4|302|") + QString(100, QChar(0x0628)),
                          QStringLiteral("2|4|301|other course"), u8("3|4|302|خوب"),
                          QStringLiteral("4|32|302|other grade"), QStringLiteral("5|4|302|stored")}));
    QVERIFY(c.w.recorder.errors.isEmpty());
}

// Opened from the score window, the editor has its grade and course chosen, and the score window's
// lists follow a correction at once.
void TestEntryExtras::scoreWindowListsFollowACorrection()
{
    Catalogue c;
    store::exec(QStringLiteral("delete from TosifiTbl where rowid = 3"));
    TOSIFIEDITfrm->coursecode->setText(QStringLiteral("302")); // left from an earlier use of the editor
    TOSIFIEDITfrm->coursename->setText(u8("ریاضی"));
    QStringList shown, before, after;
    QVERIFY(road(true, 0, 1, [&](Tinputscorefrm* f) {
        before = items(f->t1);
        ModalDriver editor;
        editor.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* wdg) {
            auto* e = static_cast<TTOSIFIEDITfrm*>(wdg);
            shown = columnTexts(e->tosifilist, QStringLiteral("Tosifi")); // grade سوم chosen, course kept
            e->editmemo->setPlainText(QStringLiteral("neat"));
            e->editbtn->click();
            e->Cancelbtn->click();
        });
        f->RzBitBtn1->click();
        QVERIFY(editor.finished());
        after = items(f->t1);
        f->Cancelbtn->click();
    }));
    QCOMPARE(shown, QStringList({c.messy}));
    QCOMPARE(before, QStringList({c.messy}));
    QCOMPARE(after, QStringList({QStringLiteral("neat")}));
    QCOMPARE(Catalogue::scoreTexts(), c.scoresBefore);
    QVERIFY(c.w.recorder.errors.isEmpty());
}

QTEST_MAIN(TestEntryExtras)
#include "test_entry_extras.moc"
