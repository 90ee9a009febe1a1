#include "data/report/schoolpdf.h"
#include "data/report/template.h"
#include "data/store/localdb.h"
#include "support/fixture.h"
#include "support/modaldriver.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/report/reportrun.h"
#include "ui/select/kelasunit.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>
#include <QtTest>

namespace {

int pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString toolOutput(const QString& program, const QString& file)
{
    QProcess p;
    p.start(program, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    p.waitForFinished();
    // Less poppler's embedding marks and the text layer's direction marks.
    static const QRegularExpression marks(QStringLiteral("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    return QString::fromUtf8(p.readAllStandardOutput()).remove(marks);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestSchoolPdf : public QObject {
    Q_OBJECT
private slots:
    void everyClassGetsItsFile();
    void stoppingKeepsWholeFilesOnly();
    void namesCannotLeaveTheFolder();
    void fromTheClassDialogInPrintMode();
};

void TestSchoolPdf::everyClassGetsItsFile()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    // Class B has nothing for the second turn: it is named, not written.
    store::exec(QStringLiteral("delete from TosifiScore where ClassCode = %1 and exammodel = 2")
                    .arg(fixture::ClassB));
    QTemporaryDir out;
    QWidget owner;
    ReportRunner runner(&owner);
    rec.fileNames << out.path();
    runner.writeSchool(2);
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(filesIn(out.path()),
             QStringList({QStringLiteral("پایه سوم - کلاس 1001 سوم الف - نوبت دوم.pdf")}));
    QCOMPARE(pdfPages(QDir(out.path()).filePath(filesIn(out.path()).first())), 3); // one page a pupil
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY(rec.messages.first().contains(QStringLiteral("ششم ب")));

    rec.fileNames << out.path();
    runner.writeSchool(1);
    QCOMPARE(filesIn(out.path()).size(), 3);
    const QString six =
        QDir(out.path()).filePath(QStringLiteral("پایه ششم - کلاس 1002 ششم ب - نوبت اول.pdf"));
    QCOMPARE(pdfPages(six), 2);
    // The files carry the stored text: letters, not presentation forms; the joiner kept.
    const QString text = toolOutput(QStringLiteral("pdftotext"), six);
    for (const char* stored : {"آرش", "یزدانی", "کیان", "چمران", "هدیه‌های آسمان"})
        QVERIFY2(text.contains(QString::fromUtf8(stored)), qPrintable(text));

    // Cancelling the folder choice writes nothing.
    runner.writeSchool(3);
    QCOMPARE(filesIn(out.path()).size(), 3);
}

void TestSchoolPdf::stoppingKeepsWholeFilesOnly()
{
    TempStore t;
    t.openWithFixture();
    QTemporaryDir out;
    const report::Template form = report::makeTemplate(QStringLiteral("Report2"));
    const report::Template six = report::makeTemplate(QStringLiteral("Report1"));
    const report::SchoolResult r = report::writeSchoolPdfs(
        out.path(), 1,
        [&](const QString& name) -> const report::Template& { return name == "Report1" ? six : form; },
        [](int done, int, const QString&) { return done < 1; });
    QVERIFY(r.aborted);
    QCOMPARE(r.written.size(), 1);
    QCOMPARE(filesIn(out.path()), QStringList({QFileInfo(r.written.first()).fileName()}));
    QVERIFY(r.text().contains(QStringLiteral("متوقف")));
}

void TestSchoolPdf::namesCannotLeaveTheFolder()
{
    const report::SchoolClass c{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("چهارم"),
                                QStringLiteral("../../etc/passwd: \"ب\"\t*")};
    const QString name = report::classFileName(c, 3);
    QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
            !name.contains(QLatin1Char(':')));
    QVERIFY(!name.contains(QLatin1Char('\t')));
    QVERIFY(name.startsWith(QStringLiteral("پایه چهارم - کلاس 7 ")));
    QVERIFY(name.endsWith(QStringLiteral(" - شهریور.pdf")));
}

void TestSchoolPdf::fromTheClassDialogInPrintMode()
{
    Recorder rec;
    TempStore t;
    t.openWithFixture();
    createForms();
    mainfrm->show();
    mainfrm->R3->setChecked(true);
    QTemporaryDir out;
    rec.fileNames << out.path();
    bool shownInScoreMode = true;
    ModalDriver drive;
    drive.when(QStringLiteral("Tkelasfrm"), [](QWidget* w) {
        auto* k = static_cast<Tkelasfrm*>(w);
        QVERIFY(k->allbtn->isVisible());
        k->allbtn->click();
        k->RzBitBtn1->click();
    });
    mainfrm->exportbtn->click();
    QVERIFY(drive.waitFinished());
    ModalDriver entry;
    entry.when(QStringLiteral("Tkelasfrm"), [&shownInScoreMode](QWidget* w) {
        auto* k = static_cast<Tkelasfrm*>(w);
        shownInScoreMode = k->allbtn->isVisible();
        k->RzBitBtn1->click();
    });
    mainfrm->inputscorebtn->click();
    QVERIFY(entry.waitFinished());
    QVERIFY(!shownInScoreMode);
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(filesIn(out.path()), QStringList({QStringLiteral("پایه سوم - کلاس 1001 سوم الف - شهریور.pdf"),
                                               QStringLiteral("پایه ششم - کلاس 1002 ششم ب - شهریور.pdf")}));
    destroyForms();
}

QTEST_MAIN(TestSchoolPdf)
#include "test_schoolpdf.moc"
