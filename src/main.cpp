/*
 * Runs the program: regional settings come first, and an error there ends it with code 1; the
 * windows are created afterwards and destroyed while the QApplication still exists.
 */
#include "ui/app/forms.h"
#include "ui/app/mainfrm.h"
#include "ui/app/startup.h"
#include "ui/common/uiport.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    const QString ioError = startup::switchRegionalSettings();
    if (!ioError.isEmpty()) {
        ui().error(nullptr, ioError);
        return 1;
    }
    startup::setUpApplication(app);

    createForms();
    mainfrm->show();
    const int rc = app.exec();
    destroyForms();
    return rc;
}
