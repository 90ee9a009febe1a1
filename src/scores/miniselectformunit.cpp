/*
 * Gives the dialog its title, right-to-left layout and fixed 554 by 454 size.
 */
#include "scores/miniselectformunit.h"

Tminiselectformfrm::Tminiselectformfrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("انتخاب"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(554, 454);
}
