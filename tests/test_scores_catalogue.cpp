// The descriptive item editor and its course picker.
#include "support/entry_helpers.h"

#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/miniselectformunit.h"

#include "ui/common/textlimit.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>

namespace {

QStringList catalogue()
{
    return rows(QStringLiteral("select Gradeid, CourseCode, Tosifi from TosifiTbl order by rowid"));
}

// Opens the editor from the main window's command, runs act (which may leave it open: the
// driver then cancels it), and tells whether the editor was still open when act ended.
bool editor(const std::function<void(TTOSIFIEDITfrm*)>& act)
{
    bool open = false;
    ModalDriver d;
    d.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* w) {
        auto* e = static_cast<TTOSIFIEDITfrm*>(w);
        act(e);
        open = e->isVisible();
        if (open)
            e->Cancelbtn->click();
    });
    mainfrm->tosifimbtn->click();
    [&] { QVERIFY(d.finished()); }();
    return open;
}

// In the open editor: "..." then act on the picker (act must close it).
void picker(TTOSIFIEDITfrm* e, const std::function<void(Tminiselectformfrm*)>& act)
{
    ModalDriver d;
    d.when(QStringLiteral("Tminiselectformfrm"),
           [&](QWidget* w) { act(static_cast<Tminiselectformfrm*>(w)); });
    e->coursebtn->click();
    QVERIFY(d.finished());
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void nothingStoredWithoutGradeOrCourse();
    void confirmWithoutGradeOrCourseGoesToIt_data();
    void confirmWithoutGradeOrCourseGoesToIt();
    void storesThroughThePickerAndKeepsTheFields();
    void pickerListsTheGradesCourses();
    void sentenceStopsAtTheColumnWidth();
    void opensWithTheFocusInTheSentence();
    void sentenceStartsAtTheRightEdge();
    void courseOfAnotherGradeIsRefused();
    void longerPasteIsRefusedWhole();
    void storedSentencesButtonIsNamed();
    void pickerFiltersAsTheUserTypes();
    void pickerOperationsTitleHeadsTheButtons();
};

void TestCatalogue::nothingStoredWithoutGradeOrCourse()
{
    Windows w;
    QVERIFY(editor([](TTOSIFIEDITfrm* e) {
        QCOMPARE(e->gradeid->currentIndex(), -1);
        e->tosifimemo->setPlainText(QStringLiteral("no grade"));
        e->form1btn->click();
    }));
    QVERIFY(editor([](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2);
        e->coursecode->setText(QStringLiteral("   "));
        e->form1btn->click();
    }));
    QVERIFY(catalogue().isEmpty());
    QVERIFY(w.recorder.errors.isEmpty() && w.recorder.messages.isEmpty());
}

void TestCatalogue::confirmWithoutGradeOrCourseGoesToIt_data()
{
    QTest::addColumn<int>("grade"); // -1: none chosen
    QTest::addColumn<QString>("goesTo");
    QTest::newRow("no grade") << -1 << QStringLiteral("gradeid");
    QTest::newRow("no course") << 2 << QStringLiteral("coursebtn");
}

// A newcomer who types the sentence first and confirms is taken to what is still to be chosen.
void TestCatalogue::confirmWithoutGradeOrCourseGoesToIt()
{
    QFETCH(int, grade);
    QFETCH(QString, goesTo);
    Windows w;
    QString focused;
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(grade);
        e->coursecode->clear();
        typeText(e->focusWidget(), u8("روان"));
        QTest::keyClick(e->form1btn, Qt::Key_Space); // the button as the keyboard presses it
        if (QWidget* f = e->focusWidget())
            focused = f == e->gradeid     ? QStringLiteral("gradeid")
                      : f == e->coursebtn ? QStringLiteral("coursebtn")
                                          : f->objectName();
    }));
    QCOMPARE(focused, goesTo);
    QVERIFY(catalogue().isEmpty());
}

void TestCatalogue::storesThroughThePickerAndKeepsTheFields()
{
    Windows w;
    const QString sentence = u8("\"خوب\" می‌خواند و 'روان'\nمی‌نویسد");
    QStringList kept;
    QVERIFY(!editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2); // سوم, grade code 4
        picker(e, [](Tminiselectformfrm* p) {
            p->DBTable->setCurrentRow(1);
            p->Addbtn->click();
        });
        e->tosifimemo->setPlainText(sentence);
        e->form1btn->click();
    }));
    QVERIFY(!editor([&](TTOSIFIEDITfrm* e) {
        kept << e->gradeid->currentText() << e->coursecode->text() << e->coursename->text()
             << e->tosifimemo->toPlainText();
        e->form1btn->click(); // the same sentence again
    }));
    QVERIFY(!editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(5); // another grade keeps the course
        picker(e, [](Tminiselectformfrm* p) { p->RzBitBtn1->click(); });
        kept << e->coursecode->text();
        e->gradeid->setCurrentIndex(2);
        e->tosifimemo->clear();
        e->form1btn->click(); // an empty sentence is stored too
    }));
    QCOMPARE(kept,
             QStringList({u8("سوم"), QStringLiteral("302"), u8("ریاضی"), sentence, QStringLiteral("302")}));
    QCOMPARE(catalogue(), QStringList({u8("4|302|") + sentence, u8("4|302|") + sentence, u8("4|302|")}));
    QCOMPARE(
        store::scalar(QStringLiteral("select typeof(Gradeid) || typeof(CourseCode) from TosifiTbl limit 1"))
            .toString(),
        QStringLiteral("integerinteger"));
}

void TestCatalogue::pickerListsTheGradesCourses()
{
    Windows w;
    QStringList grade4, grade1, noGrade;
    QString codeAfterEmpty = QStringLiteral("unset");
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        picker(e, [&](Tminiselectformfrm* p) {
            noGrade = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->RzBitBtn1->click();
        });
        e->gradeid->setCurrentIndex(2);
        picker(e, [&](Tminiselectformfrm* p) {
            grade4 = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->Addbtn->click();
        });
        e->gradeid->setCurrentIndex(0); // no course of grade one in the store
        picker(e, [&](Tminiselectformfrm* p) {
            grade1 = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->Addbtn->click();
        });
        codeAfterEmpty = e->coursecode->text() + e->coursename->text();
        e->tosifimemo->setPlainText(QStringLiteral("x"));
        e->form1btn->click(); // no course: stays open
    }));
    QVERIFY(noGrade.isEmpty());
    QCOMPARE(grade4, QStringList({"301", "302", "303", "309"})); // 309 too, with no score rows of its own
    QVERIFY(grade1.isEmpty());
    QCOMPARE(codeAfterEmpty, QString());
    QVERIFY(catalogue().isEmpty());
}

void TestCatalogue::sentenceStopsAtTheColumnWidth()
{
    Windows w;
    QVERIFY(!editor([](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2);
        e->coursecode->setText(QStringLiteral("301"));
        e->tosifimemo->clear();
        e->tosifimemo->setFocus();
        typeText(e->tosifimemo, QString(120, QChar(0x0628)));
        e->form1btn->click();
    }));
    QCOMPARE(store::scalar(QStringLiteral("select length(Tosifi) from TosifiTbl")).toInt(), 100);
    // The stop is told, once per refused key, and the room left reads nothing.
    QCOMPARE(w.recorder.notices.first(), textlimit::fullText(100));
    QCOMPARE(w.recorder.notices.count(textlimit::fullText(100)), 20);
}

// Words typed at once go into the sentence box, from the main window and from the score window; the
// room left shows beside it.
// A short sentence typed sits against the box's right edge, its first letter rightmost.
void TestCatalogue::sentenceStartsAtTheRightEdge()
{
    Windows w;
    int firstLetter = -1, lastLetter = -1, room = 0;
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        e->tosifimemo->clear();
        typeText(e->focusWidget(), u8("روان"));
        QTextCursor at(e->tosifimemo->document());
        firstLetter = e->tosifimemo->cursorRect(at).x();
        at.movePosition(QTextCursor::End);
        lastLetter = e->tosifimemo->cursorRect(at).x();
        room = e->tosifimemo->viewport()->width();
        e->tosifimemo->clear();
    }));
    QVERIFY2(firstLetter > room * 3 / 4, qPrintable(QStringLiteral("%1 of %2").arg(firstLetter).arg(room)));
    QVERIFY(lastLetter < firstLetter);
}

void TestCatalogue::opensWithTheFocusInTheSentence()
{
    Windows w;
    QString fromMain, left;
    TOSIFIEDITfrm->tosifimemo->setPlainText(u8("خوب")); // left from an earlier use: typing goes on after it
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        QCOMPARE(e->focusWidget(), static_cast<QWidget*>(e->tosifimemo));
        typeText(e->focusWidget(), u8(" می خواند"));
        fromMain = e->tosifimemo->toPlainText();
        left = e->tosifileft->text();
    }));
    QCOMPARE(fromMain, u8("خوب می خواند"));
    QCOMPARE(left, u8("۸۸ نویسه مانده"));
    QString grade, fromScores;
    QVERIFY(road(true, 0, 0, [&](Tinputscorefrm* f) {
        ModalDriver d;
        d.when(QStringLiteral("TTOSIFIEDITfrm"), [&](QWidget* wdg) {
            auto* e = static_cast<TTOSIFIEDITfrm*>(wdg);
            e->tosifimemo->clear();
            typeText(e->focusWidget(), u8("روان"));
            fromScores = e->tosifimemo->toPlainText();
            grade = e->gradeid->currentText();
            e->Cancelbtn->click();
        });
        f->RzBitBtn1->click();
        QVERIFY(d.finished());
        f->Cancelbtn->click();
    }));
    QCOMPARE(fromScores, u8("روان"));
    QCOMPARE(grade, u8("سوم"));
}

// A sentence for a course the grade shown does not have could never be offered: nothing is stored,
// the editor says which course the grade lacks and keeps what was typed.
void TestCatalogue::courseOfAnotherGradeIsRefused()
{
    Windows w;
    QStringList kept;
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(3); // چهارم: no course 302
        e->selectCourse(QStringLiteral("302"), u8("ریاضی"));
        e->tosifimemo->setPlainText(u8("خوب"));
        e->form1btn->click();
        kept << e->gradeid->currentText() << e->coursecode->text() << e->tosifimemo->toPlainText();
    }));
    QVERIFY(catalogue().isEmpty());
    QCOMPARE(kept, QStringList({u8("چهارم"), QStringLiteral("302"), u8("خوب")}));
    QCOMPARE(w.recorder.messages,
             QStringList({u8("پایه چهارم درس «ریاضی (۳۰۲)» را ندارد و مورد توصیفی ذخیره نشد. با دکمه «...» "
                             "درسی از این پایه انتخاب کنید.")}));
    QVERIFY(w.recorder.notices.isEmpty());
}

// A text pasted that would take the sentence past 100 characters is not cut but refused whole; one
// that fits is taken.
void TestCatalogue::longerPasteIsRefusedWhole()
{
    Windows w;
    QStringList seen;
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        e->tosifimemo->setPlainText(QString(10, QChar(0x0628)));
        e->tosifimemo->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QString(91, QChar(0x067E)));
        e->tosifimemo->paste();
        seen << e->tosifimemo->toPlainText();
        QApplication::clipboard()->setText(QString(90, QChar(0x067E)));
        e->tosifimemo->paste();
        seen << e->tosifimemo->toPlainText() << e->tosifileft->text();
    }));
    QCOMPARE(seen,
             QStringList({QString(10, QChar(0x0628)), QString(10, QChar(0x0628)) + QString(90, QChar(0x067E)),
                          u8("۰ نویسه مانده")}));
    QCOMPARE(w.recorder.notices, QStringList({textlimit::refusedText(100)}));
}

void TestCatalogue::storedSentencesButtonIsNamed()
{
    Windows w;
    QVERIFY(editor([](TTOSIFIEDITfrm* e) {
        QCOMPARE(e->storedbtn->text(), u8("اصلاح و حذف"));
        QVERIFY(!e->storedbtn->toolTip().isEmpty());
        // The three buttons stand side by side inside the dialog.
        QVERIFY(e->storedbtn->geometry().right() < e->Cancelbtn->geometry().left());
        QVERIFY(e->form1btn->geometry().right() < e->RzGroupBox2->width());
    }));
}

// Typing in the course list goes to its filter box, as in the other lists; each showing starts unfiltered.
void TestCatalogue::pickerFiltersAsTheUserTypes()
{
    Windows w;
    QStringList listed, again;
    QString code;
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2);
        picker(e, [&](Tminiselectformfrm* p) {
            typeText(p->DBTable, u8("ریاضی"));
            listed = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->Addbtn->click();
        });
        code = e->coursecode->text();
        picker(e, [&](Tminiselectformfrm* p) {
            again = columnTexts(p->DBTable, QStringLiteral("CourseCode"));
            p->RzBitBtn1->click();
        });
    }));
    QCOMPARE(listed, QStringList({"302"}));
    QCOMPARE(code, QStringLiteral("302"));
    QCOMPARE(again.size(), 4);
}

// «عملیات» heads the picker's two buttons, not the empty column above them.
void TestCatalogue::pickerOperationsTitleHeadsTheButtons()
{
    Windows w;
    QString amiss = QStringLiteral("not opened");
    QVERIFY(editor([&](TTOSIFIEDITfrm* e) {
        e->gradeid->setCurrentIndex(2);
        picker(e, [&](Tminiselectformfrm* p) {
            amiss = operationsAmiss(p, {p->Addbtn, p->RzBitBtn1});
            p->RzBitBtn1->click();
        });
    }));
    QVERIFY2(amiss.isEmpty(), qPrintable(amiss));
}

QTEST_MAIN(TestCatalogue)
#include "test_scores_catalogue.moc"
