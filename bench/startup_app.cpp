// Starts Kestrova as main() does and ends at the main window's first paint (see firstpaint.h);
// compared by bench.sh with startup_bare. With a path argument the store there is used (an
// existing store: the start a teacher makes every day); without, a new one is created. With
// --welcome it writes the welcome page as the main window shows it, for the same-work floor.
#include "firstpaint.h"

#include "data/store/localdb.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("--welcome")) {
        std::fputs(Tmainfrm::welcomeHtml().toUtf8().constData(), stdout);
        return 0;
    }
    store::setPath(args.size() > 1 ? args.at(1) : QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    startup::switchRegionalSettings();
    startup::setUpApplication(app);
    createForms();
    new FirstPaint(mainfrm);
    mainfrm->show();
    return app.exec();
}
