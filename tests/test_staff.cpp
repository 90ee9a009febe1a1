/*
 * Tests the dialog for the names of the school's head and deputy against the schoolmanager table.
 * Each test gets a fresh store and fresh forms, opens the dialog through the main window's button,
 * and acts on it in a callback while it is up. What the callback saw is copied into locals and
 * checked after the dialog closes, together with the row read straight from the store. The
 * callback has to close the dialog itself, by a button or by close().
 */
#include "data/store/localdb.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/staff/kadredari.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

// The stored row as "head|deputy", NULL shown as such.
QString storedNames()
{
    // Rows are joined by line breaks, so an empty table gives an empty string while a row of two
    // empty names gives "|".
    QSqlQuery q = store::query(QStringLiteral("select modirname, mejraee from schoolmanager"));
    QStringList rows;
    while (q.next())
        rows << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString()) + QLatin1Char('|') +
                    (q.value(1).isNull() ? QStringLiteral("NULL") : q.value(1).toString());
    return rows.join(QLatin1Char('\n'));
}

// Opens the dialog from the main window's command, lets act() work on it, and returns once it closed.
void openStaff(const std::function<void(Tkadredarifrm*)>& act)
{
    ModalDriver drive;
    // Registered before the click so that it is in place when the dialog comes up. The cast relies
    // on the class name matched here.
    drive.when(QStringLiteral("Tkadredarifrm"), [&act](QWidget* w) { act(static_cast<Tkadredarifrm*>(w)); });
    mainfrm->edaribtn->click();
    // On failure QVERIFY returns from this helper only; the calling test goes on to its own
    // checks.
    QVERIFY(drive.waitFinished());
}

} // namespace

// QtTest calls init and cleanup around each test function and each data row, so no names carry
// over from one to the next.
class TestStaff : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_store = std::make_unique<TempStore>();
        m_store->openWithFixture();
        createForms();
        mainfrm->show();
    }
    void cleanup()
    {
        // The forms go first, since they use the store that TempStore holds.
        destroyForms();
        m_store.reset();
    }
    void firstOpeningShowsSeededNames();
    void namesRoundTrip_data();
    void namesRoundTrip();
    void cancelLeavesStoredNames();
    void failedUpdateKeepsDialogOpen();
    void emptyTableOpensEmptyAndStoresNothing();
    void layoutAndLimits();

private:
    std::unique_ptr<TempStore> m_store;
};

void TestStaff::firstOpeningShowsSeededNames()
{
    Recorder rec;
    QString head, deputy;
    QWidget* focused = nullptr;
    openStaff([&](Tkadredarifrm* d) {
        head = d->modirname->text();
        deputy = d->mejraee->text();
        focused = d->focusWidget();
        d->Cancelbtn->click();
    });
    QCOMPARE(head, QStringLiteral("نام مدیر"));
    // The fixture's deputy is NULL, which the dialog shows as an empty field.
    QCOMPARE(deputy, QString());
    QCOMPARE(focused, static_cast<QWidget*>(kadredarifrm->mejraee)); // the deputy's field comes first
    // formselected is 0 after createForms; the button's command sets it to 5.
    QCOMPARE(mainfrm->formselected, 5);
}

void TestStaff::namesRoundTrip_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("deputy");
    // Quotes and a whole statement as names: they must be stored as text, and the Students table
    // must still be there afterwards.
    QTest::newRow("apostrophes") << QStringLiteral("O'Reilly ''")
                                 << QStringLiteral("'; drop table Students; --");
    QTest::newRow("persian") << QStringLiteral("فاطمه رضایی")
                             << QStringLiteral("علی‌اکبر کاظمی");
    // Blanks around a name, or a name of one blank, must not be trimmed.
    QTest::newRow("blanks kept") << QStringLiteral("  مهدی  ") << QStringLiteral(" ");
    QTest::newRow("both empty") << QString() << QString();
}

void TestStaff::namesRoundTrip()
{
    QFETCH(QString, head);
    QFETCH(QString, deputy);
    Recorder rec;
    openStaff([&](Tkadredarifrm* d) {
        d->modirname->setText(head);
        d->mejraee->setText(deputy);
        d->form1btn->click();
    });
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(storedNames(), head + QLatin1Char('|') + deputy); // empty fields store '' , not NULL
    QVERIFY(store::tableExists(QStringLiteral("Students")));
    QString shownHead, shownDeputy;
    // A second opening checks the reading side too: the fields must show what was stored.
    openStaff([&](Tkadredarifrm* d) {
        shownHead = d->modirname->text();
        shownDeputy = d->mejraee->text();
        d->Cancelbtn->click();
    });
    QCOMPARE(shownHead, head);
    QCOMPARE(shownDeputy, deputy);
}

void TestStaff::cancelLeavesStoredNames()
{
    Recorder rec;
    openStaff([](Tkadredarifrm* d) {
        d->modirname->setText(QStringLiteral("تغییر داده شده"));
        d->Cancelbtn->click();
    });
    QCOMPARE(storedNames(), QStringLiteral("نام مدیر|NULL"));
    QString shown;
    openStaff([&](Tkadredarifrm* d) {
        shown = d->modirname->text();
        d->close(); // the close box cancels too
    });
    QCOMPARE(shown, QStringLiteral("نام مدیر"));
}

void TestStaff::failedUpdateKeepsDialogOpen()
{
    Recorder rec;
    bool stillOpen = false;
    QString kept;
    openStaff([&](Tkadredarifrm* d) {
        // Renamed while the dialog is already open, so loading worked and only the update on
        // confirming fails.
        store::exec(QStringLiteral("alter table schoolmanager rename to schoolmanager_away"));
        d->modirname->setText(QStringLiteral("نام تازه"));
        d->form1btn->click();
        stillOpen = d->isVisible();
        kept = d->modirname->text();
        // The table gets its name back before the dialog closes, so that storedNames can read it
        // below.
        store::exec(QStringLiteral("alter table schoolmanager_away rename to schoolmanager"));
        d->Cancelbtn->click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(kept, QStringLiteral("نام تازه"));
    QCOMPARE(rec.errors.size(), 1);
    QVERIFY2(rec.errors.first().contains(QStringLiteral("schoolmanager")), qPrintable(rec.errors.first()));
    QCOMPARE(storedNames(), QStringLiteral("نام مدیر|NULL"));
}

void TestStaff::emptyTableOpensEmptyAndStoresNothing()
{
    Recorder rec;
    store::exec(QStringLiteral("delete from schoolmanager"));
    // Starts as "x" so that the check for an empty field fails if the callback never ran.
    QString head = QStringLiteral("x");
    openStaff([&](Tkadredarifrm* d) {
        head = d->modirname->text();
        d->modirname->setText(QStringLiteral("مدیر"));
        d->form1btn->click();
    });
    QCOMPARE(head, QString());
    // With no row to update, confirming must not insert one; an inserted row would give at least
    // "|".
    QCOMPARE(storedNames(), QString());
}

void TestStaff::layoutAndLimits()
{
    QCOMPARE(kadredarifrm->windowTitle(), QStringLiteral("مشخصات کادر اداری مدرسه"));
    QCOMPARE(kadredarifrm->size(), QSize(453, 154));
    QCOMPARE(kadredarifrm->form1btn->text(), QStringLiteral("تایید"));
    QCOMPARE(kadredarifrm->Cancelbtn->text(), QStringLiteral("انصراف"));
    // QLineEdit cuts longer text to maxLength, so names in namesRoundTrip_data must stay within 50
    // characters to come back whole; the longest there has 26.
    QCOMPARE(kadredarifrm->modirname->maxLength(), 50);
    QCOMPARE(kadredarifrm->mejraee->maxLength(), 50);
}

QTEST_MAIN(TestStaff)
#include "test_staff.moc"
