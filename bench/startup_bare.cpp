// The baseline: a bare Qt window of the same size, shown once, then the process ends.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(748, 497);
    w.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
