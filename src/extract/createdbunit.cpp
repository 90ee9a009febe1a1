/*
 * Gives the dialog its title, right-to-left layout and fixed 596 by 207 size.
 */
#include "extract/createdbunit.h"

Tcreatedbfrm::Tcreatedbfrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("استخراج اطلاعات دانش اموزان از برنامه توصیفی"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(596, 207);
}
