// The floors startup_app is compared with, each ending at its first paint like startup_app, linked
// against Qt Widgets alone:
//   bench_startup_bare <welcome.html>  the same work: a bare window of the main window's size with
//                                      the same six command buttons and pictures, the copies menu,
//                                      the exam-turn choice and the welcome page (as bench_startup_app
//                                      --welcome writes it: the same text in the same faces) in a text view
//   bench_startup_bare line            one line of shaped Persian in the welcome page's face (a
//                                      blank window would never load a font, which every real first
//                                      paint does)
#include "firstpaint.h"

#include "data/common/fonts.h"
#include "ui/common/images.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>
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

// What a developer would write by hand for the main window's look: stock widgets at the same places.
void buildSameWork(QWidget& w, const QString& html)
{
    QFont f(fonts::tahoma());
    f.setPixelSize(11);
    QApplication::setFont(f);
    const struct {
        const char* caption;
        int left, width;
        QIcon icon;
    } commands[] = {
        {"استخراج اطلاعات دانش آموزان", 629, 111, images::icon(images::Extraction)},
        {"مشخصات کادر اداری مدرسه", 506, 123, images::icon(images::Staff)},
        {"اضافه نمودن موارد توصیفی", 394, 112, images::icon(images::Catalogue)},
        {"ورود نمرات", 271, 123, images::icon(images::ScoreEntry)},
        {"خروجی Kestrova", 154, 117, images::icon(images::Report)},
        {"ادغام اطلاعات معلمان", 34, 117, images::merge()},
    };
    for (const auto& c : commands) {
        auto* b = new QToolButton(&w);
        b->setText(QString::fromUtf8(c.caption));
        b->setIcon(c.icon);
        b->setIconSize(QSize(64, 64));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setGeometry(c.left, 4, c.width, 99);
    }
    // The head's menu of the store's copies, beside the exam turn.
    auto* head = new QToolButton(&w);
    head->setText(QStringLiteral("نسخه ها و پشتیبان"));
    head->setPopupMode(QToolButton::InstantPopup);
    head->setMenu(new QMenu(head));
    head->menu()->addAction(QStringLiteral("ساخت نسخه برای معلم..."));
    head->menu()->addAction(QStringLiteral("بازگردانی از نسخه پشتیبان..."));
    head->setGeometry(8, 126, 150, 24);
    auto* label = new QLabel(QStringLiteral("انتخاب نوبت امتحانی :"), &w);
    label->setGeometry(737 - 120, 132, 120, 17);
    const struct {
        const char* caption;
        int left, width;
    } turns[] = {{"نوبت اول", 557, 58}, {"نوبت دوم", 443, 100}, {"نوبت تابستان", 305, 120}};
    for (const auto& t : turns) {
        auto* r = new QRadioButton(QString::fromUtf8(t.caption), &w);
        r->setGeometry(t.left, 132, t.width, 17);
        r->setChecked(t.left == turns[0].left);
    }
    auto* text = new QTextBrowser(&w);
    text->setGeometry(0, 153, 748, 344);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont pf(fonts::tahoma());
    pf.setPixelSize(17);
    text->setFont(pf);
    text->setHtml(html);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode.isEmpty()) {
        std::fprintf(stderr, "usage: %s <welcome.html> | line\n", argv[0]);
        return 2;
    }
    std::unique_ptr<QWidget> w;
    if (mode == QLatin1String("line")) {
        w = std::make_unique<Line>();
    } else {
        QFile file(mode);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        w = std::make_unique<QWidget>();
        buildSameWork(*w, QString::fromUtf8(file.readAll()));
    }
    w->resize(748, 497);
    new FirstPaint(w.get());
    w->show();
    return app.exec();
}
