#include "ui/common/polish.h"

#include "data/common/examturn.h"
#include "data/common/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace polish {

namespace {

// What a window manager's title bar and borders usually take before a window has been shown.
const QMargins TypicalFrame(4, 30, 4, 4);

QRect availableArea(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
}

QMargins frameOf(const QWidget* window)
{
    if (!window->isVisible())
        return TypicalFrame;
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

} // namespace

void enterPressesFocusedButton(QWidget* window)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        b->setAutoDefault(true);
}

void tooltipBase(QWidget* field)
{
    QPalette p = field->palette();
    // The system's tooltip colour: the hint window's own palette is white.
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, tip);
    field->setPalette(p);
}

QSize fitSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room);
}

void fitToScreen(QWidget* window, const QSize& wanted)
{
    window->resize(fitSize(wanted, availableArea(window), frameOf(window)));
    centreOnScreen(window);
}

void centreOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    const QMargins frame = frameOf(window);
    const QSize outer = window->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QPoint topLeft(area.left() + qMax(0, (area.width() - outer.width()) / 2),
                         area.top() + qMax(0, (area.height() - outer.height()) / 2));
    window->move(topLeft);
}

QLabel* examTurnLabel(QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("examlabel"));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f(fonts::tahoma());
    f.setPixelSize(12);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral(
        "#examlabel { color: #1d3f73; background: #fff6d8; border: 1px solid #d9a400; border-radius: 4px; }"));
    return label;
}

void showExamTurn(QLabel* label, int exam)
{
    label->setText(QStringLiteral("نوبت امتحانی: %1").arg(examturn::name(exam)));
}

QString withoutAccessKey(const QString& caption)
{
    bool persian = false;
    for (const QChar c : caption)
        if (c.script() == QChar::Script_Arabic)
            persian = true;
    if (!persian || !caption.contains(QLatin1Char('&')))
        return caption;
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.mid(i++, 2); // "&&" is a literal ampersand, and stays one on a button
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

} // namespace polish
