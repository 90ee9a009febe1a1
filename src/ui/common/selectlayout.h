#pragma once

#include "ui/common/dbgrid.h"
#include "ui/common/guard.h"

#include <QPushButton>
#include <QRect>

class QEvent;
class QFrame;
class QGroupBox;
class QLineEdit;
class QObject;
class QWidget;

// What the list dialogs (class, pupil/course, course picker) share in their look.
namespace selectlayout {

QFrame* gradientPanel(QWidget* parent, const QRect& geometry);
// Titles shown and centred, lines, selection kept visible without focus.
DBGrid* listGrid(QWidget* parent, const QRect& geometry);
// "تایید" with its tooltip, the default button; and "انصراف", at the places the list dialogs share.
QPushButton* confirmButton(QWidget* parent);
QPushButton* cancelButton(QWidget* parent);

// The box titled «عملیات» in a dialog's left column, for the buttons that act on the list: they are
// made in it at their places in the column, and fitOperations then has the box reach up only to the
// top button shown, so that its title heads the buttons and not an empty column.
QGroupBox* operationsBox(QWidget* column);
void fitOperations(QGroupBox* box);

// Typing in a list goes to its filter box, and Up and Down in the box move through the rows it
// leaves; true when the event was taken. For a dialog's eventFilter, over the box and the grid.
bool routeListKeys(QLineEdit* filter, DBGrid* grid, QObject* watched, QEvent* event);

// Confirm, cancel, and a double click on a row that confirms it.
template <class Dialog> void connectButtons(Dialog* dialog)
{
    connectGuarded(dialog->Addbtn, &QPushButton::clicked, dialog, [dialog] { dialog->AddbtnClick(); });
    connectGuarded(dialog->RzBitBtn1, &QPushButton::clicked, dialog, [dialog] { dialog->RzBitBtn1Click(); });
    connectGuarded(dialog->DBTable, &DBGrid::doubleClicked, dialog, [dialog] { dialog->Addbtn->click(); });
}

} // namespace selectlayout
