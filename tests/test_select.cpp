// Class and pupil/course selection: lists, modes, hand-offs, the filter box, the keyboard.
#include "support/entry_helpers.h"

#include "data/common/apperror.h"
#include "data/entry/statements.h"
#include "ui/report/preview.h"
#include "ui/report/reportrun.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionHeader>

namespace {

// Opens the class dialog from the given command and runs act on it; act must close it.
bool withClassDialog(bool print, const std::function<void(Tkelasfrm*)>& act)
{
    // The steps are queued before the click because the click does not return until the modal
    // dialog has closed; a step added after it would come too late.
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"), [act](QWidget* w) { act(static_cast<Tkelasfrm*>(w)); });
    (print ? mainfrm->exportbtn : mainfrm->inputscorebtn)->click();
    return d.finished();
}

// Class row classRow in the given mode, then act on the pupil/course dialog (act must close it).
bool withStudentDialog(bool group, int classRow, const std::function<void(Tstudentfrm*)>& act)
{
    // Three steps in the order the windows appear: the class dialog is confirmed, the pupil/course
    // dialog runs act, and then the class dialog is back in front and has to be cancelled, or the
    // click at the end would not return.
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"), chooseClass(group, classRow))
        .when(QStringLiteral("Tstudentfrm"), [act](QWidget* w) { act(static_cast<Tstudentfrm*>(w)); })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* w) { static_cast<Tkelasfrm*>(w)->RzBitBtn1->click(); });
    mainfrm->inputscorebtn->click();
    return d.finished();
}

// One score row of the first exam turn for pupil 9001 in a class added by a test, so that the class
// has someone to enter scores for.
void givePupil(int grade, int classCode, int course)
{
    // The course is added through a select with a not-exists guard, so a test may name a course
    // that the grade already has without making a second row of it. arg() replaces both places of
    // %1, the grade, in one go.
    store::exec(QStringLiteral("insert into Courses select %1, %2, 'c' where not exists "
                               "(select 1 from Courses where GradeId = %1 and CourseCode = %2)")
                    .arg(grade)
                    .arg(course));
    // The insert has no column list, so the values follow the table's column order. For
    // givePupil(7, 70, 701) the middle of the row reads 7, 70, 701, 9001, 1: grade, class, course,
    // pupil, exam turn.
    store::exec(QStringLiteral("insert into TosifiScore values (96, 1, 1, %1, %2, %3, 9001, 1, 0, 0, 0, 0, "
                               "'', '', '', '')")
                    .arg(grade)
                    .arg(classCode)
                    .arg(course));
}

// Keeps the captions a header paints, so a test sees what the user reads.
class PaintedCaptions : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // Only the label part of a header section carries the caption, so the other elements go
        // straight to the base style. The label is drawn by the base style too, after it has been
        // noted.
        if (element == CE_HeaderLabel)
            if (const auto* h = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                captions << h->text;
                // Measured with the painter's own font, since that is the one the caption is drawn
                // in. A caption exactly as wide as its rectangle still counts as fitting.
                if (QFontMetrics(painter->font()).horizontalAdvance(h->text) > h->rect.width())
                    cut << h->text;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const in QStyle and yet has to record what it sees. Repeated
    // paints append again, so the lists can hold duplicates.
    mutable QStringList captions;
    mutable QStringList cut; // wider than the room they were given
};

} // namespace

// Qt Test runs the private slots in the order they are declared. Apart from statements(), each
// makes its own Windows object before touching the forms or the store. Values read inside a dialog
// are copied to locals and compared after it closes, because a failing QCOMPARE or QVERIFY in a
// lambda returns from that lambda and would skip the click that closes the dialog.
class TestSelect : public QObject {
    Q_OBJECT
private slots:
    void statements();
    void classListShowsGradeNames();
    void rowNumbersInPersianDigits();
    void eachCommandShowsItsOwnControls();
    void choicesKeptBetweenOpenings();
    void printWithDesignSwitchOpensTheDesignerAndStays();
    void confirmTakesTheCurrentRow();
    void courseListByClassAndExamTurn();
    void pupilListInPersianOrder();
    void blankClassHandOffBuildsNoList();
    void handOffEntriesAndCursorAfterScoreWindow();
    void filterBoxFiltersAsTheUserTypes();
    void everyListStartsUnfilteredAndWideEnough();
    void keyboardAlone();
    void printPreviewsTheClassOfTheCurrentRow();
    void classListStartsOnTheClassChosenLast();
    void classWithoutPupilsSaysSo();
    void classListTitlesStandAtTheTop();
    void operationsTitleHeadsTheButtons();
    void codesShownInPersianDigits();
};

// Compares the SQL text itself, without opening a window, so even a changed blank or line break in
// a statement fails here.
void TestSelect::statements()
{
    // The case expression has no else branch, so a grade code outside 1, 2, 4, 8, 16 and 32 yields
    // a null name instead of dropping the class from the list.
    QCOMPARE(
        entry::classListStatement(),
        u8("  select gradeid,case  when gradeid=1 then 'اول'  when gradeid=2 then 'دوم'  when gradeid=4 then "
           "'سوم'  when gradeid=8 then 'چهارم' when gradeid=16 then 'پنجم'  when gradeid=32 then 'ششم'  end "
           "as "
           "Grade ,ClassCode,ClassName from ClassGroups order by gradeid "));
    // The join uses the grade as well as the course code, since a code may occur in several
    // grades. Distinct folds the many score rows of a class into one row for each course.
    QCOMPARE(entry::courseListStatement(QStringLiteral("4"), QStringLiteral("1001"), 3),
             QStringLiteral(
                 "  select distinct S2.courseCode, S2.coursename   \n"
                 "  from TosifiScore T1    \n"
                 " inner join Courses S2   \n"
                 "  on (T1.courseCode = S2.courseCode and T1.GradeId = S2.GradeId)   \n"
                 " where  T1.GradeId=+4 and T1.ClassCode = 1001 and exammodel=3 order by S2.courseCode "));
    // Just the last line of the statement is compared: the one with the filter values and the
    // collation that puts last names in Persian order.
    QCOMPARE(
        entry::studentListStatement(QStringLiteral("32"), QStringLiteral("1002"), 1).split('\n').last(),
        QStringLiteral(" where  T1.GradeId=+32 and T1.ClassCode = 1002 and exammodel=1 order by LastName "
                       "COLLATE PERSIAN "));
    // Grade and class come in as strings and end up in the SQL text, so one that is not a plain
    // number has to raise AppError instead of becoming part of the condition.
    QVERIFY_THROWS_EXCEPTION(
        AppError, entry::courseListStatement(QStringLiteral("4 or 1=1"), QStringLiteral("1001"), 1));
}

void TestSelect::classListShowsGradeNames()
{
    Windows w;
    // The class rows already present are removed so that the list holds exactly the seven added
    // next and their positions can be predicted.
    store::exec(QStringLiteral("delete from ClassGroups"));
    // Inserted out of order on purpose: a sorted list can then come only from the statement's
    // order by. The class code is ten times the grade, so grade 7 gets class 70 named 'c70', and 7
    // has no name in the case expression.
    for (int grade : {32, 1, 16, 2, 8, 4, 7})
        store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 1, %1, 'c%1', 1, %2)")
                        .arg(grade * 10)
                        .arg(grade));
    // Confirming a class without pupils gives a message instead of the next dialog, so the class
    // chosen below needs a score row.
    givePupil(7, 70, 701);
    QStringList names, codes, fields, titles, chosen;
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"),
           [&](QWidget* wdg) {
               auto* k = static_cast<Tkelasfrm*>(wdg);
               names = columnTexts(k->DBTable, QStringLiteral("Grade"));
               // The grade code is read from the list although it is not among the shown fields;
               // the hand-off needs it beside the grade name.
               codes = columnTexts(k->DBTable, QStringLiteral("gradeid"));
               fields = shownFields(k->DBTable);
               titles = shownTitles(k->DBTable);
               // Sorted by grade the rows are 1, 2, 4, 7, 8, 16, 32, so index 3 is class 70.
               k->DBTable->setCurrentRow(3); // grade code 7: no name, still chosen
               k->Addbtn->click();
           })
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  // The hand-off is read while the second dialog is open, which proves it was
                  // filled before that dialog appeared.
                  chosen = mainfrm->selectedstr;
                  static_cast<Tstudentfrm*>(wdg)->RzBitBtn1->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* wdg) { static_cast<Tkelasfrm*>(wdg)->RzBitBtn1->click(); });
    mainfrm->inputscorebtn->click();
    QVERIFY(d.finished());
    // The entries are grade code, class code, grade name and class name. The null grade name
    // arrives as an empty third entry, so the positions of the others do not shift.
    QCOMPARE(chosen,
             QStringList({QStringLiteral("7"), QStringLiteral("70"), QString(), QStringLiteral("c70")}));
    // The order is numeric: sorted as text, 16 would stand before 2.
    QCOMPARE(codes, QStringList({"1", "2", "4", "7", "8", "16", "32"}));
    QCOMPARE(names,
             QStringList({u8("اول"), u8("دوم"), u8("سوم"), QString(), u8("چهارم"), u8("پنجم"), u8("ششم")}));
    // The completion column at the end is no field of the class list's statement.
    QCOMPARE(fields, QStringList({"Grade", "ClassCode", "ClassName", ""}));
    QCOMPARE(titles, QStringList({u8("پایه"), u8("کد_کلاس"), u8("کلاس"), u8("سطح_داده_شده")}));
}

// Opened for score entry the dialog offers the entry modes and confirms; opened for the report it
// offers the design switch and prints.
void TestSelect::rowNumbersInPersianDigits()
{
    Windows w;
    store::exec(QStringLiteral("delete from ClassGroups"));
    // Six grades with two classes each give twelve rows, so the last row number has two digits.
    // The codes run 11, 12, 21, 22 and so on up to 322.
    for (int grade : {1, 2, 4, 8, 16, 32})
        for (int n = 1; n <= 2; ++n)
            store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 1, %1, 'c%1', 1, %2)")
                            .arg(grade * 10 + n)
                            .arg(grade));
    PaintedCaptions style;
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        QHeaderView* rows = k->DBTable->verticalHeader();
        // setStyle does not take ownership, so the style stays a local of the test and has to
        // outlive its use by the header.
        rows->setStyle(&style);
        // grab() renders the header at once, so the captions are complete on the next line without
        // waiting for a paint event.
        rows->grab();
        // The header goes back to the application's style before the local one is destroyed;
        // otherwise it would keep a dangling pointer.
        rows->setStyle(nullptr);
        k->RzBitBtn1->click();
    }));
    QVERIFY(style.captions.contains(u8("۱")));
    QVERIFY(style.captions.contains(u8("۱۲"))); // two digits, the widest
    // Comparing with an empty list, rather than testing isEmpty(), makes a failure report a
    // difference between the lists.
    QCOMPARE(style.cut, QStringList());
    // A single Western digit in a caption fails the test, and the message shows the caption that
    // held it.
    for (const QString& c : style.captions)
        QVERIFY2(!c.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(c));
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestSelect::eachCommandShowsItsOwnControls()
{
    Windows w;
    QList<bool> entry, print;
    QString entryCaption, printCaption;
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        entry = {k->ng->isVisible(), k->tarahi->isVisible()};
        entryCaption = k->Addbtn->text();
        k->RzBitBtn1->click();
    }));
    // Opening for print right after score entry also shows that visibility and caption are set at
    // each opening and do not linger from the one before.
    QVERIFY(withClassDialog(true, [&](Tkelasfrm* k) {
        print = {k->ng->isVisible(), k->tarahi->isVisible()};
        printCaption = k->Addbtn->text();
        k->RzBitBtn1->click();
    }));
    QCOMPARE(entry, QList<bool>({true, false}));
    QCOMPARE(entryCaption, u8("تایید"));
    QCOMPARE(print, QList<bool>({false, true}));
    QCOMPARE(printCaption, u8("چاپ"));
    QVERIFY(w.recorder.errors.isEmpty());
}

// The entry mode and the design switch stay as the user left them, whether the dialog was cancelled or
// closed from its title bar, and whichever command opens it next.
void TestSelect::choicesKeptBetweenOpenings()
{
    Windows w;
    // Each flag starts at the value that fails its check below, so a handler that never ran cannot
    // pass unnoticed.
    bool individualAtFirst = true, individualKept = false, designKept = false;
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        individualAtFirst = k->R2->isChecked();
        // The mode is changed and the dialog then cancelled: cancelling gives up the choice of a
        // class, not the chosen mode.
        k->R2->setChecked(true);
        k->RzBitBtn1->click();
    }));
    QVERIFY(withClassDialog(true, [&](Tkelasfrm* k) {
        // The entry modes are hidden when the dialog is opened for print, but the radio button's
        // state can still be read.
        individualKept = k->R2->isChecked();
        k->tarahi->setChecked(true);
        k->close(); // the title bar's close does what cancel does
    }));
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        // The reverse case: the design switch is hidden in entry mode and must still hold the tick
        // set in print mode.
        designKept = k->tarahi->isChecked();
        k->RzBitBtn1->click();
    }));
    QVERIFY(!individualAtFirst);
    QVERIFY(individualKept);
    QVERIFY(designKept);
    QVERIFY(w.recorder.errors.isEmpty());
}

// With the design switch ticked, print opens the designer and the dialog stays open afterwards.
void TestSelect::printWithDesignSwitchOpensTheDesignerAndStays()
{
    Windows w;
    bool stayed = false;
    QVERIFY(withClassDialog(true, [&](Tkelasfrm* k) {
        k->tarahi->setChecked(true);
        // A second driver, nested in the step of the first, because the designer opens on top of
        // the class dialog while that step is still running. It has to be ready before the print
        // button is clicked.
        ModalDriver designer;
        designer.when(QStringLiteral("ReportDesigner"), [](QWidget* d) { d->close(); });
        k->Addbtn->click();
        QVERIFY(designer.finished());
        // The click returns once the designer has closed. A visible design switch shows that the
        // dialog is not just open but still in print mode.
        stayed = k->isVisible() && k->tarahi->isVisible() && k->tarahi->isChecked();
        k->RzBitBtn1->click();
    }));
    QVERIFY(stayed);
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestSelect::confirmTakesTheCurrentRow()
{
    Windows w;
    // The list already holds 1001 of grade 4 and 1002 of grade 32, so the new class is expected at
    // index 2.
    store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 1, 1003, 'ششم ج', 1, 32)"));
    givePupil(32, 1003, 601);
    QStringList first, second, heldAfterReturn;
    // Five steps for one click on the score command: choose row 2, cancel the pupil/course dialog,
    // choose row 0, cancel again, and finally cancel the class dialog, which comes back each time.
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"),
           [](QWidget* wdg) {
               auto* k = static_cast<Tkelasfrm*>(wdg);
               k->DBTable->setCurrentRow(2);
               k->Addbtn->click();
           })
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  first = mainfrm->selectedstr;
                  static_cast<Tstudentfrm*>(wdg)->RzBitBtn1->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [&](QWidget* wdg) {
                  auto* k = static_cast<Tkelasfrm*>(wdg);
                  // Read before anything is chosen again: cancelling the pupil/course dialog must
                  // leave the earlier hand-off untouched.
                  heldAfterReturn = mainfrm->selectedstr;
                  // Going from the last row back to the first shows that the second confirm reads
                  // the row current at that moment, not the one remembered from the first.
                  k->DBTable->setCurrentRow(0);
                  k->Addbtn->click();
              })
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  second = mainfrm->selectedstr;
                  static_cast<Tstudentfrm*>(wdg)->RzBitBtn1->click();
              })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* wdg) { static_cast<Tkelasfrm*>(wdg)->RzBitBtn1->click(); });
    mainfrm->inputscorebtn->click();
    QVERIFY(d.finished());
    const QStringList third = {QStringLiteral("32"), QStringLiteral("1003"), u8("ششم"), u8("ششم ج")};
    QCOMPARE(first, third);
    QCOMPARE(heldAfterReturn, third);
    QCOMPARE(second, QStringList({QStringLiteral("4"), QStringLiteral("1001"), u8("سوم"), u8("سوم الف")}));
}

void TestSelect::courseListByClassAndExamTurn()
{
    Windows w;
    // Course 303 has no row of the second turn; 309 no row at all in class 1001 but rows in another class.
    store::exec(QStringLiteral("delete from TosifiScore where CourseCode = 303 and exammodel = 2"));
    // Moving the rows to class 1009 keeps course 309 in the score table for the same grade, so a
    // list that ignored the class would still show it.
    store::exec(QStringLiteral("update TosifiScore set ClassCode = 1009 where CourseCode = 309"));
    // The same code 302 in grade 8 under a different name. A join on the code alone would list 302
    // twice, since distinct looks at code and name together.
    store::exec(QStringLiteral("insert into Courses values (8, 302, 'another grade')"));
    QStringList first, second, names;
    QVERIFY(withStudentDialog(true, 0, [&](Tstudentfrm* s) {
        first = columnTexts(s->DBTable, QStringLiteral("courseCode"));
        names = shownTitles(s->DBTable);
        s->RzBitBtn1->click();
    }));
    // This R2 is the main window's exam turn, not the radio button of the same name in the class
    // dialog.
    mainfrm->R2->setChecked(true);
    QVERIFY(withStudentDialog(true, 0, [&](Tstudentfrm* s) {
        second = columnTexts(s->DBTable, QStringLiteral("courseCode"));
        s->RzBitBtn1->click();
    }));
    // Both turns lack 309, which has no row left in class 1001; 303 is missing from the second
    // turn alone, because just those rows were deleted.
    QCOMPARE(first, QStringList({"301", "302", "303"}));
    QCOMPARE(second, QStringList({"301", "302"}));
    QCOMPARE(names, QStringList({u8("کد_درس"), u8("نام_درس"), u8("مانده")}));
}

void TestSelect::pupilListInPersianOrder()
{
    Windows w;
    QStringList codes, titles;
    QVERIFY(withStudentDialog(false, 0, [&](Tstudentfrm* s) {
        codes = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        titles = shownTitles(s->DBTable);
        s->RzBitBtn1->click();
    }));
    // The expected codes follow the fixture's own order, so class A's pupils have to be listed
    // there by last name in Persian order; a new pupil put in elsewhere breaks this test.
    QStringList expected;
    for (const fixture::Pupil& p : fixture::pupilsOf(fixture::ClassA))
        expected << QString::number(p.code);
    QCOMPARE(codes, expected); // each pupil once although each has twelve score rows
    QCOMPARE(titles, QStringList({u8("کد_دانش_آموز"), u8("نام"), u8("نام_خانوادگی"), u8("مانده")}));
}

void TestSelect::blankClassHandOffBuildsNoList()
{
    Windows w;
    // Four blank entries stand for a hand-off in which no class was chosen. The dialog is then
    // opened directly with exec(), since the class dialog would fill them.
    mainfrm->selectedstr = {QString(), QString(), QString(), QString()};
    int rowsShown = -1;
    bool scoreWindowOpened = false;
    ModalDriver d;
    d.when(QStringLiteral("Tstudentfrm"), [&](QWidget* wdg) {
        auto* s = static_cast<Tstudentfrm*>(wdg);
        // A table without a model counts as zero rows, so the test accepts both no list and an
        // empty one; the -1 it starts from would show that the step never ran.
        rowsShown = s->DBTable->model() ? s->DBTable->model()->rowCount() : 0;
        s->Addbtn->click(); // nothing to confirm
        scoreWindowOpened = inputscorefrm->isVisible();
        // Confirming without a row leaves the dialog open, so it still has to be cancelled for
        // exec() to return.
        s->RzBitBtn1->click();
    });
    studentfrm->exec();
    QVERIFY(d.finished());
    QCOMPARE(rowsShown, 0);
    QVERIFY(!scoreWindowOpened);
    QVERIFY(w.recorder.errors.isEmpty());
}

void TestSelect::handOffEntriesAndCursorAfterScoreWindow()
{
    Windows w;
    // Four stale entries, more than either mode hands over: a course gives two and a pupil three.
    // Code that overwrote the entries in place would leave an "old" at the end and fail the
    // comparisons.
    mainfrm->selectedstr2 = {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"),
                             QStringLiteral("old")};
    QStringList group, single;
    int rowAfterReturn = -1;
    // Chooses a row, copies the hand-off while the score window is open, cancels that window and
    // notes where the cursor stands afterwards. The caller says which list receives the copy, so
    // one helper serves both modes.
    const auto pick = [&](Tstudentfrm* s, int row, QStringList* into) {
        ModalDriver score;
        score.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* f) {
            *into = mainfrm->selectedstr2;
            static_cast<Tinputscorefrm*>(f)->Cancelbtn->click();
        });
        s->DBTable->setCurrentRow(row);
        s->Addbtn->click();
        rowAfterReturn = s->DBTable->currentRow();
        s->RzBitBtn1->click();
    };
    QVERIFY(withStudentDialog(true, 0, [&](Tstudentfrm* s) { pick(s, 2, &group); }));
    QCOMPARE(group, QStringList({QStringLiteral("303"), u8("علوم تجربی")}));
    QCOMPARE(rowAfterReturn, 2);
    // Class row 1 is class 1002, whose pupils stand as 9005, 9004; pupil row 1 is therefore 9004.
    QVERIFY(withStudentDialog(false, 1, [&](Tstudentfrm* s) { pick(s, 1, &single); }));
    QCOMPARE(single, QStringList({QStringLiteral("9004"), u8("آرش"), u8("یزدانی")}));
    QCOMPARE(rowAfterReturn, 1);
}

void TestSelect::filterBoxFiltersAsTheUserTypes()
{
    Windows w;
    QStringList byArabicLetters, byCode, byTwoWords, none, confirmed;
    bool openedWithNothingShown = false;
    QVERIFY(withStudentDialog(false, 1, [&](Tstudentfrm* s) {
        s->filteredt->setFocus();
        // These letters have other code points than the Persian kaf and yeh, so a plain text
        // comparison would miss the name of pupil 9005.
        typeText(s->filteredt, u8("كيان")); // Arabic kaf and yeh
        byArabicLetters = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        s->filteredt->clear();
        typeText(s->filteredt, QStringLiteral("9004"));
        byCode = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        s->filteredt->clear();
        typeText(s->filteredt, u8("۹۰۰۴")); // as a Persian keyboard types the code shown
        // Appended, not assigned: byCode must end as 9004 twice, once for the Western digits and
        // once for the Persian ones.
        byCode += columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        s->filteredt->setText(u8("چمران کیان"));
        byTwoWords = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        s->filteredt->setText(QStringLiteral("nobody"));
        none = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        // The filter has left no row, so confirming has nothing to hand over and the score window
        // must stay closed.
        s->Addbtn->click();
        openedWithNothingShown = inputscorefrm->isVisible();
        ModalDriver score;
        score.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* f) {
            confirmed = mainfrm->selectedstr2;
            static_cast<Tinputscorefrm*>(f)->Cancelbtn->click();
        });
        // Part of the last name یزدانی is enough to leave just 9004. It stands at index 1 of the
        // full list but at index 0 of the filtered one, so a hand-off that took the filtered index
        // for a row of the full list would give 9005.
        s->filteredt->setText(u8("یزدان"));
        // Return pressed in the filter box confirms the row that is left, without moving the focus
        // to the list first.
        QTest::keyClick(s->filteredt, Qt::Key_Return);
        s->filteredt->clear();
        s->RzBitBtn1->click();
    }));
    QCOMPARE(byArabicLetters, QStringList({"9005"}));
    QCOMPARE(byCode, QStringList({"9004", "9004"}));
    QCOMPARE(byTwoWords, QStringList({"9005"}));
    QVERIFY(none.isEmpty());
    QVERIFY(!openedWithNothingShown);
    QCOMPARE(confirmed, QStringList({QStringLiteral("9004"), u8("آرش"), u8("یزدانی")}));
}

// A word typed for one list does not carry into the next opening or the other mode, the count
// column is not searched, and the columns fit the whole list, not the rows a filter left.
void TestSelect::everyListStartsUnfilteredAndWideEnough()
{
    Windows w;
    QStringList byCount, filtered, nextOpening, otherMode;
    QString boxAtNext;
    int fullWidth = 0, widthAfterFilter = 0, widthNext = 0;
    QVERIFY(withStudentDialog(false, 0, [&](Tstudentfrm* s) {
        fullWidth = s->DBTable->columnWidth(s->DBTable->fieldIndex(QStringLiteral("LastName")));
        s->filteredt->setText(QStringLiteral("4")); // every pupil misses 4 courses; no code holds a 4
        byCount = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        s->filteredt->setText(u8("لطفی"));
        filtered = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        // Cancelled with the word still in the box, so the next opening has something it must
        // clear.
        s->RzBitBtn1->click();
    }));
    QVERIFY(withStudentDialog(false, 0, [&](Tstudentfrm* s) {
        boxAtNext = s->filteredt->text();
        nextOpening = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        widthNext = s->DBTable->columnWidth(s->DBTable->fieldIndex(QStringLiteral("LastName")));
        // Filtering and clearing within one opening checks that the column width does not shrink
        // to the rows a filter left and then stay that way.
        s->filteredt->setText(u8("لطفی"));
        s->filteredt->clear();
        widthAfterFilter = s->DBTable->columnWidth(s->DBTable->fieldIndex(QStringLiteral("LastName")));
        // A pupil's name is left in the box before the course list opens; carried over, it would
        // hide the courses expected below.
        s->filteredt->setText(u8("لطفی"));
        s->RzBitBtn1->click();
    }));
    QVERIFY(withStudentDialog(true, 0, [&](Tstudentfrm* s) {
        otherMode = columnTexts(s->DBTable, QStringLiteral("courseCode"));
        s->RzBitBtn1->click();
    }));
    QCOMPARE(byCount, QStringList());
    QCOMPARE(filtered, QStringList({"9003"}));
    QCOMPARE(boxAtNext, QString());
    QCOMPARE(nextOpening, QStringList({"9001", "9002", "9003"}));
    QCOMPARE(otherMode, QStringList({"301", "302", "303", "309"}));
    QCOMPARE(widthNext, fullWidth);
    QCOMPARE(widthAfterFilter, fullWidth);
}

void TestSelect::keyboardAlone()
{
    Windows w;
    QStringList cls, pick;
    bool scoreOpened = false;
    ModalDriver d;
    d.when(QStringLiteral("Tkelasfrm"),
           [](QWidget* wdg) {
               auto* k = static_cast<Tkelasfrm*>(wdg);
               // Group mode, so the list that follows holds courses and the final hand-off has two
               // entries.
               k->R1->setChecked(true);
               QTest::keyClick(k->DBTable, Qt::Key_Down); // the second class
               QTest::keyClick(k->DBTable, Qt::Key_Return);
           })
        .when(QStringLiteral("Tstudentfrm"),
              [&](QWidget* wdg) {
                  auto* s = static_cast<Tstudentfrm*>(wdg);
                  cls = mainfrm->selectedstr;
                  QTest::keyClick(s->DBTable, Qt::Key_Down);
                  // Key_Enter is the keypad key, which Qt reports separately from Key_Return used
                  // in the class list, so between them the two dialogs cover both keys.
                  QTest::keyClick(s->DBTable, Qt::Key_Enter);
              })
        .when(QStringLiteral("Tinputscorefrm"),
              [&](QWidget* wdg) {
                  scoreOpened = true;
                  pick = mainfrm->selectedstr2;
                  // Escape closes one window at a time, from the score window back through the
                  // pupil/course dialog to the class dialog.
                  QTest::keyClick(static_cast<Tinputscorefrm*>(wdg)->DBTable, Qt::Key_Escape);
              })
        .when(QStringLiteral("Tstudentfrm"),
              [](QWidget* wdg) { QTest::keyClick(static_cast<Tstudentfrm*>(wdg)->DBTable, Qt::Key_Escape); })
        .when(QStringLiteral("Tkelasfrm"),
              [](QWidget* wdg) { QTest::keyClick(static_cast<Tkelasfrm*>(wdg)->DBTable, Qt::Key_Escape); });
    mainfrm->inputscorebtn->click();
    // On failure the message names the steps still waiting, which tells at which window the
    // keyboard path broke off.
    QVERIFY2(d.finished(), qPrintable(d.pending().join(QLatin1Char(','))));
    QVERIFY(scoreOpened);
    // value(1) gives an empty string when the hand-off is too short, so the test fails on the
    // comparison rather than on an index out of range.
    QCOMPARE(cls.value(1), QStringLiteral("1002"));
    QCOMPARE(pick, QStringList({QStringLiteral("602"), u8("هدیه‌های آسمان")}));
    QVERIFY(!kelasfrm->isVisible());
}

// Print mode: the current row's class, the main window's exam turn, the preview over the dialog.
void TestSelect::printPreviewsTheClassOfTheCurrentRow()
{
    Windows w;
    mainfrm->R2->setChecked(true);
    QString title;
    int pages = 0;
    QVERIFY(withClassDialog(true, [&](Tkelasfrm* k) {
        // The switch keeps its state between openings, so it is cleared explicitly: ticked, the
        // print button would open the designer instead of the preview.
        k->tarahi->setChecked(false);
        k->DBTable->setCurrentRow(1); // the second class: grade code 32, two pupils
        ModalDriver preview;
        preview.when(QStringLiteral("ReportPreview"), [&](QWidget* w) {
            title = w->windowTitle();
            // The page box's upper limit serves as the page count; the class chosen has two pupils
            // and two pages are expected.
            pages = static_cast<ReportPreview*>(w)->pageBox->maximum();
            w->close();
        });
        k->Addbtn->click();
        QVERIFY(preview.finished());
        k->RzBitBtn1->click();
    }));
    QCOMPARE(pages, 2);
    // Without this check the loop below would pass on a report with no rows at all.
    QVERIFY(kelasfrm->report->data().rows.size() > 0);
    for (const QVariantList& row : kelasfrm->report->data().rows)
        QCOMPARE(row.at(kelasfrm->report->data().fieldIndex(QStringLiteral("exammodel"))).toInt(), 2);
}

// In either mode the list starts on the class chosen last in either mode (through the overview or
// confirmed), not on the first row.
void TestSelect::classListStartsOnTheClassChosenLast()
{
    Windows w;
    QList<int> startedOn;
    QVERIFY(withClassDialog(true, [](Tkelasfrm* k) {
        k->DBTable->setCurrentRow(1);
        ModalDriver overview;
        overview.when(QStringLiteral("ClassOverviewDialog"), [](QWidget* o) { o->close(); });
        // Opening the overview is enough to mark the class as chosen, even though the dialog is
        // then cancelled and nothing is printed.
        k->overviewbtn->click();
        QVERIFY(overview.finished());
        k->RzBitBtn1->click();
    }));
    // Through the score command: the class list noted where it starts, the row chosen, the pupil
    // list and then the class list cancelled.
    const auto chooseThroughScores = [&](int row) {
        ModalDriver d;
        d.when(QStringLiteral("Tkelasfrm"),
               [&](QWidget* wdg) {
                   auto* k = static_cast<Tkelasfrm*>(wdg);
                   // Noted before the row is changed, so it shows where the previous choice left
                   // the list.
                   startedOn << k->DBTable->currentRow();
                   k->DBTable->setCurrentRow(row);
                   k->Addbtn->click();
               })
            .when(QStringLiteral("Tstudentfrm"),
                  [](QWidget* s) { static_cast<Tstudentfrm*>(s)->RzBitBtn1->click(); })
            .when(QStringLiteral("Tkelasfrm"),
                  [](QWidget* k) { static_cast<Tkelasfrm*>(k)->RzBitBtn1->click(); });
        mainfrm->inputscorebtn->click();
        return d.finished();
    };
    QVERIFY(chooseThroughScores(0));
    // The third class is added between two openings, so the list has to be read afresh for row 2
    // to exist; its score row lets the choice pass on to the pupil list.
    store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 1, 1003, 'ششم ج', 1, 32)"));
    givePupil(32, 1003, 601);
    QVERIFY(chooseThroughScores(2));
    QVERIFY(withClassDialog(true, [&](Tkelasfrm* k) {
        startedOn << k->DBTable->currentRow();
        k->RzBitBtn1->click();
    }));
    // Row 1 was left by the overview, row 0 by the first choice through scores, and row 2 by the
    // second, seen this time from print mode.
    QCOMPARE(startedOn, QList<int>({1, 0, 2}));
    QVERIFY(w.recorder.errors.isEmpty());
}

// Two classes may share a name: the message gives the code too, in Persian digits; the pupil/course
// dialog does not open on an empty list.
void TestSelect::classWithoutPupilsSaysSo()
{
    Windows w;
    // No score row is added for this class, which is what makes it a class without pupils. Grade 1
    // sorts before the other classes, so it is found at row 0.
    store::exec(QStringLiteral("insert into ClassGroups values (96, 1, 1, 91, 'اول الف', 1, 1)"));
    bool listOpened = false, stayed = false;
    // This step is expected not to run. It is queued so that a wrongly opened dialog is closed and
    // the test fails instead of waiting for ever; that is also why finished() is not checked for
    // it.
    ModalDriver pupils;
    pupils.when(QStringLiteral("Tstudentfrm"), [&](QWidget* s) {
        listOpened = true;
        static_cast<Tstudentfrm*>(s)->RzBitBtn1->click();
    });
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        k->DBTable->setCurrentRow(0); // grade one comes first
        k->Addbtn->click();
        stayed = k->isVisible();
        k->RzBitBtn1->click();
    }));
    QVERIFY(!listOpened && stayed);
    // The whole list is compared, so exactly one message may appear. It names the class, its code
    // 91 as ۹۱, and the first exam turn.
    QCOMPARE(w.recorder.messages,
             QStringList({u8("کلاس «اول الف (۹۱)» در نوبت اول دانش آموزی برای ورود نمره ندارد.")}));
}

// The untitled box round the class list keeps no empty band above the list's titles.
void TestSelect::classListTitlesStandAtTheTop()
{
    Windows w;
    int gap = -1;
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        // mapTo gives the top of the titles in the group box's own coordinates, so y is the height
        // of the band above them. It needs the box to be an ancestor of the header.
        gap = k->DBTable->horizontalHeader()->mapTo(k->RzGroupBox1, QPoint(0, 0)).y();
        k->RzBitBtn1->click();
    }));
    // A distance of up to two pixels passes. The lower bound catches both the initial -1 and
    // titles that reach above the box.
    QVERIFY2(gap >= 0 && gap <= 2, qPrintable(QString::number(gap)));
}

// «عملیات» heads the buttons that act on the list, in either mode, not the exam turn or an empty
// column above them.
void TestSelect::operationsTitleHeadsTheButtons()
{
    Windows w;
    QString group, individual;
    bool examInBox = true;
    QVERIFY(withStudentDialog(true, 0, [&](Tstudentfrm* s) {
        group = operationsAmiss(s, {s->Addbtn, s->RzBitBtn1});
        s->RzBitBtn1->click();
    }));
    QVERIFY(withStudentDialog(false, 0, [&](Tstudentfrm* s) {
        // The individual mode has one more button to stand under the title, the trend button; in
        // group mode it is left out of the check.
        individual = operationsAmiss(s, {s->trendbtn, s->Addbtn, s->RzBitBtn1});
        examInBox = s->operations->isAncestorOf(s->examlabel);
        s->RzBitBtn1->click();
    }));
    // The helper returns a description of what is out of place and an empty string when all is in
    // order, so its text doubles as the failure message.
    QVERIFY2(group.isEmpty(), qPrintable(group));
    QVERIFY2(individual.isEmpty(), qPrintable(individual));
    QVERIFY(!examInBox);
}

// Codes are painted in Persian digits, without separators, in every list; the lists and the
// hand-off keep the stored values.
void TestSelect::codesShownInPersianDigits()
{
    Windows w;
    QStringList classCodes, courseCodes, pupilCodes, stored, handedOn;
    QVERIFY(withClassDialog(false, [&](Tkelasfrm* k) {
        classCodes = paintedTexts(k->DBTable, QStringLiteral("ClassCode"));
        k->RzBitBtn1->click();
    }));
    QVERIFY(withStudentDialog(true, 0, [&](Tstudentfrm* s) {
        courseCodes = paintedTexts(s->DBTable, QStringLiteral("courseCode"));
        s->RzBitBtn1->click();
    }));
    QVERIFY(withStudentDialog(false, 1, [&](Tstudentfrm* s) {
        // The painted text and the stored value of the same column are taken side by side: the
        // digits may change in the display but not in the data.
        pupilCodes = paintedTexts(s->DBTable, QStringLiteral("StudentCode"));
        stored = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
        ModalDriver score;
        score.when(QStringLiteral("Tinputscorefrm"), [&](QWidget* f) {
            // Just the first entry, the code, matters here; the names are left out.
            handedOn = mainfrm->selectedstr2.mid(0, 1);
            static_cast<Tinputscorefrm*>(f)->Cancelbtn->click();
        });
        // No row is set beforehand, so the confirm takes the row the list starts on, which is the
        // first one, 9005.
        s->Addbtn->click();
        QVERIFY(score.finished());
        s->RzBitBtn1->click();
    }));
    QCOMPARE(classCodes, QStringList({u8("۱۰۰۱"), u8("۱۰۰۲")}));
    QCOMPARE(courseCodes, QStringList({u8("۳۰۱"), u8("۳۰۲"), u8("۳۰۳"), u8("۳۰۹")}));
    // 9005 stands before 9004 because pupils are sorted by last name, not by code.
    QCOMPARE(pupilCodes, QStringList({u8("۹۰۰۵"), u8("۹۰۰۴")}));
    QCOMPARE(stored, QStringList({"9005", "9004"}));
    QCOMPARE(handedOn, QStringList({"9005"}));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestSelect)
#include "test_select.moc"
