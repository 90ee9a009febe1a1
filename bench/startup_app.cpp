// Starts Kestrova's windows as main() does, on a throwaway store, and quits as soon as the main
// window has been shown; timed as a whole process against startup_bare.
#include "app/forms.h"
#include "app/mainfrm.h"
#include "app/startup.h"
#include "store/localdb.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    store::setPath(QDir(dir.path()).filePath(QStringLiteral("Kestrova.abs")));
    startup::switchRegionalSettings();
    startup::setUpApplication(app);
    createForms();
    mainfrm->show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    const int rc = app.exec();
    destroyForms();
    return rc;
}
