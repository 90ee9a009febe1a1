// Damaged and unusual store files met by the whole program: the windows are created on the file and
// every command's dialog is opened. Each case ends with a clear message, the file as it was where
// nothing should write, and the program still usable where the file allows.
#include "support/entry_helpers.h"

#include "ui/staff/kadredari.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace {

// A fixture store with the named statements run on it.
void fixtureStore(const QString& file, const QStringList& damage)
{
    // The path is left on this file after the close, so windows created next open it. The damage
    // is done through the store's own statements: the file stays a valid database that lacks
    // something the program expects.
    store::setPath(file);
    QCOMPARE(store::openOrCreate().value_or(QString()), QString());
    fixture::build();
    for (const QString& s : damage)
        store::exec(s);
    store::close();
}

// Closes every modal dialog the commands open, noting which.
class Closer : public QObject {
public:
    // A command's click does not return while its modal dialog runs its own event loop. The timer
    // fires inside that loop and closes the dialog, so the test can go on to the next command.
    Closer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(w->metaObject()->className());
                // Rejecting ends a dialog as if cancelled, so nothing is accepted by accident.
                // Each tick deals with the active modal widget, so dialogs opened on top of one
                // another close from the top down.
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
            }
        });
        m_timer.start(20);
    }
    QStringList opened;

private:
    QTimer m_timer;
};

// The eight windows on the store the path names, the main window shown; gone at the end of the scope.
struct Forms {
    // Copying is ruled out below because two owners would destroy the same windows twice. Callers
    // set the path and create their Recorder first, so messages from start-up are caught.
    Forms()
    {
        createForms();
        mainfrm->show();
    }
    ~Forms() { destroyForms(); }
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;
};

// The staff command: a new head's name saved (the dialog is closed if saving failed).
bool saveHeadThroughStaffDialog()
{
    ModalDriver staff;
    // The handler is registered before the click, which blocks until the dialog has closed. The
    // cast relies on the class name given here.
    staff.when(QStringLiteral("Tkadredarifrm"), [](QWidget* w) {
        auto* k = static_cast<Tkadredarifrm*>(w);
        k->modirname->setText(u8("مدیر تازه"));
        k->form1btn->click();
        if (k->isVisible())
            k->reject();
    });
    mainfrm->edaribtn->click();
    return staff.finished();
}

// The two flags are independent. With both false, as for a dropped Students table, a case still
// demands clear messages and an extraction that can be opened.
struct Case {
    const char* name;
    std::function<void(const QString&)> make; // builds the file
    bool untouched;                           // the file must stay byte for byte as it was
    bool staffWorks;                          // names can be saved through the staff dialog
};

// Accepts a text with at least one letter of the Arabic block, or one starting with the single
// English phrase allowed. A bare library message such as "no such table" fails.
bool clear(const QString& text)
{
    static const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return text.contains(persian) || text.startsWith(QStringLiteral("Cannot open \""));
}

} // namespace

class TestDamaged : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { qInfo("damaged and unusual store files: %d tried", m_tried); }
    void programOnDamagedStore_data();
    void programOnDamagedStore();
    void fileHeldByAnotherProcess();
    void readOnlyFileAndFolder();

private:
    const QList<Case>* m_cases = nullptr;
    int m_tried = 0;
};

// The list is static because the rows and m_cases refer to it after this function has returned.
void TestDamaged::programOnDamagedStore_data()
{
    QTest::addColumn<int>("index");
    static QList<Case> cases;
    QByteArray whole;
    {
        // Closed before its bytes are read, and read before the temporary store goes. The
        // functions below capture the bytes by value, since they run after this function has
        // ended.
        TempStore real;
        real.openWithFixture();
        store::close();
        whole = readAll(real.file());
    }
    cases = {
        {"zero length", [](const QString& f) { writeAll(f, QByteArray()); }, true, false},
        {"random bytes",
         [](const QString& f) {
             writeAll(f, QByteArray("\x13\x7f not a database at all \x01\x02").repeated(400));
         },
         true, false},
        {"cut in half", [whole](const QString& f) { writeAll(f, whole.left(whole.size() / 2)); }, true,
         false},
        {"header only", [whole](const QString& f) { writeAll(f, whole.left(100)); }, true, false},
        {"Students dropped",
         [](const QString& f) { fixtureStore(f, {QStringLiteral("drop table Students")}); }, false, false},
        {"ClassGroups dropped",
         [](const QString& f) { fixtureStore(f, {QStringLiteral("drop table ClassGroups")}); }, false, true},
        {"TosifiScore dropped",
         [](const QString& f) { fixtureStore(f, {QStringLiteral("drop table TosifiScore")}); }, false, true},
        {"TosifiTbl dropped",
         [](const QString& f) { fixtureStore(f, {QStringLiteral("drop table TosifiTbl")}); }, false, true},
        {"schoolmanager emptied and courseradif dropped",
         [](const QString& f) {
             // Two losses at once: a table without its row and a table that is gone.
             fixtureStore(
                 f, {QStringLiteral("delete from schoolmanager"), QStringLiteral("drop table courseradif")});
         },
         false, false},
        {"sentence column missing",
         [](const QString& f) {
             // Here the table is present and just one column is missing, so finding the table by
             // name isn't enough to read it.
             fixtureStore(f, {QStringLiteral("alter table TosifiScore drop column Tosifi4")});
         },
         false, true},
        {"class name column missing",
         [](const QString& f) {
             fixtureStore(f, {QStringLiteral("alter table ClassGroups drop column ClassName")});
         },
         false, true},
        {"staff column missing",
         [](const QString& f) {
             fixtureStore(f, {QStringLiteral("alter table schoolmanager drop column mejraee")});
         },
         false, false},
    };
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name) << i;
    m_cases = &cases;
}

void TestDamaged::programOnDamagedStore()
{
    QFETCH(int, index);
    const Case& c = m_cases->at(index);
    TempStore t;
    c.make(t.file());
    store::setPath(t.file());
    const QByteArray before = readAll(t.file());
    Recorder rec;
    QStringList opened;
    QString savedName;
    {
        Forms forms;
        {
            // This scope ends before the staff dialog is opened; otherwise the timer would reject
            // that dialog before its name could be saved.
            Closer closer;
            for (QToolButton* b : {mainfrm->RzToolButton5, mainfrm->tosifimbtn, mainfrm->inputscorebtn,
                                   mainfrm->exportbtn, mainfrm->mergebtn})
                b->click(); // a disabled command does nothing
            opened = closer.opened;
        }
        // The staff command is left out of the loop above because it is driven through a real save
        // here, where the file allows it.
        if (mainfrm->edaribtn->isEnabled()) {
            QVERIFY(saveHeadThroughStaffDialog());
            opened << QStringLiteral("Tkadredarifrm");
            if (c.staffWorks)
                savedName = store::scalar(QStringLiteral("select modirname from schoolmanager")).toString();
        }
    }
    for (const QString& text : rec.errors + rec.messages)
        QVERIFY2(clear(text), qPrintable(text));
    // The extraction is always offered: it is how a damaged or incomplete store is made anew.
    QVERIFY2(opened.contains(QStringLiteral("Tcreatedbfrm")), qPrintable(opened.join(QLatin1Char(','))));
    // Compared after the windows are gone, so writes made while closing count as well. An error is
    // required too: leaving a file alone in silence would not do.
    if (c.untouched) {
        QVERIFY2(!rec.errors.isEmpty(), "no message for a damaged file");
        QVERIFY2(readAll(t.file()) == before, "the damaged file was written");
    }
    if (c.staffWorks)
        QCOMPARE(savedName, u8("مدیر تازه"));
    ++m_tried;
    qInfo("%s: %lld messages, dialogs opened: %s", c.name, qlonglong(rec.errors.size() + rec.messages.size()),
          qPrintable(opened.join(QLatin1Char(','))));
}

void TestDamaged::fileHeldByAnotherProcess()
{
    TempStore t;
    fixtureStore(t.file(), {});
    const QByteArray before = readAll(t.file());
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {t.file()});
    if (!holder.waitForStarted())
        QSKIP("the sqlite3 program is not installed");
    // The shell runs its input in order, so the word "held" coming back proves that the exclusive
    // lock was already taken. Without waiting for it, the windows might open the file first.
    holder.write("begin exclusive;\nselect 'held';\n");
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));

    Recorder rec;
    QStringList opened;
    {
        Forms forms;
        Closer closer;
        for (QToolButton* b : {mainfrm->RzToolButton5, mainfrm->edaribtn, mainfrm->tosifimbtn,
                               mainfrm->inputscorebtn, mainfrm->exportbtn, mainfrm->mergebtn})
            b->click();
        opened = closer.opened;
    }
    QVERIFY(!rec.errors.isEmpty());
    for (const QString& text : rec.errors + rec.messages)
        QVERIFY2(clear(text), qPrintable(text));
    QVERIFY(opened.contains(QStringLiteral("Tcreatedbfrm")));
    // The lock is released and the process ended before the file is compared and opened again.
    holder.write("rollback;\n.quit\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(readAll(t.file()) == before);

    // Once the other program lets go, the same file works again.
    Recorder after;
    {
        // New windows are created because this start-up has to find the file free; a fresh
        // Recorder shows that it does so without errors.
        Forms forms;
        QVERIFY(mainfrm->edaribtn->isEnabled());
    }
    QCOMPARE(after.errors, QStringList());
    ++m_tried;
    qInfo("held by another process: %lld messages, dialogs opened: %s", qlonglong(rec.errors.size()),
          qPrintable(opened.join(QLatin1Char(','))));
}

void TestDamaged::readOnlyFileAndFolder()
{
    // First the file itself is read-only, then just its folder. In the second case the file could
    // be written, but SQLite can't create its journal beside it, so saving has to fail all the
    // same.
    for (const bool folder : {false, true}) {
        TempStore t;
        fixtureStore(t.file(), {});
        const QByteArray before = readAll(t.file());
        // A folder also needs the execute right, or the file inside it could not be reached even
        // for reading.
        const QFileDevice::Permissions readOnly =
            QFileDevice::ReadOwner | QFileDevice::ReadGroup |
            (folder ? QFileDevice::ExeOwner | QFileDevice::ExeGroup : QFileDevice::Permissions());
        QFile::setPermissions(folder ? t.dir() : t.file(), readOnly);
        QFile probe(t.file());
        // Tries the very thing that should be forbidden. An account such as root succeeds
        // regardless, and the case would then prove nothing, so it is skipped.
        const bool ignored = folder ? QFile(t.dir() + QStringLiteral("/probe")).open(QIODevice::WriteOnly)
                                    : probe.open(QIODevice::ReadWrite);
        if (ignored) {
            QFile::remove(t.dir() + QStringLiteral("/probe"));
            QSKIP("running with rights that ignore file permissions");
        }
        Recorder rec;
        Forms forms;
        // True means the dialog was dealt with and closed, not that the name was saved; the error
        // required next shows that saving failed.
        QVERIFY(saveHeadThroughStaffDialog());
        QVERIFY(!rec.errors.isEmpty());
        for (const QString& text : rec.errors)
            QVERIFY2(clear(text), qPrintable(text));
        // Given back so that the temporary folder can be cleared away.
        QFile::setPermissions(t.dir(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(readAll(t.file()) == before);
        ++m_tried;
    }
}

QTEST_MAIN(TestDamaged)
#include "test_damaged.moc"
