#include "scores/TOSIFIEDIT.h"

TTOSIFIEDITfrm::TTOSIFIEDITfrm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("افزودن موارد توصیفی دروس"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(375, 219);
}
