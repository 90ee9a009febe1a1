// Starts Kestrova's windows as main() does and quits as soon as the main window has been shown;
// timed as a whole process against startup_bare. With a path argument the store there is used
// (an existing store: the start a teacher makes every day); without, a new one is created.
#include "data/store/localdb.h"
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/startup.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QStringList args = QApplication::arguments();
    store::setPath(args.size() > 1 ? args.at(1) : QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    startup::switchRegionalSettings();
    startup::setUpApplication(app);
    createForms();
    mainfrm->show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int rc = app.exec();
    destroyForms();
    return rc;
}
