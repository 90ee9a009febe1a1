/*
 * Gives the dialog its title, right-to-left layout and fixed 573 by 452 size.
 */
#include "select/studentunit.h"

Tstudentfrm::Tstudentfrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("انتخاب دانش آموزان"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(573, 452);
}
