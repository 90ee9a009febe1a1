// Starts the program's windows on a store as a user's start would, and reports on stdout what the
// user would see: every message, which commands are open, and whether a write reaches the store.
//   lock_helper <store> [options]   reports, then exits
// options: hold   after the report, prints "ready" and keeps the store until stdin closes
//          yes    answers yes to every question (no otherwise)
//          wait   prints "waiting" and starts only once a line arrives on stdin
#include "data/common/apperror.h"
#include "data/store/localdb.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/common/uiport.h"

#include <QApplication>
#include <QToolButton>
#include <cstdio>

namespace {

void say(const QString& line)
{
    QString flat = line;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s\n", flat.toUtf8().constData());
    std::fflush(stdout);
}

class Reporter : public UiPort {
public:
    bool yes = false;
    void error(QWidget*, const QString& text) override { say(QStringLiteral("error: ") + text); }
    void message(QWidget*, const QString& text) override { say(QStringLiteral("message: ") + text); }
    bool question(QWidget*, const QString& text) override
    {
        say(QStringLiteral("question: ") + text);
        return yes;
    }
    Unsaved unsaved(QWidget*, const QString& text) override
    {
        say(QStringLiteral("unsaved: ") + text);
        return Unsaved::Back;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString directory(QWidget*, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2)
        return 2;
    const QStringList options = args.mid(2);
    if (options.contains(QLatin1String("wait"))) {
        say(QStringLiteral("waiting"));
        for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
        }
    }
    store::setPath(args.at(1));
    Reporter reporter;
    reporter.yes = options.contains(QLatin1String("yes"));
    setUi(&reporter);
    createForms();
    mainfrm->show();
    QApplication::processEvents();
    QStringList open;
    for (QToolButton* b : {mainfrm->RzToolButton5, mainfrm->edaribtn, mainfrm->tosifimbtn,
                           mainfrm->inputscorebtn, mainfrm->exportbtn, mainfrm->mergebtn})
        if (b->isEnabled())
            open << b->text();
    say(QStringLiteral("open: ") + open.join(QLatin1Char(',')));
    try {
        store::exec(QStringLiteral("update schoolmanager set modirname = modirname"));
        say(QStringLiteral("write: ok"));
    } catch (const AppError& e) {
        say(QStringLiteral("write: ") + e.text());
    }
    if (options.contains(QLatin1String("hold"))) {
        say(QStringLiteral("ready"));
        while (std::getchar() != EOF) {
        }
    }
    destroyForms();
    return 0;
}
