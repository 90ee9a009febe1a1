#pragma once

#include <QString>

// The six grades of a primary school as the source system codes them (one bit per grade), and their
// Persian names. The report's and the class list's statements name them in their own CASE; every
// other place asks here.
namespace grade {

inline constexpr int Codes[] = {1, 2, 4, 8, 16, 32};

// "اول" to "ششم"; empty for a code that is no grade.
inline QString name(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("اول");
    case 2:
        return QStringLiteral("دوم");
    case 4:
        return QStringLiteral("سوم");
    case 8:
        return QStringLiteral("چهارم");
    case 16:
        return QStringLiteral("پنجم");
    case 32:
        return QStringLiteral("ششم");
    default:
        return QString();
    }
}

} // namespace grade
