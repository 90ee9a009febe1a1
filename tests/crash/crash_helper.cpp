// Works on a store in a loop until it is killed. It prints "ready" once the store is open, so that
// the killing test knows when the loop has begun.
//   extract <store> <sourceA> <sourceB>  runs the extraction from the two sample sources in turn.
//   register <store> [times]             registers the scores of class A's course 302 through the score
//                                        window again and again, each time with other values, and prints
//                                        "registered <n>" after each (times: stop after so many
//                                        registrations; without it, never).
//   extract-once <store> <source>        one extraction through the extraction dialog, as the school head
//                                        runs it: on a store with entries the copy beside it comes first.
//   merge-once <store> <teacher>         one merge of a teacher's file through the main window's command,
//                                        its copy of the store included.
// The two "-once" modes print every message the program shows as "message: <text>", then "done".
#include "data/common/apperror.h"
#include "data/entry/scoretable.h"
#include "data/extract/run.h"
#include "data/extract/samplesource.h"
#include "data/store/localdb.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/common/dbgrid.h"
#include "ui/common/uiport.h"
#include "ui/extract/createdbunit.h"
#include "ui/scores/inputscore.h"
#include "ui/select/kelasunit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

namespace {

// Any message the program would show ends the helper: the killing test sees it on stderr.
class Fatal : public UiPort {
public:
    [[noreturn]] static void fail(const QString& text)
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::exit(4);
    }
    void error(QWidget*, const QString& text) override { fail(text); }
    void message(QWidget*, const QString& text) override { fail(text); }
    bool question(QWidget*, const QString& text) override { fail(text); }
    Unsaved unsaved(QWidget*, const QString& text) override { fail(text); }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString directory(QWidget*, const QString&) override { return {}; }
};

// Messages are part of a run that goes on; anything else the program would ask or show ends it.
class Telling : public Fatal {
public:
    QString file; // what the file dialog answers
    void message(QWidget*, const QString& text) override
    {
        std::printf("message: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
    }
    QString openFileName(QWidget*, const QString&, const QString&) override { return file; }
};

int extractOnce(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    store::setPath(args.at(2));
    static Telling telling;
    setUi(&telling);
    createForms(); // the program's start: the store claimed and opened
    mainfrm->show();
    createdbfrm->setConnection(std::make_unique<extract::SampleSource>(args.at(3)));
    createdbfrm->show();
    createdbfrm->schoolcode->setText(QString::number(sample::SchoolCode));
    std::printf("ready\n");
    std::fflush(stdout);
    createdbfrm->RzBitBtn2->click();
    std::printf("done\n");
    std::fflush(stdout);
    destroyForms();
    return 0;
}

int mergeOnce(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    store::setPath(args.at(2));
    static Telling telling;
    telling.file = args.at(3);
    setUi(&telling);
    createForms(); // the program's start: the store claimed and opened
    mainfrm->show();
    std::printf("ready\n");
    std::fflush(stdout);
    mainfrm->mergebtn->click();
    std::printf("done\n");
    std::fflush(stdout);
    destroyForms();
    return 0;
}

int extractLoop(const QStringList& args)
{
    if (args.size() < 5)
        return 2;
    store::setPath(args.at(2));
    if (store::openOrCreate())
        return 3;
    extract::SampleSource a(args.at(3)), b(args.at(4));
    std::printf("ready\n");
    std::fflush(stdout);
    try {
        for (unsigned n = 0;; ++n) {
            extract::SampleSource& source = n % 2 ? a : b;
            source.connect();
            extract::run(source, QStringLiteral("96"), QString::number(sample::SchoolCode));
        }
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// Registration n as the teacher makes it: every row gets a level and a first sentence that depend on
// n and the pupil, so that the store tells which registration it holds. Reported once its commit
// has returned.
void registerOnce(long n)
{
    inputscorefrm->show(); // the window rebuilds its working rows from the store as it is shown
    DBGrid* grid = inputscorefrm->DBTable;
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    if (rows == 0)
        Fatal::fail(QStringLiteral("no score rows to register"));
    const int pupilColumn = grid->fieldIndex(QStringLiteral("StudentCode"));
    for (int r = 0; r < rows; ++r) {
        grid->setCurrentRow(r);
        const qint64 pupil = grid->model()->index(r, pupilColumn).data().toLongLong();
        const QString level = ScoreTable::levelFields().at(int((pupil + n) % 4));
        inputscorefrm->DBTableBoolClick(r, grid->fieldIndex(level), level, true);
        inputscorefrm->t1->setEditText(QStringLiteral("registration %1 pupil %2").arg(n).arg(pupil));
    }
    inputscorefrm->chapbtnClick();
    if (inputscorefrm->isVisible())
        Fatal::fail(QStringLiteral("the score window stayed open"));
    std::printf("registered %ld\n", n);
    std::fflush(stdout);
}

int registerLoop(const QStringList& args)
{
    if (args.size() < 3)
        return 2;
    const long times = args.size() > 3 ? args.at(3).toLong() : -1;
    store::setPath(args.at(2));
    static Fatal fatal;
    setUi(&fatal);
    createForms();
    mainfrm->R1->setChecked(true); // first exam turn
    mainfrm->selectedstr = {QStringLiteral("4"), QStringLiteral("1001"), QString::fromUtf8("سوم"),
                            QString::fromUtf8("سوم الف")};
    mainfrm->selectedstr2 = {QStringLiteral("302"), QString::fromUtf8("ریاضی")};
    kelasfrm->R1->setChecked(true); // group entry: the course's rows for every pupil of the class
    std::printf("ready\n");
    std::fflush(stdout);
    for (long n = 0; times < 0 || n < times; ++n)
        registerOnce(n);
    destroyForms();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("extract"))
        return extractLoop(args);
    if (mode == QLatin1String("register"))
        return registerLoop(args);
    if (mode == QLatin1String("extract-once"))
        return extractOnce(args);
    if (mode == QLatin1String("merge-once"))
        return mergeOnce(args);
    std::fprintf(stderr, "usage: crash_helper extract <store> <sourceA> <sourceB>\n"
                         "       crash_helper register <store> [times]\n"
                         "       crash_helper extract-once <store> <source>\n"
                         "       crash_helper merge-once <store> <teacher>\n");
    return 2;
}
