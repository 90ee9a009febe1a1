/*
 * Gives the dialog its title, right-to-left layout and fixed 590 by 454 size.
 */
#include "select/kelasunit.h"

Tkelasfrm::Tkelasfrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("انتخاب کلاس "));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(590, 454);
}
