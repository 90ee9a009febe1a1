#include "ui/app/startup.h"

#include "data/common/fonts.h"
#include "ui/app/platform/platform.h"
#include "ui/app/platform/regional.h"
#include "ui/common/polish.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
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

// Every hint stays up to 50 s and is drawn right to left; Persian button captions keep their letters joined.
class HintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Buttons of Qt's own dialogs (message boxes, file and print dialogs) come with access keys
        // from the translation; an underlined letter breaks the joining of a Persian word.
        if (event->type() == QEvent::Show) {
            if (auto* b = qobject_cast<QAbstractButton*>(watched)) {
                const QString plain = polish::withoutAccessKey(b->text());
                if (plain != b->text())
                    b->setText(plain);
            } else if (auto* l = qobject_cast<QLabel*>(watched); l && l->buddy()) {
                const QString plain = polish::withoutAccessKey(l->text());
                if (plain != l->text())
                    l->setText(plain);
            }
            return false;
        }
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->toolTip().isEmpty())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), hintHtml(w->toolTip()), w, QRect(), HintHidePause);
        return true;
    }
};

// The small picture on the hint's silver strip, as a data address the hint's rich text can show.
QString hintPicture()
{
    static const QString address = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2f, 0x5d, 0x8a));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(7, 3.5, 2.2, 2.2));
        p.drawRoundedRect(QRectF(7, 6.8, 2.2, 6), 1, 1);
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    }();
    return address;
}

} // namespace

QString hintHtml(const QString& text)
{
    // Rich-text tables are laid out left to right whatever their direction: the strip comes last
    // to stand on the right.
    const QString body = Qt::mightBeRichText(text)
                             ? text
                             : text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral(
               "<table cellspacing=\"0\" cellpadding=\"4\"><tr><td bgcolor=\"#ffffff\" dir=\"rtl\" align=\"right\"%3>%2</td><td bgcolor=\"#c0c0c0\" valign=\"middle\"><img src=\"%1\" width=\"16\" height=\"16\"></td></tr></table>")
        .arg(hintPicture(), body,
             // A hint of one short sentence stays on one line rather than a narrow column.
             text.size() <= 80 ? QStringLiteral(" style=\"white-space:nowrap\"") : QString());
}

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

    QApplication::setStyle(polish::makeStyle());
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
