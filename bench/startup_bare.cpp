// The floor: a bare Qt window of the main window's size that paints one line of shaped Persian
// text in the welcome page's face, ending at its first paint like startup_app. A blank window would
// never load a font, which every real first paint does.
#include "firstpaint.h"

#include "data/common/fonts.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Line : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f(fonts::nazanin());
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("این نرم افزار جهت تسریع در کار همکاران مقطع ابتدایی تهیه شده است."));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Line w;
    w.resize(748, 497);
    new FirstPaint(&w);
    w.show();
    return app.exec();
}
