#pragma once

class QProgressBar;

#include <QFileDialog>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <optional>

class QAbstractProxyModel;
class QLabel;
class QObject;
class QPushButton;
class QStyle;
class QWidget;

// Habits and looks every window shares.
namespace polish {

// The application's style: the platform's own, with the picture and caption of a right-to-left
// button centred together.
QStyle* makeStyle();

// A progress bar that shows its percentage in Persian digits («۶۹٪»), for QProgressDialog::setBar.
QProgressBar* persianProgressBar();

// Over the file dialog's list: sizes in Persian digits, dates in the Persian calendar, kinds in
// Persian words.
QAbstractProxyModel* persianFileColumns(QObject* parent);
// Qt's own file dialog, right to left, with that list; the folder of «جستجو در» and the suggested
// name's extension isolated so that they read as written.
void persianFileDialog(QFileDialog* dialog);

// A file name as a right-to-left line shows it: a Persian name's extension isolated, so that
// «... نوبت اول.pdf» does not read «pdf.» at its left end.
QString shownFileName(const QString& name);

// The dialog so set up, which takes the reading marks out of the typed name before using it.
class PersianFileDialog : public QFileDialog {
public:
    PersianFileDialog(QWidget* parent, const QString& caption, const QString& suggested,
                      const QString& filter);
    void accept() override;

protected:
    // Takes the marks that only served the reading out of the typed name.
    void dropReadingMarks();
};

// Enter presses the focused button (the Windows habit) and, when no button has the focus, the
// dialog's default button: every push button of the window becomes an auto-default one.
void enterPressesFocusedButton(QWidget* window);

// Edit fields drawn on the tooltip background, as the dialogs lay them out. Qt 6.4 style sheets
// ignore palette(tooltip-base), so the colour goes into the field's palette.
void tooltipBase(QWidget* field);

// A dialog of fixed size: a title bar with the system menu and the close box only.
inline constexpr Qt::WindowFlags FixedDialog = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowCloseButtonHint;
// The same without the system menu, as the extraction and the progress windows have it.
inline constexpr Qt::WindowFlags FixedDialogNoMenu =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The windows' own font: Tahoma at 11 pixels.
QFont windowFont();

// What a window is given before its controls.
struct WindowSetUp {
    enum class Sizing {
        Fixed,   // exactly size
        Fitted,  // resizable, size or less so that it fits the screen, centred
        Initial, // resizable, opening at size
    };
    QString objectName = {}; // none when empty
    QString title = {};
    Sizing sizing = Sizing::Fixed;
    QSize size = {};
    Qt::WindowFlags flags = {};                 // Qt's own for the kind of window when empty
    Qt::WindowModality modality = Qt::NonModal; // set only when another
    std::optional<QFont> font = std::nullopt;   // the inherited one when none
};
// Object name, caption, right to left, flags, modality, font and size, in that order.
void setUpWindow(QWidget* window, const WindowSetUp& setUp);

// The largest size up to wanted whose window, frame included, fits the available area.
QSize fitSize(const QSize& wanted, const QRect& available, const QMargins& frame);
// A resizable window at its wanted size or less, centred on the screen it opens on.
void fitToScreen(QWidget* window, const QSize& wanted);
// The window's frame centred in the available area of its screen.
void centreOnScreen(QWidget* window);
// Moves a window that has grown past the edge of its screen's available area back inside it.
void keepOnScreen(QWidget* window);

// The heading over a resizable window's content: centred, bold and framed.
QLabel* headingLabel(QWidget* parent);

// The body of a dialog that settles rows in a table: the note, the table under it, and a row of
// buttons, first the ones given before (on the reading side), then after a gap the ones after.
void noteTableButtons(QWidget* dialog, QWidget* note, QWidget* table, const QList<QPushButton*>& before,
                      const QList<QPushButton*>& after);
// The buttons of such a window's bottom row: as high as the heading, and not pressed by an Enter
// meant for another control.
void bottomRowButtons(std::initializer_list<QPushButton*> buttons);

// A label that keeps the exam turn in sight, so that no turn is entered into another.
QLabel* examTurnLabel(QWidget* parent, const QRect& geometry);
void showExamTurn(QLabel* label, int exam);

// A Persian button caption without its access-key marks: an underlined letter breaks the joining
// of Persian letters («بـله»). Latin captions keep them.
QString withoutAccessKey(const QString& caption);

} // namespace polish
