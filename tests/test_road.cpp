// What a school head and a teacher meet on the way through the windows: a store that cannot be
// used, extraction messages, printing a class with nothing to print, the exam turn in sight,
// Enter and the keyboard, and windows that fit a small screen.
#include "support/entry_helpers.h"

#include "data/common/apperror.h"
#include "data/common/examturn.h"
#include "data/common/fonts.h"
#include "data/common/persiantext.h"
#include "data/extract/odbcsource.h"
#include "data/extract/samplesource.h"
#include "data/report/layout.h"
#include "data/report/template.h"
#include "support/extract_support.h"
#include "ui/common/images.h"
#include "ui/common/polish.h"
#include "ui/extract/createdbunit.h"
#include "ui/merge/mergedialog.h"
#include "ui/merge/mergeprogress.h"
#include "ui/overview/classoverview.h"
#include "ui/overview/schooloverview.h"
#include "ui/report/designer.h"
#include "ui/report/preview.h"
#include "ui/report/reportrun.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/miniselectformunit.h"
#include "ui/scores/scoreclash.h"
#include "ui/staff/kadredari.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolBar>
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
        // The driver's own words, each line in its own reading order after the Persian one.
        QVERIFY(shown.endsWith(persian::isolatedLines(driver)));
        QCOMPARE(persian::withoutIsolates(persian::isolatedLines(driver)), driver);
        if (fault == int(odbc::ConnectFault::Other))
            QCOMPARE(shown, persian::isolatedLines(driver));
        else
            QVERIFY(shown.at(0).unicode() >= 0x0600 && shown.at(0).unicode() <= 0x06FF);
    }

    // The server's usual name stays whole and left to right at every width a message box may wrap
    // the explanation at: never «.» at a line's end and «\\sqlexpress» on the next.
    void serverHintStaysWhole()
    {
        const QString shown =
            odbc::connectFailureText(QStringLiteral("[FreeTDS][SQL Server]Unable to connect"));
        const qsizetype dot = shown.indexOf(QStringLiteral("."));
        const qsizetype name = shown.indexOf(QStringLiteral("sqlexpress"));
        QVERIFY(dot > 0 && name > dot);
        QFont font(fonts::tahoma());
        font.setPixelSize(11);
        int wrapped = 0;
        for (int width = 120; width <= 700; width += 2) {
            QTextLayout layout(shown, font);
            QTextOption option(Qt::AlignRight);
            option.setTextDirection(Qt::RightToLeft);
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                line.setLineWidth(width);
            layout.endLayout();
            const QTextLine line = layout.lineForTextPosition(int(dot));
            QVERIFY2(line.lineNumber() == layout.lineForTextPosition(int(name + 9)).lineNumber(),
                     qPrintable(QStringLiteral("width %1").arg(width)));
            // Left to right: the dot stands left of the name's first letter.
            QVERIFY(line.cursorToX(int(dot + 1)) < line.cursorToX(int(name + 1)));
            wrapped += layout.lineCount() > 3;
        }
        QVERIFY(wrapped > 0);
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
        QCOMPARE(
            w.recorder.messages,
            QStringList({ReportRunner::nothingToPrintText(QString::fromUtf8(fixture::classes().at(1).name),
                                                          QString::number(fixture::ClassB), 3)}));
        // The class is named as the list showed it: its data set is empty and holds no name.
        QVERIFY2(w.recorder.messages.first().contains(u8("کلاس «ششم ب (۱۰۰۲)»")),
                 qPrintable(w.recorder.messages.first()));
        QVERIFY(w.recorder.messages.first().contains(examturn::name(3)));
    }

    // The exam turn is in sight in the class, pupil/course and score windows; the titles the
    // windows are given stay as they are. Where one line does not fit, the label breaks after
    // the colon, never inside the turn's name, and each line fits.
    void examTurnInSight()
    {
        Windows w;
        mainfrm->R2->setChecked(true);
        QStringList seen;
        QStringList tooWide;
        const auto linesFit = [&](QLabel* label) {
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                    tooWide << line;
        };
        ModalDriver d;
        d.when(QStringLiteral("Tkelasfrm"),
               [&](QWidget* k) {
                   seen << static_cast<Tkelasfrm*>(k)->examlabel->text();
                   linesFit(static_cast<Tkelasfrm*>(k)->examlabel);
                   chooseClass(true, 0)(k);
               })
            .when(QStringLiteral("Tstudentfrm"),
                  [&](QWidget* s) {
                      seen << static_cast<Tstudentfrm*>(s)->examlabel->text();
                      linesFit(static_cast<Tstudentfrm*>(s)->examlabel);
                      static_cast<Tstudentfrm*>(s)->Addbtn->click();
                  })
            .when(QStringLiteral("Tinputscorefrm"),
                  [&](QWidget* f) {
                      auto* score = static_cast<Tinputscorefrm*>(f);
                      seen << score->examlabel->text() << score->toplabel->text() << score->windowTitle();
                      linesFit(score->examlabel);
                      score->Cancelbtn->click();
                  })
            .when(QStringLiteral("Tstudentfrm"),
                  [](QWidget* s) { static_cast<Tstudentfrm*>(s)->RzBitBtn1->click(); })
            .when(QStringLiteral("Tkelasfrm"),
                  [](QWidget* k) { static_cast<Tkelasfrm*>(k)->RzBitBtn1->click(); });
        mainfrm->inputscorebtn->click();
        QVERIFY(d.finished());
        const QString twoLines = u8("نوبت امتحانی:\nنوبت دوم");
        QCOMPARE(seen, QStringList({twoLines, twoLines, u8("نوبت امتحانی: نوبت دوم"),
                                    u8("سوم الف (۱۰۰۱) - بخوانیم"), u8("ورود نمرات توصیفی دانش آموزان ")}));
        QCOMPARE(tooWide, QStringList());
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

    // Every control of the extraction dialog is Tahoma bold 11 px (the school code 13 px), though
    // the panel's style sheet would stop the dialog's font; the staff and catalogue fields are
    // drawn on the system's tooltip colour.
    void fontsAndFieldColours()
    {
        Windows w;
        createdbfrm->show();
        QVERIFY(QTest::qWaitForWindowExposed(createdbfrm));
        QStringList wrong;
        const QList<QWidget*> controls = createdbfrm->findChildren<QWidget*>();
        int seen = 0;
        for (QWidget* c : controls) {
            if (!qobject_cast<QLabel*>(c) && !qobject_cast<QLineEdit*>(c) && !qobject_cast<QPushButton*>(c))
                continue;
            ++seen;
            const QFont f = c->font();
            const int pixels = c == createdbfrm->schoolcode ? 13 : 11;
            if (f.family() != fonts::tahoma() || !f.bold() || f.pixelSize() != pixels)
                wrong << c->objectName() + QLatin1Char(' ') + f.toString();
        }
        createdbfrm->hide();
        QVERIFY(seen >= 6);
        QCOMPARE(wrong, QStringList());

        const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
        kadredarifrm->show();
        TOSIFIEDITfrm->show();
        QVERIFY(QTest::qWaitForWindowExposed(TOSIFIEDITfrm));
        for (QWidget* field : std::initializer_list<QWidget*>{
                 kadredarifrm->modirname, kadredarifrm->mejraee, TOSIFIEDITfrm->coursecode,
                 TOSIFIEDITfrm->coursename, TOSIFIEDITfrm->tosifimemo, TOSIFIEDITfrm->editmemo}) {
            QCOMPARE(field->palette().color(QPalette::Active, QPalette::Base), tip);
            // What is drawn is that colour, not the style's white.
            const QImage drawn = field->grab().toImage();
            QCOMPARE(QColor(drawn.pixel(drawn.width() / 2, drawn.height() - 4)), tip);
        }
        kadredarifrm->hide();
        TOSIFIEDITfrm->hide();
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
            // The windows made on demand: the merge, its progress, rows changed elsewhere, the
            // extraction's progress.
            MergeDialog merging(merge::Plan{}, mainfrm);
            MergeProgressDialog mergeProgress(mainfrm);
            ScoreClashDialog clashes({}, {}, mainfrm);
            ExtractionProgressDialog extractProgress(mainfrm);
            ClassOverviewDialog classOverview(mainfrm);
            SchoolOverviewDialog schoolView(mainfrm);
            for (QWidget* window : std::initializer_list<QWidget*>{
                     &merging, &mergeProgress, &clashes, &extractProgress, &classOverview, &schoolView}) {
                const QSize outer = window->size() + QSize(8, 34);
                QVERIFY2(outer.width() <= screen.width() && outer.height() <= screen.height(),
                         qPrintable(QStringLiteral("%1 %2x%3")
                                        .arg(window->metaObject()->className())
                                        .arg(window->width())
                                        .arg(window->height())));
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

    // The preview's toolbar prints with a printer's picture, and in its right-to-left window the
    // arrows point the way they go: the first page lies to the right. A whole page fits the
    // window, foot included.
    void previewToolbarPointsTheWayItGoes()
    {
        Windows w;
        report::Document doc;
        doc.pageSize = QSizeF(595, 842);
        doc.pages = QList<report::Page>(3);
        ReportPreview preview(doc, QStringLiteral("class.pdf"), mainfrm);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const auto same = [](const QIcon& a, const QIcon& b) {
            return a.pixmap(16).toImage() == b.pixmap(16).toImage();
        };
        QVERIFY(same(preview.printAction->icon(), images::icon(images::Print)));
        QStyle* style = preview.style();
        QVERIFY(same(preview.firstAction->icon(), style->standardIcon(QStyle::SP_MediaSkipForward)));
        QVERIFY(same(preview.previousAction->icon(), style->standardIcon(QStyle::SP_MediaSeekForward)));
        QVERIFY(same(preview.nextAction->icon(), style->standardIcon(QStyle::SP_MediaSeekBackward)));
        QVERIFY(same(preview.lastAction->icon(), style->standardIcon(QStyle::SP_MediaSkipBackward)));
        auto* bar = preview.findChild<QToolBar*>();
        QVERIFY(bar);
        const auto x = [bar](QAction* a) { return bar->widgetForAction(a)->x(); };
        // In reading order from the right: first, previous, the page, next, last.
        QVERIFY(x(preview.firstAction) > x(preview.previousAction));
        QVERIFY(x(preview.previousAction) > x(preview.nextAction));
        QVERIFY(x(preview.nextAction) > x(preview.lastAction));
        QVERIFY(!preview.firstAction->isEnabled() && preview.lastAction->isEnabled());
        preview.lastAction->trigger();
        QCOMPARE(preview.pageBox->value(), 3);
        QVERIFY(preview.firstAction->isEnabled() && !preview.lastAction->isEnabled());
        QCOMPARE(preview.pageCountLabel->text(), u8(" از ۳ "));

        preview.fitPageAction->trigger();
        auto* scroll = preview.findChild<QScrollArea*>();
        QVERIFY(scroll);
        QWidget* page = scroll->widget();
        QVERIFY(page->height() <= scroll->viewport()->height());
        QVERIFY(page->width() <= scroll->viewport()->width());
        preview.close();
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
        // Kinds in Persian words: a folder, and a file by its suffix read left to right.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("classes")));
        QModelIndex folder;
        QTRY_VERIFY((folder = files.index(dir.filePath(QStringLiteral("classes")))).isValid());
        const QModelIndex folderAt = shown->mapFromSource(folder);
        QCOMPARE(shown->index(folderAt.row(), 2, folderAt.parent()).data().toString(), u8("پوشه"));
        QCOMPARE(shown->index(at.row(), 2, at.parent()).data().toString(),
                 u8("فایل ") + persian::isolated(QStringLiteral("abs")));

        // The dialog itself: Qt's own, right to left, with that list.
        QFileDialog dialog(nullptr, QStringLiteral("x"), dir.path());
        polish::persianFileDialog(&dialog);
        QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(dynamic_cast<QIdentityProxyModel*>(dialog.proxyModel()) != nullptr);
    }

    // A suggested Persian name shows its extension where it is read («... نوبت اول.pdf», not
    // «pdf.» at the left), and the name used is the plain one, overwriting asked about as ever.
    void fileDialogNameReadsAsWritten()
    {
        QTemporaryDir dir;
        const QString base = u8("کارنامه کلاس 11 اول الف - نوبت اول");
        const QString suggested = dir.filePath(base + QStringLiteral(".pdf"));
        polish::PersianFileDialog dialog(nullptr, QStringLiteral("x"), suggested,
                                         QStringLiteral("PDF (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), base + persian::isolated(QStringLiteral(".pdf")));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedFiles(), QStringList{suggested});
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
