/*
 * Gives the dialog its title, right-to-left layout and fixed 894 by 478 size.
 */
#include "scores/inputscore.h"

Tinputscorefrm::Tinputscorefrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ورود نمرات توصیفی دانش آموزان "));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(894, 478);
}
