/*
 * Drives the real main form and checks which commands it enables, how it is laid out, what its
 * commands record and how it fills a grid. Except for the welcome text, which is a static
 * function, each test sets up a Recorder and a TempStore and then calls createForms(), which the
 * global mainfrm depends on. The order matters: a test that needs pupils fills the store before
 * the forms are created, because tables added later do not enable the commands until the forms are
 * made again.
 */
#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/common/dbgrid.h"

#include <QDialog>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also after one that failed half way, so no
    // forms are left for the next. It runs when the test's own locals are gone, and after the
    // welcome text test, which creates no forms.
    void cleanup() { destroyForms(); }
    void newStoreOffersOnlyExtraction();
    void extractedStoreOffersEveryCommand();
    void extractionWhileRunningChangesNothingUntilNextStart();
    void layoutAndCaptions();
    void examTurnFromRadioButtons();
    void commandsRecordTheirCode();
    void gridTitlesAndHiddenFields();
    void gridWithTooFewTitlesKeepsColumnsBuilt();
    void welcomeTextWithoutCardNumber();
};

namespace {
// The commands that need extracted data; the extraction button is left out because it works
// without. The pointers come from the current mainfrm, so the list must be fetched again once the
// forms have been recreated.
QList<QToolButton*> teacherCommands()
{
    return {mainfrm->edaribtn, mainfrm->tosifimbtn, mainfrm->inputscorebtn, mainfrm->exportbtn};
}
} // namespace

void TestMainWindow::newStoreOffersOnlyExtraction()
{
    Recorder rec;
    TempStore t;
    createForms();
    mainfrm->show();
    QVERIFY(mainfrm->RzToolButton5->isEnabled());
    // A greyed command says why; the extraction keeps its own tooltip.
    const QString why =
        QStringLiteral("ابتدا «استخراج اطلاعات دانش آموزان» را اجرا کنید؛ این فرمان پس از آن باز می شود.");
    for (QToolButton* b : teacherCommands()) {
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        QCOMPARE(b->toolTip(), why);
    }
    QVERIFY(mainfrm->RzToolButton5->toolTip() != why);
    // Starting on a store without pupils is a normal case and must not report an error.
    QCOMPARE(rec.errors, QStringList());
}

void TestMainWindow::extractedStoreOffersEveryCommand()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    createForms();
    mainfrm->show();
    for (QToolButton* b : teacherCommands())
        QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    // Once the command is open, its tooltip says what it does and no longer why it is greyed.
    QCOMPARE(mainfrm->mergebtn->toolTip(),
             QStringLiteral("اطلاعات وارد شده در نسخه یک معلم دیگر را به این فایل می افزاید"));
}

void TestMainWindow::extractionWhileRunningChangesNothingUntilNextStart()
{
    Recorder rec;
    TempStore t;
    createForms();
    mainfrm->show();
    // An empty Students table with a single column is enough: its presence, not its rows, opens
    // the commands at the next start.
    store::exec(QStringLiteral("create table Students (StudentCode LARGEINT)"));
    // Hiding the form and letting events run gives it a chance to notice the new table; the
    // commands must stay greyed all the same.
    mainfrm->hide();
    QApplication::processEvents();
    for (QToolButton* b : teacherCommands())
        QVERIFY(!b->isEnabled());
    // Recreating the forms on the same store stands for a restart. Both calls are needed, as the
    // running form keeps its first answer.
    destroyForms();
    createForms(); // the next start
    mainfrm->show();
    for (QToolButton* b : teacherCommands())
        QVERIFY(b->isEnabled());
}

void TestMainWindow::layoutAndCaptions()
{
    Recorder rec;
    TempStore t;
    createForms();
    QCOMPARE(mainfrm->windowTitle(), QStringLiteral("نرم افزار تکمیل Kestrova گزارش پیشرفت تحصیلی - تربیتی"));
    QCOMPARE(mainfrm->size(), QSize(748, 497));
    QCOMPARE(mainfrm->layoutDirection(), Qt::RightToLeft);
    const QList<std::pair<QToolButton*, const char*>> captions = {
        {mainfrm->RzToolButton5, "استخراج اطلاعات دانش آموزان"},
        {mainfrm->edaribtn, "مشخصات کادر اداری مدرسه"},
        {mainfrm->tosifimbtn, "اضافه نمودن موارد توصیفی"},
        {mainfrm->inputscorebtn, "ورود نمرات"},
        {mainfrm->exportbtn, "خروجی Kestrova"}};
    // Larger than any position in a form 748 wide, so the first button always passes and each
    // later one must lie further left.
    int previousLeft = 10000;
    for (const auto& [button, caption] : captions) {
        QCOMPARE(button->text(), QString::fromUtf8(caption));
        QVERIFY(button->x() < previousLeft); // right to left along the toolbar
        previousLeft = button->x();
    }
    QCOMPARE(mainfrm->R1->text(), QStringLiteral("نوبت اول"));
    QCOMPARE(mainfrm->R2->text(), QStringLiteral("نوبت دوم"));
    QCOMPARE(mainfrm->R3->text(), QStringLiteral("نوبت تابستان"));
    QVERIFY(mainfrm->R1->isChecked());
    QCOMPARE(mainfrm->ImageList1.size(), 5);
    QCOMPARE(mainfrm->ilMenu.size(), 19);
    // The button pictures are drawn when first asked for, at their own size, disabled ones greyed.
    for (const QIcon& picture : mainfrm->ilMenu) {
        // Asked for 64 pixels, the icon still answers 32: it is not scaled up.
        QCOMPARE(picture.actualSize(QSize(64, 64)), QSize(32, 32));
        const QImage normal = picture.pixmap(32).toImage();
        QCOMPARE(normal.size(), QSize(32, 32));
        // A painted centre pixel rules out a picture of the right size that was never drawn.
        QVERIFY(normal.pixelColor(16, 16).alpha() > 0);
        QVERIFY(picture.pixmap(QSize(32, 32), QIcon::Disabled).toImage() != normal);
    }
}

void TestMainWindow::examTurnFromRadioButtons()
{
    Recorder rec;
    TempStore t;
    createForms();
    QCOMPARE(mainfrm->examTurn(), 1);
    mainfrm->R3->setChecked(true);
    QCOMPARE(mainfrm->examTurn(), 3);
    QVERIFY(!mainfrm->R1->isChecked()); // one choice at a time
    mainfrm->R2->setChecked(true);
    QCOMPARE(mainfrm->examTurn(), 2);
}

void TestMainWindow::commandsRecordTheirCode()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    createForms();
    mainfrm->show();
    // Sample values put in beforehand, so that a command that clears or rewrites the hand-off
    // lists is caught at the end.
    mainfrm->selectedstr = QStringList({"4", "1001", "سوم", "سوم الف"});
    mainfrm->selectedstr2 = QStringList({"301", "بخوانیم"});
    // The code belongs to the command and not to its place: edaribtn is second along the toolbar
    // but records 5.
    const QList<std::pair<QToolButton*, int>> commands = {{mainfrm->RzToolButton5, 1},
                                                          {mainfrm->tosifimbtn, 2},
                                                          {mainfrm->inputscorebtn, 3},
                                                          {mainfrm->exportbtn, 4},
                                                          {mainfrm->edaribtn, 5}};
    for (const auto& [button, code] : commands) {
        ModalDriver drive;
        // Stays -1 if no dialog opens, which matches none of the codes.
        int seen = -1;
        // The handler must be set before the click, because a modal dialog holds click() until it
        // is closed. It reads formselected while the dialog is open, which shows that the code is
        // recorded before the dialog appears, and then rejects the dialog.
        drive.when(QStringLiteral("QDialog"), [&seen](QWidget* d) {
            seen = mainfrm->formselected;
            static_cast<QDialog*>(d)->reject();
        });
        button->click();
        QVERIFY(drive.waitFinished());
        QCOMPARE(seen, code);
        QCOMPARE(mainfrm->formselected, code);
    }
    // Neither the print command nor any other touched the hand-off lists.
    QCOMPARE(mainfrm->selectedstr, QStringList({"4", "1001", "سوم", "سوم الف"}));
    QCOMPARE(mainfrm->selectedstr2, QStringList({"301", "بخوانیم"}));
}

void TestMainWindow::gridTitlesAndHiddenFields()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    createForms();
    QSqlQueryModel model;
    store::openModel(&model, QStringLiteral("select GradeId, ClassCode, ClassName from ClassGroups"));
    DBGrid grid;
    // A sort field, a filter and disabled updates are left over on purpose; filldbgridR() must
    // reset all three.
    grid.sortFieldName = QStringLiteral("ClassName");
    grid.filteredFieldNames = QStringList({"ClassName"});
    grid.setUpdatesEnabled(false);
    mainfrm->filldbgridR(&model, &grid, QStringList({"کدپایه", "کد کلاس", "کلاس"}), QStringList({"gradeid"}),
                         QStringList());
    QVERIFY(grid.isColumnHidden(0)); // "gradeid" hides GradeId
    QVERIFY(!grid.isColumnHidden(1) && !grid.isColumnHidden(2));
    // Blanks in a title become underscores, so "کد کلاس" is shown as "کد_کلاس".
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("کد_کلاس"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("کلاس"));
    // A hidden field still takes its title, so the titles are counted over all the fields of the
    // query.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("کدپایه"));
    QVERIFY(grid.sortFieldName.isEmpty() && grid.filteredFieldNames.isEmpty());
    QVERIFY(grid.updatesEnabled());
    QCOMPARE(grid.currentRow(), 0);
    // Field names are matched without regard to case here too, and the text comes from the current
    // row, the first one.
    QCOMPARE(grid.fieldText(QStringLiteral("classcode")), QString::number(1001));
}

void TestMainWindow::gridWithTooFewTitlesKeepsColumnsBuilt()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    createForms();
    QSqlQueryModel model;
    store::openModel(&model, QStringLiteral("select StudentCode, FirstName, LastName from Students"));
    DBGrid grid;
    // Three fields but two titles: the call throws at the third, and the two columns already built
    // are kept.
    QVERIFY_THROWS_EXCEPTION(AppError,
                             mainfrm->filldbgridR(&model, &grid, QStringList({"کد", "نام خانوادگی"}),
                                                  QStringList(), QStringList()));
    QVERIFY(!grid.isColumnHidden(0) && !grid.isColumnHidden(1));
    QVERIFY(grid.isColumnHidden(2)); // never built
    // The second title is in place although the call threw, so titles are set column by column and
    // not at the end.
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("نام_خانوادگی"));
}

void TestMainWindow::welcomeTextWithoutCardNumber()
{
    const QString html = Tmainfrm::welcomeHtml();
    for (const char* text : {"نرم افزار تکمیل Kestrova گزارش پیشرفت تحصیلی - تربیتی",
                             "توجه :", "Kestrova.abs", "این نرم افزار جهت تسریع در کار همکاران مقطع ابتدایی"})
        QVERIFY2(html.contains(QString::fromUtf8(text)), text);
    QVERIFY(html.contains(QStringLiteral("align=\"justify\"")));
    QVERIFY(html.contains(QStringLiteral("رایگان")));
    // No card number is invented: without the build settings there are no long digit runs.
    QVERIFY(!QRegularExpression(QStringLiteral("\\d{8,}")).match(html).hasMatch());
}

// These tests create widgets, which need the QApplication that this macro sets up.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
