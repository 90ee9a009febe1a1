// What a school head and a teacher meet on the way through the windows: a store that cannot be
// used, extraction messages, printing a class with nothing to print, the exam turn in sight,
// Enter and the keyboard, and windows that fit a small screen.
#include "support/entry_helpers.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/persiantext.h"
#include "data/extract/odbcsource.h"
#include "data/extract/samplesource.h"
#include "data/report/layout.h"
#include "data/report/template.h"
#include "support/extract_support.h"
#include "ui/common/polish.h"
#include "ui/extract/createdbunit.h"
#include "ui/report/designer.h"
#include "ui/report/preview.h"
#include "ui/report/reportrun.h"
#include "ui/scores/miniselectformunit.h"
#include "ui/staff/kadredari.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// A source that notes the cursor the user sees while it connects, then fails as told.
class WatchedSource : public extracttest::ScriptedSource {
public:
    using ScriptedSource::ScriptedSource;
    QString fault;
    Qt::CursorShape cursorWhileConnecting = Qt::ArrowCursor;
    void connect() override
    {
        if (const QCursor* c = QApplication::overrideCursor())
            cursorWhileConnecting = c->shape();
        if (!fault.isEmpty())
            throw AppError(fault);
        ScriptedSource::connect();
    }
};

// Runs the extraction dialog on the store the path names, with the sample as the source.
struct Extraction {
    QStringList errors, messages;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    Qt::CursorShape cursorAfter = Qt::ArrowCursor;
};

Extraction
extractThroughDialog(const QString& sample, const QString& fault = QString(),
                     std::function<std::unique_ptr<extract::Result>(const extract::Step&)> step = {})
{
    Extraction out;
    Recorder rec;
    createForms();
    mainfrm->show();
    auto source = std::make_unique<WatchedSource>(sample);
    WatchedSource* watched = source.get();
    watched->fault = fault;
    watched->override_ = std::move(step);
    createdbfrm->setConnection(std::move(source));
    createdbfrm->show();
    createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
    createdbfrm->RzBitBtn2->click();
    out.cursor = watched->cursorWhileConnecting;
    out.cursorAfter =
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    destroyForms();
    out.errors = rec.errors;
    out.messages = rec.messages;
    return out;
}

QString declaredType(const QString& table, const QString& column)
{
    QSqlQuery q = store::query(
        QStringLiteral("select type from pragma_table_info('%1') where name = '%2'").arg(table, column));
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

class TestRoad : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_sample;

private slots:
    void initTestCase()
    {
        m_sample = QDir(m_dir.path()).filePath(QStringLiteral("source.db"));
        sample::buildSource(m_sample);
    }

    // A zero-length store is refused at start-up, by the enabling test and by an extraction: the
    // messages say so, and the file is never written.
    void zeroLengthStoreIsRefusedEverywhere()
    {
        TempStore t;
        writeAll(t.file(), QByteArray());
        store::setPath(t.file());
        const Extraction e = extractThroughDialog(m_sample);
        QCOMPARE(QFileInfo(t.file()).size(), 0);
        QVERIFY(e.messages.isEmpty());
        QVERIFY2(e.errors.size() >= 3, qPrintable(e.errors.join(QLatin1String("\n--\n"))));
        QCOMPARE(e.errors.first(),
                 QStringLiteral("Cannot open \"%1\" database file").arg(QDir::toNativeSeparators(t.file())));
        for (const QString& text : e.errors.mid(1))
            QVERIFY2(text.contains(store::emptyFileText()), qPrintable(text));
    }

    // numeric(p,0) and decimal(p,0) hold the codes as whole numbers: they become integer columns
    // with integer values; a column with a fraction stays floating point.
    void wholeNumericColumnsBecomeIntegers()
    {
        TempStore t;
        t.open();
        store::close();
        const Extraction e = extractThroughDialog(m_sample, QString(), [](const extract::Step& s) {
            if (s.number != 6)
                return std::unique_ptr<extract::Result>();
            QList<extract::ColumnDesc> columns = {
                extract::describe(QStringLiteral("SchoolCode"), QStringLiteral("numeric(18,0)")),
                extract::describe(QStringLiteral("SchoolName"), QStringLiteral("nvarchar(50)")),
                extract::describe(QStringLiteral("RegionCode"), QStringLiteral("decimal(9, 0)")),
                extract::describe(QStringLiteral("Area"), QStringLiteral("decimal(10,2)"))};
            return std::unique_ptr<extract::Result>(std::make_unique<extract::MemoryResult>(
                columns, QList<QVariantList>{{QStringLiteral("11223344"), u8("دبستان"), 11.0, 12.5}}));
        });
        QCOMPARE(e.errors, QStringList());
        QCOMPARE(declaredType(QStringLiteral("Schools"), QStringLiteral("SchoolCode")),
                 QStringLiteral("LARGEINT"));
        QCOMPARE(declaredType(QStringLiteral("Schools"), QStringLiteral("RegionCode")),
                 QStringLiteral("INTEGER"));
        QCOMPARE(declaredType(QStringLiteral("Schools"), QStringLiteral("Area")), QStringLiteral("FLOAT"));
        QCOMPARE(
            rows(QStringLiteral("select typeof(SchoolCode), SchoolCode, typeof(RegionCode), RegionCode from "
                                "Schools")),
            QStringList({"integer|11223344|integer|11"}));
    }

    // The success text promises the other commands at the next start only when they are still
    // closed; after a repeated extraction they are open already.
    void successTextFitsTheMainWindow()
    {
        TempStore t;
        t.open();
        store::close();
        const QString later = QStringLiteral("از اجرای بعدی برنامه");
        const Extraction first = extractThroughDialog(m_sample);
        const Extraction again = extractThroughDialog(m_sample);
        QCOMPARE(first.messages.size(), 1);
        QCOMPARE(again.messages.size(), 1);
        QVERIFY(first.messages.first().contains(later));
        QVERIFY2(!again.messages.first().contains(later), qPrintable(again.messages.first()));
        QVERIFY(again.messages.first().contains(QStringLiteral("Students: ") + persian::number(0)) ||
                again.messages.first().contains(persian::isolated(QStringLiteral("Students"))));
    }

    // The common causes of a failed connection, read from what drivers say.
    void connectFailuresClassified_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("fault");
        using F = odbc::ConnectFault;
        QTest::newRow("FreeTDS, nothing listens")
            << "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist "
               "[FreeTDS][SQL Server]Unable to connect to data source QODBC: Unable to connect"
            << int(F::ServerNotFound);
        QTest::newRow("Windows driver, no server")
            << "[Microsoft][ODBC SQL Server Driver][DBNETLIB]SQL Server does not exist or access denied. "
               "QODBC: Unable to connect"
            << int(F::ServerNotFound);
        QTest::newRow("login timeout")
            << "[FreeTDS][SQL Server]Login timeout expired" << int(F::ServerNotFound);
        QTest::newRow("login refused")
            << "[FreeTDS][SQL Server]Login failed for user 'SCHOOL\\teacher'." << int(F::LoginRefused);
        QTest::newRow("SQLSTATE 28000")
            << "28000 [Microsoft][ODBC SQL Server Driver][SQL Server]Login failed" << int(F::LoginRefused);
        QTest::newRow("database missing")
            << "[FreeTDS][SQL Server]Cannot open database \"Tosifi123\" requested by the login. The login "
               "failed."
            << int(F::DatabaseMissing);
        QTest::newRow("database missing, SQLite driver")
            << "unable to open database file QODBC: Unable to connect" << int(F::DatabaseMissing);
        QTest::newRow("anything else") << "[FreeTDS][SQL Server]Invalid column name 'x'." << int(F::Other);
    }
    void connectFailuresClassified()
    {
        QFETCH(QString, driver);
        QFETCH(int, fault);
        QCOMPARE(int(odbc::classify(driver)), fault);
        const QString shown = odbc::connectFailureText(driver);
        QVERIFY(shown.endsWith(driver));
        if (fault == int(odbc::ConnectFault::Other))
            QCOMPARE(shown, driver);
        else
            QVERIFY(shown.at(0).unicode() >= 0x0600 && shown.at(0).unicode() <= 0x06FF);
    }

    // Through the real driver, to a server where nothing listens: a Persian line first, the driver's
    // text after it, a busy cursor while waiting, and a wait the login timeout bounds.
    void missingServerAnswersInTimeWithABusyCursor()
    {
        TempStore t;
        t.open();
        store::close();
        const Extraction busy =
            extractThroughDialog(m_sample, QStringLiteral("[FreeTDS][SQL Server]Login failed"));
        QCOMPARE(busy.cursor, Qt::WaitCursor);
        QCOMPARE(busy.cursorAfter, Qt::ArrowCursor);

        // Nothing listens on the port the driver is told to use.
        Recorder rec;
        createForms();
        createdbfrm->setConnection(std::make_unique<extract::OdbcSource>([](const QString&, const QString&) {
            return QStringLiteral(
                "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1;DATABASE=x;Trusted_Connection=Yes");
        }));
        createdbfrm->show();
        createdbfrm->schoolcode->setText(QStringLiteral("123"));
        QElapsedTimer clock;
        clock.start();
        createdbfrm->RzBitBtn1->click();
        const qint64 waited = clock.elapsed();
        destroyForms();
        QCOMPARE(rec.errors.size(), 1);
        QVERIFY2(rec.errors.first().startsWith(QStringLiteral("سرور پایگاه داده پیدا نشد")),
                 qPrintable(rec.errors.first()));
        QVERIFY2(rec.errors.first().contains(QStringLiteral("FreeTDS")), qPrintable(rec.errors.first()));
        QVERIFY2(waited < (odbc::LoginTimeoutSeconds + 5) * 1000, qPrintable(QString::number(waited)));
    }

    // A class without score rows in the exam turn is not previewed as an empty grey page.
    void printingAnEmptyClassSaysSo()
    {
        Windows w;
        store::exec(QStringLiteral("delete from TosifiScore where ClassCode = %1 and exammodel = 3")
                        .arg(fixture::ClassB));
        mainfrm->R3->setChecked(true);
        bool previewed = false;
        ModalDriver d;
        d.when(QStringLiteral("Tkelasfrm"), [&](QWidget* k) {
            auto* kelas = static_cast<Tkelasfrm*>(k);
            kelas->tarahi->setChecked(false);
            kelas->DBTable->setCurrentRow(1);
            ModalDriver preview(1500);
            preview.when(QStringLiteral("ReportPreview"), [&](QWidget* p) {
                previewed = true;
                p->close();
            });
            kelas->Addbtn->click();
            kelas->RzBitBtn1->click();
        });
        mainfrm->exportbtn->click();
        QVERIFY(d.finished());
        QVERIFY(!previewed);
        QCOMPARE(w.recorder.messages, QStringList({ReportRunner::nothingToPrintText(3)}));
        QVERIFY(w.recorder.messages.first().contains(examturn::name(3)));
    }

    // The exam turn is in sight in the class, pupil/course and score windows; the titles the
    // windows are given stay as they are.
    void examTurnInSight()
    {
        Windows w;
        mainfrm->R2->setChecked(true);
        QStringList seen;
        ModalDriver d;
        d.when(QStringLiteral("Tkelasfrm"),
               [&](QWidget* k) {
                   seen << static_cast<Tkelasfrm*>(k)->examlabel->text();
                   chooseClass(true, 0)(k);
               })
            .when(QStringLiteral("Tstudentfrm"),
                  [&](QWidget* s) {
                      seen << static_cast<Tstudentfrm*>(s)->examlabel->text();
                      static_cast<Tstudentfrm*>(s)->Addbtn->click();
                  })
            .when(QStringLiteral("Tinputscorefrm"),
                  [&](QWidget* f) {
                      auto* score = static_cast<Tinputscorefrm*>(f);
                      seen << score->examlabel->text() << score->toplabel->text() << score->windowTitle();
                      score->Cancelbtn->click();
                  })
            .when(QStringLiteral("Tstudentfrm"),
                  [](QWidget* s) { static_cast<Tstudentfrm*>(s)->RzBitBtn1->click(); })
            .when(QStringLiteral("Tkelasfrm"),
                  [](QWidget* k) { static_cast<Tkelasfrm*>(k)->RzBitBtn1->click(); });
        mainfrm->inputscorebtn->click();
        QVERIFY(d.finished());
        const QString turn = u8("نوبت امتحانی: نوبت دوم");
        QCOMPARE(seen, QStringList({turn, turn, turn, u8("سوم الف - بخوانیم"),
                                    u8("ورود نمرات توصیفی دانش آموزان ")}));
    }

    // Enter presses the focused button, else the dialog's default one; typing in a list goes to
    // its filter box.
    void enterAndTypingGoWhereTheyShould()
    {
        Windows w;
        // The class dialog's cancel button focused: Enter cancels instead of confirming the class.
        {
            bool pupilDialogOpened = false;
            ModalDriver cancel(1500);
            cancel
                .when(QStringLiteral("Tkelasfrm"),
                      [](QWidget* k) {
                          auto* d = static_cast<Tkelasfrm*>(k);
                          d->RzBitBtn1->setFocus();
                          QTest::keyClick(d->RzBitBtn1, Qt::Key_Return);
                      })
                .when(QStringLiteral("Tstudentfrm"), [&](QWidget* s) {
                    pupilDialogOpened = true;
                    static_cast<Tstudentfrm*>(s)->RzBitBtn1->click();
                });
            mainfrm->inputscorebtn->click();
            QVERIFY(!pupilDialogOpened);
            QVERIFY(!kelasfrm->isVisible());
        }

        // In a field, Enter presses the default button: the names are saved.
        ModalDriver staff;
        staff.when(QStringLiteral("Tkadredarifrm"), [](QWidget* k) {
            auto* d = static_cast<Tkadredarifrm*>(k);
            d->modirname->setFocus();
            d->modirname->setText(u8("مدیر با اینتر"));
            QTest::keyClick(d->modirname, Qt::Key_Return);
        });
        mainfrm->edaribtn->click();
        QVERIFY(staff.finished());
        QCOMPARE(store::scalar(QStringLiteral("select modirname from schoolmanager")).toString(),
                 u8("مدیر با اینتر"));

        QString typed;
        QStringList shown;
        bool focusInBox = false;
        ModalDriver d;
        d.when(QStringLiteral("Tkelasfrm"), chooseClass(false, 0))
            .when(QStringLiteral("Tstudentfrm"),
                  [&](QWidget* w) {
                      auto* s = static_cast<Tstudentfrm*>(w);
                      s->DBTable->setFocus();
                      typeText(s->DBTable, u8("لطفی"));
                      typed = s->filteredt->text();
                      focusInBox = s->filteredt->hasFocus();
                      shown = columnTexts(s->DBTable, QStringLiteral("StudentCode"));
                      s->RzBitBtn1->click();
                  })
            .when(QStringLiteral("Tkelasfrm"),
                  [](QWidget* k) { static_cast<Tkelasfrm*>(k)->RzBitBtn1->click(); });
        mainfrm->inputscorebtn->click();
        QVERIFY(d.finished());
        QCOMPARE(typed, u8("لطفی"));
        QVERIFY(focusInBox);
        QCOMPARE(shown, QStringList({"9003"}));
    }

    // Every window is owned by the main window and fits a 1366 x 768 screen, and a 1280 x 720 one
    // with a taskbar; the designer and the preview shrink to the screen they open on.
    void windowsFitSmallScreens()
    {
        Windows w;
        const QMargins frame(4, 30, 4, 4);
        for (const QRect& screen : {QRect(0, 0, 1366, 728), QRect(0, 0, 1280, 680)}) {
            for (QWidget* window :
                 std::initializer_list<QWidget*>{mainfrm, studentfrm, kelasfrm, inputscorefrm, createdbfrm,
                                                 TOSIFIEDITfrm, miniselectformfrm, kadredarifrm}) {
                const QSize outer = window->size() + QSize(8, 34);
                QVERIFY2(outer.width() <= screen.width() && outer.height() <= screen.height(),
                         qPrintable(window->objectName()));
                if (window != mainfrm)
                    QCOMPARE(window->parentWidget(), mainfrm);
            }
            for (const QSize wanted : {QSize(1180, 780), QSize(1000, 760)}) {
                const QSize got = polish::fitSize(wanted, screen, frame);
                QVERIFY(got.width() + 8 <= screen.width() && got.height() + 34 <= screen.height());
                QCOMPARE(got.width(), qMin(wanted.width(), screen.width() - 8));
            }
        }
        // Opened low on the screen, the editor that grows for its stored sentences stays on it.
        TOSIFIEDITfrm->show();
        QVERIFY(QTest::qWaitForWindowExposed(TOSIFIEDITfrm));
        const QRect area = TOSIFIEDITfrm->screen()->availableGeometry();
        TOSIFIEDITfrm->move(area.left() + 10, area.bottom() - 260);
        TOSIFIEDITfrm->showStored(true);
        QVERIFY(TOSIFIEDITfrm->frameGeometry().bottom() <= area.bottom());
        QVERIFY(TOSIFIEDITfrm->frameGeometry().top() >= area.top());
        TOSIFIEDITfrm->hide();
        QCOMPARE(TOSIFIEDITfrm->size(), QSize(375, 444));
        TOSIFIEDITfrm->showStored(false);
        QCOMPARE(TOSIFIEDITfrm->size(), QSize(375, 219));
        QVERIFY(!TOSIFIEDITfrm->RzGroupBox3->isVisibleTo(TOSIFIEDITfrm));
        QCOMPARE(TOSIFIEDITfrm->form1btn->mapTo(TOSIFIEDITfrm, QPoint(0, 37)).y() <= 219, true);

        report::Template form = report::makeTemplate(QStringLiteral("Report"));
        ReportDesigner designer(form, {}, mainfrm);
        QVERIFY(designer.width() <= area.width() && designer.height() <= area.height());
        QCOMPARE(designer.windowTitle(), u8("طراحی گزارش - پایه های چهارم و پنجم"));
        QVERIFY(designer.minimumSizeHint().height() + 34 <= 680);
    }

    // The file dialog's list gives sizes in Persian digits and dates in the Persian calendar.
    void fileDialogColumnsInPersian()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("teacher.abs"));
        writeAll(path, QByteArray(2048, 'x'));
        const QDateTime when(QDate(2026, 12, 22), QTime(10, 30));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        QFileSystemModel files;
        files.setRootPath(dir.path());
        QAbstractProxyModel* shown = polish::persianFileColumns(&files);
        shown->setSourceModel(&files);
        QModelIndex file;
        QTRY_VERIFY((file = files.index(path)).isValid() && files.size(file) == 2048);
        const QModelIndex at = shown->mapFromSource(file);
        const QString size = shown->index(at.row(), 1, at.parent()).data().toString();
        const QString date = shown->index(at.row(), 3, at.parent()).data().toString();
        QCOMPARE(size, QLocale(QLocale::Persian, QLocale::Iran).formattedDataSize(2048));
        QVERIFY2(size.contains(QChar(0x06F2)), qPrintable(size)); // ۲
        QCOMPARE(date, u8("۱۴۰۵/۱۰/۰۱ ۱۰:۳۰"));
        QCOMPARE(shown->index(at.row(), 0, at.parent()).data().toString(), QStringLiteral("teacher.abs"));
    }

    // The course picker starts on the editor's course; the designer shows field references left
    // to right and can put its form back; an exported PDF says where it went.
    void smallHelpsOnTheWay()
    {
        Windows w;
        TOSIFIEDITfrm->selectGrade(QStringLiteral("4"));
        TOSIFIEDITfrm->selectCourse(QStringLiteral("303"), u8("علوم تجربی"));
        QString onRow;
        ModalDriver picker;
        picker.when(QStringLiteral("Tminiselectformfrm"), [&](QWidget* p) {
            auto* m = static_cast<Tminiselectformfrm*>(p);
            onRow = m->DBTable->fieldText(QStringLiteral("CourseCode"));
            m->RzBitBtn1->click();
        });
        TOSIFIEDITfrm->coursebtnClick();
        QVERIFY(picker.finished());
        QCOMPARE(onRow, QStringLiteral("303"));

        report::ReportObject reference;
        reference.kind = report::ObjectKind::Text;
        reference.text = QStringLiteral("[Dataset.\"OstanName\"]");
        reference.rect = QRectF(0, 0, 200, 20);
        QCOMPARE(report::placeForDesign(reference, QPointF()).text,
                 persian::isolated(QStringLiteral("[Dataset.\"OstanName\"]")));

        report::Template form = report::makeTemplate(QStringLiteral("Report"));
        const QRectF original = form.bands.first().objects.first().rect;
        ReportDesigner designer(form, {}, mainfrm);
        designer.canvas->select(0, 0);
        designer.leftEdit->setValue(original.left() + 40);
        QVERIFY(form.bands.first().objects.first().rect != original);
        w.recorder.answers << true;
        designer.resetButton->click();
        QCOMPARE(form.bands.first().objects.first().rect, original);
        QCOMPARE(designer.canvas->selectedObject(), -1);

        // In the text box too the references read left to right; what is kept has no isolates.
        const QString province = QStringLiteral("[Dataset.\"OstanName\"]");
        int band = -1, object = -1;
        for (int b = 0; b < form.bands.size() && band < 0; ++b)
            for (int o = 0; o < form.bands[b].objects.size(); ++o)
                if (form.bands[b].objects[o].text.contains(province)) {
                    band = b;
                    object = o;
                    break;
                }
        QVERIFY(band >= 0);
        designer.canvas->select(band, object);
        const QString kept = form.bands[band].objects[object].text;
        QVERIFY(designer.textEdit->toPlainText().contains(persian::isolated(province)));
        designer.textEdit->setPlainText(designer.textEdit->toPlainText() + QStringLiteral(" x"));
        QCOMPARE(form.bands[band].objects[object].text, kept + QStringLiteral(" x"));
        // The form is drawn on white paper, not on the grey behind the canvas.
        const QImage page = designer.canvas->grab().toImage();
        QCOMPARE(QColor(page.pixel(page.width() - 3, page.height() - 3)), QColor(Qt::white));

        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("class.pdf"));
        w.recorder.fileNames << file;
        report::Document doc;
        doc.pageSize = QSizeF(100, 100);
        doc.pages.append(report::Page());
        ReportPreview preview(doc, QStringLiteral("class.pdf"), mainfrm);
        preview.exportPdf();
        QVERIFY(QFile::exists(file));
        QCOMPARE(w.recorder.notices.last(),
                 u8("فایل PDF ذخیره شد: ") + persian::isolated(QDir::toNativeSeparators(file)));
        QCOMPARE(preview.pageCountLabel->text(), u8(" از ۱ "));
    }
};

QTEST_MAIN(TestRoad)
#include "test_road.moc"
