#include "ui/app/startup.h"

#include "data/common/fonts.h"
#include "ui/app/platform/platform.h"
#include "ui/app/platform/regional.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>
#include <QTranslator>

namespace startup {

namespace {

bool isInputControl(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    return false;
}

// Every hint stays up to 50 s and is drawn right to left.
class HintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->toolTip().isEmpty())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), w->toolTip(), w, QRect(), HintHidePause);
        return true;
    }
};

} // namespace

QString switchRegionalSettings()
{
    const bool windows = platform::isWindows();
    const std::wstring temp = platform::tempFolder();
    std::string error;
    if (!regional::writeAnswerFile(regional::answerFilePath(temp, windows), &error))
        return QString::fromLocal8Bit(error.c_str());
    if (windows)
        platform::startProcess(regional::controlPanelCommand(temp, platform::setupSourceFolder()));
    return QString();
}

void setUpApplication(QApplication& app)
{
    // Left-to-right first, then right-to-left, as the layouts are declared.
    const wchar_t* ltr = regional::layoutFor(false);
    const wchar_t* rtl = regional::layoutFor(true);
    QObject::connect(&app, &QApplication::focusChanged, &app, [ltr, rtl](QWidget*, QWidget* now) {
        if (now && isInputControl(now))
            platform::switchKeyboard(now->layoutDirection() == Qt::RightToLeft ? rtl : ltr);
    });

    app.setLayoutDirection(Qt::RightToLeft);
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_fa"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    QFont f(fonts::tahoma());
    f.setPixelSize(11);
    QApplication::setFont(f);

    app.installEventFilter(new HintFilter(&app));
    QFont hint(fonts::titr());
    hint.setPixelSize(11);
    QToolTip::setFont(hint);
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipBase, Qt::white);
    tips.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tips);
}

} // namespace startup
