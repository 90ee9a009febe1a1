#pragma once

#include <QRect>

class DBGrid;
class QDialog;
class QFrame;
class QPushButton;
class QWidget;

// What the list dialogs (class, pupil/course, course picker) share in their look.
namespace selectlayout {

// Fixed size, centred, right to left, Tahoma 11 pixels.
void setUpDialog(QDialog* dialog, int width, int height);
QFrame* gradientPanel(QWidget* parent, const QRect& geometry);
// Titles shown and centred, lines, selection kept visible without focus.
DBGrid* listGrid(QWidget* parent, const QRect& geometry);
// "تایید" with its tooltip, the default button; and "انصراف", at the places the list dialogs share.
QPushButton* confirmButton(QWidget* parent);
QPushButton* cancelButton(QWidget* parent);

} // namespace selectlayout
