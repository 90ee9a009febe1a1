/*
 * Gives the program's windows and Qt's own widgets a Persian, right-to-left look. A proxy style
 * redraws button captions; a proxy model, a delegate and an event filter reshape Qt's file dialog;
 * free functions set up, size and place windows and build shared labels. Fitting, centring and
 * keeping on screen all measure through the same two private helpers, one for the usable screen
 * area and one for the window's frame. The file dialog's name field is given direction marks for
 * reading, and PersianFileDialog::accept takes them off again before the name is used.
 */
#include "ui/common/polish.h"

#include "data/common/examturn.h"
#include "data/common/fonts.h"
#include "data/common/persiantext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendar>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QWidget>

namespace polish {

namespace {

// What a window manager's title bar and borders usually take before a window has been shown.
const QMargins TypicalFrame(4, 30, 4, 4);

// Leaves out taskbars and the like. With no screen to ask, a fixed area stands in, so the placing
// functions always have a rectangle to work with.
QRect availableArea(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1366, 728);
}

// Before a window is shown its frame is not known and would measure as nothing, hence the typical
// margins. Afterwards they are real differences: an outer top of 100 and an inner top of 130 give
// a title bar of 30.
QMargins frameOf(const QWidget* window)
{
    if (!window->isVisible())
        return TypicalFrame;
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Qt 6.4 draws a right-to-left button's caption at the far edge, away from its picture: the
// right alignment it asks for is mirrored once more. Here the picture and the caption stand
// together in the middle, the picture on the reading (right) side.
class ButtonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // A box's title stood against the box's edge, where a panel beside it cut it off.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control == CC_GroupBox && sub == SC_GroupBoxLabel && !r.isEmpty())
            r.translate(option->direction == Qt::RightToLeft ? -6 : 6, 0);
        return r;
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Qt's own dialogs set captions with access keys again after they are shown (the file
        // dialog's accept button as a name is typed): an underlined letter would break the joining.
        if (element == CE_PushButtonLabel && button && button->text.contains(QLatin1Char('&'))) {
            const QString text = withoutAccessKey(button->text);
            if (text != button->text) {
                QStyleOptionButton plain(*button);
                // Draws a copy with the cleaned text through this same function. The second pass
                // finds nothing more to strip, since only doubled ampersands can be left, so the
                // call goes one level deep.
                plain.text = text;
                drawControl(element, &plain, painter, widget);
                return;
            }
        }
        // Only a right-to-left push button with both a picture and a caption, and no menu arrow,
        // is laid out here; the base style draws the rest.
        if (element != CE_PushButtonLabel || !button || button->direction != Qt::RightToLeft ||
            button->icon.isNull() || button->text.isEmpty() ||
            (button->features & QStyleOptionButton::HasMenu)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QRect area = button->rect;
        // Moves picture and caption together by the style's own offset when the button is down.
        if (button->state & (State_On | State_Sunken))
            area.translate(pixelMetric(PM_ButtonShiftHorizontal, option, widget),
                           pixelMetric(PM_ButtonShiftVertical, option, widget));
        const bool enabled = button->state & State_Enabled;
        QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        if (enabled && (button->state & State_HasFocus))
            mode = QIcon::Active;
        const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap =
            button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode, state);
        const QSize icon = button->iconSize;
        const int spacing = 4;
        // A caption that starts with a Latin word («PDF ...») still reads from the right.
        int flags = Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute | Qt::TextShowMnemonic |
                    Qt::TextForceRightToLeft;
        if (!styleHint(SH_UnderlineShortcut, button, widget))
            flags |= Qt::TextHideMnemonic;
        // Measured with the flags it is drawn with, so that the width found is the width used.
        const int textWidth = button->fontMetrics.boundingRect(area, flags, button->text).width();
        // Picture and caption are centred as one block. In an area 100 wide, a 16 px icon and a 40
        // px text make a block of 60 starting at 20: text from 20 to 60, icon from 64 to 80. In an
        // area only 50 wide the block is capped at 50 and the text shrinks to 30, while the icon
        // keeps its full size.
        const int width = qMin(area.width(), icon.width() + spacing + textWidth);
        const int left = area.left() + (area.width() - width) / 2;
        const QRect iconRect(left + width - icon.width(), area.top() + (area.height() - icon.height()) / 2,
                             icon.width(), icon.height());
        const QRect textRect(left, area.top(), qMax(0, width - icon.width() - spacing), area.height());
        drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
        drawItemText(painter, textRect, flags, button->palette, enabled, button->text, QPalette::ButtonText);
    }
};

// The size and date columns of the file dialog's list, as a Persian reader writes them.
class PersianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Columns 1 to 3 of QFileSystemModel are size, kind and date. Other columns, other roles
        // and other source models pass through untouched.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The file model accepts only its own indexes, so the proxy's index is translated before
        // any question about the file.
        const QModelIndex source = mapToSource(index);
        const QLocale persian(QLocale::Persian, QLocale::Iran);
        if (index.column() == 1)
            return files->isDir(source) ? QVariant(QString())
                                        : QVariant(persian.formattedDataSize(files->size(source)));
        // Qt's Persian translation leaves the kinds in English («Folder», «pdf File»).
        if (index.column() == 2) {
            if (files->isDir(source))
                return QStringLiteral("پوشه");
            const QString suffix = files->fileInfo(source).suffix();
            return suffix.isEmpty() ? QStringLiteral("فایل")
                                    : QStringLiteral("فایل %1").arg(persian::isolated(suffix));
        }
        // The Jalali calendar turns the date itself, not just its digits, into the Iranian one.
        return persian.toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"),
                                QCalendar(QCalendar::System::Jalali));
    }
};

// A path listed in a right-to-left list reads left to right, its slashes where they belong.
class IsolatingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Changes only the text about to be painted; the path held by the model stays plain.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!option->text.isEmpty())
            option->text = persian::isolated(option->text);
    }
};

// The folder shown in «جستجو در», painted as the dialog paints it but with its path isolated.
class IsolatedComboText : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the combo's own paint from running over this one; other events go on as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo || event->type() != QEvent::Paint)
            return false;
        QStylePainter painter(combo);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.subControls = QStyle::SC_All;
        option.iconSize = combo->iconSize();
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        if (combo->view() && combo->view()->isVisible())
            option.state |= QStyle::State_On;
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // Shortened before it is isolated, so that the cut cannot remove one of the direction
        // marks. A field 200 wide with a 16 px icon leaves 180 for the path.
        const QString text = option.fontMetrics.elidedText(combo->currentText(), Qt::ElideMiddle,
                                                           field.width() - option.iconSize.width() - 4);
        option.currentText = text.isEmpty() ? text : persian::isolated(text);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }
};

} // namespace

// Splits at the last dot and isolates the ending with its dot: "report.pdf" becomes "report"
// followed by an isolated ".pdf". A name without a dot, or with its only dot in front, has no
// ending to isolate. One that already holds U+2066 comes back as it is, so a second call adds no
// more marks.
QString shownFileName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.contains(QChar(0x2066)))
        return name;
    return name.left(dot) + persian::isolated(name.mid(dot));
}

// The base class must have the suggested name first, since persianFileDialog rewrites the name
// field it finds.
PersianFileDialog::PersianFileDialog(QWidget* parent, const QString& caption, const QString& suggested,
                                     const QString& filter)
    : QFileDialog(parent, caption, suggested, filter)
{
    persianFileDialog(this);
}

void PersianFileDialog::dropReadingMarks()
{
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QString plain = persian::withoutIsolates(name->text());
        // Set only when something was removed, so that an unmarked name causes no change signal
        // and keeps its cursor.
        if (plain != name->text())
            name->setText(plain);
    }
}

void PersianFileDialog::accept()
{
    // The marks go before the name is used (and an existing file is asked about).
    dropReadingMarks();
    QFileDialog::accept();
}

namespace {

// Shows the percentage in the locale's manner, ending in the Arabic percent sign U+066A. A range
// of zero width, such as the 0 to 0 that offthread::run starts with, shows no text.
class PersianProgressBar : public QProgressBar {
public:
    QString text() const override
    {
        // Counted in 64 bits because the multiplication by 100 would overflow an int beyond about
        // 21 million steps. With a range of 0 to 40, a value of 10 gives 1000 / 40 = 25.
        const qint64 span = qint64(maximum()) - minimum();
        if (span <= 0 || value() < minimum()) // busy, or not begun
            return QString();
        return persian::number((qint64(value()) - minimum()) * 100 / span) + QChar(0x066A);
    }
};

} // namespace

// Made without a parent, so the caller must hand it to an owner, as offthread::run does through
// QProgressDialog::setBar.
QProgressBar* persianProgressBar()
{
    return new PersianProgressBar();
}

QAbstractProxyModel* persianFileColumns(QObject* parent)
{
    auto* model = new PersianFileColumns(parent);
    return model;
}

// Turns an existing QFileDialog into a right-to-left one. It reaches the inner controls by the
// object names Qt gives them, and each lookup is checked, so a control that is not found simply
// keeps its usual look.
void persianFileDialog(QFileDialog* dialog)
{
    dialog->setLayoutDirection(Qt::RightToLeft);
    // Comes before the lookups: the platform's native dialog has no Qt controls to find and takes
    // no proxy model.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setProxyModel(persianFileColumns(dialog));
    if (auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"))) {
        // The combo is the parent of both the filter and the delegate, so they live exactly as
        // long as it does.
        lookIn->installEventFilter(new IsolatedComboText(lookIn));
        if (lookIn->view())
            lookIn->view()->setItemDelegate(new IsolatingDelegate(lookIn));
    }
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(shownFileName(name->text()));
}

// Given no base style, QProxyStyle wraps the platform's default one, which goes on drawing
// whatever ButtonStyle does not override.
QStyle* makeStyle()
{
    return new ButtonStyle;
}

// Reaches only the buttons that exist at the time of the call, which is why LazyDialog calls it
// after build().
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
    // All three groups are set, or the field would change colour when it is disabled or its window
    // loses the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, tip);
    field->setPalette(p);
}

// Sized in pixels, so the text keeps to layouts that are given in pixels too.
QFont windowFont()
{
    QFont f(fonts::tahoma());
    f.setPixelSize(11);
    return f;
}

// Applies the settings in an order that matters: flags and modality come before the sizing,
// because fitting and centring measure the window as it then stands. An empty object name, empty
// flags, NonModal or an absent font leave the window's own value alone.
void setUpWindow(QWidget* window, const WindowSetUp& setUp)
{
    if (!setUp.objectName.isEmpty())
        window->setObjectName(setUp.objectName);
    window->setWindowTitle(setUp.title);
    // setWindowFlags replaces the whole set and hides a window already on screen, so it is called
    // only when flags were asked for.
    if (setUp.flags != Qt::WindowFlags())
        window->setWindowFlags(setUp.flags);
    if (setUp.modality != Qt::NonModal)
        window->setWindowModality(setUp.modality);
    window->setLayoutDirection(Qt::RightToLeft);
    if (setUp.font)
        window->setFont(*setUp.font);
    // Fixed forbids resizing, Fitted cuts the size to the screen and centres the window, and
    // Initial only sets a starting size without checking it against the screen.
    switch (setUp.sizing) {
    case WindowSetUp::Sizing::Fixed:
        window->setFixedSize(setUp.size);
        break;
    case WindowSetUp::Sizing::Fitted:
        fitToScreen(window, setUp.size);
        break;
    case WindowSetUp::Sizing::Initial:
        window->resize(setUp.size);
        break;
    }
}

// Works on the inner size, so the frame is taken off the available area first. A wanted 1200 × 800
// in an area of 1366 × 728 with margins 4, 30, 4, 4 has room for 1358 × 694 and becomes 1200 ×
// 694.
QSize fitSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room);
}

// Resizing comes first, since the centring reads the window's size.
void fitToScreen(QWidget* window, const QSize& wanted)
{
    window->resize(fitSize(wanted, availableArea(window), frameOf(window)));
    centreOnScreen(window);
}

// Centres the window with its frame, because move() places the frame's corner. An 800 × 600 window
// with the typical margins is 808 × 634 outside, and lands at 279, 47 in an area of 1366 × 728
// that starts at 0, 0. One larger than the area starts at its top left corner, which keeps the
// title bar in reach.
void centreOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    const QMargins frame = frameOf(window);
    const QSize outer = window->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QPoint topLeft(area.left() + qMax(0, (area.width() - outer.width()) / 2),
                         area.top() + qMax(0, (area.height() - outer.height()) / 2));
    window->move(topLeft);
}

// Shifts the window without resizing it. The right and bottom edges are pulled in first and the
// top left corner is settled last, so for a window larger than the area it is the far edges that
// hang over, not the title bar.
void keepOnScreen(QWidget* window)
{
    const QRect area = availableArea(window);
    const QMargins frame = frameOf(window);
    QRect outer = window->geometry().marginsAdded(frame);
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    outer.moveTop(qMax(outer.top(), area.top()));
    outer.moveLeft(qMax(outer.left(), area.left()));
    window->move(outer.topLeft());
}

// The dialog must not have a layout yet, since the one made here is installed on it. In a
// right-to-left dialog the buttons of before stand at the right and those of after at the left,
// each list running from right to left.
void noteTableButtons(QWidget* dialog, QWidget* note, QWidget* table, const QList<QPushButton*>& before,
                      const QList<QPushButton*>& after)
{
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : before)
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : after)
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(note);
    layout->addWidget(table);
    layout->addLayout(buttons);
}

QLabel* headingLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The style sheet below selects by this name, so the two must change together; the border then
    // stays off other widgets.
    label->setObjectName(QStringLiteral("toplabel"));
    label->setAlignment(Qt::AlignCenter);
    QFont bold(windowFont());
    bold.setPixelSize(13);
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumHeight(34);
    label->setStyleSheet(QStringLiteral("#toplabel { border: 1px solid #9aa9b8; border-radius: 6px; }"));
    return label;
}

// In a LazyDialog this runs within build(), and enterPressesFocusedButton sets autoDefault on the
// same buttons afterwards.
void bottomRowButtons(std::initializer_list<QPushButton*> buttons)
{
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
    }
}

QLabel* examTurnLabel(QWidget* parent, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    // The style sheet's selector depends on this name.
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

// The label needs its final width and font before this call, because they decide between one line
// and two. It must be called again after either changes.
void showExamTurn(QLabel* label, int exam)
{
    const QString caption = QStringLiteral("نوبت امتحانی:");
    const QString turn = examturn::name(exam);
    // A label too narrow for one line breaks after the colon, not inside the turn's name
    // («نوبت» above, «اول» below).
    const QString oneLine = caption + QLatin1Char(' ') + turn;
    // Keeps 8 px spare beyond the margins, so that a text that only just fits goes onto two lines.
    const int room = label->contentsRect().width() - 2 * label->margin() - 8;
    label->setText(label->fontMetrics().horizontalAdvance(oneLine) <= room
                       ? oneLine
                       : caption + QLatin1Char('\n') + turn);
}

// Strips access keys only from captions with at least one letter of the Arabic script: "&باز"
// becomes "باز", while "&Open" stays as it is. Running it again on its own result changes nothing,
// which ButtonStyle::drawControl relies on.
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
            // Takes both ampersands and moves i onto the second, so the loop's own step goes past
            // the pair; a lone one, even at the very end, is dropped.
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.mid(i++, 2); // "&&" is a literal ampersand, and stays one on a button
            continue;
        }
        out += caption.at(i);
    }
    return out;
}

} // namespace polish
