#include "data/store/localdb.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/platform/platform.h"
#include "ui/app/platform/regional.h"
#include "ui/app/startup.h"
#include "ui/extract/createdbunit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/scores/miniselectformunit.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"
#include "ui/staff/kadredari.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void answerFileBytesAndReplacement();
    void answerFileThatCannotBeWritten();
    void controlPanelCommandLine();
    void keyboardLayouts();
    void windowsCreatedInOrderWithStoreOpened();
    void dialogsBuiltWhenFirstNeeded();
};

void TestStartup::answerFileBytesAndReplacement()
{
    QTemporaryDir dir;
    const std::wstring path = regional::answerFilePath(dir.path().toStdWString(), false);
    {
        QFile old(QString::fromStdWString(path));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(
            QByteArray("a leftover from an earlier start that is longer than the answer\r\n").repeated(4));
    }
    for (int start = 0; start < 2; ++start) { // every start writes the same file again
        std::string error;
        QVERIFY(regional::writeAnswerFile(path, &error));
        QFile f(QString::fromStdWString(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[RegionalSettings]\r\nUserLocale=00000429"));
    }
    QCOMPARE(QString::fromStdWString(path), dir.path() + QStringLiteral("/regopts.txt"));
    // The switch itself writes into the system's temporary folder.
    QCOMPARE(startup::switchRegionalSettings(), QString());
    QFile written(QString::fromStdWString(regional::answerFilePath(platform::tempFolder(), false)));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray(regional::answerFileContent().c_str()));
}

void TestStartup::answerFileThatCannotBeWritten()
{
    std::string error;
    QVERIFY(!regional::writeAnswerFile(L"/no/such/folder/regopts.txt", &error));
    QVERIFY(!error.empty());
}

void TestStartup::controlPanelCommandLine()
{
    // T as Windows returns it ends with a backslash, so "/f:" gets two before the file name.
    QCOMPARE(QString::fromStdWString(
                 regional::controlPanelCommand(L"C:\\Users\\ali\\AppData\\Local\\Temp\\", L"C:\\Windows")),
             QStringLiteral(
                 "rundll32.exe shell32,Control_RunDLL intl.cpl,,/f:\"C:\\Users\\ali\\AppData\\Local\\Temp\\"
                 "\\regopts.txt\" /s:\"C:\\Windows\\I386\""));
    QCOMPARE(QString::fromStdWString(regional::answerFilePath(L"C:\\Temp\\", true)),
             QStringLiteral("C:\\Temp\\\\regopts.txt"));
}

void TestStartup::keyboardLayouts()
{
    QCOMPARE(QString::fromWCharArray(regional::layoutFor(true)), QStringLiteral("00000429"));
    QCOMPARE(QString::fromWCharArray(regional::layoutFor(false)), QStringLiteral("00000409"));
    QCOMPARE(startup::HintHidePause, 50000);
}

void TestStartup::windowsCreatedInOrderWithStoreOpened()
{
    Recorder rec;
    TempStore t;
    createForms();
    QVERIFY(mainfrm && studentfrm && kelasfrm && inputscorefrm && createdbfrm && TOSIFIEDITfrm &&
            miniselectformfrm && kadredarifrm);
    // The main window is created first and its creation opened the store.
    QVERIFY(QFile::exists(t.file()));
    QVERIFY(store::tableExists(QStringLiteral("courseradif")));
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(mainfrm->sals, QStringLiteral("96"));
    QVERIFY(mainfrm->selectedstr.isEmpty() && mainfrm->selectedstr2.isEmpty());
    QCOMPARE(mainfrm->formselected, 0);
    const QList<QWidget*> all = {mainfrm,
                                 (QWidget*)studentfrm,
                                 (QWidget*)kelasfrm,
                                 (QWidget*)inputscorefrm,
                                 (QWidget*)createdbfrm,
                                 (QWidget*)TOSIFIEDITfrm,
                                 (QWidget*)miniselectformfrm,
                                 (QWidget*)kadredarifrm};
    for (QWidget* w : all)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
    destroyForms();
    QVERIFY(!mainfrm && !kadredarifrm);
    QVERIFY(!store::isOpen());
}

void TestStartup::dialogsBuiltWhenFirstNeeded()
{
    Recorder rec;
    TempStore t;
    createForms();
    const QList<LazyDialog*> dialogs = {studentfrm,    kelasfrm,          inputscorefrm, createdbfrm,
                                        TOSIFIEDITfrm, miniselectformfrm, kadredarifrm};
    // Showing the main window builds none of the seven others.
    mainfrm->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainfrm));
    for (LazyDialog* d : dialogs)
        QVERIFY2(!d->isBuilt(), d->metaObject()->className());
    // Reaching a control builds that dialog, as it stood before: the entry mode starts on "group".
    QVERIFY(kelasfrm->R1->isChecked());
    QVERIFY(kelasfrm->isBuilt() && !studentfrm->isBuilt());
    // Showing builds it too, before its show handler runs.
    kadredarifrm->show();
    QVERIFY(kadredarifrm->isBuilt());
    QCOMPARE(kadredarifrm->modirname->text(),
             store::scalar(QStringLiteral("select modirname from schoolmanager")).toString());
    kadredarifrm->hide();
    QCOMPARE(rec.errors, QStringList());
    destroyForms();
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
