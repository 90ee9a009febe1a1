#pragma once

#include <QString>

// Names of the exam turns 1, 2 and 3: as the main window offers them, and as the printed form and
// its file names call them (the summer turn is "شهریور" there). Another number prints as itself.
namespace examturn {

inline QString name(int exam)
{
    switch (exam) {
    case 1:
        return QStringLiteral("نوبت اول");
    case 2:
        return QStringLiteral("نوبت دوم");
    case 3:
        return QStringLiteral("نوبت تابستان");
    default:
        return QString::number(exam);
    }
}

inline QString reportName(int exam)
{
    return exam == 3 ? QStringLiteral("شهریور") : name(exam);
}

} // namespace examturn
