#include "data/common/fonts.h"
#include "data/store/localdb.h"
#include "support/recorder.h"
#include "support/tempstore.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/platform/platform.h"
#include "ui/app/platform/regional.h"
#include "ui/app/startup.h"
#include "ui/common/handoff.h"
#include "ui/common/images.h"
#include "ui/extract/createdbunit.h"
#include "ui/scores/TOSIFIEDIT.h"
#include "ui/scores/inputscore.h"
#include "ui/scores/miniselectformunit.h"
#include "ui/select/kelasunit.h"
#include "ui/select/studentunit.h"
#include "ui/staff/kadredari.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#endif

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void answerFileBytesAndReplacement();
    void answerFileThatCannotBeWritten();
    void controlPanelCommandLine();
    void keyboardFollowsTheFieldsDirection();
    void windowsCreatedInOrderWithStoreOpened();
    void dialogsBuiltWhenFirstNeeded();
    void mainWindowAsLaidOut();
    void hintsAndButtonCaptions();
    void buttonPictureAndCaptionTogether();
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
    // Whatever was there becomes the answer; a file that is the answer already is not written again.
    const QByteArray answer(regional::answerFileContent().c_str());
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const QByteArray& before : {answer, answer + "\r\n", answer.left(answer.size() - 1), QByteArray()}) {
        {
            QFile f(QString::fromStdWString(path));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        std::string error;
        QVERIFY(regional::writeAnswerFile(path, &error));
        QFile f(QString::fromStdWString(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), answer);
        QCOMPARE(f.fileTime(QFileDevice::FileModificationTime) == old, before == answer);
    }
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
#ifndef _WIN32
    // In a temporary folder other users share: a pipe (opening it would wait for its other end),
    // a link (to a file of this user's) and a folder under the name are refused, left as they were.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("regopts.txt"));
    const QString target = dir.filePath(QStringLiteral("mine.txt"));
    {
        QFile mine(target);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("my own text");
    }
    const QList<std::function<bool()>> holders = {
        [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
        [&] { return QFile::link(target, path); },
        [&] { return QDir(dir.path()).mkdir(QStringLiteral("regopts.txt")); },
    };
    for (const std::function<bool()>& hold : holders) {
        QVERIFY(hold());
        error.clear();
        QVERIFY(!regional::writeAnswerFile(path.toStdWString(), &error));
        QVERIFY(error.find("not a plain file") != std::string::npos);
        QFile mine(target);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("my own text"));
        QVERIFY(QFile::remove(path) || QDir(dir.path()).rmdir(QStringLiteral("regopts.txt")));
    }
#endif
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
    // Nor the class dialog's overview, which its controls bring.
    QVERIFY(!kelasfrm->overview);
    // Reaching a control builds that dialog, as it stood before: the entry mode starts on "group".
    QVERIFY(kelasfrm->R1->isChecked());
    QVERIFY(kelasfrm->isBuilt() && !studentfrm->isBuilt());
    QVERIFY(kelasfrm->overview);
    // Showing builds it too, before its show handler runs.
    kadredarifrm->show();
    QVERIFY(kadredarifrm->isBuilt());
    QCOMPARE(kadredarifrm->modirname->text(),
             store::scalar(QStringLiteral("select modirname from schoolmanager")).toString());
    kadredarifrm->hide();
    QCOMPARE(rec.errors, QStringList());
    destroyForms();
}

// The exam-turn line at 132 pixels, the welcome view on Tahoma 17 pixels, the main window in the
// middle of the desktop, and every dialog owned by it (one taskbar button, kept over it).
void TestStartup::mainWindowAsLaidOut()
{
    Recorder rec;
    TempStore t;
    createForms();
    for (QWidget* w :
         std::initializer_list<QWidget*>{mainfrm->RzLabel5, mainfrm->R1, mainfrm->R2, mainfrm->R3})
        QCOMPARE(w->y(), 132);
    QCOMPARE(mainfrm->Panel->font().family(), fonts::tahoma());
    QCOMPARE(mainfrm->Panel->font().pixelSize(), 17);
    const QRect area = mainfrm->screen()->availableGeometry();
    // Before it is shown the frame is taken as a title bar of 30 and borders of 4 pixels.
    QCOMPARE(mainfrm->pos(), QPoint(area.left() + (area.width() - 748 - 8) / 2,
                                    area.top() + qMax(0, (area.height() - 497 - 34) / 2)));
    mainfrm->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainfrm));
    kadredarifrm->show();
    QVERIFY(QTest::qWaitForWindowExposed(kadredarifrm));
    QCOMPARE(kadredarifrm->windowHandle()->transientParent(), mainfrm->windowHandle());
    kadredarifrm->hide();
    for (QWidget* d : std::initializer_list<QWidget*>{studentfrm, kelasfrm, inputscorefrm, createdbfrm,
                                                      TOSIFIEDITfrm, miniselectformfrm, kadredarifrm})
        QCOMPARE(d->parentWidget(), mainfrm);
    destroyForms();
}

// A hint is drawn with a silver strip holding a small picture on the reading (right) side and its
// text on white; Persian captions of Qt's own buttons lose the access-key mark that would break
// their letters apart, Latin ones keep it.
void TestStartup::hintsAndButtonCaptions()
{
    startup::setUpApplication(*qApp);
    QLabel hint;
    hint.setLayoutDirection(Qt::RightToLeft);
    hint.setText(startup::hintHtml(QStringLiteral("برای ثبت کلیک کنید")));
    hint.adjustSize();
    const QImage image = hint.grab().toImage();
    const int mid = image.height() / 2;
    bool picture = false;
    for (int x = image.width() - 30; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 60)
                picture = true;
    QVERIFY2(picture, "no picture on the right");
    QCOMPARE(QColor(image.pixel(image.width() - 6, 2)), QColor(0xc0, 0xc0, 0xc0));
    QCOMPARE(QColor(image.pixel(6, mid)), QColor(Qt::white));

    QPushButton persian(QStringLiteral("&بله"));
    QPushButton latin(QStringLiteral("&Print"));
    QPushButton doubled(QStringLiteral("چاپ && ذخیره"));
    for (QPushButton* b : {&persian, &latin, &doubled})
        b->show();
    QCOMPARE(persian.text(), QStringLiteral("بله"));
    QCOMPARE(latin.text(), QStringLiteral("&Print"));
    QCOMPARE(doubled.text(), QStringLiteral("چاپ && ذخیره"));
    // A caption given its access key again after the button is shown, as Qt's file dialog does
    // to its accept button while a name is typed, still reads joined and without an underline.
    for (const bool withPicture : {false, true}) {
        QPushButton later, plain(QStringLiteral("بازکردن"));
        for (QPushButton* b : {&later, &plain}) {
            if (withPicture)
                b->setIcon(images::icon(images::Confirm));
            b->setLayoutDirection(Qt::RightToLeft);
            b->resize(120, 34);
            b->show();
        }
        later.setText(QStringLiteral("&بازکردن"));
        QCOMPARE(later.grab().toImage(), plain.grab().toImage());
    }
    QLineEdit field;
    QLabel label(QStringLiteral("&نام پرونده:"));
    label.setBuddy(&field);
    label.show();
    QCOMPARE(label.text(), QStringLiteral("نام پرونده:"));
    QMessageBox box(QMessageBox::Question, QStringLiteral("پرسش"), QStringLiteral("؟"),
                    QMessageBox::Yes | QMessageBox::No);
    box.show();
    for (QAbstractButton* b : box.buttons())
        QVERIFY2(!b->text().contains(QLatin1Char('&')), qPrintable(b->text()));
    box.hide();
}

// A right-to-left button with a picture: picture and caption stand together in the middle, the
// picture on the right.
void TestStartup::buttonPictureAndCaptionTogether()
{
    startup::setUpApplication(*qApp);
    QPushButton button(images::icon(images::Confirm), QStringLiteral("تایید"));
    button.setLayoutDirection(Qt::RightToLeft);
    button.resize(123, 37);
    const QImage image = button.grab().toImage();
    int first = -1, last = -1, pictureFirst = -1;
    for (int x = 2; x < image.width() - 4; ++x)
        for (int y = 8; y < image.height() - 8; ++y) {
            const QColor c(image.pixel(x, y));
            const QColor ground(image.pixel(image.width() - 4, y)); // inside the border, clear of both
            if (qAbs(c.lightness() - ground.lightness()) > 80 || c.green() > c.red() + 60) {
                if (first < 0)
                    first = x;
                last = x;
            }
            if (c.green() > c.red() + 60 && pictureFirst < 0)
                pictureFirst = x;
        }
    QVERIFY(first >= 0 && pictureFirst >= 0);
    const int leftGap = first, rightGap = image.width() - 1 - last;
    QVERIFY2(qAbs(leftGap - rightGap) <= 8, qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
    QVERIFY(pictureFirst > (first + last) / 2);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
