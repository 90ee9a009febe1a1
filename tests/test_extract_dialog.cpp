// The source connection dialog driven as a user would: layout, the missing school code, the
// connection test, a run from the main window's command, and Abort in the progress window.
#include "data/common/apperror.h"
#include "data/common/persiantext.h"
#include "data/extract/import.h"
#include "data/extract/samplesource.h"
#include "data/store/backup.h"
#include "data/store/localdb.h"
#include "support/extract_support.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/extract/createdbunit.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using extracttest::ScriptedSource;

class TestExtractDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sample;
    std::unique_ptr<TempStore> m_store;
    ScriptedSource* m_source = nullptr;

    ScriptedSource* useSource(const QString& path)
    {
        auto s = std::make_unique<ScriptedSource>(path);
        ScriptedSource* raw = s.get();
        createdbfrm->setConnection(std::move(s));
        return raw;
    }

private slots:
    void initTestCase()
    {
        m_sample = QDir(m_dir.path()).filePath(QStringLiteral("source.db"));
        sample::buildSource(m_sample);
    }

    void init()
    {
        m_store = std::make_unique<TempStore>();
        createForms();
        m_source = useSource(m_sample);
    }

    void cleanup()
    {
        destroyForms();
        m_store.reset();
    }

    void layout()
    {
        Tcreatedbfrm* d = createdbfrm;
        QCOMPARE(d->windowTitle(), QStringLiteral("استخراج اطلاعات دانش اموزان از برنامه توصیفی"));
        QCOMPARE(d->size(), QSize(596, 207));
        QCOMPARE(d->layoutDirection(), Qt::RightToLeft);
        auto rect = [d](QWidget* w) { return QRect(w->mapTo(d, QPoint(0, 0)), w->size()); };
        QCOMPARE(rect(d->edtservername), QRect(336, 33, 146, 21));
        QCOMPARE(rect(d->schoolcode), QRect(336, 80, 146, 24));
        QCOMPARE(rect(d->RzBitBtn1), QRect(112, 76, 145, 30));
        QCOMPARE(rect(d->RzBitBtn2), QRect(208, 144, 161, 41));
        QCOMPARE(rect(d->RzLabel1), QRect(500, 36, 35, 13));
        QCOMPARE(d->edtservername->text(), QStringLiteral(".\\sqlexpress"));
        QVERIFY(d->schoolcode->text().isEmpty());
        QCOMPARE(d->schoolcode->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(d->RzBitBtn1->text(), QStringLiteral("تست اتصال"));
        QCOMPARE(d->RzBitBtn2->text(), QStringLiteral("استخراج اطلاعات"));
        QCOMPARE(d->edtservername->nextInFocusChain(), d->schoolcode);
        QCOMPARE(d->schoolcode->nextInFocusChain(), d->RzBitBtn1);
    }

    void blankCodeAsksForIt_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("    ");
        QTest::newRow("controls") << QStringLiteral(" \t\x02 ");
    }

    // Neither button reaches a server without a code: each says which field is missing and puts the
    // cursor there, so the head is not left with a button that seems dead.
    void blankCodeAsksForIt()
    {
        QFETCH(QString, code);
        Recorder rec;
        createdbfrm->show();
        createdbfrm->schoolcode->setText(code);
        const QString missing = QStringLiteral("«کد مدرسه» خالی است: کد مدرسه را وارد کنید.");
        for (QPushButton* button : {createdbfrm->RzBitBtn1.get(), createdbfrm->RzBitBtn2.get()}) {
            rec.messages.clear();
            button->setFocus();
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(rec.messages, QStringList{missing});
            QCOMPARE(createdbfrm->focusWidget(), createdbfrm->schoolcode.get());
        }
        QCOMPARE(m_source->connects, 0);
        QCOMPARE(rec.errors, QStringList());
        QVERIFY(!store::tableExists(QStringLiteral("Students")));
    }

    // The test reaches the server in the field, not the one of an earlier run.
    void testUsesTheTypedServer()
    {
        Recorder rec;
        createdbfrm->show();
        createdbfrm->edtservername->setText(QStringLiteral("school-pc\\sqlexpress"));
        createdbfrm->schoolcode->setText(QStringLiteral("11223344"));
        createdbfrm->RzBitBtn1->click();
        QCOMPARE(m_source->server, QStringLiteral("school-pc\\sqlexpress"));
        QCOMPARE(m_source->database, QStringLiteral("Tosifi11223344"));
        createdbfrm->RzBitBtn1->click();
        QCOMPARE(rec.messages, (QStringList{"اتصال با موفقیت انجام شد.", "اتصال با موفقیت انجام شد."}));
        QCOMPARE(rec.errors, QStringList());
    }

    void unreachableSourceShowsTheDriverText()
    {
        Recorder rec;
        useSource(QDir(m_dir.path()).filePath(QStringLiteral("missing.db")));
        createdbfrm->show();
        createdbfrm->schoolcode->setText(QStringLiteral("11223344"));
        createdbfrm->RzBitBtn1->click();
        createdbfrm->RzBitBtn2->click();
        QCOMPARE(rec.messages, QStringList());
        QCOMPARE(rec.errors.size(), 2);
        QVERIFY(rec.errors.at(0).startsWith(QStringLiteral("Cannot open database")));
        QVERIFY(!store::tableExists(QStringLiteral("Students")));
    }

    // From the main window's command: the run shows its progress with the dialog's buttons off,
    // then the row counts.
    void runFromTheCommand()
    {
        Recorder rec;
        bool buttonsOffDuringRun = false;
        // The sample answers quickly; a pause at the first step lets the window's timers come round.
        m_source->override_ = [](const extract::Step& s) -> std::unique_ptr<extract::Result> {
            if (s.number == 1)
                QThread::msleep(100);
            return nullptr;
        };
        ModalDriver driver;
        driver
            .when(QStringLiteral("Tcreatedbfrm"),
                  [](QWidget*) {
                      createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
                      createdbfrm->RzBitBtn2->click();
                  })
            .when(QStringLiteral("ExtractionProgressDialog"),
                  [&](QWidget*) {
                      buttonsOffDuringRun =
                          !createdbfrm->RzBitBtn1->isEnabled() && !createdbfrm->RzBitBtn2->isEnabled();
                  })
            .when(QStringLiteral("Tcreatedbfrm"), [](QWidget* w) { w->close(); });
        mainfrm->RzToolButton5Click();
        QVERIFY2(driver.finished(), qPrintable(driver.pending().join(QLatin1Char(','))));
        QCOMPARE(mainfrm->formselected, 1);
        QVERIFY(buttonsOffDuringRun);
        QCOMPARE(rec.errors, QStringList());
        QCOMPARE(rec.messages.size(), 1);
        QVERIFY(rec.messages.at(0).startsWith(QStringLiteral("استخراج اطلاعات با موفقیت انجام شد.")));
        QVERIFY(rec.messages.at(0).contains(
            QStringLiteral("%1: %2 ردیف")
                .arg(persian::isolated(QStringLiteral("Students")),
                     persian::number(sample::Classes * sample::PupilsPerClass + 1))));
        QVERIFY(store::tableExists(QStringLiteral("TosifiScore")));
        QVERIFY(createdbfrm->RzBitBtn1->isEnabled() && createdbfrm->RzBitBtn2->isEnabled());
        QVERIFY(!createdbfrm->progressWindow()->isVisible());
    }

    // A run that would discard entered levels, sentences or catalogue lines copies the store first.
    void backupBeforeEntriesAreReplaced()
    {
        Recorder rec;
        createdbfrm->show();
        createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
        createdbfrm->RzBitBtn2->click(); // nothing entered yet: no copy
        QCOMPARE(rec.errors, QStringList());
        QCOMPARE(backup::backupsIn(m_store->dir()), QStringList());
        QVERIFY(!rec.messages.at(0).contains(QStringLiteral("نسخه پشتیبان")));

        store::exec(QStringLiteral("update TosifiScore set Val4 = 1, Tosifi1 = 'کار خوب' where rowid = 7"));
        createdbfrm->RzBitBtn2->click();
        QStringList copies = backup::backupsIn(m_store->dir());
        QCOMPARE(copies.size(), 1);
        QVERIFY2(rec.messages.at(1).contains(QDir::toNativeSeparators(copies.first())),
                 qPrintable(rec.messages.at(1)));
        QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiScore where Val4")).toInt(), 0);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            d.setDatabaseName(copies.first());
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("select Tosifi1 from TosifiScore where Val4")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("کار خوب"));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));

        // A run that fails keeps its copy and says where it is.
        store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله')"));
        m_source->override_ = [](const extract::Step& s) -> std::unique_ptr<extract::Result> {
            if (s.number == 5)
                throw AppError(QStringLiteral("Invalid object name 'dbo.ClassGroups'."));
            return nullptr;
        };
        createdbfrm->RzBitBtn2->click();
        copies = backup::backupsIn(m_store->dir());
        QCOMPARE(copies.size(), 2);
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY(rec.errors.at(0).contains(QDir::toNativeSeparators(copies.first())));
        QCOMPARE(store::scalar(QStringLiteral("select count(*) from TosifiTbl")).toInt(), 1);
    }

    // A store whose score table or catalogue lost a column can still be made anew: it is copied
    // as it is first, and the message names the copy.
    void storeLackingColumnsIsBackedUpAndRebuilt_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("a level") << QStringLiteral("TosifiScore") << QStringLiteral("Val1");
        QTest::newRow("a sentence") << QStringLiteral("TosifiScore") << QStringLiteral("Tosifi4");
        QTest::newRow("the catalogue text") << QStringLiteral("TosifiTbl") << QStringLiteral("Tosifi");
    }

    void storeLackingColumnsIsBackedUpAndRebuilt()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        Recorder rec;
        createdbfrm->show();
        createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
        createdbfrm->RzBitBtn2->click();
        QCOMPARE(rec.errors, QStringList());
        store::exec(QStringLiteral("update TosifiScore set Val2 = 1, Tosifi1 = 'نوشته شده' where rowid = 3"));
        store::exec(QStringLiteral("insert into TosifiTbl values (4, 301, 'جمله')"));
        // A store of an earlier version lacks the ranking's index too, which reads the level columns.
        store::exec(QStringLiteral("drop index if exists TosifiScoreCourse"));
        store::exec(QStringLiteral("alter table %1 drop column %2").arg(table, column));

        createdbfrm->RzBitBtn2->click();
        QCOMPARE(rec.errors, QStringList());
        QCOMPARE(rec.messages.size(), 2);
        const QStringList copies = backup::backupsIn(m_store->dir());
        QCOMPARE(copies.size(), 1);
        QVERIFY2(rec.messages.at(1).contains(QDir::toNativeSeparators(copies.first())),
                 qPrintable(rec.messages.at(1)));
        // The store has its columns again, the copy is the file as it was.
        QVERIFY(store::db().record(table).indexOf(column) >= 0);
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            d.setDatabaseName(copies.first());
            QVERIFY(d.open());
            QCOMPARE(d.record(table).indexOf(column), -1);
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("select Tosifi1 from TosifiScore where rowid = 3")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("نوشته شده"));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

    void abortWhileCopying()
    {
        Recorder rec;
        const QString before = extracttest::dumpStore();
        m_source->override_ = [](const extract::Step& s) -> std::unique_ptr<extract::Result> {
            return s.number == 1 ? extracttest::slowResult(100000, 50) : nullptr;
        };
        QString tableShown;
        ModalDriver driver;
        driver.when(QStringLiteral("ExtractionProgressDialog"), [&](QWidget*) {
            tableShown = createdbfrm->progressWindow()->tableLabel->text();
            createdbfrm->progressWindow()->Abortbtn->click();
        });
        createdbfrm->show();
        createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
        createdbfrm->RzBitBtn2->click();
        QVERIFY(driver.finished());
        QVERIFY2(tableShown.contains(QStringLiteral("Students")), qPrintable(tableShown));
        QCOMPARE(rec.messages, QStringList());
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.at(0).contains(extract::abortedText()), qPrintable(rec.errors.at(0)));
        QCOMPARE(extracttest::dumpStore(), before);
        QVERIFY(createdbfrm->RzBitBtn2->isEnabled());
        QVERIFY(!createdbfrm->progressWindow()->isVisible());
    }
};

QTEST_MAIN(TestExtractDialog)
#include "test_extract_dialog.moc"
