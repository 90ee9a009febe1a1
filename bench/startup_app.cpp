// Starts Kestrova as main() does and ends at the main window's first paint (see firstpaint.h);
// compared by bench.sh with startup_bare. The argument names the store: an existing one (the
// start a teacher makes every day) or none yet (the first start creates it). With --welcome it
// writes the welcome page as the main window shows it, for the same-work floor.
#include "firstpaint.h"

#include "data/store/localdb.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <store file> | --welcome\n", argv[0]);
        return 2;
    }
    if (args.at(1) == QLatin1String("--welcome")) {
        std::fputs(Tmainfrm::welcomeHtml().toUtf8().constData(), stdout);
        return 0;
    }
    // No temporary folder of its own: the process ends at the paint and would leave it behind.
    store::setPath(args.at(1));
    startup::switchRegionalSettings();
    startup::setUpApplication(app);
    createForms();
    // Closed as the program closes: the store's lock is given back, and the next start finds none.
    new FirstPaint(mainfrm, [] { destroyForms(); });
    mainfrm->show();
    return app.exec();
}
