#include "data/common/fonts.h"

#include <QFontDatabase>
#include <initializer_list>

namespace fonts {

namespace {
QString firstInstalled(std::initializer_list<const char*> families, const char* last)
{
    for (const char* f : families)
        if (QFontDatabase::hasFamily(QString::fromUtf8(f)))
            return QString::fromUtf8(f);
    return QString::fromUtf8(last);
}
} // namespace

QString nazanin()
{
    return firstInstalled({"B Nazanin", "Nazli", "Noto Naskh Arabic"}, "serif");
}

QString titr()
{
    return firstInstalled({"B Titr", "Titr", "Nazli", "Noto Naskh Arabic"}, "serif");
}

QString tahoma()
{
    return firstInstalled({"Tahoma", "Vazirmatn", "Noto Sans Arabic", "DejaVu Sans"}, "sans-serif");
}

} // namespace fonts
