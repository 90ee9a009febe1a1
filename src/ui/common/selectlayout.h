#pragma once

#include "ui/common/dbgrid.h"
#include "ui/common/guard.h"

#include <QPushButton>
#include <QRect>

class QFrame;
class QWidget;

// What the list dialogs (class, pupil/course, course picker) share in their look.
namespace selectlayout {

QFrame* gradientPanel(QWidget* parent, const QRect& geometry);
// Titles shown and centred, lines, selection kept visible without focus.
DBGrid* listGrid(QWidget* parent, const QRect& geometry);
// "تایید" with its tooltip, the default button; and "انصراف", at the places the list dialogs share.
QPushButton* confirmButton(QWidget* parent);
QPushButton* cancelButton(QWidget* parent);

// Confirm, cancel, and a double click on a row that confirms it.
template <class Dialog> void connectButtons(Dialog* dialog)
{
    connectGuarded(dialog->Addbtn, &QPushButton::clicked, dialog, [dialog] { dialog->AddbtnClick(); });
    connectGuarded(dialog->RzBitBtn1, &QPushButton::clicked, dialog, [dialog] { dialog->RzBitBtn1Click(); });
    connectGuarded(dialog->DBTable, &DBGrid::doubleClicked, dialog, [dialog] { dialog->Addbtn->click(); });
}

} // namespace selectlayout
