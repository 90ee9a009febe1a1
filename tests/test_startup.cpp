#include "data/store/localdb.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/platform/platform.h"
#include "ui/app/platform/regional.h"
#include "ui/app/startup.h"
#include "ui/common/handoff.h"
#include "ui/extract/createdbunit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/scores/miniselectformunit.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"
#include "ui/staff/kadredari.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void answerFileBytesAndReplacement();
    void answerFileThatCannotBeWritten();
    void controlPanelCommandLine();
    void keyboardFollowsTheFieldsDirection();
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

// The focus handler through the platform layer's seam: Persian in right-to-left input controls,
// English (US) in left-to-right ones, no switch for controls that take no typing.
void TestStartup::keyboardFollowsTheFieldsDirection()
{
    QStringList switched;
    platform::setKeyboardSwitch(
        [&switched](const wchar_t* layout) { switched << QString::fromWCharArray(layout); });
    startup::setUpApplication(*qApp);
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("ok"), &window);
    auto* persian = new QLineEdit(&window); // right to left, as the application is
    auto* english = new QLineEdit(&window);
    english->setLayoutDirection(Qt::LeftToRight);
    auto* shown = new QTextEdit(&window);
    shown->setReadOnly(true);
    auto* list = new QComboBox(&window);
    auto* typed = new QComboBox(&window);
    typed->setEditable(true);
    auto* number = new QSpinBox(&window);
    number->setLayoutDirection(Qt::LeftToRight);
    auto* memo = new QPlainTextEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w :
         std::initializer_list<QWidget*>{button, persian, english, shown, list, typed, number, memo}) {
        w->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(w);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    switched.clear(); // whatever got focus when the window came up
    for (QWidget* w :
         std::initializer_list<QWidget*>{persian, shown, english, list, button, typed, number, memo})
        w->setFocus();
    platform::setKeyboardSwitch({});
    QCOMPARE(switched,
             QStringList({QStringLiteral("00000429"), QStringLiteral("00000409"), QStringLiteral("00000429"),
                          QStringLiteral("00000409"), QStringLiteral("00000429")}));
    QCOMPARE(startup::HintHidePause, 50000);
}

// The windows as createForms makes them, watched one by one: the main window first, whose creation
// opened the store that the others read, then the others in their fixed order, all hidden.
void TestStartup::windowsCreatedInOrderWithStoreOpened()
{
    Recorder rec;
    TempStore t;
    QStringList created;
    setFormCreatedHook([&created](QWidget* form) {
        created << QString::fromLatin1(form->metaObject()->className()) +
                       (store::isOpen() && store::tableExists(QStringLiteral("courseradif"))
                            ? QStringLiteral(" store")
                            : QString()) +
                       (form->isVisible() ? QStringLiteral(" shown") : QString());
    });
    createForms();
    setFormCreatedHook({});
    QCOMPARE(created, QStringList({"Tmainfrm store", "Tstudentfrm store", "Tkelasfrm store",
                                   "Tinputscorefrm store", "Tcreatedbfrm store", "TTOSIFIEDITfrm store",
                                   "Tminiselectformfrm store", "Tkadredarifrm store"}));
    QCOMPARE(rec.errors, QStringList());
    QCOMPARE(mainfrm->sals, QStringLiteral("96"));
    QVERIFY(mainfrm->selectedstr.isEmpty() && mainfrm->selectedstr2.isEmpty());
    QCOMPARE(mainfrm->formselected, 0);
    QCOMPARE(static_cast<Handoff*>(mainfrm), handoff);
    destroyForms();
    QVERIFY(!mainfrm && !kadredarifrm && !handoff);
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
